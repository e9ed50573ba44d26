#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class ChatCardAnswers;
class ChatLiveStream;
class ChatPendingReply;
class ChatPhotos;
class ChatPlanBuilding;
struct ChatViewModelContext;

// One tutor conversation of one chat screen: loads the thread, sends with an optimistic copy and
// a reply placeholder (retrying transient failures under one client message id) and re-sends failed
// and edited messages. Owns the screen state and the parts that act on it, each a child with its own
// state and changed() signal, passed on by the model's: the live stream with the merge of stored
// messages (`stream()`), the answers to the server's cards (`cards()`), the on-device plan-building
// talk and its summary cards (`planBuilding()`), and photos (`photos()`). What they share goes
// through a ChatViewModelContext. Lives on the GUI thread; repository calls run on the worker pool,
// waits on the injected clock; `changed()` follows every change. Going away stops the live stream
// first, then cancels every task the model and its parts started, before any part is destroyed.
class ChatViewModel final : public QObject {
    Q_OBJECT
public:
    ChatViewModel(const ChatFeatureDependencies& dependencies, ChatScope scope, ChatViewModelOptions options,
                  ChatViewModelServices services, QObject* parent = nullptr);
    ~ChatViewModel() override;

    const ChatFeatureDependencies& dependencies() const { return dependencies_; }
    const ChatScope& scope() const { return scope_; }
    const ChatViewModelServices& services() const { return services_; }
    const std::optional<QString>& conversationId() const { return conversationId_; }
    const ChatScreenState& screenState() const { return state_; }
    // The waits before the second and third attempt of a send.
    const QList<std::chrono::nanoseconds>& chatSendRetryDelays() const { return retryDelays_; }

    // ---- owned parts (children of the model) ----
    ChatLiveStream& stream() const { return *stream_; }
    ChatCardAnswers& cards() const { return *cards_; }
    ChatPlanBuilding& planBuilding() const { return *planBuilding_; }
    ChatPhotos& photos() const { return *photos_; }

    // ---- the composer ----
    void setComposerText(const QString& text);
    void setAttachments(const QList<ChatAttachment>& attachments);
    void setTeaching(bool teaching, bool announcementPending);
    // Turns step-by-step teaching on with its announcement owed; nothing when it is on already.
    void startTeaching();
    // What another screen hands the composer: exactly these attachments, followed by the photos
    // the composer holds (so a request can also take a file away).
    void applyContextAttachments(const QList<ChatAttachment>& attachments);

    // ---- the screen ----
    // The screen shows a fresh chat on top while set.
    bool opensNewChat() const { return opensNewChat_; }
    void setOpensNewChat(bool opens);
    // A failure the screen reports itself (a change of searched files).
    void setErrorMessage(const std::optional<QString>& message);
    // The subjects a link in this chat may name: the chat's own, else the folder's subjects followed
    // by every subject its messages cite (oldest first, each once).
    QList<QString> linkSubjectIds() const;
    // A file of the subject; a corpus (all files) replaces every file, another file replaces the
    // one it narrows. Photos stay.
    void attachFile(const ChatAttachment& attachment);

    // ---- the conversation; `done` runs on the GUI thread when the operation has ended ----
    void load(std::function<void()> done = {});
    void submit(std::function<void()> done = {});
    void send(const QString& text, const QList<ChatAttachment>& attachments, const QString& clientMessageId,
              bool clearsComposer, bool routesToPlanning, std::function<void()> done = {});
    void retryFailedMessage(const QString& messageId, std::function<void()> done = {});
    void resendEditedMessage(const QString& messageId, const QString& text, std::function<void()> done = {});

signals:
    void changed();

private:
    QString newClientMessageId() const;
    void publish();
    ChatViewModelContext context();
    // Makes the part a child whose changed() the model passes on.
    template <class Part>
    Part* adopt(Part* part);
    // `whenGone` runs on the worker with the conversation made when the model went meanwhile.
    void ensureConversation(std::function<void(std::optional<QString>)> next,
                            std::function<void(const QString&)> whenGone = {});
    void applyInitialDraft();
    void sendInitialDraftIfNeeded(std::function<void()> done);
    void recordOpen(const QString& threadId, std::function<void()> done);

    const ChatFeatureDependencies dependencies_;
    const ChatScope scope_;
    std::optional<QString> conversationId_;
    const std::optional<QString> conversationTitle_;
    const std::optional<QString> initialComposerText_;
    const std::optional<QList<ChatAttachment>> initialAttachments_;
    bool sendsInitialDraft_ = false;
    const QList<std::chrono::nanoseconds> retryDelays_;
    ChatScreenState state_;
    std::function<void(const QString&)> onConversationCreated_;
    std::function<QString()> makeConversation_;
    const ChatViewModelServices services_;

    bool opensNewChat_ = false;
    bool didRecordOpen_ = false;
    bool didApplyInitialDraft_ = false;
    const std::unique_ptr<ChatPendingReply> reply_;
    TaskBag tasks_;

    // Owned parts, made after the state they share.
    ChatLiveStream* const stream_;
    ChatCardAnswers* const cards_;
    ChatPlanBuilding* const planBuilding_;
    ChatPhotos* const photos_;
};

} // namespace sorvel
