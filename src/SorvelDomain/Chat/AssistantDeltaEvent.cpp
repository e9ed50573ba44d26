/*
 * Converts a streamed reply piece to and from JSON, with one field table serving both directions.
 */
#include "SorvelDomain/Chat/AssistantDeltaEvent.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

constexpr auto assistantDeltaEventFields = json::fields(
    json::required("threadId", &AssistantDeltaEvent::threadId),
    json::required("runId", &AssistantDeltaEvent::runId),
    json::optional("userMessageId", &AssistantDeltaEvent::userMessageId),
    json::required("seq", &AssistantDeltaEvent::seq),
    json::required("text", &AssistantDeltaEvent::text),
    json::required("reset", &AssistantDeltaEvent::reset));

} // namespace

AssistantDeltaEvent AssistantDeltaEvent::fromJson(const json::Value& value)
{
    // This record is decoded from json::Value, so it goes through a Reader, while toJson still
    // builds a QJsonValue from the same table.
    return json::decodeFields(assistantDeltaEventFields, json::Reader(value));
}

QJsonValue AssistantDeltaEvent::toJson() const
{
    return json::encodeFields(assistantDeltaEventFields, *this);
}

} // namespace sorvel
