#pragma once

#include "SorvelData/Repositories/DemoChatThreads.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <memory>
#include <mutex>

namespace sorvel {

class Clock;

// The canned tutor chat of the demo session: a built-in thread every subject and scope lists (one
// conversation wherever it is opened, as if the learner made it), threads made during the run, "Demo reply." to every send, and, with the "-ui-testing-..." launch arguments, the
// file-choice card (offering the PDFs of the subjects asked about), the proposed change and the
// capabilities that reach them. What the learner does is kept for the session in `threads`: a
// thread made, renamed or deleted (the built-in one too) and the messages of each thread. The
// proposed change, confirmed, is made in the session's library (the folder "Exams" at the top) and
// undone there. Only the assessment and image operations fail (not configured).
class DemoChatRepository final : public ChatRepository {
public:
    // Null `threads`: a list of its own; null `clock`: the system clock; without `subjects` and
    // `files` the file-choice card offers nothing; `library` is where a confirmed change is made
    // (without it a decision only answers the card).
    explicit DemoChatRepository(DemoLaunchArguments arguments = {}, std::shared_ptr<DemoChatThreads> threads = {},
                                std::shared_ptr<Clock> clock = {}, std::shared_ptr<FlashcardSetsRepository> subjects = {},
                                std::shared_ptr<SetFilesRepository> files = {},
                                std::shared_ptr<LibraryRepository> library = {});

    using ChatRepository::sendMessage;
    QList<ChatThread> listConversations(const QString& setId) override;
    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                               const QString& text, const std::optional<QList<ChatAttachment>>& attachments) override;
    ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override;
    ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& conversationId,
                                           const QString& messageId, const QString& choiceId,
                                           const ChatFileChoicePick& pick, bool dontAskAgain) override;
    ChatActionDecisionResult decideAction(const QString& setId, const QString& conversationId,
                                          const QString& messageId, const ChatActionDecision& decision) override;
    ChatScopeCapabilities fetchCapabilities() override;
    // The demo's tutor answers nothing asked: said where the learner asks.
    std::optional<QString> replyNote() const override;
    // The demo's tutor reads no photos: said where one is added, before any is chosen.
    std::optional<QString> photoRefusal() const override;
    // Not configured, with photoRefusal's sentence: nothing is sent.
    ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                const QString& contentType) override;

    // One option of the file-choice card: a PDF of a subject asked about.
    struct FileOption {
        QString subjectId;
        QString fileHash;
        QString label;
        QString subjectName;
    };
    // The PDFs of the subjects, in order: what the file-choice card offers.
    QList<FileOption> fileOptions(const QList<QString>& subjectIds) const;
    // The file-choice card for message `messageId` offering `options` (the first preselected);
    // "confirmed" when chosen files are given.
    ChatMessage makeFileChoiceCard(const QString& messageId, const QList<FileOption>& options,
                                   const std::optional<QList<ChatFileRef>>& chosen) const;
    // The proposed folder creation in state `state` at revision `rev`.
    ChatMessage makeActionProposalMessage(const QString& state, qint64 rev) const;
    // The tutor's answer to a change asked for again in a thread that already holds the proposal.
    static QString proposalAskedAgain();

private:
    ChatSendResult reply(const QString& setId, const QString& conversationId, const QString& text,
                         const std::optional<QList<ChatAttachment>>& attachments) const;
    // The subject under which the thread's messages, title and deletion are kept: the built-in
    // thread's are kept once for every subject.
    static QString keptUnder(const QString& setId, const QString& conversationId);
    bool hasArgument(const QString& argument) const;
    // The subjects a question in `scope` asks about: those it names, else every subject for a scope
    // or chat across all of them, else the chat's subject.
    QList<QString> askedSubjects(const QString& setId, const ChatScopeRecord& scope) const;
    // The options of the card kept in the thread under `cardId`; none when it is not kept.
    QList<FileOption> keptOptions(const QString& setId, const QString& conversationId, const QString& cardId) const;

    DemoLaunchArguments arguments_;
    std::shared_ptr<DemoChatThreads> threads_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<FlashcardSetsRepository> subjects_;
    std::shared_ptr<SetFilesRepository> files_;
    std::shared_ptr<LibraryRepository> library_;
    // The folder the confirmed change made, while it stands; one decision at a time.
    std::mutex deciding_;
    std::optional<QString> madeFolderId_;
    // When the session's built-in conversation began.
    QDateTime startedAt_;
};

} // namespace sorvel
