/*
 * Checks how the capabilities store holds callers of value() until a bootstrap settles it, and
 * what they then get. Waiters run on threads of their own while the test's thread watches
 * waitingCount() before it settles or cancels. Settling with a value replaces what was known, and
 * settling with none keeps it, or leaves it unknown while still releasing the waiters.
 */
#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace sorvel;

namespace {

const ChatScopeCapabilities allFalse{};
const ChatScopeCapabilities actions{false, false, false, true};

// Polls about once a millisecond for up to 5,000 tries and then gives up with false, so a caller
// that never waits fails the test.
bool waitUntilWaiting(const TovoCapabilitiesStore& store, int count)
{
    for (int i = 0; i < 5000; ++i) {
        if (store.waitingCount() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(TovoCapabilitiesStore, WaitersAreReleasedBySuccessAndByFailure)
{
    struct Case {
        const char* name;
        std::optional<ChatScopeCapabilities> settle;
        ChatScopeCapabilities expected;
    } cases[] = {
        {"a successful bootstrap", actions, actions},
        {"a failed bootstrap", std::nullopt, allFalse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TovoCapabilitiesStore store;
        // The async policy is needed: a deferred call would not start before get(), and the
        // waiting count would stay 0.
        auto first = std::async(std::launch::async, [&] { return store.value(); });
        ASSERT_TRUE(waitUntilWaiting(store, 1));
        auto second = std::async(std::launch::async, [&] { return store.value(); });
        ASSERT_TRUE(waitUntilWaiting(store, 2));
        store.settleCapabilities(c.settle);
        EXPECT_EQ(first.get(), c.expected);
        EXPECT_EQ(second.get(), c.expected);
        EXPECT_EQ(store.waitingCount(), 0);
        EXPECT_EQ(store.value(), c.expected) << "later callers do not wait";
    }
}

TEST(TovoCapabilitiesStore, AFailureKeepsWhatASuccessDelivered)
{
    TovoCapabilitiesStore store;
    store.settleCapabilities(std::nullopt);
    EXPECT_EQ(store.known(), std::nullopt);
    store.settleCapabilities(actions);
    store.settleCapabilities(std::nullopt);
    EXPECT_EQ(store.known(), actions);
    store.settleCapabilities(allFalse);
    store.settleCapabilities(std::nullopt);
    EXPECT_EQ(store.known(), allFalse) << "a reply without capabilities is a known value";
}

TEST(TovoCapabilitiesStore, ACancelledWaiterStopsWaiting)
{
    TovoCapabilitiesStore store;
    const auto token = CancellationToken::make();
    auto waiter = std::async(std::launch::async, [&] {
        // The scope is opened on the waiter's thread, inside the task, because value() does its
        // waiting there.
        CancellationScope scope(token);
        return store.value();
    });
    ASSERT_TRUE(waitUntilWaiting(store, 1));
    token->cancel();
    EXPECT_THROW(waiter.get(), CancellationError);
    EXPECT_EQ(store.waitingCount(), 0);
    // Cancelling ends one caller's wait and leaves the store open for a later bootstrap.
    EXPECT_FALSE(store.isSettled());
}
