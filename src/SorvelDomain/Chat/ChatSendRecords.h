#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonObject>
#include <QJsonValue>

namespace sorvel {

// How the tutor is asked to teach.
enum class ChatTeachingStyle { socratic, direct };
SORVEL_ENUM_STRINGS(ChatTeachingStyle, {ChatTeachingStyle::socratic, "socratic"}, {ChatTeachingStyle::direct, "direct"})

// Something sent with a chat message. Kept in its JSON form (an object with "kind" and the keys
// of its case) until the attachment cases are modelled; it is passed through unchanged.
struct ChatAttachment {
    QJsonObject json;

    static ChatAttachment fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const ChatAttachment&) const = default;
};

// What sending or editing a message returns ("user", "assistant", "quota"). Kept in its JSON
// form until the chat messages are modelled; it is passed through unchanged.
struct ChatSendResult {
    QJsonObject json;

    static ChatSendResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const { return json; }
    bool operator==(const ChatSendResult&) const = default;
};

} // namespace sorvel
