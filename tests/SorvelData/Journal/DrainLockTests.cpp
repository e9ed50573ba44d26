/*
 * Tests DrainLock with real threads: waiters get the lock in the order they came, stop fails both
 * a waiting and a later acquire, and a debug build logs a lock taken against rank order. The first
 * test polls waiterCount to be sure a thread has queued before it goes on.
 */
#include "SorvelData/Journal/DrainLock.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "support/LogCapture.h"

#include <QList>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

// ---- the drain lock ----

namespace drain_lock_tests {

TEST(DrainLockTest, WaitersAreServedInArrivalOrderAndStopFailsThem)
{
    DrainLock lock(DrainLock::Rank::answerReplay, QStringLiteral("answers"));
    // Held here so that the four threads have to queue; the release below lets the first in, and
    // each Holder passes the lock on as it ends.
    lock.acquire();
    std::mutex mutex;
    QList<int> order;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            const DrainLock::Holder holder(lock);
            std::lock_guard guard(mutex);
            order.append(i);
        });
        // Each waits before the next arrives, so arrival order is known.
        while (lock.waiterCount() != i + 1)
            std::this_thread::yield();
    }
    lock.release();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(order, QList<int>({0, 1, 2, 3}));
    EXPECT_FALSE(lock.isHeld());

    lock.acquire();
    auto waiter = std::async(std::launch::async, [&] { lock.acquire(); });
    // Without this wait, stop could come before the acquire, and the waiting case would go
    // untested.
    while (lock.waiterCount() != 1)
        std::this_thread::yield();
    lock.stop();
    EXPECT_THROW(waiter.get(), CancellationError);
    EXPECT_THROW(lock.acquire(), CancellationError);
    // The hold taken before stop is still this thread's to release.
    lock.release();
}

TEST(DrainLockTest, DebugBuildsReportALockTakenOutOfRankOrder)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the order check is compiled into debug builds only";
#endif
    DrainLock attempts(DrainLock::Rank::attemptSync, QStringLiteral("attempts"));
    DrainLock answers(DrainLock::Rank::answerReplay, QStringLiteral("answers"));
    LogCapture log;
    {
        const DrainLock::Holder first(attempts);
        const DrainLock::Holder second(answers);
    }
    EXPECT_TRUE(log.lines(QStringLiteral("replay.drainLock.order")).isEmpty());
    {
        // Taking attempts while holding answers is the wrong way round. It is logged once, naming
        // both locks, and does not throw.
        const DrainLock::Holder first(answers);
        const DrainLock::Holder second(attempts);
    }
    const auto lines = log.lines(QStringLiteral("replay.drainLock.order"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().attributes.value(QStringLiteral("held")), "answers");
    EXPECT_EQ(lines.first().attributes.value(QStringLiteral("taking")), "attempts");
}

}  // namespace drain_lock_tests
