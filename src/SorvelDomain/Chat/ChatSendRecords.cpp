#include "SorvelDomain/Chat/ChatSendRecords.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

ChatAttachment ChatAttachment::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

ChatSendResult ChatSendResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The three parts are required even while their content is not modelled.
    in.required<QJsonObject>("user");
    in.required<QJsonObject>("assistant");
    in.required<QJsonObject>("quota");
    return {in.object()};
}

} // namespace sorvel
