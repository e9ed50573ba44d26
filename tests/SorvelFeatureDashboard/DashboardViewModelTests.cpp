/*
 * Runs DashboardViewModel on DashboardFakes, whose manual clock the tests move themselves. A test
 * sets up the fakes, calls make(), starts an operation and pumps events until a callback or a
 * counter reports progress, because loads, the watch and the follow-ups finish asynchronously.
 * Where nothing may happen, the event loop is settled before the counters are read. The watch's
 * back-off and the follow-up refetches sleep on the same clock, so requestedSleeps counts both:
 * the follow-up tests keep the stream open, and the back-off tests save no daily time.
 * DailyTimeAnswer starts from a model that is already asking.
 */
#include "DashboardFakes.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

// The dashboard's view model over fakes and the manual clock: the load, the cache, the live watch
// and its back-off, the follow-up refetches, staleness and the daily-time ask.
using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class DashboardModel : public ::testing::Test {
protected:
    // Declared before model, so the model is destroyed while the fakes still exist.
    DashboardFakes f;
    std::unique_ptr<DashboardViewModel> model;

    // Builds the model from the fakes as they are now. A cached home is already picked up on
    // creation, so the clock, the user id and stored preferences have to be set before this call;
    // the planner's replies may change later.
    DashboardViewModel& make()
    {
        model = std::make_unique<DashboardViewModel>(f.bundle());
        return *model;
    }

    // Returns once the load has reported its end. The return type has to be void because
    // ASSERT_TRUE leaves the function without a value.
    void refresh()
    {
        bool done = false;
        model->refresh([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }

    // Waits until the clock has been asked for `count` sleeps in all.
    bool sleepsRequested(qsizetype count)
    {
        // The count alone could be met by sleeps that are already over; a present sleeper makes
        // sure that the next advance has something to wake.
        return processEventsUntil([&] { return f.clock->requestedSleeps().size() >= count && f.clock->sleeperCount() > 0; });
    }

    std::optional<PlannerHomeResponse> cached() const
    {
        // The key is spelled out rather than taken from plannerHomeCacheKey, so a changed format
        // shows up as a missing home.
        return f.preferences->loadCodable<PlannerHomeResponse>(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")});
    }

    QStringList titles() const
    {
        // Holds subject ids in the order shown; the list is empty both for no home and for a home
        // without subjects.
        QStringList shown;
        if (model->plannerHome())
            for (const PlannerHomeSubjectSummary& subject : model->plannerHome()->subjects)
                shown << subject.subjectId;
        return shown;
    }
};

TEST_F(DashboardModel, ALoadPublishesMergesCachesAndStartsTheWatchOnce)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a"), subjectOf("b")}));
    f.activity->setSummary(StudyActivityResponse{.today = f.today()});
    make();
    EXPECT_FALSE(model->isLoading());
    EXPECT_EQ(f.planner->fetches(), 0) << "nothing loads on creation";
    refresh();
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    EXPECT_EQ(model->plannerHome()->totals.subjectCount, 2) << "totals are the sums over the subjects";
    EXPECT_EQ(f.planner->fetchArguments(), QStringList{"|Europe/Berlin"}) << "no date, the device's zone";
    EXPECT_EQ(f.activity->askedZones(), QStringList{"Europe/Berlin"});
    ASSERT_TRUE(model->studyActivity());
    EXPECT_FALSE(model->studyActivityUnavailable());
    ASSERT_TRUE(cached());
    EXPECT_EQ(*cached(), *model->plannerHome());
    // The watch may open after the refresh has reported, so its count is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->watchCount() == 1; }));
    EXPECT_EQ(f.planner->seeds(), QList<bool>{true}) << "the first stream is seeded with the reply";

    // A second load neither restarts nor reseeds the watch; an older reply of the day cannot take
    // subject b back out.
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}, QStringLiteral("2026-01-05T10:00:00Z")));
    refresh();
    EXPECT_EQ(titles(), (QStringList{"a", "b"}));
    // A stream that must not open gives no event to wait for, so the loop is settled first.
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->watchCount(), 1);
}

