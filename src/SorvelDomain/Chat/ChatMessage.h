#pragma once

#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Who wrote a chat message.
enum class ChatRole { user, assistant, system };
SORVEL_ENUM_STRINGS(ChatRole, {ChatRole::user, "user"}, {ChatRole::assistant, "assistant"},
                    {ChatRole::system, "system"})

// One message of a chat thread. Kept in its JSON form until the message fields are modelled; it
// is passed through unchanged.
struct ChatMessage {
    QJsonObject json;

    static ChatMessage fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const ChatMessage&) const = default;
};

// One source cited by a tutor answer (a file and its page span). Kept in its JSON form until the
// citation fields are modelled; it is passed through unchanged.
struct ChatCitation {
    QJsonObject json;

    bool operator==(const ChatCitation&) const = default;
};

// A photo stored for the chat of a subject.
struct ChatImageUpload {
    QString hash;
    QString storagePath;
    QString downloadURL;

    bool operator==(const ChatImageUpload&) const = default;
};

} // namespace sorvel
