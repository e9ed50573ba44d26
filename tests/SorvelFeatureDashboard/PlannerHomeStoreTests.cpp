#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelFeatureDashboard/DashboardFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

// The session's planner home, which the dashboard and the sidebar both read: it follows the change
// road by itself, lays the learner's outcomes over a reply that does not know them yet, and reads
// one at a time without missing a change made meanwhile.
using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

using Area = SorvelDomainEvent::Area;

class PlannerHomeStoreTest : public ::testing::Test {
protected:
    DashboardFakes f;
    std::unique_ptr<PlannerHomeStore> store;

    void make()
    {
        store = std::make_unique<PlannerHomeStore>(PlannerHomeStoreServices{
            .repository = f.planner,
            .sets = f.sets,
            .preferences = f.preferences,
            .userId = f.userId,
            .clock = f.clock,
            .deviceTimeZone = [zone = f.zone] { return zone; },
            .events = f.road,
        });
    }

    bool read()
    {
        bool done = false;
        store->reload([&](std::exception_ptr) { done = true; });
        return processEventsUntil([&] { return done; });
    }

    // "s" with two tasks to do today and one done.
    PlannerHomeSubjectSummary dayOf(QList<PlannerHomeTaskSummary> pending, qint64 done)
    {
        PlannerHomeSubjectSummary subject = subjectOf(QStringLiteral("s"), pending.size());
        subject.today.completedTaskCount = done;
        subject.nextTask = pending.isEmpty() ? std::nullopt : std::optional(pending.first());
        subject.pendingTasks = pending;
        return subject;
    }

    QString label() const
    {
        return store->home() && !store->home()->subjects.isEmpty() ? store->home()->subjects[0].progressLabel().value_or(QString())
                                                                   : QString();
    }
};

} // namespace

// An outcome on the road shows at once, before any read answers; it stays laid over while the
// server's reply still lists the task, and goes once a reply knows it.
TEST_F(PlannerHomeStoreTest, AnOutcomeShowsAtOnceAndStaysUntilAReplyKnowsIt)
{
    f.planner->answer(homeOf(f.today(), {dayOf({taskOf("t1"), taskOf("t2")}, 1)}));
    make();
    ASSERT_TRUE(read());
    ASSERT_EQ(label(), "1 / 3 today");

    f.planner->hold();
    f.road->post(SorvelDomainEvent::outcome(QStringLiteral("s"), QStringLiteral("t1"), false));
    EXPECT_EQ(label(), "2 / 3 today") << "before the read it started answers";
    EXPECT_EQ(store->home()->totals.completedTaskCount, 2);
    EXPECT_TRUE(processEventsUntil([&] { return store->isLoading(); }));
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return !store->isLoading(); }));
    EXPECT_EQ(label(), "2 / 3 today") << "the server does not know it yet";
    EXPECT_EQ(store->localOutcomes().size(), 1);

    f.planner->answer(homeOf(f.today(), {dayOf({taskOf("t2")}, 2)}));
    ASSERT_TRUE(read());
    EXPECT_EQ(label(), "2 / 3 today");
    EXPECT_TRUE(store->localOutcomes().isEmpty()) << "the reply knows it";
}

// The store reads again for a change of plan progress, plan settings or subjects (the listing too
// for subjects), and not for other areas; the changes of one turn are one read, and a change while
// a read runs reads once more after it.
TEST_F(PlannerHomeStoreTest, ItReadsAgainForTheChangesOfWhatItHoldsOneReadAtATime)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("s")}));
    make();
    ASSERT_TRUE(read());
    store->reloadListing();
    ASSERT_TRUE(processEventsUntil([&] { return store->isListingSettled(); }));
    const int listings = f.sets->listings.load();
    ASSERT_EQ(f.planner->fetches(), 1);

    f.road->post(SorvelDomainEvent::of(Area::cards | Area::documents | Area::quizzes | Area::focuses, QStringLiteral("s")));
    settleOrFail();
    EXPECT_EQ(f.planner->fetches(), 1);

    f.planner->hold();
    f.road->post(SorvelDomainEvent::of(Area::planProgress, QStringLiteral("s")));
    f.road->post(SorvelDomainEvent::of(Area::planSettings, QStringLiteral("s")));
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; }));
    f.road->post(SorvelDomainEvent::of(Area::subjects, QStringLiteral("s")));
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 2) << "one read at a time";
    f.planner->answer(homeOf(f.today(), {subjectOf("s", 3)}));
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 3 && !store->isLoading(); }))
        << "once more after it, for the changes made meanwhile";
    EXPECT_EQ(store->home()->subjects[0].today.todoTaskCount, 3);
    EXPECT_TRUE(processEventsUntil([&] { return f.sets->listings.load() == listings + 1; })) << "the listing for the subjects";
}

// The cached home of today shows at once in a new store, with the listing's subjects beside it; one
// of another day does not show.
TEST_F(PlannerHomeStoreTest, TheCachedHomeOfTodayShowsAtOnce)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("s")}));
    make();
    ASSERT_TRUE(read());
    make();
    ASSERT_TRUE(store->home());
    EXPECT_EQ(store->subjects()->first().subjectId, QStringLiteral("s"));

    f.clock->advance(24h);
    make();
    EXPECT_FALSE(store->home()) << "yesterday's";
}
