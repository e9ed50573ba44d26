#include "SorvelData/Repositories/QuickStatsCache.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

class QuickStatsCacheTest : public ::testing::Test {
protected:
    // Subjects are named per test: the tutor's change record lives as long as the process.
    QString subject(const char* name) const
    {
        return QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) + QLatin1Char('-')
            + QLatin1String(name);
    }
    QDateTime now() const { return clock->now(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QuickStatsCache cache{clock};
    QuickStats stats{.total = 7, .unseen = 0, .queued = 2, .inQueue = 2, .due = 1, .good = 4, .buried = 0, .suspended = 0,
                     .learnedToday = 1};
    QList<CardMeta> metas{[] {
        CardMeta meta;
        meta.id = QStringLiteral("c1");
        return meta;
    }()};
};

TEST_F(QuickStatsCacheTest, EntriesAreFreshForSixtySecondsAndStaleStatsAreRemoved)
{
    const QString s = subject("s");
    const QDateTime loaded = now();
    cache.storeStats(stats, s, loaded, loaded);
    cache.storeMetas(metas, s, loaded);
    clock->advance(std::chrono::seconds(60));
    EXPECT_EQ(cache.cachedStats(s, now()), stats);
    EXPECT_EQ(cache.cachedMetas(s, now()), metas);

    clock->advance(std::chrono::milliseconds(500));
    EXPECT_EQ(cache.cachedStats(s, now()), std::nullopt);
    EXPECT_EQ(cache.cachedMetas(s, now()), std::nullopt);
    // The stale stats entry is gone, the stale metadata entry stays: asked at the old time, only
    // the metadata answers.
    EXPECT_EQ(cache.cachedStats(s, loaded), std::nullopt);
    EXPECT_EQ(cache.cachedMetas(s, loaded), metas);
}

TEST_F(QuickStatsCacheTest, ATutorChangeToTheCardsMakesBothEntriesStale)
{
    const QString s = subject("s");
    const QString other = subject("other");
    const QDateTime loaded = now();
    cache.storeStats(stats, s, loaded, loaded);
    cache.storeMetas(metas, s, loaded);
    cache.storeStats(stats, other, loaded, loaded);
    clock->advance(std::chrono::seconds(1));
    ChatActionRefresh::recordCardsChange({s}, now());
    EXPECT_EQ(cache.cachedStats(s, now()), std::nullopt);
    EXPECT_EQ(cache.cachedMetas(s, now()), std::nullopt);
    EXPECT_EQ(cache.cachedStats(other, now()), stats);

    // Metadata read before the change is not kept; read after it, it is.
    cache.storeMetas(metas, s, loaded);
    EXPECT_EQ(cache.cachedMetas(s, now()), std::nullopt);
    clock->advance(std::chrono::seconds(1));
    cache.storeMetas(metas, s, now());
    EXPECT_EQ(cache.cachedMetas(s, now()), metas);
}

TEST_F(QuickStatsCacheTest, AnInvalidationDuringAReadKeepsItsResultOut)
{
    const QString s = subject("s");
    const QDateTime readBegan = now();
    clock->advance(std::chrono::seconds(1));
    cache.invalidate(s); // a write lands while both reads run
    clock->advance(std::chrono::seconds(1));
    cache.storeMetas(metas, s, readBegan);
    cache.storeStats(stats, s, now(), readBegan);
    EXPECT_EQ(cache.cachedMetas(s, now()), std::nullopt);
    EXPECT_EQ(cache.cachedStats(s, now()), std::nullopt);

    // Reads that began after it are kept; a later invalidation drops them again.
    const QDateTime later = now();
    cache.storeMetas(metas, s, later);
    cache.storeStats(stats, s, later, later);
    EXPECT_EQ(cache.cachedMetas(s, now()), metas);
    EXPECT_EQ(cache.cachedStats(s, now()), stats);
    cache.invalidate(s);
    EXPECT_EQ(cache.cachedMetas(s, now()), std::nullopt);
    EXPECT_EQ(cache.cachedStats(s, now()), std::nullopt);

    // A subject never cached only gets its drop time.
    const QString fresh = subject("fresh");
    cache.invalidate(fresh);
    EXPECT_EQ(cache.cachedStats(fresh, now()), std::nullopt);
    clock->advance(std::chrono::seconds(1));
    cache.storeStats(stats, fresh, now(), now());
    EXPECT_EQ(cache.cachedStats(fresh, now()), stats);
}

} // namespace
