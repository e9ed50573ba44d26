#pragma once

#include "SorvelDomain/Chat/ChatMessage.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

class ChatPendingReply;
class TaskBag;
struct ChatFeatureDependencies;
struct ChatScope;
struct ChatScreenState;
struct ChatViewModelServices;

// What the chat model shares with its parts: its fixed inputs, the screen state every part changes
// (the messages above all), the thread once there is one, the reply waited for, and the bag of the
// tasks the model and its parts start (cancelled when the model goes). Everything it names belongs
// to the model, lives as long as it does and is used on the GUI thread only; a part's destructor
// touches none of it.
struct ChatViewModelContext {
    const ChatFeatureDependencies& dependencies;
    const ChatScope& scope;
    const ChatViewModelServices& services;
    ChatScreenState& state;
    const std::optional<QString>& conversationId;
    ChatPendingReply& reply;
    TaskBag& tasks;

    // A message of this device not yet stored, dated now.
    ChatMessage optimisticMessage(const QString& id, ChatRole role, const QString& text,
                                  const std::optional<QList<ChatAttachment>>& attachments) const;
    // Takes every message with this id off the list.
    void removeMessages(const QString& id) const;
};

} // namespace sorvel
