#include "SorvelDomain/Materials/MaterialRecords.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

PdfViewUrl PdfViewUrl::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.url = in.required<QString>("url"),
            .storagePath = in.optional<QString>("storagePath"),
            .expiresAt = in.optional<qint64>("expiresAt"),
            .fingerprint = in.optional<QString>("fingerprint"),
            .fileName = in.optional<QString>("fileName"),
            .contentType = in.optional<QString>("contentType")};
}

QJsonValue PdfViewUrl::toJson() const
{
    return json::Writer()
        .set("url", url)
        .setIfPresent("storagePath", storagePath)
        .setIfPresent("expiresAt", expiresAt)
        .setIfPresent("fingerprint", fingerprint)
        .setIfPresent("fileName", fileName)
        .setIfPresent("contentType", contentType)
        .value();
}

} // namespace sorvel
