/*
 * Pins two sides of realtime observation: a client that does nothing still hands out distinct,
 * usable subscriptions, and a subscription runs its cancel callback on each dispose and again when
 * the last shared reference goes.
 */
#include "SorvelDomain/Repositories/TovoRealtimeClient.h"

#include <atomic>
#include <gtest/gtest.h>

using namespace sorvel;

TEST(NullTovoRealtimeClient, AnswersEveryCallAtOnceAndNeverCallsAHandler)
{
    NullTovoRealtimeClient client;
    TovoRealtimeClientProtocol& port = client;
    bool called = false;

    port.start();
    port.setActiveThread(QString("thread-1"));
    port.setActiveThread(std::nullopt);
    auto first = port.observe([&](const TovoRealtimeEvent&) { called = true; });
    auto second = port.observe([&](const TovoRealtimeEvent&) { called = true; });
    port.stop();

    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id(), second->id());
    EXPECT_FALSE(first->id().isNull());
    first->dispose();
    first->dispose();
    first.reset();
    second.reset();
    EXPECT_FALSE(called);
}

TEST(TovoRealtimeSubscription, DisposeAndTheLastReleaseEachRunCancel)
{
    std::atomic<int> cancels = 0;
    auto released = std::make_shared<TovoRealtimeSubscription>([&] { ++cancels; });
    auto copy = released;
    released.reset();
    EXPECT_EQ(cancels, 0) << "a reference is still held";
    copy.reset();
    EXPECT_EQ(cancels, 1) << "releasing without dispose still detaches";

    // The count continues from 1: two disposes and the final release bring it to 4. Disposing
    // doesn't disarm the callback, so a cancel function has to tolerate being run again.
    auto disposed = std::make_shared<TovoRealtimeSubscription>([&] { ++cancels; });
    disposed->dispose();
    disposed->dispose();
    disposed.reset();
    EXPECT_EQ(cancels, 4);
}