TEST_F(DashboardModel, AFailedLoadKeepsWhatIsShownAndTheNextStartOrWatchedHomeClearsTheSentence)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    refresh();
    f.planner->fail();
    f.activity->setSummary(std::nullopt);
    refresh();
    ASSERT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->errorMessage()->isEmpty());
    EXPECT_EQ(titles(), QStringList{"a"});
    EXPECT_TRUE(model->studyActivityUnavailable());

    // The stream opened by the first load outlives the failed one. Its home is stamped 11:30,
    // later than the one shown, so c is taken in, and its arrival clears the error without another
    // load.
    f.planner->lastWatch().send(homeOf(f.today(), {subjectOf("a"), subjectOf("c")}, QStringLiteral("2026-01-05T11:30:00Z")));
    ASSERT_TRUE(processEventsUntil([&] { return !model->errorMessage(); }));
    EXPECT_EQ(titles(), (QStringList{"a", "c"}));
}

TEST_F(DashboardModel, AFailedStudyActivityLoadKeepsTheLastSummary)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    f.activity->setSummary(StudyActivityResponse{.today = QStringLiteral("2026-01-05")});
    make();
    refresh();
    // From here on there is no summary to load; the old one stays, and the unavailable flag is
    // what tells the two states apart.
    f.activity->setSummary(std::nullopt);
    refresh();
    ASSERT_TRUE(model->studyActivity());
    EXPECT_EQ(model->studyActivity()->today, QStringLiteral("2026-01-05"));
    EXPECT_TRUE(model->studyActivityUnavailable());
}

TEST_F(DashboardModel, ARefreshWhileOneLoadsReturnsAtOnce)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    // Held before the first refresh, so that load cannot finish before the second call is made.
    f.planner->hold();
    bool first = false;
    bool second = false;
    model->refresh([&] { first = true; });
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 1; }));
    model->refresh([&] { second = true; });
    // Read without pumping events in between: the second callback has to run inside refresh
    // itself.
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    EXPECT_TRUE(model->isLoading());
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return first; }));
    EXPECT_EQ(f.planner->fetches(), 1);
}

TEST_F(DashboardModel, StalenessIsMeasuredFromTheLastFullLoad)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    bool done = false;
    model->refreshIfStale([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(f.planner->fetches(), 1) << "before any load it always refreshes";

    // One second short of the 300-second limit, so the callback runs at once and nothing is
    // fetched.
    f.clock->advance(299s);
    done = false;
    model->refreshIfStale([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(f.planner->fetches(), 1);

    // 299 - 600 puts the clock 301 seconds before the load, which makes the age negative.
    f.clock->setNow(f.clock->now().addSecs(-600));
    done = false;
    model->refreshIfStale([&] { done = true; });
    EXPECT_TRUE(done) << "a clock set back counts as fresh";
    EXPECT_EQ(f.planner->fetches(), 1);

    // -301 + 601 = 300: exactly at the limit the load already counts as stale.
    f.clock->setNow(f.clock->now().addSecs(601));
    done = false;
    model->refreshIfStale([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(f.planner->fetches(), 2) << "300 seconds after the load";
}

TEST_F(DashboardModel, AStreamThatEndsAtOnceIsReopenedAfterADoublingWait)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    f.planner->watchEndsAtOnce = true;
    make();
    refresh();
    // The wait doubles from 2 s; after 32 s it would be 64 s, but it is capped at 60 s and stays
    // there.
    const QList<std::chrono::seconds> waits{2s, 4s, 8s, 16s, 32s, 60s, 60s};
    for (qsizetype i = 0; i < waits.size(); ++i) {
        ASSERT_TRUE(sleepsRequested(i + 1)) << i;
        EXPECT_EQ(f.clock->requestedSleeps().at(i), waits.at(i)) << i;
        f.clock->advance(waits.at(i));
        // One stream from the load plus i + 1 reopened ones. Waiting for it here keeps the next
        // round from advancing the clock too early.
        ASSERT_TRUE(processEventsUntil([&] { return f.planner->watchCount() == i + 2; })) << i;
    }
    // Seven waits make eight streams; mid(1) leaves out the first, which was seeded.
    EXPECT_EQ(f.planner->seeds().mid(1), QList<bool>(waits.size(), false)) << "later streams get no seed";
}

TEST_F(DashboardModel, AStreamThatLivedAMinuteIsReopenedAfterTwoSecondsThenFour)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    refresh();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->watchCount() == 1; }));
    // The stream has been open for a full minute when it closes, so the back-off starts at 2 s.
    // The stream opened after that ends at once, and the next wait doubles to 4 s.
    f.clock->advance(60s);
    // Set before the close, so that the reopened stream is the first to end at once.
    f.planner->watchEndsAtOnce = true;
    f.planner->lastWatch().close();
    ASSERT_TRUE(sleepsRequested(1));
    f.clock->advance(2s);
    ASSERT_TRUE(sleepsRequested(2));
    EXPECT_EQ(f.clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{2s, 4s}));
}

