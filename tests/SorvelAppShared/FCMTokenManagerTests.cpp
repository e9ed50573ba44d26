/*
 * Exercises push token registration and withdrawal against temporary preferences and a hand-driven
 * clock. The operations passed in stand for the server call: they count, throw or block, and the
 * tests then read which token and user were stored. Registration finishes in the background, so
 * tests wait for the stored value, while withdrawal blocks its caller until it has an answer.
 */
#include "SorvelAppShared/AppSharedFakes.h"
#include "SorvelAppShared/Push/FCMTokenManager.h"
#include "support/TestSupport.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {
class FCMTokenManagerTest : public ::testing::Test {
protected:
    TemporaryPreferences preferences;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FCMTokenManager manager{preferences.store(), clock};
    // Atomic because the operation may run on a thread other than the test's.
    std::atomic<int> registrations{0};

    FCMTokenManager::Operation counting()
    {
        return [this](const QString&) { ++registrations; };
    }
};
} // namespace

TEST_F(FCMTokenManagerTest, ATokenIsRegisteredOncePerUser)
{
    manager.registerToken("t1", "alice", counting());
    ASSERT_TRUE(processEventsUntil([&] { return manager.storedToken() == QStringLiteral("t1"); }));
    manager.registerToken("t1", "alice", counting());
    EXPECT_EQ(registrations, 1);
    // The token is unchanged but the user differs, so the pair counts as new and the count goes
    // from 1 to 2.
    manager.registerToken("t1", "bob", counting());
    ASSERT_TRUE(processEventsUntil([&] { return manager.storedUid() == QStringLiteral("bob"); }));
    EXPECT_EQ(registrations, 2);

    // A failure stores nothing, so the same token is tried again.
    manager.registerToken("t2", "bob", [](const QString&) { throw std::runtime_error("offline"); });
    QThread::msleep(20);
    EXPECT_EQ(manager.storedToken(), QStringLiteral("t1"));
}

TEST_F(FCMTokenManagerTest, ASupersededRegistrationDoesNotStore)
{
    std::atomic<bool> release{false};
    manager.registerToken("old", "alice", [&](const QString&) {
        while (!release)
            QThread::msleep(1);
    });
    manager.registerToken("new", "alice", counting());
    ASSERT_TRUE(processEventsUntil([&] { return manager.storedToken() == QStringLiteral("new"); }));
    // The old operation is let go only after "new" is stored, so it finishes last; a late write
    // would put "old" back.
    release = true;
    QThread::msleep(30);
    EXPECT_EQ(manager.storedToken(), QStringLiteral("new"));
}

TEST_F(FCMTokenManagerTest, UnregisteringAlwaysForgetsTheTokenAndNeverOutwaitsItsLimit)
{
    std::atomic<int> calls{0};
    // With no token stored there is nothing to withdraw: the answer is true and the operation
    // isn't called.
    EXPECT_TRUE(manager.unregisterToken([&](const QString&) { ++calls; }, 3s));
    EXPECT_EQ(calls, 0);

    manager.storeToken("t1", "alice");
    // A refused withdrawal answers false, yet both token and user are cleared.
    EXPECT_FALSE(manager.unregisterToken([](const QString&) { throw std::runtime_error("refused"); }, 3s));
    EXPECT_FALSE(manager.storedToken().has_value());
    EXPECT_FALSE(manager.storedUid().has_value());

    // A withdrawal that never ends and ignores its cancellation: the answer comes at the limit.
    manager.storeToken("t1", "alice");
    // The withdrawal outlives this test's frame (it is only told to stop), so what it reads is shared.
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::optional<bool> answer;
    // The call blocks until the clock moves, and this thread moves it, so the call needs a thread
    // of its own.
    std::thread caller([&] {
        answer = manager.unregisterToken(
            [release](const QString&) {
                while (!*release)
                    QThread::msleep(1);
            },
            3s);
    });
    // Advancing before the call sleeps on the clock would not count towards its limit. After that,
    // 2s of the 3s bring no answer and one more second does.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(2s);
    QThread::msleep(20);
    EXPECT_FALSE(answer.has_value());
    clock->advance(1s);
    caller.join();
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(manager.storedToken().has_value());
    *release = true;

    manager.storeToken("t1", "alice");
    EXPECT_TRUE(manager.unregisterToken([](const QString&) {}, 3s));
}
