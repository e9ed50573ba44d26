#pragma once

#include "SorvelDomain/Chat/AssistantDeltaReducer.h"
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionTap.h"
#include "SorvelFeatureChat/Images/ChatImageSelection.h"
#include "SorvelFeatureChat/Planning/ChatPlanningSupport.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class ChatRepository;
class Clock;
class PendingGenerationsStore;
class PreferencesStore;
class RandomSource;
class UrlFetching;

// An operation that needs the chat's thread was asked before there was one.
class ChatThreadNotStarted final : public Error {
public:
    ChatThreadNotStarted() : Error(QStringLiteral("The chat has no thread yet.")) {}
};

// How a chat starts: a stored thread or none yet, the title of a thread it makes, and the draft it
// opens with.
struct ChatViewModelOptions {
    std::optional<QString> conversationId{};
    std::optional<QString> conversationTitle{};
    std::optional<QString> initialComposerText{};
    std::optional<QList<ChatAttachment>> initialAttachments{};
    bool teaching = false;
    // Sends the draft once after loading.
    bool sendsInitialDraft = false;
    // Called once with the id of a thread this chat started.
    std::function<void(const QString&)> onConversationCreated{};
    // Replaces the repository's thread creation; runs on the worker pool, blocks and throws.
    std::function<QString()> makeConversation{};
};

// What the chat takes from its session besides the feature's dependencies.
struct ChatViewModelServices {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // Holds the ledger of decision operation ids.
    std::shared_ptr<PreferencesStore> preferences;
    // A development build also shows photos served over plain http from this machine.
    bool allowsLoopbackHttp = false;
    // Where question imports started from a summary card are tracked; the process's store when null.
    PendingGenerationsStore* pendingGenerations = nullptr;
    // Fetches the chat's photos for display; without one a photo shows its symbol.
    std::shared_ptr<UrlFetching> imageFetcher{};
};

// One tutor conversation of one chat screen: loads the thread, sends with an optimistic copy and
// a reply placeholder (retrying transient failures under one client message id), folds the
// streamed reply in from the realtime channel, merges every stored message by id and date, sends
// decisions on suggested changes, answers file-choice and assessment cards, runs the on-device
// plan-building talk and starts what its summary card plans, and uploads photos. Lives on the GUI thread; repository calls run
// on the worker pool, waits on the injected clock; `changed()` follows every change.
class ChatViewModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds deltaFlushDelay{16};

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

    // ---- suggested changes ----
    // Sends the decision under a stable client operation id and folds the answer in. `onAnswer` or
    // `onError` (ChatThreadNotStarted, a transport or server failure) runs on the GUI thread.
    void decideAction(const QString& messageId, const ChatActionProposal& proposal, const ChatActionTap& tap,
                      std::function<void(ChatActionTapAnswer)> onAnswer,
                      std::function<void(std::exception_ptr)> onError);

    // ---- file-choice cards ----
    // The newest answer's file offer, for the strip above the composer: nothing once a file-choice
    // card stands after it. Pending messages are skipped.
    std::optional<std::pair<QString, ChatUiFileChoice>> latestFileChoiceMessage() const;
    // The name a citation chip shows for a file, from the cards and offers of the thread.
    std::optional<QString> fileChoiceLabel(const QString& fileHash) const;
    // An open card is drawn superseded once the learner wrote after it.
    ChatUiFileChoice fileChoiceDisplayState(const ChatUiFileChoice& choice, const QString& messageId) const;
    // Sends the pick, with a reply placeholder the streamed answer fills. Ignored while a send
    // runs. `done` gets the failure (ChatThreadNotStarted, the repository's), none on success or
    // when the answer already came over the realtime channel.
    void confirmFileChoice(const QString& messageId, const ChatUiFileChoice& choice, const ChatFileChoicePick& pick,
                           bool dontAskAgain, std::function<void(std::exception_ptr)> done = {});
    void discardPlaceholder(const QString& messageId);

    // ---- assessment proposals ----
    // Commits under one client operation id per message (kept in the payload and under
    // "sorvel.assessment.op.<message id>" in the preferences), then saves the receipt in the card.
    void confirmAssessmentProposal(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                                   std::function<void(std::exception_ptr)> done = {});
    // Asks for a preview with another pathway; the card is marked superseded when one comes.
    void pickAssessmentPathway(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                               const QString& pathwayId, std::function<void(std::exception_ptr)> done = {});
    // Puts the card into its message and stores it; a failure is only logged.
    void saveAssessmentPayload(const QString& messageId, const AnyCodable::Object& dictionary,
                               std::function<void()> done = {});

    // ---- the plan-building talk and summary cards ----
    // One step for a tapped option; `done(false)` when it was refused or failed (the card then
    // drops its mark on the option).
    void runChoiceAction(const ChatUiChoiceAction& action, std::function<void(bool)> done = {});
    // Starts what the card plans, then takes the card off its message and posts "Started ...".
    // A press while that card's job is starting, or after it started, is ignored.
    void runPlanSummary(const QString& messageId, const ChatUiPlanSummary& summary, std::function<void()> done = {});
    const std::optional<BuildPlanState>& buildPlan() const { return buildPlan_; }
    // Replaces the first message with the same id in place, else appends.
    void upsertMessage(const ChatMessage& message);
    // The composer keeps its photos and takes this file instead of any other.
    void setPlanFileAttachment(const ChatAttachment& attachment);
    bool hasFileAttachment() const;

    // ---- photos ----
    bool isUploadingImages() const { return uploadingImages_; }
    const std::optional<QString>& imageUploadError() const { return imageUploadError_; }
    const std::optional<QString>& imageSelectionError() const { return imageSelectionError_; }
    void setImageSelectionError(const std::optional<QString>& error);
    const QHash<QString, QUrl>& imageURLByHash() const { return imageURLByHash_; }
    bool canAttachMoreImages() const;
    void addImages(const QList<ChatImageSelection>& selections, std::function<void()> done = {});
    std::optional<QUrl> imageURL(const ChatAttachment& attachment) const;
    void loadImageURL(const QString& fileHash);
    // For a screen without a chat of its own: checks every selection (the first six), then uploads
    // them one after another under `setId`; the first failure is thrown and nothing is kept. Equal
    // bytes give one attachment. Blocks.
    static QList<ChatAttachment> uploadImageAttachments(const QList<ChatImageSelection>& selections,
                                                        const QString& setId, ChatRepository& repository);

    // ---- realtime ----
    // One event as the subscription delivers it, on the GUI thread, for the thread subscribed to.
    void applyRealtimeEvent(const TovoRealtimeEvent& event, const QString& threadId);
    // Puts a stored message into the list: replaces its copy, else inserts it by date above the
    // placeholders. A reply ends the running stream.
    void mergeServerMessage(const ChatMessage& message, bool isSendReply);
    // Where a message not yet in the list goes.
    static qsizetype messageInsertionIndex(const ChatMessage& message, const QList<ChatMessage>& messages);

