#include "SorvelDomain/Materials/MaterialRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto pdfViewUrlFields = json::fields(
    json::required("url", &PdfViewUrl::url),
    json::optional("storagePath", &PdfViewUrl::storagePath),
    json::optional("expiresAt", &PdfViewUrl::expiresAt),
    json::optional("fingerprint", &PdfViewUrl::fingerprint),
    json::optional("fileName", &PdfViewUrl::fileName),
    json::optional("contentType", &PdfViewUrl::contentType));
} // namespace

PdfViewUrl PdfViewUrl::fromJson(const QJsonValue& value)
{
    return json::decodeFields(pdfViewUrlFields, value);
}

QJsonValue PdfViewUrl::toJson() const
{
    return json::encodeFields(pdfViewUrlFields, *this);
}

} // namespace sorvel
