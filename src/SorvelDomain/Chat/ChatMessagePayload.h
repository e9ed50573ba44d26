#pragma once

#include "SorvelDomain/Core/AnyCodable.h"

#include <QJsonValue>

namespace sorvel {

// The free-form interface payload of a chat message (action cards, choices ...), kept as received.
struct ChatMessagePayload {
    AnyCodable::Object raw;

    // A JSON object; one that holds nothing but an object under "raw" is that inner object.
    static ChatMessagePayload fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatMessagePayload&) const = default;
};

} // namespace sorvel
