/*
 * Drives a SessionLifecycleCoordinator with fake user-state listeners and a manual clock, and
 * checks the job lists it publishes, its growing retry waits, the roll-off of old jobs and the end
 * of a session. Snapshots and failures reach the coordinator through the event queue, while
 * retries and roll-off passes sleep on the clock. The tests therefore wait for a sleeper before
 * advancing the time, and process events before looking at the result. Where nothing is expected
 * to happen, they process events once and check that the counts stand still.
 */
#include "SorvelAppShared/AppSharedFakes.h"
#include "SorvelAppShared/Session/SessionLifecycleCoordinator.h"
#include "SorvelData/Repositories/AccountRepositories.h"
#include "SorvelData/Repositories/TovoRepositories.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    FakeUserStateListeners listeners;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // One entry per callback, so an empty list that was published still counts and differs from no
    // callback at all.
    QList<QList<ProcessingGeneration>> published;
    // Declared last, so it is destroyed before the clock, the listeners and the list its callback
    // appends to.
    std::unique_ptr<SessionLifecycleCoordinator> coordinator;

    void SetUp() override { ensureCoreApplication(); }

    void make(bool demo = false, SessionLifecycleTiming timing = {})
    {
        coordinator = std::make_unique<SessionLifecycleCoordinator>(
            AuthenticatedIdentity{demo ? "demo" : "alice", std::nullopt}, demo, std::make_shared<DemoAccountRepository>(),
            nullptr, nullptr, listeners.factory(),
            SessionLifecycleCoordinator::Callbacks{[this](const QList<ProcessingGeneration>& list) { published << list; }, {}},
            clock, timing);
    }
    // The waits the retries asked for (the roll-off loop waits an hour here, so it is told apart).
    QList<std::chrono::nanoseconds> retryWaits() const
    {
        QList<std::chrono::nanoseconds> waits;
        // Holds for tests that set rollOffInterval to 1h; with another interval the roll-off's own
        // sleeps would be counted as retries.
        for (const auto wait : clock->requestedSleeps())
            if (wait != 1h)
                waits << wait;
        return waits;
    }
    // `retries` is the total since the clock was made, not the number added by this call. A failed
    // ASSERT leaves the helper but not the test that called it.
    void failAndWait(int retries)
    {
        listeners.fail();
        ASSERT_TRUE(processEventsUntil([&] { return retryWaits().size() == retries; }));
    }
    void reattach(std::chrono::nanoseconds wait, int made)
    {
        // Two sleepers are the roll-off loop and the pending retry. Advancing with just one of
        // them registered could leave the retry counting from the later time, and it would not
        // wake.
        ASSERT_TRUE(clock->waitForSleepers(2));
        clock->advance(wait);
        ASSERT_TRUE(processEventsUntil([&] { return listeners.made() == made; }));
    }
    static ProcessingGeneration generation(const QString& id, const QDateTime& startedAt)
    {
        ProcessingGeneration job;
        job.id = id;
        job.startedAt = startedAt;
        return job;
    }
};

} // namespace

TEST_F(LifecycleTest, FailingWatchesWaitLongerEachTimeUntilOneStaysAttached)
{
    SessionLifecycleTiming timing;
    timing.rollOffInterval = 1h;
    make(false, timing);
    LogCapture log;
    coordinator->bootstrap();
    coordinator->bootstrap(); // once only
    ASSERT_EQ(listeners.made(), 1);

    // The wait doubles from 2 s and stops at 60 s, where the next doubling would give 64 s. The
    // waits add up to 182 s, well inside the one-hour roll-off interval, so no roll-off pass runs
    // in between.
    const QList<std::chrono::nanoseconds> expected{2s, 4s, 8s, 16s, 32s, 60s, 60s};
    for (int i = 0; i < expected.size(); ++i) {
        failAndWait(i + 1);
        EXPECT_TRUE(listeners.lastCancelled());
        EXPECT_FALSE(coordinator->hasUserStateListener());
        // The first listener came from bootstrap, so after failure i (from 0) the total is i + 2:
        // seven failures end with eight listeners.
        reattach(expected.at(i), i + 2);
    }
    EXPECT_EQ(retryWaits(), expected);
    EXPECT_EQ(log.lines("userState.listen.failed").size(), expected.size());

    // A snapshot 59 s after attaching keeps the long wait; one at 60 s restores the short one.
    clock->advance(59s);
    listeners.deliver({});
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->nextRetryDelay(), 60s);
    clock->advance(1s);
    listeners.deliver({});
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->nextRetryDelay() == 2s; }));
    failAndWait(expected.size() + 1);
    EXPECT_EQ(retryWaits().last(), 2s);

    // Teardown during the wait cancels it; the watch is not attached again.
    const int made = listeners.made();
    coordinator->teardown();
    // No sleeper is left at all: teardown ends the roll-off loop as well as the retry.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
    // Longer than the 2 s retry wait, so a retry that had survived teardown would show up here as
    // one more listener.
    clock->advance(5s);
    QCoreApplication::processEvents();
    EXPECT_EQ(listeners.made(), made);
    EXPECT_TRUE(published.last().isEmpty());
}

