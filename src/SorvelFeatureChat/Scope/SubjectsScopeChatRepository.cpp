/*
 * Fills in the scope's subjects attachment on the way to the base repository: the sendMessage
 * overloads run their attachments through scopedAttachments and hand the other arguments on
 * untouched. The choice is made afresh per call, and nothing is remembered between sends. An
 * overload added later needs the same step, or its messages would go out without the scope.
 */
#include "SorvelFeatureChat/Scope/SubjectsScopeChatRepository.h"

namespace sorvel {

std::optional<QList<ChatAttachment>>
SubjectsScopeChatRepository::scopedAttachments(const std::optional<QList<ChatAttachment>>& attachments) const
{
    // The caller's own attachments win outright: the scope is not added to them, and the server's
    // capabilities are not asked for.
    if (attachments && !attachments->isEmpty())
        return attachments;
    // This runs before the base send is called, so if it throws, the message is not sent.
    const auto scoped = scope.subjectsScopeAttachment(base->fetchCapabilities().subjectsScope);
    // Without server support, or for a folder without subjects, the argument goes back as it came:
    // nullopt stays nullopt and an empty list stays empty.
    if (!scoped)
        return attachments;
    return QList<ChatAttachment>{*scoped};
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
    // The client message id and the teaching style both have to be passed on here; a call to a
    // shorter base overload would still compile and silently drop one of them.
    return base->sendMessage(setId, conversationId, text, clientMessageId, scopedAttachments(attachments),
                             requestChatTitle, teachingStyle);
}

} // namespace sorvel