TEST_F(DashboardModel, ReleaseCancelsTheWatchAndTheFollowUp)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    refresh();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->watchCount() == 1; }));
    bool saved = false;
    model->handleDailyTimeSaved([&] { saved = true; });
    ASSERT_TRUE(processEventsUntil([&] { return saved; }));
    // The watch is still open and does not sleep, so this one sleep belongs to the follow-up.
    ASSERT_TRUE(sleepsRequested(1)) << "the follow-up waits";
    const int fetches = f.planner->fetches();
    // Kept in a local, so that a home can still be sent after the model is gone.
    const Channel<PlannerHomeResponse> stream = f.planner->lastWatch();

    model.reset();
    stream.send(homeOf(f.today(), {subjectOf("a"), subjectOf("late")}, QStringLiteral("2026-01-05T11:59:00Z")));
    // Goes well past the 3-second wait of the follow-up, which would have fetched by then.
    f.clock->advance(10s);
    // Called without Held::work, unlike in the tests whose model is still alive here.
    settleOrFail();
    EXPECT_EQ(f.planner->fetches(), fetches);
    ASSERT_TRUE(cached());
    EXPECT_EQ(cached()->subjects.size(), 1) << "nothing applied after the release";
}

TEST_F(DashboardModel, FollowUpRefetchesStopAtTheFirstChangeAndANewSaveRestartsThem)
{
    const PlannerHomeResponse same = homeOf(f.today(), {subjectOf("a")});
    f.planner->answer(same);
    make();
    refresh();
    bool done = false;
    model->handleDailyTimeSaved([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // One fetch by the refresh and one by the save itself; the follow-ups come on top.
    EXPECT_EQ(f.planner->fetches(), 2);

    ASSERT_TRUE(sleepsRequested(1));
    // Two of the first wait's 3 seconds are gone when the second save comes: the old wait would
    // end 1 s later, the new one 3 s later.
    f.clock->advance(2s);
    done = false;
    model->handleDailyTimeSaved([&] { done = true; }); // restarts the schedule from 3 s
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    ASSERT_TRUE(sleepsRequested(2));
    f.clock->advance(1s);
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 3) << "3 s after the first save is no refetch any more";
    // 1 s + 2 s complete the wait that began with the second save.
    f.clock->advance(2s);
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 4; })) << "3 s after the second";

    // Unchanged: on to the 7-second wait, whose reply changes the subjects and ends the schedule.
    f.planner->answer(homeOf(f.today(), {subjectOf("a", 2)}, QStringLiteral("2026-01-05T11:10:00Z")));
    // A third sleep, of 7 s, shows that the fourth fetch found nothing changed; a change would
    // have ended the schedule there.
    ASSERT_TRUE(sleepsRequested(3));
    EXPECT_EQ(f.clock->requestedSleeps().last(), 7s);
    f.clock->advance(7s);
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 5; }));
    ASSERT_TRUE(processEventsUntil([&] { return model->plannerHome()->subjects.first().today.todoTaskCount == 2; }));
    // Two waits of 3 s and one of 7 s: after the change no further wait is asked for.
    EXPECT_EQ(f.clock->requestedSleeps().size(), 3);
}

