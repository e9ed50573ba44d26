/*
 * Builds messages for the chat list before the server has stored them, and takes messages off by
 * id. The context holds references, so its const methods can still change the model's list; adding
 * a built message and publishing are left to the caller.
 */
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

namespace sorvel {

ChatMessage ChatViewModelContext::optimisticMessage(const QString& id, ChatRole role, const QString& text,
                                                    const std::optional<QList<ChatAttachment>>& attachments) const
{
    ChatMessage message;
    message.id = id;
    message.role = role;
    message.text = text;
    message.createdAt = services.clock->now();
    message.attachments = attachments;
    message.pending = true;
    return message;
}

void ChatViewModelContext::removeMessages(const QString& id) const
{
    state.messages.removeIf([&](const ChatMessage& message) { return message.id == id; });
}

} // namespace sorvel
