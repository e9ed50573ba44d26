#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// A support thread whose reads answer with the snapshot set last, or fail while `failing` is set.
class ScriptedSupportRepository final : public SupportRepository {
public:
    std::atomic<int> reads{0};
    std::atomic<bool> failing{false};

    void setSnapshot(SupportSnapshot snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    SupportSnapshot fetchThread() override
    {
        ++reads;
        if (failing)
            throw SorvelError::notConfigured(QStringLiteral("Support"));
        std::lock_guard lock(mutex_);
        return snapshot_;
    }
    SupportSendResult sendMessage(const QString&) override { return {}; }
    void markRead() override {}

private:
    std::mutex mutex_;
    SupportSnapshot snapshot_;
};

SupportSnapshot withUnread(qint64 unread, bool online = false)
{
    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    snapshot.thread->unreadForUser = unread;
    snapshot.adminPresence.isOnline = online;
    return snapshot;
}

class SupportViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    std::shared_ptr<ScriptedSupportRepository> repository = std::make_shared<ScriptedSupportRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SupportViewModel model{repository, 60s, 3s, clock};

    // Waits until `count` reads have been applied (or failed) and the next poll sleeps.
    bool settleAfterReads(int count)
    {
        return processEventsUntil([&] { return repository->reads == count && !model.pollingState().isInFlight; })
            && clock->waitForSleepers(1);
    }
};

} // namespace

TEST(SupportPollingState, BacksOffFromTheSecondFailureUpToSixteenTimesAndFiveMinutes)
{
    struct Case {
        std::chrono::seconds base;
        QList<qint64> expected; // for 0 to 5 failures
    };
    for (const Case& c : {Case{60s, {60, 60, 120, 240, 300, 300}}, Case{3s, {3, 3, 6, 12, 24, 48}}, Case{0s, {1, 1, 2, 4, 8, 16}}}) {
        for (qint64 failures = 0; failures < 6; ++failures) {
            SupportPollingState state;
            state.baseInterval = c.base;
            state.failureCount = failures;
            EXPECT_EQ(state.backoffDelay().count(), c.expected.at(failures)) << c.base.count() << "s, " << failures;
        }
    }
}

TEST(SupportPollingState, AFinishedReadSchedulesOnlyWhileRunningInFront)
{
    SupportPollingState state;
    EXPECT_EQ(state.finishRead(true, false), std::nullopt) << "nothing in flight";
    state.isInFlight = state.isRunning = true;
    state.failureCount = 2;
    EXPECT_EQ(state.finishRead(false, true), std::chrono::seconds(120)) << "a cancelled read leaves the count";
    state.isInFlight = true;
    state.wantsImmediateRead = true;
    EXPECT_EQ(state.finishRead(true, false), std::chrono::seconds(0));
    EXPECT_EQ(state.failureCount, 0);
    EXPECT_FALSE(state.wantsImmediateRead);
    state.isInFlight = true;
    state.isForeground = false;
    EXPECT_EQ(state.finishRead(false, false), std::nullopt);
    EXPECT_EQ(state.failureCount, 1);
}

TEST_F(SupportViewModelTest, HostsStartAndStopPollingAndReadsFollowTheClosedInterval)
{
    model.hostDisappeared();
    EXPECT_EQ(model.hostCount(), 0) << "never below zero";
    EXPECT_EQ(repository->reads, 0) << "no host, no read";

    repository->setSnapshot(withUnread(3));
    bool initialLoadingShown = false;
    QObject::connect(&model, &SupportViewModel::changed, [&] { initialLoadingShown |= model.isInitialLoading() && model.isRefreshing(); });
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    EXPECT_TRUE(initialLoadingShown) << "the first read shows the initial loading";
    EXPECT_EQ(model.unreadBadge(), QStringLiteral("3"));
    EXPECT_FALSE(model.isRefreshing());

    model.hostAppeared(true);
    EXPECT_EQ(model.hostCount(), 2);
    clock->advance(59s);
    processEventsUntil([] { return false; }, 30ms);
    EXPECT_EQ(repository->reads, 1);
    clock->advance(1s);
    ASSERT_TRUE(settleAfterReads(2));

    model.hostDisappeared();
    EXPECT_TRUE(model.pollingState().isRunning) << "one host is left";
    model.hostDisappeared();
    EXPECT_FALSE(model.pollingState().isRunning);
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; })) << "the waiting poll is cancelled";
    clock->advance(120s);
    processEventsUntil([] { return false; }, 30ms);
    EXPECT_EQ(repository->reads, 2);
}