TEST_F(DashboardModel, AChangedFirstRefetchEndsTheSchedule)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    refresh();
    bool done = false;
    model->handleDailyTimeSaved([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // Changed only after the save's own fetch is done, so the first follow-up is the one that
    // meets the new subjects.
    f.planner->answer(homeOf(f.today(), {subjectOf("a", 3)}, QStringLiteral("2026-01-05T11:10:00Z")));
    ASSERT_TRUE(sleepsRequested(1));
    f.clock->advance(3s);
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 3; }));
    // Covers the 7-second wait that an unchanged reply would have led to.
    f.clock->advance(7s);
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 3);
    EXPECT_EQ(f.clock->requestedSleeps().size(), 1);
}

// now is given in UTC, cachedDay is the date of the stored home, and shown tells whether a new
// model displays it.
struct CacheCase {
    const char* name;
    QDateTime now;
    const char* cachedDay;
    bool shown;
};

class CachedHome : public DashboardModel, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(CachedHome, ShowsOnlyAHomeOfTheCurrentStudyDay)
{
    const CacheCase& c = GetParam();
    f.clock->setNow(c.now);
    f.preferences->saveCodable(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")},
                               std::optional(homeOf(QString::fromLatin1(c.cachedDay), {subjectOf("a")})));
    make();
    EXPECT_EQ(model->plannerHome().has_value(), c.shown);
    EXPECT_TRUE(cached()) << "the stored value is left alone";
}

const QTimeZone utc = QTimeZone::utc();

// The study day changes at 04:00 in the fakes' zone, Europe/Berlin, while the case times are in
// UTC. In January Berlin is one hour ahead: 01:00 UTC is 02:00 there and still belongs to January
// 4. On March 29 the clocks jump from 02:00 to 03:00 at 01:00 UTC, so the lead is two hours: 01:59
// UTC is 03:59 and counts as March 28, 02:00 UTC is 04:00 and opens March 29. Adding four hours to
// local midnight would miss this by an hour, as that night has only 23 hours.
INSTANTIATE_TEST_SUITE_P(
    StudyDays, CachedHome,
    ::testing::Values(CacheCase{"noon of the same day", QDateTime(QDate(2026, 1, 5), QTime(11, 0), utc), "2026-01-05", true},
                      CacheCase{"a home of yesterday", QDateTime(QDate(2026, 1, 5), QTime(11, 0), utc), "2026-01-04", false},
                      CacheCase{"two at night counts yesterday", QDateTime(QDate(2026, 1, 5), QTime(1, 0), utc), "2026-01-04", true},
                      CacheCase{"two at night is not today yet", QDateTime(QDate(2026, 1, 5), QTime(1, 0), utc), "2026-01-05", false},
                      CacheCase{"03:59 on the change night", QDateTime(QDate(2026, 3, 29), QTime(1, 59), utc), "2026-03-28", true},
                      CacheCase{"04:00 on the change night", QDateTime(QDate(2026, 3, 29), QTime(2, 0), utc), "2026-03-29", true},
                      CacheCase{"04:00 leaves the day before", QDateTime(QDate(2026, 3, 29), QTime(2, 0), utc), "2026-03-28", false}),
    CaseName{});

TEST_F(DashboardModel, ABlankUserIdTouchesNoCache)
{
    f.userId = QStringLiteral("  ");
    // The key an empty id would give. Reloading normally drops the cached home, but this entry has
    // to survive untouched.
    const PreferenceKey bare{QStringLiteral("dashboard.plannerHome.v1.")};
    f.preferences->setData(bare, QByteArrayLiteral("kept"));
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    bool done = false;
    model->reloadPlannerHome([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(model->plannerHome());
    // The test's own entry is the sole key under the prefix, so the loaded home was not stored
    // under the blank id either.
    EXPECT_EQ(f.preferences->keysWithPrefix(QStringLiteral("dashboard.")), QList<QString>{bare.rawValue});
    EXPECT_EQ(f.preferences->data(bare), QByteArrayLiteral("kept"));
    // White space around an id is trimmed, which is also why two blanks count as no user.
    EXPECT_EQ(DashboardViewModel::plannerHomeCacheKey(QStringLiteral(" u2\n")), QStringLiteral("dashboard.plannerHome.v1.u2"));
}

TEST_F(DashboardModel, ReloadDropsTheCachedHomeButKeepsWhatIsShown)
{
    f.preferences->saveCodable(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")},
                               std::optional(homeOf(f.today(), {subjectOf("cached")})));
    // Holding the planner keeps the load open, so the state between dropping the cache and getting
    // the reply can be looked at.
    f.planner->hold();
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    EXPECT_EQ(titles(), QStringList{"cached"});
    model->reloadPlannerHome();
    EXPECT_FALSE(cached()) << "removed before the load";
    EXPECT_EQ(titles(), QStringList{"cached"});
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }));
    EXPECT_EQ(titles(), QStringList{"a"});
}

