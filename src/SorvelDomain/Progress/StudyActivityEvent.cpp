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
    return {.id = in.required<QString>(QStringLiteral("id")),
            .at = in.required<qint64>(QStringLiteral("at")),
            .type = in.required<StudyActivityEventType>(QStringLiteral("type")),
            .item = in.required<StudyActivityItem>(QStringLiteral("item")),
            .meta = in.optional<QMap<QString, QString>>(QStringLiteral("meta"))};
}

QJsonValue StudyActivityEvent::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("at"), at)
        .set(QStringLiteral("type"), type)
        .set(QStringLiteral("item"), item)
        .setIfPresent(QStringLiteral("meta"), meta)
        .value();
}

} // namespace sorvel
