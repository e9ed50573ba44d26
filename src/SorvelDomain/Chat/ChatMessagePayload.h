#pragma once

#include "SorvelDomain/Core/AnyCodable.h"

#include <QJsonValue>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// The free-form interface payload of a chat message (action cards, choices ...), kept as received.
struct ChatMessagePayload {
    AnyCodable::Object raw;

    // A JSON object; one that holds nothing but an object under "raw" is that inner object.
    static ChatMessagePayload fromJson(const json::Value& value);
    QJsonValue toJson() const;
    // The text under "kind"; nothing when it is missing or not text.
    std::optional<QString> kind() const;
    bool operator==(const ChatMessagePayload&) const = default;
};

} // namespace sorvel
