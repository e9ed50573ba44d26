#include "SorvelDomain/Materials/OcrBundle.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

OcrBundle OcrBundle::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.document = in.required<QJsonObject>(QStringLiteral("document")),
            .imageUrls = in.required<QMap<QString, QString>>(QStringLiteral("imageUrls")),
            .expiresAt = in.required<qint64>(QStringLiteral("expiresAt")),
            .storagePath = in.optional<QString>(QStringLiteral("storagePath")),
            .fingerprint = in.optional<QString>(QStringLiteral("fingerprint"))};
}

QJsonValue OcrBundle::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("document"), document)
        .set(QStringLiteral("imageUrls"), imageUrls)
        .set(QStringLiteral("expiresAt"), expiresAt)
        .setIfPresent(QStringLiteral("storagePath"), storagePath)
        .setIfPresent(QStringLiteral("fingerprint"), fingerprint)
        .value();
}

} // namespace sorvel
