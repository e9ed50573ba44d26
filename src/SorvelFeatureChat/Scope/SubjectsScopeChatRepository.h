#pragma once

#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"

#include <memory>

namespace sorvel {

// The chat repository of an all-subjects or folder chat: a send without attachments carries the
// scope's subjects attachment when the server takes one (asked on every such send); everything
// else, edits and logged messages included, goes to `base` unchanged.
class SubjectsScopeChatRepository final : public ChatRepository {
public:
    SubjectsScopeChatRepository(std::shared_ptr<ChatRepository> base, ChatScope scope)
        : base(std::move(base)), scope(std::move(scope))
    {
    }

    const std::shared_ptr<ChatRepository> base;
    const ChatScope scope;

    // The caller's attachments, or the scope's attachment in place of none.
    std::optional<QList<ChatAttachment>> scopedAttachments(const std::optional<QList<ChatAttachment>>& attachments) const;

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
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                               const QString& text, const std::optional<QList<ChatAttachment>>& attachments) override;
    ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override;
    AnyCodable::Object proposeAssessment(const QString& setId, const QString& conversationId,
                                         const AnyCodable::Object& command) override;
    AnyCodable::Object commitAssessment(const QString& setId, const QString& conversationId,
                                        const AnyCodable::Object& command) override;
    ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& conversationId,
                                           const QString& messageId, const QString& choiceId,
                                           const ChatFileChoicePick& pick, bool dontAskAgain) override;
    ChatActionDecisionResult decideAction(const QString& setId, const QString& conversationId,
                                          const QString& messageId, const ChatActionDecision& decision) override;
    ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                const QString& contentType) override;
    QString imageURL(const QString& setId, const QString& fileHash) override;
    ChatScopeCapabilities fetchCapabilities() override;
};

} // namespace sorvel
