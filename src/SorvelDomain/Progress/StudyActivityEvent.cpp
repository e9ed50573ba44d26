#include "SorvelDomain/Progress/StudyActivityEvent.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

StudyActivityItem StudyActivityItem::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

StudyActivityEvent StudyActivityEvent::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .at = in.required<qint64>("at"),
            .type = in.required<StudyActivityEventType>("type"),
            .item = in.required<StudyActivityItem>("item"),
            .meta = in.optional<QMap<QString, QString>>("meta")};
}

QJsonValue StudyActivityEvent::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("at", at)
        .set("type", type)
        .set("item", item)
        .setIfPresent("meta", meta)
        .value();
}

} // namespace sorvel
