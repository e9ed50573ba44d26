#pragma once

#include "SorvelData/Repositories/DemoChatThreads.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <memory>

namespace sorvel {

class Clock;

// The canned tutor chat of the demo session: a built-in thread per subject, threads made during the
// run, "Demo reply." to every send, and, with the "-ui-testing-..." launch arguments, the
// file-choice card, the proposed change and the capabilities that reach them. Only the assessment
// and image operations fail (not configured).
class DemoChatRepository final : public ChatRepository {
public:
    // Null `threads`: the process's list; null `clock`: the system clock.
    explicit DemoChatRepository(DemoLaunchArguments arguments = {}, std::shared_ptr<DemoChatThreads> threads = {},
                                std::shared_ptr<Clock> clock = {});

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

    // The file-choice card for message `messageId`; "confirmed" when chosen files are given.
    ChatMessage makeFileChoiceCard(const QString& messageId, const std::optional<QList<ChatFileRef>>& chosen) const;
    // The proposed folder creation in state `state` at revision `rev`.
    ChatMessage makeActionProposalMessage(const QString& state, qint64 rev) const;

private:
    ChatSendResult reply(const QString& setId, const QString& text,
                         const std::optional<QList<ChatAttachment>>& attachments) const;
    bool hasArgument(const QString& argument) const;

    DemoLaunchArguments arguments_;
    std::shared_ptr<DemoChatThreads> threads_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
