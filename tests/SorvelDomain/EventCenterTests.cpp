#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {
SorvelDomainEvent progress(const char* uid) { return SorvelDomainEvent::plannerProgressChanged(QString::fromUtf8(uid)); }
} // namespace

TEST(SorvelDomainEventCenter, PostWithoutSubscribersDoesNothing)
{
    SorvelDomainEventCenter center;
    center.post(progress("u"));
    EXPECT_EQ(center.subscriberCount(), 0);
}

TEST(SorvelDomainEventCenter, EverySubscriberGetsLaterEventsInOrder)
{
    SorvelDomainEventCenter center;
    center.post(progress("before"));
    auto first = center.events();
    auto second = center.events();
    center.post(progress("a"));
    auto late = center.events();
    center.post(progress("b"));

    for (auto* stream : {&first, &second}) {
        EXPECT_EQ(stream->next(), progress("a"));
        EXPECT_EQ(stream->next(), progress("b"));
        EXPECT_EQ(stream->tryNext(), std::nullopt);
    }
    EXPECT_EQ(late.next(), progress("b"));
    EXPECT_EQ(late.tryNext(), std::nullopt);
}

TEST(SorvelDomainEventCenter, SlowSubscriberMissesNothing)
{
    SorvelDomainEventCenter center;
    auto stream = center.events();
    std::thread poster([&] {
        for (int i = 0; i < 5000; ++i)
            center.post(SorvelDomainEvent::plannerProgressChanged(QString::number(i)));
    });
    poster.join();
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(stream.next().uid, QString::number(i));
}

TEST(SorvelDomainEventCenter, DroppingTheStreamUnsubscribes)
{
    SorvelDomainEventCenter center;
    {
        auto stream = center.events();
        auto moved = std::move(stream);
        EXPECT_EQ(center.subscriberCount(), 1);
    }
    EXPECT_EQ(center.subscriberCount(), 0);
    center.post(progress("x"));
}

TEST(SorvelDomainEventCenter, CancellingTheConsumerEndsItsWait)
{
    SorvelDomainEventCenter center;
    std::atomic<bool> cancelled{false};
    TaskHandle handle = runDetached([&] {
        auto stream = center.events();
        try {
            stream.next();
        } catch (const CancellationError&) {
            cancelled = true;
        }
    });
    while (center.subscriberCount() == 0)
        std::this_thread::sleep_for(1ms);
    handle.cancel();
    ASSERT_TRUE(handle.waitForFinished(5s));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(center.subscriberCount(), 0);
}

TEST(SorvelDomainEventCenter, SubscriberMayPostFromItsReaction)
{
    SorvelDomainEventCenter center;
    auto reactor = center.events();
    auto observer = center.events();
    TaskHandle handle = runDetached([&] {
        const auto event = reactor.next();
        center.post(progress("reaction"));  // must not dead-lock
        auto extra = center.events();        // subscribing from a reaction too
        (void)event;
    });
    center.post(progress("first"));
    ASSERT_TRUE(handle.waitForFinished(5s));
    // The reaction may reach the observer before the first post does: posts from different
    // threads race; only one poster's events keep their order.
    const QSet<QString> seen{observer.next().uid, observer.next().uid};
    EXPECT_EQ(seen, (QSet<QString>{QStringLiteral("first"), QStringLiteral("reaction")}));
    EXPECT_EQ(observer.tryNext(), std::nullopt);
}

TEST(SorvelDomainEventCenter, SharedInstanceIsOne)
{
    EXPECT_EQ(&SorvelDomainEventCenter::shared(), &SorvelDomainEventCenter::shared());
}
