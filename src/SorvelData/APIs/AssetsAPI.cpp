#include "SorvelData/APIs/AssetsAPI.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QSet>
#include <algorithm>

namespace sorvel {

AssetsAPI::UrlsBatchItem AssetsAPI::UrlsBatchItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<QString>("key"), in.optional<QString>("kind"),
            in.optional<QString>("hash"), in.optional<QString>("storagePath")};
}

QJsonValue AssetsAPI::UrlsBatchItem::toJson() const
{
    return json::Writer()
        .setIfPresent("key", key)
        .setIfPresent("kind", kind)
        .setIfPresent("hash", hash)
        .setIfPresent("storagePath", storagePath)
        .value();
}

AssetsAPI::UrlsBatchInput AssetsAPI::UrlsBatchInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QList<UrlsBatchItem>>("items"), in.optional<qint64>("ttlSeconds")};
}

QJsonValue AssetsAPI::UrlsBatchInput::toJson() const
{
    return json::Writer().set("items", items).setIfPresent("ttlSeconds", ttlSeconds).value();
}

AssetsAPI::UrlsBatchResult AssetsAPI::UrlsBatchResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>("storagePath"), in.required<QString>("url"),
            in.required<qint64>("expiresAt"), in.optional<QString>("fingerprint")};
}

QJsonValue AssetsAPI::UrlsBatchResult::toJson() const
{
    return json::Writer()
        .set("storagePath", storagePath)
        .set("url", url)
        .set("expiresAt", expiresAt)
        .setIfPresent("fingerprint", fingerprint)
        .value();
}

AssetsAPI::UrlsBatchNotFound AssetsAPI::UrlsBatchNotFound::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<QString>("key"), in.optional<QString>("kind"),
            in.optional<QString>("hash"), in.optional<QString>("storagePath"),
            in.required<QString>("reason")};
}

QJsonValue AssetsAPI::UrlsBatchNotFound::toJson() const
{
    return json::Writer()
        .setIfPresent("key", key)
        .setIfPresent("kind", kind)
        .setIfPresent("hash", hash)
        .setIfPresent("storagePath", storagePath)
        .set("reason", reason)
        .value();
}

AssetsAPI::UrlsBatchResponse AssetsAPI::UrlsBatchResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QList<UrlsBatchResult>>("results"),
            in.optional<QList<UrlsBatchNotFound>>("notFound")};
}

QJsonValue AssetsAPI::UrlsBatchResponse::toJson() const
{
    return json::Writer().set("results", results).setIfPresent("notFound", notFound).value();
}

AssetsAPI::UrlsBatchResponse AssetsAPI::fetchUrlsBatch(const QString& flashcardSetId, const QList<QString>& storagePaths,
                                                       std::optional<qint64> ttlSeconds) const
{
    QSet<QString> unique;
    for (const QString& path : storagePaths) {
        const QString trimmed = text::trimmed(path);
        if (!trimmed.isEmpty())
            unique.insert(trimmed);
    }
    if (unique.isEmpty())
        return {};
    // The server gives the order no meaning; sorting keeps requests reproducible.
    QList<QString> paths(unique.begin(), unique.end());
    std::sort(paths.begin(), paths.end());
    UrlsBatchInput input;
    for (const QString& path : paths)
        input.items.append({path, std::nullopt, std::nullopt, std::nullopt});
    input.ttlSeconds = ttlSeconds;
    return rest.post<UrlsBatchResponse>(QStringLiteral("flashcard-sets/${flashcardSetId}/assets/urls:batch"),
                                        std::optional<UrlsBatchInput>(input), {{QStringLiteral("flashcardSetId"), flashcardSetId}});
}

std::optional<QUrl> AssetsAPI::fetchImageURL(const QString& flashcardSetId, const QString& imageHash,
                                            qint64 ttlSeconds) const
{
    const UrlsBatchInput input{{{std::nullopt, QStringLiteral("image"), imageHash, std::nullopt}}, ttlSeconds};
    const auto reply = rest.post<UrlsBatchResponse>(QStringLiteral("flashcard-sets/${flashcardSetId}/assets/urls:batch"),
                                                    std::optional<UrlsBatchInput>(input),
                                                    {{QStringLiteral("flashcardSetId"), flashcardSetId}});
    if (reply.results.isEmpty())
        return std::nullopt;
    const QUrl url(reply.results.first().url, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

} // namespace sorvel