TEST_F(LifecycleTest, TheRollOffDropsJobsOlderThanAnHourAndForwardsOnlyChanges)
{
    make();
    coordinator->bootstrap();
    const QDateTime now = clock->now();
    // At the pass 60 s later the ages are 70, 3600, 3601 and -40 s. Removal needs more than 3600
    // s, so "old" alone goes, and a start time in the future counts as fresh.
    listeners.deliver({generation("fresh", now.addSecs(-10)), generation("edge", now.addSecs(-3540)),
                       generation("old", now.addSecs(-3541)), generation("future", now.addSecs(100))});
    ASSERT_TRUE(processEventsUntil([&] { return published.size() == 1; }));
    // A list equal to the stored one is still forwarded when it arrives.
    listeners.deliver(published.last());
    ASSERT_TRUE(processEventsUntil([&] { return published.size() == 2; }));

    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(60s); // "edge" is exactly an hour old now, "old" a second more
    ASSERT_TRUE(processEventsUntil([&] { return published.size() == 3; }));
    EXPECT_EQ(idsOf(published.last()), (QStringList{"fresh", "edge", "future"}));

    ASSERT_TRUE(clock->waitForSleepers(1));
    // One second into the 60 s wait no pass is due. The 59 s that follow complete it, and "edge"
    // is then 3660 s old.
    clock->advance(1s);
    QCoreApplication::processEvents();
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(59s); // "edge" is now past the hour
    ASSERT_TRUE(processEventsUntil([&] { return published.size() == 4; }));
    EXPECT_EQ(idsOf(published.last()), (QStringList{"fresh", "future"}));

    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(60s); // nothing removed: nothing forwarded
    // The loop sleeping again shows that the pass has run; without this wait the unchanged count
    // could simply mean it had not happened yet.
    ASSERT_TRUE(clock->waitForSleepers(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(published.size(), 4);
    coordinator->teardown();
}

TEST_F(LifecycleTest, TheDemoSessionBootstrapsWithoutWatch)
{
    make(true);
    coordinator->bootstrap();
    QCoreApplication::processEvents();
    EXPECT_EQ(listeners.made(), 0);
    EXPECT_EQ(clock->sleeperCount(), 0);
    coordinator->teardown();
    // The double braces mean one published list that is empty: teardown clears the jobs even where
    // no watch was ever attached.
    EXPECT_EQ(published, QList<QList<ProcessingGeneration>>{{}});
}

TEST_F(LifecycleTest, NothingOnItsWayArrivesAfterTeardownOrDestruction)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "torn down");
        published.clear();
        make();
        coordinator->bootstrap();
        // Posted from the listener's side, still in the queue when the session ends.
        listeners.deliver({generation("late", clock->now())});
        if (destroy)
            coordinator.reset();
        else
            coordinator->teardown();
        QCoreApplication::processEvents();
        // Teardown publishes one empty list and destruction publishes nothing; the "late" job
        // appears in neither case.
        EXPECT_EQ(published, destroy ? QList<QList<ProcessingGeneration>>{} : QList<QList<ProcessingGeneration>>{{}});
        coordinator.reset();
    }
}
