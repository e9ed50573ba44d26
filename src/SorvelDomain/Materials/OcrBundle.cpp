#include "SorvelDomain/Materials/OcrBundle.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto ocrBundleFields = json::fields(
    json::required("document", &OcrBundle::document),
    json::required("imageUrls", &OcrBundle::imageUrls),
    json::required("expiresAt", &OcrBundle::expiresAt),
    json::optional("storagePath", &OcrBundle::storagePath),
    json::optional("fingerprint", &OcrBundle::fingerprint));
} // namespace

OcrBundle OcrBundle::fromJson(const QJsonValue& value)
{
    return json::decodeFields(ocrBundleFields, value);
}

QJsonValue OcrBundle::toJson() const
{
    return json::encodeFields(ocrBundleFields, *this);
}

} // namespace sorvel
