/*
 * Follows change events from post to subscriber. A post on the centre's own thread is delivered
 * before it returns, one from a worker waits for that thread's event loop, and one made inside a
 * reaction waits for the current event to reach everyone. Coalesced subscribers get the changes of
 * a turn as one list. Subscriptions last as long as their context object, and queued delivery
 * needs a core application, so the tests ensure one before they make a centre.
 */
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Area = SorvelDomainEvent::Area;

SorvelDomainEvent progress(const char* subject) { return SorvelDomainEvent::of(Area::planProgress, QString::fromUtf8(subject)); }

// Subscribes on construction and stops hearing when its context member is destroyed with it. The
// callback keeps this and a reference to the centre, so a Heard must not move, and the centre has
// to be there whenever an event arrives.
struct Heard {
    QObject context;
    QList<SorvelDomainEvent> events;
    // Holds one entry per event, so a single delivery on a wrong thread shows up as a false.
    QList<bool> onCentreThread;

    explicit Heard(SorvelDomainEventCenter& road)
    {
        road.subscribe(&context, [this, &road](const SorvelDomainEvent& event) {
            events << event;
            onCentreThread << (QThread::currentThread() == road.thread());
        });
    }
};

} // namespace

TEST(SorvelDomainEventCenter, APostOnItsThreadReachesEverySubscriberAtOnceInOrder)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    // Posted before anyone subscribes: the lists below start with "a", so earlier events are not
    // replayed.
    road->post(progress("before"));
    Heard first(*road);
    Heard second(*road);
    road->post(progress("a"));
    road->post(SorvelDomainEvent::outcome("b", "task-1", true));
    for (const Heard* heard : {&first, &second})
        EXPECT_EQ(heard->events, (QList<SorvelDomainEvent>{progress("a"), SorvelDomainEvent::outcome("b", "task-1", true)}));
}

TEST(SorvelDomainEventCenter, FromAWorkerAPostIsQueuedToTheCentresThreadAndLosesNothing)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    Heard heard(*road);
    std::thread poster([road] {
        for (int i = 0; i < 500; ++i)
            road->post(SorvelDomainEvent::of(Area::cards, QString::number(i)));
    });
    // After the join all 500 posts have been made, but this thread has not yet run its event loop,
    // so the list must still be empty.
    poster.join();
    EXPECT_TRUE(heard.events.isEmpty()) << "subscribers wait for the centre's thread";
    ASSERT_TRUE(processEventsUntil([&] { return heard.events.size() == 500; }));
    // The order of arrival must be the order of posting: entry i carries the number i.
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(heard.events[i].subjectIds, QList<QString>{QString::number(i)});
    EXPECT_FALSE(heard.onCentreThread.contains(false));
}

TEST(SorvelDomainEventCenter, AChangePostedFromAReactionReachesEveryoneAfterTheCurrentOne)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    QObject poster;
    road->subscribe(&poster, [&](const SorvelDomainEvent& event) {
        // Reacts to "first" alone; answering "second" as well would post without end.
        if (event == progress("first"))
            road->post(progress("second"));
    });
    // Subscribed after the poster, so it hears each event later. If the inner post were delivered
    // at once, "second" would arrive here before "first".
    Heard later(*road);
    road->post(progress("first"));
    EXPECT_EQ(later.events, (QList<SorvelDomainEvent>{progress("first"), progress("second")}));
}

TEST(SorvelDomainEventCenter, ASubscriberThatGoesHearsNoMoreAndAWorkerMayHoldTheLastReference)
{
    ensureCoreApplication();
    auto road = SorvelDomainEventCenter::make();
    auto heard = std::make_unique<Heard>(*road);
    road->post(progress("x"));
    heard.reset();
    // If the subscription had outlived its context, this post would call into the destroyed Heard.
    road->post(progress("y"));
    // The last reference dropped on a worker: the centre goes on its own thread, later.
    QPointer<SorvelDomainEventCenter> watched = road.get();
    // The exchange empties road, so the lambda holds the last reference and releases it on the
    // worker. The QPointer does not own the centre; it only turns null once the object is gone.
    std::thread([held = std::exchange(road, {})]() mutable { held.reset(); }).join();
    EXPECT_TRUE(processEventsUntil([&] {
        // Deferred deletes are sent by name, since processing events may leave them queued while
        // no outer event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
}

// A coalesced subscriber hears the changes it takes of one turn of the event loop once, in order,
// after the turn; the changes it does not take never reach it, nor any once its context has gone.
TEST(SorvelDomainEventCenter, ACoalescedSubscriberHearsTheChangesOfOneTurnOnce)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    auto context = std::make_unique<QObject>();
    QList<QList<SorvelDomainEvent>> calls;
    // The first function chooses what is gathered, the second receives the gathered list. The
    // outcome event passes the filter because it touches planProgress; the cards event does not.
    road->subscribeCoalesced(
        context.get(), [](const SorvelDomainEvent& event) { return event.touches(Area::planProgress); },
        [&](const QList<SorvelDomainEvent>& changes) { calls << changes; });

    road->post(progress("a"));
    road->post(SorvelDomainEvent::of(Area::cards, QStringLiteral("a")));
    road->post(SorvelDomainEvent::outcome("b", "task-1", false));
    EXPECT_TRUE(calls.isEmpty()) << "not before the turn ends";
    // Sending the posted events stands in for the end of a turn, when the gathered list is
    // delivered.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], (QList<SorvelDomainEvent>{progress("a"), SorvelDomainEvent::outcome("b", "task-1", false)}));

    road->post(progress("c"));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(calls.size(), 2) << "the next turn is heard again";
    EXPECT_EQ(calls[1], QList<SorvelDomainEvent>{progress("c")});

    road->post(progress("d"));
    // The change "d" is already gathered when the context goes, so a delivery that is still
    // waiting must be dropped too.
    context.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls.size(), 2);
}

TEST(SorvelDomainEvent, ItTouchesTheAreasItNamesOfTheSubjectsItNames)
{
    const SorvelDomainEvent event = SorvelDomainEvent::of(Area::focuses | Area::sections, QStringLiteral("s1"));
    EXPECT_TRUE(event.touches(Area::sections));
    // One shared area is enough, but a subject, when given, must match as well: "s2" fails below
    // although the area fits.
    EXPECT_TRUE(event.touches(Area::planProgress | Area::focuses, QStringLiteral("s1")));
    EXPECT_FALSE(event.touches(Area::focuses, QStringLiteral("s2")));
    EXPECT_FALSE(event.touches(Area::planProgress));
    const SorvelDomainEvent outcome = SorvelDomainEvent::outcome(QStringLiteral("s1"), QStringLiteral("t"), false);
    EXPECT_TRUE(outcome.touches(Area::planProgress, QStringLiteral("s1")));
    EXPECT_EQ(outcome.taskOutcome, (SorvelDomainEvent::TaskOutcome{QStringLiteral("t"), false}));
    postOn(nullptr, event); // without a road nothing is posted, and nothing fails
}
