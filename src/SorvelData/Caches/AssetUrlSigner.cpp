/*
 * Answers requests for signed URLs from memory where it can and asks the signing endpoint for the
 * rest. signedURLs drives the flow: it normalises and deduplicates the paths, tries cachedURL for
 * each, requests the missing ones in batches, files the replies with storeSignedURLs and reads the
 * cache again for its answer. A URL is filed under up to three forms of its path, so storing and
 * looking up must both derive them through lookupForms. The cache's mutex covers one map operation
 * at a time and is never held during a request.
 */
#include "SorvelData/Caches/AssetUrlSigner.h"

#include "SorvelDomain/Foundation/SignedMediaAddresses.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace sorvel {

std::optional<AssetUrlCache::Entry> AssetUrlCache::entry(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd())
        return std::nullopt;
    // The entry is copied while the lock is held, so the caller can use it after another thread
    // has removed it.
    return *it;
}

void AssetUrlCache::store(const QString& key, Entry entry)
{
    std::lock_guard lock(mutex_);
    entries_.insert(key, std::move(entry));
}

void AssetUrlCache::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    entries_.remove(key);
}

qsizetype AssetUrlCache::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

AssetUrlSigner::AssetUrlSigner(QString uid, std::shared_ptr<Clock> clock) : uid_(std::move(uid)), clock_(std::move(clock)) {}

// For example " /media/images/a.png?w=2#top " becomes "media/images/a.png". Cutting at "?" and
// then at "#" leaves the text before whichever comes first, so "a#b?c" gives "a".
QString AssetUrlSigner::normalizeStoragePath(const QString& path)
{
    QString out = text::trimmed(path);
    if (out.startsWith(QLatin1Char('/')))
        out.remove(0, 1);
    if (const qsizetype query = out.indexOf(QLatin1Char('?')); query >= 0)
        out.truncate(query);
    if (const qsizetype fragment = out.indexOf(QLatin1Char('#')); fragment >= 0)
        out.truncate(fragment);
    return out;
}

std::optional<QString> AssetUrlSigner::canonicalStoragePath(const QString& path)
{
    // The extension is matched but not captured, so the same hash with ".PNG" or ".jpg" gives one
    // canonical form, and one signed URL answers for both.
    static const QRegularExpression pattern(QStringLiteral("^media/(images|audio|video|decks)/([a-f0-9]{64})(?:\\.[a-z0-9]+)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return QStringLiteral("media/") + match.captured(1).toLower() + QLatin1Char('/') + match.captured(2).toLower();
}

std::optional<QString> AssetUrlSigner::contentHash(const QString& path)
{
    // The pattern has no anchors: 70 hex digits in a row still match, and the first 64 are taken.
    static const QRegularExpression pattern(QStringLiteral("([a-f0-9]{64})"), QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLower();
}

// From most to least specific. The hash form names no folder, so two paths of a subject with the
// same hash share that entry and the later store wins. A path that is already canonical appears
// twice, which merely repeats the same key.
QList<QString> AssetUrlSigner::lookupForms(const QString& path)
{
    QList<QString> forms{path};
    if (auto canonical = canonicalStoragePath(path))
        forms.append(*canonical);
    if (auto hash = contentHash(path))
        forms.append(*hash);
    return forms;
}

QString AssetUrlSigner::cacheKey(const QString& setId, const QString& form) const
{
    return uid_ + QLatin1Char('|') + setId + QLatin1Char('|') + form;
}

std::optional<QString> AssetUrlSigner::cachedURL(const QString& setId, const QString& storagePath, const QDateTime& now,
                                                 std::optional<std::chrono::duration<double>> minimumValidity) const
{
    // With the default margin of 300 s and `now` at 1,000,000 ms the threshold is 1,300,000 ms: an
    // entry expiring exactly then is stale, one expiring a millisecond later is served.
    const qint64 threshold = now.toMSecsSinceEpoch()
        + std::chrono::duration_cast<std::chrono::milliseconds>(minimumValidity.value_or(earlyRefreshSeconds)).count();
    // The path is used as it comes; callers normalise it first, or the form stored under the plain
    // path will not match.
    for (const QString& form : lookupForms(storagePath)) {
        const QString key = cacheKey(setId, form);
        const auto entry = cache_->entry(key);
        if (!entry)
            continue;
        if (entry->expiresAt.toMSecsSinceEpoch() > threshold) {
            // Handed out again, so pages showing it may still load it.
            SignedMediaAddresses::shared().remember(entry->url);
            return entry->url.toString(QUrl::FullyEncoded);
        }
        // Staleness is judged by this caller's margin, so a large minimumValidity also drops
        // entries that a smaller one would accept.
        cache_->remove(key);
    }
    return std::nullopt;
}

void AssetUrlSigner::storeSignedURLs(const QString& setId, const QList<AssetsAPI::UrlsBatchResult>& results,
                                     const QDateTime& now) const
{
    for (const AssetsAPI::UrlsBatchResult& result : results) {
        const QUrl url(result.url, QUrl::StrictMode);
        if (result.url.isEmpty() || !url.isValid())
            continue;
        const qint64 remainingMs = result.expiresAt - now.toMSecsSinceEpoch();
        for (const QString& form : lookupForms(normalizeStoragePath(result.storagePath))) {
            const qint64 reading = clock_->now().toMSecsSinceEpoch();
            const QDateTime expiresAt = QDateTime::fromMSecsSinceEpoch(reading + std::max<qint64>(0, remainingMs), QTimeZone::utc());
            cache_->store(cacheKey(setId, form), {url, expiresAt});
        }
    }
}

QMap<QString, QString> AssetUrlSigner::signedURLs(const QString& setId, const QList<QString>& storagePaths,
                                                  const RestService& rest, std::optional<std::chrono::seconds> lifetime) const
{
    QSet<QString> unique;
    for (const QString& path : storagePaths) {
        const QString normalized = normalizeStoragePath(path);
        if (!normalized.isEmpty())
            unique.insert(normalized);
    }
    QMap<QString, QString> answer;
    if (unique.isEmpty())
        return answer;
    // A QSet has no fixed order; sorting gives the same batches for the same missing paths.
    QList<QString> paths(unique.begin(), unique.end());
    std::sort(paths.begin(), paths.end());

    const QDateTime now = clock_->now();
    QList<QString> missing;
    for (const QString& path : paths) {
        if (auto url = cachedURL(setId, path, now))
            answer.insert(path, *url);
        else
            missing.append(path);
    }
    if (missing.isEmpty())
        return answer;

    const AssetsAPI api{rest};
    // With 450 missing paths the batches hold 200, 200 and 50, since mid() stops at the end of the
    // list.
    for (qsizetype start = 0; start < missing.size(); start += maxBatchSize) {
        const auto reply = api.fetchUrlsBatch(setId, missing.mid(start, maxBatchSize), lifetime.value_or(defaultTtlSeconds).count());
        storeSignedURLs(setId, reply.results, now);
    }
    for (const QString& path : std::as_const(missing)) {
        // Reading back through the cache lets a reply that names the path in another form still
        // match by hash, and leaves out a URL that does not outlast the refresh margin.
        if (auto url = cachedURL(setId, path, now))
            answer.insert(path, *url);
    }
    return answer;
}

} // namespace sorvel
