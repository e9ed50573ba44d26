/*
 * Answers cached values after checking their age and the tutor changes, and decides at store time
 * whether a freshly read value may be kept at all. A caller asks for the cached value, reads the
 * cards itself on a miss, and hands the result back with the moment its read began. The public
 * reads and writes take the lock themselves; the two private helpers do not, and droppedSince
 * looks into the drop times, so it must be called with the lock held.
 */
#include "SorvelData/Repositories/QuickStatsCache.h"

#include "SorvelDomain/Chat/ChatActionRefresh.h"

namespace sorvel {

QuickStatsCache::QuickStatsCache(std::shared_ptr<Clock> clock, std::chrono::seconds ttl)
    : clock_(std::move(clock)), ttl_(ttl)
{
}

// With a ttl of 60 seconds an age of 60000 ms is fresh and 60001 ms is not. A load time later than
// `now` gives a negative age, which passes the age test.
bool QuickStatsCache::isFresh(const QString& setId, const QDateTime& loadedAt, const QDateTime& now) const
{
    // An entry exactly ttl old is still fresh.
    return loadedAt.msecsTo(now) <= std::chrono::milliseconds(ttl_).count()
        && !ChatActionRefresh::hasChangeSince(setId, loadedAt);
}

bool QuickStatsCache::droppedSince(const QString& setId, const QDateTime& moment) const
{
    const auto dropped = droppedAt_.constFind(setId);
    // A drop in the same millisecond as the moment counts as later, so a tie discards the value. A
    // subject with no drop time answers false.
    return dropped != droppedAt_.cend() && *dropped >= moment;
}

std::optional<QuickStats> QuickStatsCache::cachedStats(const QString& setId, const QDateTime& now)
{
    std::lock_guard lock(mutex_);
    const auto entry = entries_.constFind(setId);
    if (entry == entries_.cend())
        return std::nullopt;
    if (!isFresh(setId, entry->loadedAt, now)) {
        entries_.erase(entry);
        return std::nullopt;
    }
    return entry->value;
}

void QuickStatsCache::storeStats(const QuickStats& value, const QString& setId, const QDateTime& loadedAt,
                                 const QDateTime& readBegan)
{
    std::lock_guard lock(mutex_);
    // Counted before a write that has finished since: keeping them would hide that write.
    if (droppedSince(setId, readBegan))
        return;
    // A read begun at second 0 and finished at second 3 does not get here if the subject was
    // dropped at second 2.
    entries_.insert(setId, {value, loadedAt});
}

std::optional<QList<CardMeta>> QuickStatsCache::cachedMetas(const QString& setId, const QDateTime& now)
{
    std::lock_guard lock(mutex_);
    const auto entry = metaEntries_.constFind(setId);
    if (entry == metaEntries_.cend() || !isFresh(setId, entry->loadedAt, now))
        return std::nullopt;
    return entry->value;
}

void QuickStatsCache::storeMetas(const QList<CardMeta>& value, const QString& setId, const QDateTime& loadedAt)
{
    std::lock_guard lock(mutex_);
    if (droppedSince(setId, loadedAt) || ChatActionRefresh::hasChangeSince(setId, loadedAt))
        return;
    metaEntries_.insert(setId, {value, loadedAt});
}

void QuickStatsCache::invalidate(const QString& setId)
{
    const QDateTime now = clock_->now();
    std::lock_guard lock(mutex_);
    entries_.remove(setId);
    metaEntries_.remove(setId);
    droppedAt_.insert(setId, now);
}

} // namespace sorvel
