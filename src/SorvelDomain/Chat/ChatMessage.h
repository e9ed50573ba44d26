#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>

namespace sorvel {

// One message of a chat thread. Kept in its JSON form until the chat messages are modelled; it is
// passed through unchanged.
struct ChatMessage {
    QJsonObject json;

    static ChatMessage fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const ChatMessage&) const = default;
};

} // namespace sorvel
