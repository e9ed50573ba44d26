/*
 * Reads OCR output and signed-URL replies from JSON, writes and hashes them, and renews a stored
 * bundle from such a reply. One constexpr field table per type drives its decoding, encoding and
 * hashing, so a field added to a table takes part in all three. Page indices and a reply's expiry
 * go through custom readers that accept text as well as numbers: an unusable index becomes absent,
 * while an unusable expiry throws.
 */
#include "SorvelDomain/Materials/OcrBundle.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <cmath>

namespace sorvel {

namespace {

// 2^63 is exactly representable; anything at or beyond it does not fit.
constexpr double int64Limit = 9223372036854775808.0;

// Digits with one optional leading sign, in the 64-bit range.
std::optional<qint64> signedDigits(QStringView text)
{
    // The sign is skipped only for the digit scan; the parse below still gets the whole text. An
    // empty text or a lone "+" leaves no digits and yields nothing.
    const qsizetype start = (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    // Scanned by hand because toLongLong also accepts blanks around a number. After this scan the
    // parse can fail only on overflow, as for 9223372036854775808.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 parsed = text.toLongLong(&ok, 10);
    return ok ? std::optional(parsed) : std::nullopt;
}

std::optional<qint64> pageIndex(const json::Reader& in, const json::Key& key)
{
    return OcrPage::indexFrom(in.raw(key));
}

std::optional<qint64> expiryFrom(const QJsonValue& value)
{
    // The text is not trimmed, unlike a page index: " 12 " is refused as an expiry but reads as
    // index 12.
    if (value.isString())
        return signedDigits(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    // Taken before the double path, which would round integers beyond 2^53: 9007199254740993 would
    // become 9007199254740992.
    if (json::isInteger(value))
        return value.toInteger();
    const double number = value.toDouble();
    // Casting a double outside the 64-bit range is undefined, so the range is checked first. The
    // bounds differ because -2^63 fits in a qint64 and 2^63 does not. 1700000000000.9 passes and
    // gives 1700000000000.
    if (!std::isfinite(number) || std::trunc(number) < -int64Limit || std::trunc(number) >= int64Limit)
        return std::nullopt;
    return qint64(std::trunc(number));
}

qint64 expiry(const json::Reader& in, const json::Key& key)
{
    if (const auto parsed = expiryFrom(in.raw(key)))
        return *parsed;
    // The key is prepended so that the error names the field that failed.
    throw DecodingError::dataCorrupted(QStringLiteral("Expected a millisecond expiry timestamp.")).prependKey(key.toString());
}

constexpr auto ocrPageImageFields = json::fields(
    json::required("id", &OcrPageImage::id),
    json::optional("topLeftX", &OcrPageImage::topLeftX),
    json::optional("topLeftY", &OcrPageImage::topLeftY),
    json::optional("bottomRightX", &OcrPageImage::bottomRightX),
    json::optional("bottomRightY", &OcrPageImage::bottomRightY));

constexpr auto ocrPageFields = json::fields(
    json::value("markdown", &OcrPage::markdown),
    json::value("images", &OcrPage::images),
    json::custom("index", &OcrPage::index, &pageIndex));

constexpr auto ocrDocumentFields = json::fields(json::value("pages", &OcrDocument::pages));

constexpr auto ocrSignedUrlInfoFields = json::fields(
    json::required("url", &OcrSignedURLInfo::url),
    json::optional("storagePath", &OcrSignedURLInfo::storagePath),
    json::optional("fingerprint", &OcrSignedURLInfo::fingerprint),
    json::optional("imageUrls", &OcrSignedURLInfo::imageUrls),
    json::custom("expiresAt", &OcrSignedURLInfo::expiresAt, &expiry));

// expiresAt does not pass through expiry() here; that reader serves only the signed-URL reply.
constexpr auto ocrBundleFields = json::fields(
    json::required("document", &OcrBundle::document),
    json::required("imageUrls", &OcrBundle::imageUrls),
    json::required("expiresAt", &OcrBundle::expiresAt),
    json::optional("storagePath", &OcrBundle::storagePath),
    json::optional("fingerprint", &OcrBundle::fingerprint));

} // namespace

std::optional<qint64> OcrPage::indexFrom(const QJsonValue& value)
{
    // The temporary string lives until the end of this statement, so the view must be parsed
    // within it; a view kept in a variable would dangle.
    if (value.isString())
        return signedDigits(QStringView(value.toString()).trimmed());
    return json::wholeNumber(value);
}

OcrPageImage OcrPageImage::fromJson(const json::Value& value) { return json::decodeFields(ocrPageImageFields, json::Reader(value)); }
QJsonValue OcrPageImage::toJson() const { return json::encodeFields(ocrPageImageFields, *this); }
size_t qHash(const OcrPageImage& image, size_t seed) { return json::hashFields(ocrPageImageFields, image, seed); }

OcrPage OcrPage::fromJson(const json::Value& value) { return json::decodeFields(ocrPageFields, json::Reader(value)); }
QJsonValue OcrPage::toJson() const { return json::encodeFields(ocrPageFields, *this); }
size_t qHash(const OcrPage& page, size_t seed) { return json::hashFields(ocrPageFields, page, seed); }

OcrDocument OcrDocument::fromJson(const json::Value& value) { return json::decodeFields(ocrDocumentFields, json::Reader(value)); }
QJsonValue OcrDocument::toJson() const { return json::encodeFields(ocrDocumentFields, *this); }
size_t qHash(const OcrDocument& document, size_t seed) { return json::hashFields(ocrDocumentFields, document, seed); }

OcrSignedURLInfo OcrSignedURLInfo::fromJson(const json::Value& value)
{
    return json::decodeFields(ocrSignedUrlInfoFields, json::Reader(value));
}
QJsonValue OcrSignedURLInfo::toJson() const { return json::encodeFields(ocrSignedUrlInfoFields, *this); }
size_t qHash(const OcrSignedURLInfo& info, size_t seed) { return json::hashFields(ocrSignedUrlInfoFields, info, seed); }

OcrBundle OcrBundle::fromJson(const json::Value& value) { return json::decodeFields(ocrBundleFields, json::Reader(value)); }
QJsonValue OcrBundle::toJson() const { return json::encodeFields(ocrBundleFields, *this); }
size_t qHash(const OcrBundle& bundle, size_t seed) { return json::hashFields(ocrBundleFields, bundle, seed); }

OcrBundle OcrBundle::refreshed(const OcrSignedURLInfo& info) const
{
    // An empty imageUrls map in the reply replaces the stored one, while an absent map keeps it.
    // The expiry always comes from the reply, and the reply's own url is not kept.
    return {.document = document,
            .imageUrls = info.imageUrls.value_or(imageUrls),
            .expiresAt = info.expiresAt,
            .storagePath = info.storagePath ? info.storagePath : storagePath,
            .fingerprint = info.fingerprint ? info.fingerprint : fingerprint};
}

std::optional<std::chrono::duration<double>> OcrBundle::remainingImageUrlLifetime(const QDateTime& now,
                                                                                 std::chrono::duration<double> margin) const
{
    if (imageUrls.isEmpty())
        return std::nullopt;
    // Worked in seconds: with expiresAt 100000, a margin of 30 s and now at 40000 ms, 100 - 30 -
    // 40 leaves 30 s. At 80000 ms the result would be -10 and is raised to 0.
    const double seconds = double(expiresAt) / 1000.0 - margin.count() - double(now.toMSecsSinceEpoch()) / 1000.0;
    return std::chrono::duration<double>(seconds >= 0 ? seconds : 0.0);
}

} // namespace sorvel