TEST_F(SupportViewModelTest, FailuresKeepTheThreadAndLengthenTheNextDelay)
{
    repository->setSnapshot(withUnread(1));
    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    repository->failing = true;
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(2));
    EXPECT_TRUE(model.readErrorMessage().has_value());
    EXPECT_EQ(model.unreadBadge(), QStringLiteral("1")) << "the last thread stays";
    clock->advance(60s);
    ASSERT_TRUE(settleAfterReads(3));
    EXPECT_EQ(model.pollingState().failureCount, 2);
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::nanoseconds(120s));

    repository->failing = false;
    clock->advance(120s);
    ASSERT_TRUE(settleAfterReads(4));
    EXPECT_FALSE(model.readErrorMessage().has_value());
    EXPECT_EQ(model.pollingState().failureCount, 0);
    EXPECT_EQ(clock->requestedSleeps().last(), std::chrono::nanoseconds(60s));
}

TEST_F(SupportViewModelTest, TheBackgroundPausesPollingAndTheForegroundReadsAtOnce)
{
    model.setAppActive(false);
    EXPECT_TRUE(model.isAppActive()) << "ignored without a host";

    model.hostAppeared(true);
    ASSERT_TRUE(settleAfterReads(1));
    model.setAppActive(false);
    EXPECT_FALSE(model.isAppActive());
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
    clock->advance(600s);
    processEventsUntil([] { return false; }, 30ms);
    EXPECT_EQ(repository->reads, 1);

    model.setAppActive(true);
    ASSERT_TRUE(settleAfterReads(2));

    // A host that appears while the app is in the background waits for the foreground.
    SupportViewModel background(repository, 60s, 3s, clock);
    background.hostAppeared(false);
    processEventsUntil([] { return false; }, 30ms);
    EXPECT_EQ(repository->reads, 2);
    background.setAppActive(true);
    EXPECT_TRUE(processEventsUntil([&] { return repository->reads == 3; }));
}

TEST_F(SupportViewModelTest, BadgeAndLabelFollowTheUnreadCountAndPresence)
{
    struct Case {
        std::optional<qint64> unread; // nothing: no thread
        bool online;
        std::optional<QString> badge;
        QString label;
    };
    const QList<Case> cases{
        {std::nullopt, false, std::nullopt, "Support chat"},
        {0, false, std::nullopt, "Support chat"},
        {-2, false, std::nullopt, "Support chat"},
        {1, false, "1", "Support chat, 1 new messages"},
        {99, false, "99", "Support chat, 99 new messages"},
        {100, false, "99+", "Support chat, 100 new messages"},
        {250, true, "99+", "Support chat, 250 new messages, support is online"},
        {0, true, std::nullopt, "Support chat, support is online"},
    };
    int reads = 0;
    model.hostAppeared(true);
    for (const Case& c : cases) {
        SupportSnapshot snapshot = c.unread ? withUnread(*c.unread, c.online) : SupportSnapshot{};
        snapshot.adminPresence.isOnline = c.online;
        repository->setSnapshot(snapshot);
        if (reads > 0)
            clock->advance(60s);
        ASSERT_TRUE(settleAfterReads(++reads));
        EXPECT_EQ(model.unreadBadge(), c.badge) << c.unread.value_or(-100);
        EXPECT_EQ(model.supportAccessibilityLabel(), c.label);
    }
}
