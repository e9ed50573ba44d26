/*
 * Turns storage paths or an image hash into signed URLs through one batch endpoint. The records at
 * the top are the request and reply shapes, each driven by a field table that serves both decoding
 * and encoding. The two fetch methods build an input, post it for one flashcard set, and hand the
 * signed URLs of the reply to the shared SignedMediaAddresses before returning. That step matters
 * because card pages may load just the addresses recorded there.
 */
#include "SorvelData/APIs/AssetsAPI.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QSet>
#include <algorithm>

namespace sorvel {

namespace {
// Every member is optional because requests fill different ones: the image lookup sets kind and
// hash and leaves the other two out. A key changed here changes reading and writing together.
constexpr auto urlsBatchItemFields = json::fields(
    json::optional("key", &AssetsAPI::UrlsBatchItem::key),
    json::optional("kind", &AssetsAPI::UrlsBatchItem::kind),
    json::optional("hash", &AssetsAPI::UrlsBatchItem::hash),
    json::optional("storagePath", &AssetsAPI::UrlsBatchItem::storagePath));
} // namespace

AssetsAPI::UrlsBatchItem AssetsAPI::UrlsBatchItem::fromJson(const QJsonValue& value)
{
    return json::decodeFields(urlsBatchItemFields, value);
}

QJsonValue AssetsAPI::UrlsBatchItem::toJson() const
{
    return json::encodeFields(urlsBatchItemFields, *this);
}

namespace {
// The list of items has to be there when decoding, even if it is empty; the lifetime may be
// missing.
constexpr auto urlsBatchInputFields = json::fields(
    json::required("items", &AssetsAPI::UrlsBatchInput::items),
    json::optional("ttlSeconds", &AssetsAPI::UrlsBatchInput::ttlSeconds));
} // namespace

AssetsAPI::UrlsBatchInput AssetsAPI::UrlsBatchInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(urlsBatchInputFields, value);
}

QJsonValue AssetsAPI::UrlsBatchInput::toJson() const
{
    return json::encodeFields(urlsBatchInputFields, *this);
}

namespace {
// A result without its path, URL or expiry is refused when decoded, which fails the whole reply;
// the fingerprint may be missing.
constexpr auto urlsBatchResultFields = json::fields(
    json::required("storagePath", &AssetsAPI::UrlsBatchResult::storagePath),
    json::required("url", &AssetsAPI::UrlsBatchResult::url),
    json::required("expiresAt", &AssetsAPI::UrlsBatchResult::expiresAt),
    json::optional("fingerprint", &AssetsAPI::UrlsBatchResult::fingerprint));
} // namespace

AssetsAPI::UrlsBatchResult AssetsAPI::UrlsBatchResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(urlsBatchResultFields, value);
}

QJsonValue AssetsAPI::UrlsBatchResult::toJson() const
{
    return json::encodeFields(urlsBatchResultFields, *this);
}

namespace {
// Mirrors the four optional members of a request item and adds the reason, the one member a
// decoded entry must have.
constexpr auto urlsBatchNotFoundFields = json::fields(
    json::optional("key", &AssetsAPI::UrlsBatchNotFound::key),
    json::optional("kind", &AssetsAPI::UrlsBatchNotFound::kind),
    json::optional("hash", &AssetsAPI::UrlsBatchNotFound::hash),
    json::optional("storagePath", &AssetsAPI::UrlsBatchNotFound::storagePath),
    json::required("reason", &AssetsAPI::UrlsBatchNotFound::reason));
} // namespace

AssetsAPI::UrlsBatchNotFound AssetsAPI::UrlsBatchNotFound::fromJson(const QJsonValue& value)
{
    return json::decodeFields(urlsBatchNotFoundFields, value);
}

QJsonValue AssetsAPI::UrlsBatchNotFound::toJson() const
{
    return json::encodeFields(urlsBatchNotFoundFields, *this);
}

namespace {
// "notFound" may be missing from a reply, which stays distinct from an empty list; "results" may
// not.
constexpr auto urlsBatchResponseFields = json::fields(
    json::required("results", &AssetsAPI::UrlsBatchResponse::results),
    json::optional("notFound", &AssetsAPI::UrlsBatchResponse::notFound));
} // namespace

AssetsAPI::UrlsBatchResponse AssetsAPI::UrlsBatchResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(urlsBatchResponseFields, value);
}

QJsonValue AssetsAPI::UrlsBatchResponse::toJson() const
{
    return json::encodeFields(urlsBatchResponseFields, *this);
}

namespace {

// Pages showing card HTML may load what the back end signed, and nothing else.
void rememberSigned(const AssetsAPI::UrlsBatchResponse& reply)
{
    // Strict parsing takes the text as it stands, without Qt's tolerant repairs, so the recorded
    // address is the one that was signed.
    for (const AssetsAPI::UrlsBatchResult& result : reply.results)
        SignedMediaAddresses::shared().remember(QUrl(result.url, QUrl::StrictMode));
}

} // namespace

AssetsAPI::UrlsBatchResponse AssetsAPI::fetchUrlsBatch(const QString& flashcardSetId, const QList<QString>& storagePaths,
                                                       std::optional<qint64> ttlSeconds) const
{
    // Blank paths are dropped; the others go as stored, since white space may be part of a path.
    QSet<QString> unique;
    for (const QString& path : storagePaths) {
        if (!text::isBlank(path))
            unique.insert(path);
    }
    // Covers an empty input list as well as one holding nothing but blanks.
    if (unique.isEmpty())
        return {};
    // The server gives the order no meaning; sorting keeps requests reproducible.
    QList<QString> paths(unique.begin(), unique.end());
    std::sort(paths.begin(), paths.end());
    UrlsBatchInput input;
    for (const QString& path : paths)
        input.items.append({path, std::nullopt, std::nullopt, std::nullopt});
    // Passed on as given, so an absent lifetime stays absent in the input.
    input.ttlSeconds = ttlSeconds;
    // The placeholder in the path is filled from the map given as the last argument.
    UrlsBatchResponse reply = rest.post<UrlsBatchResponse>(QStringLiteral("flashcard-sets/${flashcardSetId}/assets/urls:batch"),
                                                           std::optional<UrlsBatchInput>(input),
                                                           {{QStringLiteral("flashcardSetId"), flashcardSetId}});
    // Comes before the return, so by the time a caller can put a URL into a page it is already
    // recorded.
    rememberSigned(reply);
    return reply;
}

std::optional<QUrl> AssetsAPI::fetchImageURL(const QString& flashcardSetId, const QString& imageHash,
                                            qint64 ttlSeconds) const
{
    // A single item named by kind and hash, so the reply is expected to hold one result at most.
    const UrlsBatchInput input{{{std::nullopt, QStringLiteral("image"), imageHash, std::nullopt}}, ttlSeconds};
    const auto reply = rest.post<UrlsBatchResponse>(QStringLiteral("flashcard-sets/${flashcardSetId}/assets/urls:batch"),
                                                    std::optional<UrlsBatchInput>(input),
                                                    {{QStringLiteral("flashcardSetId"), flashcardSetId}});
    rememberSigned(reply);
    // An image the server does not list is an ordinary outcome here, not an error; any "notFound"
    // reason is dropped.
    if (reply.results.isEmpty())
        return std::nullopt;
    const QUrl url(reply.results.first().url, QUrl::StrictMode);
    // Strict parsing leaves malformed text as an invalid URL, and empty text gives an empty one;
    // both end as no URL instead of reaching the caller.
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace sorvel
