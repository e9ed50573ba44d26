#include "SorvelDomain/Materials/OcrBundle.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

OcrBundle OcrBundle::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.document = in.required<QJsonObject>("document"),
            .imageUrls = in.required<QMap<QString, QString>>("imageUrls"),
            .expiresAt = in.required<qint64>("expiresAt"),
            .storagePath = in.optional<QString>("storagePath"),
            .fingerprint = in.optional<QString>("fingerprint")};
}

QJsonValue OcrBundle::toJson() const
{
    return json::Writer()
        .set("document", document)
        .set("imageUrls", imageUrls)
        .set("expiresAt", expiresAt)
        .setIfPresent("storagePath", storagePath)
        .setIfPresent("fingerprint", fingerprint)
        .value();
}

} // namespace sorvel
