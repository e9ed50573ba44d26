/*
 * Keeps a message's free-form payload as a generic object, unwrapping a "raw" envelope on reading
 * and not adding it back on writing.
 */
#include "SorvelDomain/Chat/ChatMessagePayload.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/JsonTree.h"

namespace sorvel {

ChatMessagePayload ChatMessagePayload::fromJson(const json::Value& value)
{
    if (!value.isObject())
        throw DecodingError::typeMismatch(QStringLiteral("an object"));
    AnyCodable::Object object = *AnyCodable::fromJson(value).asObject();
    // {"raw":{"kind":"x"}} becomes {"kind":"x"}. One level is removed; with a second key beside
    // "raw", or a "raw" that is no object, everything stays as it came.
    if (object.size() == 1 && object.contains(QStringLiteral("raw"))) {
        if (const AnyCodable::Object* inner = object.first().asObject())
            return {*inner};
    }
    return {std::move(object)};
}

QJsonValue ChatMessagePayload::toJson() const
{
    return AnyCodable::object(raw).toJson();
}

std::optional<QString> ChatMessagePayload::kind() const
{
    const auto found = raw.constFind(QStringLiteral("kind"));
    if (found == raw.constEnd() || !found->asString())
        return std::nullopt;
    return *found->asString();
}

} // namespace sorvel
