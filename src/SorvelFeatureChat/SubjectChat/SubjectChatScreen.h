#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelFeatureChat/ChatView/ChatViewValues.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/SubjectChat/SubjectChatThread.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class ChatView;
class SorvelKeyedSlot;
class SubjectChatHistory;
class SubjectChatScopeChip;

// The tutor chat inside one subject, as a side panel (a bar with a hide button, when the context
// can close it) or as a place of its own (the same controls along the top). It decides which
// conversation shows and what it answers from: what the session of its opening holds, else what the
// opening asks for, else the conversation remembered for the subject; a new chat is created on the
// server at its first send. Every decision also goes into the opening's session, so a screen built
// again for the same opening continues the conversation with its draft and attachments.
class SubjectChatScreen final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        SubjectChatContext context;
        // The learner's library; absent when the host has none (no folder scopes then).
        LibraryTreeProvider loadLibraryTree{};
        // What every chat it shows runs on; its preferences hold the remembered conversations.
        ChatViewModelServices services;
        // How photos are chosen; the image file dialog when empty.
        ChatPhotoChooser photoChooser{};
    };

    explicit SubjectChatScreen(Inputs inputs, QWidget* parent = nullptr);
    ~SubjectChatScreen() override;

    bool isPanel() const { return bool(inputs_.context.onClose); }
    const ChatScope& chatScope() const { return scope_; }
    const std::optional<SubjectChatThread>& thread() const { return thread_; }
    // The chat view's identity; new with every conversation shown.
    const QUuid& shown() const { return shown_; }
    // The shown conversation's id, else the one its chat created.
    std::optional<QString> openConversationId() const;
    // The first document attachment of the composer: the file the chat is about.
    const std::optional<ChatAttachment>& pinned() const { return pinned_; }
    const std::optional<ChatContextRequest>& contextRequest() const { return contextRequest_; }
    const ChatScopeCapabilities& capabilities() const { return capabilities_; }
    const QList<SubjectChatFile>& files() const { return files_; }
    const QList<ChatScope>& folders() const { return folders_; }
    // The start-up work has run to its end (scope sources loaded).
    bool hasStarted() const { return started_; }
    ChatView* chat() const { return chat_; }
    SubjectChatScopeChip* scopeChip() const { return chip_; }
    SorvelSheetHost* historySheet() const { return historySheet_.get(); }
    SubjectChatHistory* history() const;

    // The subject's name as the chip and the subject scope show it; the conversation stays.
    void setSubjectName(const QString& name);

    // Every change of conversation goes through here: the chat and its view model are made anew.
    void openThread(const SubjectChatThread& thread, const QList<ChatAttachment>& pick, const std::optional<QString>& draft);
    // A chat without a conversation in the current scope, keeping a pinned file of the subject.
    void startNewChat();
    void openPastConversation(const ChatThread& thread);
    void conversationDeleted(const QString& conversationId);
    void showHistory();

    // The scope menu's choices.
    void selectSubjectOrFile(const std::optional<SubjectChatFile>& file);
    void selectFolder(const ChatScope& folder);
    void selectAllSubjects();

    // The attachment of the page or pages a payload points at; none without a file and a page.
    static QList<ChatAttachment> excerptAttachments(const std::optional<SubjectTabPayload>& payload);
    // What a rebuilt screen shows again; nothing when the session holds no conversation.
    static std::optional<SubjectChatResume> resumeFromSession(const SubjectChatSession& session, const ChatScope& fallback);
    // A folder or all-subjects scope as a record; nothing for a subject or file.
    static std::optional<ChatScopeRecord> recordFromScope(const ChatScope& scope);
    static ChatScope scopeFromRecord(const std::optional<ChatScopeRecord>& record, const ChatScope& fallback);
    // The folders around the subject, innermost first, as folder scopes of at most 20 subjects each;
    // it ends at the first folder met twice.
    static QList<ChatScope> folderChain(const LibraryTree& tree, const QString& setId);
    // Where the subject's conversation is remembered.
    static PreferenceKey conversationKey(const QString& setId);
    static constexpr qsizetype folderSubjectLimit = 20;

signals:
    // The start-up work has finished.
    void started();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openNewChat(bool focusesComposer);
    ChatScope subjectScope() const;
    static bool isSubjectOrFile(const ChatScope& scope);
    std::optional<QString> storedConversationId() const;
    void storeConversationId(const std::optional<QString>& id) const;
    void start();
    void resumeOrOpen();
    void openFromOpening(std::function<void()> next);
    void dropStaleStoredConversation(const QString& storedId, const QList<ChatAttachment>& pick, bool focus,
                                     std::function<void()> next);
    void loadCapabilities();
    void loadScopeSources();
    void finishStart();
    std::function<QString()> makeConversation(const SubjectChatThread& thread);
    void attachmentsChanged(const QList<ChatAttachment>& attachments);
    void composerChanged(const QString& text);
    void conversationCreated(const QUuid& forShown, const QString& conversationId);
    void rebuildChat();
    ChatView* makeChat(const QUuid& forShown);
    void refreshControls();
    QWidget* makeControls(QWidget* parent);
    ChatContextRequest newContextRequest(const QList<ChatAttachment>& attachments, const std::optional<QString>& draft);

    Inputs inputs_;
    std::shared_ptr<SubjectChatSession> session_;
    ChatScope scope_;
    std::optional<SubjectChatThread> thread_;
    QUuid shown_;
    std::optional<QString> madeConversationId_;
    std::optional<ChatAttachment> pinned_;
    std::optional<ChatContextRequest> contextRequest_;
    ChatScopeCapabilities capabilities_;
    QList<SubjectChatFile> files_;
    QList<ChatScope> folders_;
    bool opened_ = false;
    bool started_ = false;

    QVBoxLayout* chatArea_ = nullptr;
    QWidget* spinner_ = nullptr;
    // The conversation shown, keyed by its opening (`shown_`).
    SorvelKeyedSlot* chats_ = nullptr;
    ChatView* chat_ = nullptr;
    SubjectChatScopeChip* chip_ = nullptr;
    // The past conversations the history sheet shows, while it does.
    QPointer<SubjectChatHistory> history_;
    TaskBag tasks_; // last member
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet historySheet_;
};

} // namespace sorvel