TEST_F(DashboardModel, TheWidgetSnapshotFollowsChangesOfSubjectsAndTotalsOnly)
{
    PlannerHomeResponse home = homeOf(f.today(), {subjectOf("a")});
    f.planner->answer(home);
    make();
    refresh();
    // The widget is told after the load, possibly later than the refresh reports, hence the wait.
    ASSERT_TRUE(processEventsUntil([&] { return f.timelines->any(); }));
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
    EXPECT_EQ(f.activity->askedLimits(), QList<qint64>{80});
    EXPECT_TRUE(f.suite->data(PreferenceKey{QStringLiteral("nextStudyMove.snapshot.v1")}));

    home.nextSubjectId = QStringLiteral("a");
    // Each reply gets a later stamp, so it is not held back as an older one; here subjects and
    // totals stay equal and only the proposal differs.
    home.generatedAt = QStringLiteral("2026-01-05T11:20:00Z");
    f.planner->answer(home);
    refresh();
    settleOrFail(Settling::Held::work);
    // taken() emptied the list above, so anything in it now would be a new reload.
    EXPECT_TRUE(f.timelines->taken().isEmpty()) << "another proposal alone is no change";

    home.subjects = {};
    home.generatedAt = QStringLiteral("2026-01-05T11:30:00Z");
    f.planner->answer(home);
    refresh();
    ASSERT_TRUE(processEventsUntil([&] { return f.timelines->any(); }));
    EXPECT_EQ(f.timelines->taken(), QStringList{"NextStudyMoveWidget"});
    EXPECT_FALSE(f.suite->data(PreferenceKey{QStringLiteral("nextStudyMove.snapshot.v1")})) << "no subject: cleared";
}

// ---- the daily-time ask ----

struct AskCase {
    const char* name;
    std::optional<qint64> budget;
    bool marked;
    bool flagStored;
    // The save then takes the place of the first refresh.
    bool savedFromSheetFirst;
    bool budgetReadFails;
    bool asks;
    bool flagAfter;
    // The calls the onboarding repository receives while the ask is decided, in order.
    QStringList calls;
};

class DailyTimeAsk : public DashboardModel, public ::testing::WithParamInterface<AskCase> {};

