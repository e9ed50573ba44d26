#pragma once

#include "SorvelData/APIs/AssetsAPI.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Signed media URLs in memory, keyed by user, subject and one lookup form of a storage path. No size
// bound and no timer: an entry leaves when a lookup finds it stale or the cache is dropped.
class AssetUrlCache {
public:
    struct Entry {
        QUrl url;
        QDateTime expiresAt;
        bool operator==(const Entry&) const = default;
    };

    std::optional<Entry> entry(const QString& key) const;
    void store(const QString& key, Entry entry);
    void remove(const QString& key);
    qsizetype size() const;

private:
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

// Turns media storage paths of a subject into signed URLs through the batch signing endpoint, and
// keeps each URL until shortly before it expires. One per signed-in session; safe from any thread,
// holding nothing across a request.
class AssetUrlSigner {
public:
    static constexpr std::chrono::duration<double> earlyRefreshSeconds = std::chrono::seconds(300);
    static constexpr std::chrono::seconds defaultTtlSeconds{3600};
    static constexpr int maxBatchSize = 200;

    explicit AssetUrlSigner(QString uid, std::shared_ptr<Clock> clock);

    const QString& uid() const { return uid_; }
    AssetUrlCache& cache() const { return *cache_; }

    // Normalised path -> signed URL text, for the paths that could be signed and stay valid for more
    // than earlyRefreshSeconds. Missing paths go out in chunks of maxBatchSize, one request at a
    // time. Blocks; throws the signing request's error (chunks signed before it stay cached).
    QMap<QString, QString> signedURLs(const QString& setId, const QList<QString>& storagePaths, const RestService& rest,
                                      std::optional<std::chrono::seconds> lifetime = std::nullopt) const;
    // A cached URL valid for more than `minimumValidity` (default earlyRefreshSeconds) after
    // `now`, tried by path, canonical path and content hash; stale entries met on the way are removed.
    std::optional<QString> cachedURL(const QString& setId, const QString& storagePath, const QDateTime& now,
                                     std::optional<std::chrono::duration<double>> minimumValidity = std::nullopt) const;
    // Stores each result under its normalised path, canonical path and content hash.
    void storeSignedURLs(const QString& setId, const QList<AssetsAPI::UrlsBatchResult>& results, const QDateTime& now) const;

    // Trimmed, one leading "/" dropped, query and fragment cut off.
    static QString normalizeStoragePath(const QString& path);
    // "media/<kind>/<hash>" in lower case without the extension, for a media path.
    static std::optional<QString> canonicalStoragePath(const QString& path);
    // The first run of 64 hex digits, in lower case.
    static std::optional<QString> contentHash(const QString& path);

private:
    QString cacheKey(const QString& setId, const QString& form) const;
    static QList<QString> lookupForms(const QString& path);

    QString uid_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<AssetUrlCache> cache_ = std::make_shared<AssetUrlCache>();
};

} // namespace sorvel