signals:
    void changed();

private:
    struct RealtimeLink;

    QString newClientMessageId() const;
    void publish();
    void ensureConversation(std::function<void(std::optional<QString>)> next);
    void applyInitialDraft();
    void sendInitialDraftIfNeeded(std::function<void()> done);
    void recordOpen(const QString& threadId, std::function<void()> done);
    // True when the plan-building talk takes the typed text; `done` then runs once it is handled.
    bool handleBuildPlanInput(const QString& text, std::function<void()> done);
    ChatMessage makeAssistantMessage(const QString& text, const std::optional<ChatUiPayload>& payload = std::nullopt);
    void rebuildPlan(const ChatUiChoiceAction& action, BuildPlanState::Stage stage);
    void askForInstructions(const ChatUiChoiceAction& from);
    void askForPdf(const ChatUiChoiceAction& from, const QString& setId, std::function<void(bool)> done);
    void askForContext(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                       const QString& setId, std::function<void()> done);
    void askForSection(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                       const QString& setId, std::function<void(bool)> done);
    void showPlanSummary(const std::optional<QString>& instructions, const QString& setId, const QString& threadId,
                         std::function<void(bool)> done);
    void finishPlanSummary(const QString& messageId, const ChatPlanSummaryJob& job, const QString& setId,
                           const QString& threadId, std::function<void()> done);
    void removeMessages(const QString& id);
    void beginStream(const QString& placeholderId, const std::optional<QString>& userMessageId,
                     const std::optional<QString>& clientMessageId);
    void resetStream();
    void subscribeRealtime();
    // No event reaches the model after this returns.
    void unlinkRealtime();
    void enqueueDelta(const AssistantDeltaEvent& delta);
    void flushPendingDeltas();
    void reconcileAfterReconnect();
    bool applyDecisionResult(const ChatActionDecisionResult& result, const QString& messageId);
    void announce(const ChatMessage& message) const;
    void uploadNextImage(QList<ChatImageSelection> remaining, std::function<void()> done);
    ChatMessage optimisticMessage(const QString& id, ChatRole role, const QString& text,
                                  const std::optional<QList<ChatAttachment>>& attachments) const;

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
    bool uploadingImages_ = false;
    std::optional<QString> imageUploadError_;
    std::optional<QString> imageSelectionError_;
    QHash<QString, QUrl> imageURLByHash_;
    QSet<QString> loadingImageHashes_;

    bool didRecordOpen_ = false;
    bool didApplyInitialDraft_ = false;
    AssistantDeltaReducer deltaReducer_;
    QList<AssistantDeltaEvent> pendingDeltas_;
    TaskHandle deltaFlushTask_;
    TaskHandle reconnectReconciliationTask_;
    std::optional<QString> streamPlaceholderId_;
    std::optional<QString> streamUserMessageId_;
    std::optional<QString> streamClientMessageId_;
    std::optional<QString> streamRunId_;
    bool streamFinalReceived_ = false;
    std::optional<BuildPlanState> buildPlan_;
    // Summary cards whose job is starting or started.
    QSet<QString> usedPlanSummaries_;
    std::shared_ptr<RealtimeLink> realtimeLink_;
    std::shared_ptr<TovoRealtimeSubscription> realtimeSubscription_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
