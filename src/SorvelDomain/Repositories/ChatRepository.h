#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The tutor chat service. Every operation may block and throws the implementation's error;
// never call it on the GUI thread.
class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    // Sends a message to a thread of the subject; `requestChatTitle` asks the back end to title
    // the chat.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle) = 0;

    // The same with a teaching style; by default the style is dropped. An implementation that
    // overrides only the first form brings this one in with `using ChatRepository::sendMessage;`.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle);
};

} // namespace sorvel
