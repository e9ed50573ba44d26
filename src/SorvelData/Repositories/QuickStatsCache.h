#pragma once

#include "SorvelDomain/Flashcards/CardMeta.h"
#include "SorvelDomain/Flashcards/QuickStats.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// The quick statistics and the card metadata of each subject, kept for a minute. One per
// signed-in user, shared by every call of its flashcards repository; safe from any thread (one
// lock, never held while cards are read). An entry is fresh while it is at most `ttl` old and no
// applied tutor change has touched the subject's cards since it was loaded. Invalidating a
// subject drops both entries and stamps the moment, so that a value whose read began before the
// stamp is not kept: the reader still gets it, the cache does not.
class QuickStatsCache {
public:
    static constexpr std::chrono::seconds defaultTtl{60};

    explicit QuickStatsCache(std::shared_ptr<Clock> clock, std::chrono::seconds ttl = defaultTtl);
    QuickStatsCache(const QuickStatsCache&) = delete;
    QuickStatsCache& operator=(const QuickStatsCache&) = delete;

    std::chrono::seconds ttl() const { return ttl_; }

    // A stale entry met here is removed.
    std::optional<QuickStats> cachedStats(const QString& setId, const QDateTime& now);
    // Kept unless the subject was invalidated at or after `readBegan`.
    void storeStats(const QuickStats& value, const QString& setId, const QDateTime& loadedAt, const QDateTime& readBegan);
    // A stale entry met here stays until it is replaced or invalidated.
    std::optional<QList<CardMeta>> cachedMetas(const QString& setId, const QDateTime& now);
    // Kept unless the subject was invalidated at or after `loadedAt` (the moment the read began),
    // or a tutor change touched its cards since.
    void storeMetas(const QList<CardMeta>& value, const QString& setId, const QDateTime& loadedAt);
    // Drops both entries of the subject and stamps the clock's time as its drop time.
    void invalidate(const QString& setId);

private:
    template <class T>
    struct Entry {
        T value;
        QDateTime loadedAt;
    };

    bool isFresh(const QString& setId, const QDateTime& loadedAt, const QDateTime& now) const;
    bool droppedSince(const QString& setId, const QDateTime& moment) const;

    std::shared_ptr<Clock> clock_;
    std::chrono::seconds ttl_;
    std::mutex mutex_;
    QHash<QString, Entry<QuickStats>> entries_;
    QHash<QString, Entry<QList<CardMeta>>> metaEntries_;
    // Never pruned: a subject's drop time outlives its entries.
    QHash<QString, QDateTime> droppedAt_;
};

} // namespace sorvel
