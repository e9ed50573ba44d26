#include "SorvelDomain/Repositories/ChatRepository.h"

namespace sorvel {

ChatSendResult ChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                           const std::optional<QList<ChatAttachment>>& attachments,
                                           std::optional<bool> requestChatTitle, ChatTeachingStyle)
{
    return sendMessage(setId, conversationId, text, attachments, requestChatTitle);
}

} // namespace sorvel