TEST_P(DailyTimeAsk, IsDecidedOnceAfterTheFirstLoad)
{
    const AskCase& c = GetParam();
    f.onboarding->budget = c.budget;
    f.onboarding->failsBudgetRead = c.budgetReadFails;
    if (c.marked)
        f.onboarding->marks.insert(QStringLiteral("dailyTimeAsk"), 1);
    const PreferenceKey shown{QStringLiteral("dailyTimeAskShown.u1")};
    if (c.flagStored)
        f.preferences->setBool(shown, true);
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    make();
    if (c.savedFromSheetFirst) {
        bool done = false;
        // handleDailyTimeSaved refreshes by itself, so this is the model's first load and the ask
        // is decided in it.
        model->handleDailyTimeSaved([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    } else {
        refresh();
    }
    EXPECT_EQ(model->asksDailyTime(), c.asks);
    EXPECT_EQ(f.preferences->boolValue(shown), c.flagAfter);
    EXPECT_EQ(f.onboarding->takeCalls(), c.calls);

    // Holds for the failed budget read too: the same model does not try it again.
    refresh();
    EXPECT_TRUE(f.onboarding->takeCalls().isEmpty()) << "decided once per model";
}

// The stored flag comes first and spares both calls. Then the marks are read, and a mark settles
// the matter before the budget is read. Only a budget that reads as absent can lead to the ask.
// Finding one, here 90, stores the flag; an ask that is merely open does not, and neither does a
// mark. A budget that cannot be read gives neither ask nor flag, so a later model can decide anew.
// After a save from the sheet both reads still run, but the ask is held back although the fake
// reports no budget.
INSTANTIATE_TEST_SUITE_P(
    Cases, DailyTimeAsk,
    ::testing::Values(AskCase{"no budget", std::nullopt, false, false, false, false, true, false, {"marks", "budget"}},
                      AskCase{"a budget", 90, false, false, false, false, false, true, {"marks", "budget"}},
                      AskCase{"answered elsewhere", std::nullopt, true, false, false, false, false, false, {"marks"}},
                      AskCase{"asked here before", std::nullopt, false, true, false, false, false, true, {}},
                      AskCase{"saved from the sheet first", std::nullopt, false, false, true, false, false, false,
                              {"marks", "budget"}},
                      AskCase{"the budget does not read", std::nullopt, false, false, false, true, false, false,
                              {"marks", "budget"}}),
    CaseName{});

TEST_F(DashboardModel, WithoutAnOnboardingRepositoryNothingIsAsked)
{
    DashboardFeatureDependencies bundle = f.bundle();
    bundle.onboardingRepository = nullptr;
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    // Built directly, since make() would take the bundle with its onboarding repository.
    model = std::make_unique<DashboardViewModel>(bundle);
    refresh();
    EXPECT_FALSE(model->asksDailyTime());

    // Saving still retires the ask, drops the cached plans and refreshes.
    const PreferenceKey plan{QStringLiteral("plan.snapshot.v1.u1.a")};
    f.preferences->setData(plan, QByteArrayLiteral("{}"));
    std::optional<bool> answer;
    // With no repository to save to, the answer still counts as given and reports true.
    model->finishDailyTimeAsk(DailyTimeAskAnswer::save(60), [&](bool retired) { answer = retired; });
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_FALSE(f.preferences->data(plan));
    // The first load and the refresh that follows the answer.
    EXPECT_EQ(f.planner->fetches(), 2);
    EXPECT_TRUE(f.preferences->boolValue(PreferenceKey{QStringLiteral("dailyTimeAskShown.u1")}));
}

// Starts each test with one load done, the ask open and a cached plan in place, so that what
// changes afterwards comes from the answer.
class DailyTimeAnswer : public DashboardModel {
protected:
    const PreferenceKey shown{QStringLiteral("dailyTimeAskShown.u1")};
    const PreferenceKey planA{QStringLiteral("plan.snapshot.v1.u1.a")};

    void SetUp() override
    {
        f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
        make();
        refresh();
        ASSERT_TRUE(model->asksDailyTime());
        // Throws away the marks and budget reads of the decision, leaving only the calls of the
        // answer to compare.
        f.onboarding->takeCalls();
        f.preferences->setData(planA, QByteArrayLiteral("{}"));
    }

    bool answer(DailyTimeAskAnswer given)
    {
        std::optional<bool> result;
        model->finishDailyTimeAsk(given, [&](bool retired) { result = retired; });
        // EXPECT and not ASSERT, because ASSERT_TRUE cannot return from a function with a bool
        // result. After a timeout the result is empty and counts as false.
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
};

TEST_F(DailyTimeAnswer, SaveStoresTheBudgetRetiresTheAskAndRefreshes)
{
    EXPECT_TRUE(answer(DailyTimeAskAnswer::save(90)));
    EXPECT_FALSE(model->asksDailyTime());
    EXPECT_TRUE(f.preferences->boolValue(shown));
    EXPECT_FALSE(f.preferences->data(planA)) << "the plans cached before the new time are dropped";
    EXPECT_EQ(f.planner->fetches(), 2);
    // The mark may go out after the callback has run, so both calls are waited for before they are
    // compared.
    ASSERT_TRUE(processEventsUntil([&] { return f.onboarding->callCount() == 2; }));
    EXPECT_EQ(f.onboarding->takeCalls(), (QStringList{"save 90", "mark dailyTimeAsk"}));
    EXPECT_TRUE(sleepsRequested(1)) << "the follow-up is scheduled";
}

TEST_F(DailyTimeAnswer, AnAnswerSavedAfterTheDashboardWentStillRetiresTheAsk)
{
    f.onboarding->heldSave = std::make_shared<Gate>();
    model->finishDailyTimeAsk(DailyTimeAskAnswer::save(90));
    // Makes sure the save has reached the gate before the model is destroyed; otherwise the
    // release could come before the save had begun.
    ASSERT_TRUE(f.onboarding->heldSave->waitForArrivals(1));
    // The dashboard goes (the learner signs out, say) before the server answers.
    model.reset();
    f.onboarding->heldSave->open();
    // Nothing but the mark can make the second call, so storing the flag and sending the mark must
    // not depend on the model being alive.
    EXPECT_TRUE(processEventsUntil([&] { return f.onboarding->callCount() == 2; }));
    EXPECT_EQ(f.onboarding->takeCalls(), (QStringList{"save 90", "mark dailyTimeAsk"}));
    EXPECT_TRUE(f.preferences->boolValue(shown)) << "the ask does not come back";
}

TEST_F(DailyTimeAnswer, AFailingSaveChangesNothing)
{
    f.onboarding->failsSave = true;
    EXPECT_FALSE(answer(DailyTimeAskAnswer::save(60)));
    EXPECT_TRUE(model->asksDailyTime());
    EXPECT_FALSE(f.preferences->boolValue(shown));
    EXPECT_TRUE(f.preferences->data(planA));
    // No mark follows a failed save; with one, the ask would count as answered although no budget
    // was stored.
    EXPECT_EQ(f.onboarding->takeCalls(), QStringList{"save 60"});
    f.onboarding->failsSave = false;
    EXPECT_TRUE(answer(DailyTimeAskAnswer::save(60))) << "and can be tried again";
}

TEST_F(DailyTimeAnswer, NotNowSavesNothingAndRefreshesNothing)
{
    EXPECT_TRUE(answer(DailyTimeAskAnswer::notNow()));
    EXPECT_FALSE(model->asksDailyTime());
    EXPECT_TRUE(f.preferences->boolValue(shown));
    // The mark may come after the callback here too. It is sent even for "not now", so that the
    // ask counts as answered elsewhere.
    ASSERT_TRUE(processEventsUntil([&] { return f.onboarding->callCount() > 0; }));
    EXPECT_EQ(f.onboarding->takeCalls(), QStringList{"mark dailyTimeAsk"});
    EXPECT_TRUE(f.preferences->data(planA));
    // Still the one load from SetUp.
    EXPECT_EQ(f.planner->fetches(), 1);
}

TEST_F(DashboardModel, TheShownFlagAndPlanKeysOfAnAbsentUser)
{
    // An absent id leaves the bare prefix, and blanks stay in the key, whereas plannerHomeCacheKey
    // trims them.
    EXPECT_EQ(DashboardViewModel::dailyTimeAskShownKey(std::nullopt), QStringLiteral("dailyTimeAskShown."));
    EXPECT_EQ(DashboardViewModel::dailyTimeAskShownKey(QStringLiteral(" u1")), QStringLiteral("dailyTimeAskShown. u1"))
        << "kept as written";
}

TEST_F(DashboardModel, ARefreshAfterTheRunningOneSeesTheChange)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a"), subjectOf("gone")}));
    make();
    f.planner->hold();
    model->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 1; }));
    bool done = false;
    // Waits behind the held load and then starts its own; a plain refresh would return at once
    // here and fetch nothing.
    model->refreshAfterRunning([&] { done = true; });
    // In place before the release, so the second fetch sees it whatever the held one brings. Its
    // later stamp, 11:40, allows the subject to be taken out.
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}, QStringLiteral("2026-01-05T11:40:00Z")));
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(f.planner->fetches(), 2);
    EXPECT_EQ(titles(), QStringList{"a"});
}

} // namespace
