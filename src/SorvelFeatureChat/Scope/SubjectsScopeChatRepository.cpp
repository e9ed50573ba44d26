#include "SorvelFeatureChat/Scope/SubjectsScopeChatRepository.h"

namespace sorvel {

std::optional<QList<ChatAttachment>>
SubjectsScopeChatRepository::scopedAttachments(const std::optional<QList<ChatAttachment>>& attachments) const
{
    if (attachments && !attachments->isEmpty())
        return attachments;
    const auto scoped = scope.subjectsScopeAttachment(base->fetchCapabilities().subjectsScope);
    if (!scoped)
        return attachments;
    return QList<ChatAttachment>{*scoped};
}

QList<ChatThread> SubjectsScopeChatRepository::listConversations(const QString& setId)
{
    return base->listConversations(setId);
}

QString SubjectsScopeChatRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    return base->createConversation(setId, title);
}

ChatThread SubjectsScopeChatRepository::renameConversation(const QString& setId, const QString& conversationId,
                                                           const QString& title)
{
    return base->renameConversation(setId, conversationId, title);
}

void SubjectsScopeChatRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    base->deleteConversation(setId, conversationId);
}

QList<ChatMessage> SubjectsScopeChatRepository::listMessages(const QString& setId, const QString& conversationId)
{
    return base->listMessages(setId, conversationId);
}

ChatMessage SubjectsScopeChatRepository::logMessage(const QString& setId, const QString& conversationId,
                                                    const std::optional<ChatRole>& role, const QString& text,
                                                    const std::optional<QList<ChatAttachment>>& attachments,
                                                    const std::optional<ChatMessagePayload>& ui)
{
    return base->logMessage(setId, conversationId, role, text, attachments, ui);
}

ChatSendResult SubjectsScopeChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                        const QString& text,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle)
{
    return base->sendMessage(setId, conversationId, text, scopedAttachments(attachments), requestChatTitle);
}

ChatSendResult SubjectsScopeChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                        const QString& text, const QString& clientMessageId,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle)
{
    return base->sendMessage(setId, conversationId, text, clientMessageId, scopedAttachments(attachments),
                             requestChatTitle);
}

ChatSendResult SubjectsScopeChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                        const QString& text,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle,
                                                        ChatTeachingStyle teachingStyle)
{
    return base->sendMessage(setId, conversationId, text, scopedAttachments(attachments), requestChatTitle,
                             teachingStyle);
}

ChatSendResult SubjectsScopeChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                        const QString& text, const QString& clientMessageId,
                                                        const std::optional<QList<ChatAttachment>>& attachments,
                                                        std::optional<bool> requestChatTitle,
                                                        ChatTeachingStyle teachingStyle)
{
    return base->sendMessage(setId, conversationId, text, clientMessageId, scopedAttachments(attachments),
                             requestChatTitle, teachingStyle);
}

ChatSendResult SubjectsScopeChatRepository::editMessage(const QString& setId, const QString& conversationId,
                                                        const QString& messageId, const QString& text,
                                                        const std::optional<QList<ChatAttachment>>& attachments)
{
    return base->editMessage(setId, conversationId, messageId, text, attachments);
}

ChatMessageUiUpdate SubjectsScopeChatRepository::updateMessageUi(const QString& setId, const QString& conversationId,
                                                                 const QString& messageId,
                                                                 const std::optional<ChatMessagePayload>& ui)
{
    return base->updateMessageUi(setId, conversationId, messageId, ui);
}

AnyCodable::Object SubjectsScopeChatRepository::proposeAssessment(const QString& setId, const QString& conversationId,
                                                                  const AnyCodable::Object& command)
{
    return base->proposeAssessment(setId, conversationId, command);
}

AnyCodable::Object SubjectsScopeChatRepository::commitAssessment(const QString& setId, const QString& conversationId,
                                                                 const AnyCodable::Object& command)
{
    return base->commitAssessment(setId, conversationId, command);
}

ChatFileChoiceResult SubjectsScopeChatRepository::confirmFileChoice(const QString& setId, const QString& conversationId,
                                                                    const QString& messageId, const QString& choiceId,
                                                                    const ChatFileChoicePick& pick, bool dontAskAgain)
{
    return base->confirmFileChoice(setId, conversationId, messageId, choiceId, pick, dontAskAgain);
}

ChatActionDecisionResult SubjectsScopeChatRepository::decideAction(const QString& setId, const QString& conversationId,
                                                                   const QString& messageId,
                                                                   const ChatActionDecision& decision)
{
    return base->decideAction(setId, conversationId, messageId, decision);
}

ChatImageUpload SubjectsScopeChatRepository::uploadImage(const QString& setId, const QByteArray& data,
                                                         const QString& fileName, const QString& contentType)
{
    return base->uploadImage(setId, data, fileName, contentType);
}

QString SubjectsScopeChatRepository::imageURL(const QString& setId, const QString& fileHash)
{
    return base->imageURL(setId, fileHash);
}

ChatScopeCapabilities SubjectsScopeChatRepository::fetchCapabilities()
{
    return base->fetchCapabilities();
}

} // namespace sorvel
