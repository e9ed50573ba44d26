#include "SorvelData/APIs/AssetsAPI.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QSet>
#include <algorithm>

namespace sorvel {

AssetsAPI::UrlsBatchItem AssetsAPI::UrlsBatchItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<QString>(QStringLiteral("key")), in.optional<QString>(QStringLiteral("kind")),
            in.optional<QString>(QStringLiteral("hash")), in.optional<QString>(QStringLiteral("storagePath"))};
}

QJsonValue AssetsAPI::UrlsBatchItem::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("key"), key)
        .setIfPresent(QStringLiteral("kind"), kind)
        .setIfPresent(QStringLiteral("hash"), hash)
        .setIfPresent(QStringLiteral("storagePath"), storagePath)
        .value();
}

AssetsAPI::UrlsBatchInput AssetsAPI::UrlsBatchInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QList<UrlsBatchItem>>(QStringLiteral("items")), in.optional<qint64>(QStringLiteral("ttlSeconds"))};
}

QJsonValue AssetsAPI::UrlsBatchInput::toJson() const
{
    return json::Writer().set(QStringLiteral("items"), items).setIfPresent(QStringLiteral("ttlSeconds"), ttlSeconds).value();
}

AssetsAPI::UrlsBatchResult AssetsAPI::UrlsBatchResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QString>(QStringLiteral("storagePath")), in.required<QString>(QStringLiteral("url")),
            in.required<qint64>(QStringLiteral("expiresAt")), in.optional<QString>(QStringLiteral("fingerprint"))};
}

QJsonValue AssetsAPI::UrlsBatchResult::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("storagePath"), storagePath)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("expiresAt"), expiresAt)
        .setIfPresent(QStringLiteral("fingerprint"), fingerprint)
        .value();
}

AssetsAPI::UrlsBatchNotFound AssetsAPI::UrlsBatchNotFound::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.optional<QString>(QStringLiteral("key")), in.optional<QString>(QStringLiteral("kind")),
            in.optional<QString>(QStringLiteral("hash")), in.optional<QString>(QStringLiteral("storagePath")),
            in.required<QString>(QStringLiteral("reason"))};
}

QJsonValue AssetsAPI::UrlsBatchNotFound::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("key"), key)
        .setIfPresent(QStringLiteral("kind"), kind)
        .setIfPresent(QStringLiteral("hash"), hash)
        .setIfPresent(QStringLiteral("storagePath"), storagePath)
        .set(QStringLiteral("reason"), reason)
        .value();
}

AssetsAPI::UrlsBatchResponse AssetsAPI::UrlsBatchResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {in.required<QList<UrlsBatchResult>>(QStringLiteral("results")),
            in.optional<QList<UrlsBatchNotFound>>(QStringLiteral("notFound"))};
}

QJsonValue AssetsAPI::UrlsBatchResponse::toJson() const
{
    return json::Writer().set(QStringLiteral("results"), results).setIfPresent(QStringLiteral("notFound"), notFound).value();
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

} // namespace sorvel
