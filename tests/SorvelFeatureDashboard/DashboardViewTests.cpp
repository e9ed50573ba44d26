/*
 * Runs a real DashboardView in an offscreen window and checks it through named widgets, recorded
 * callbacks and the read counts kept by the fakes. A test gives the fakes their answers, builds
 * the window with show, waits for the first load, then acts through a click, a posted event or the
 * fake clock. Replies arrive through the event loop, so results are polled for, and a check that
 * nothing more happened follows a settle, because it would otherwise pass before anything had run.
 * The toast test over two hosts stands outside the fixture, since it needs widgets that exist but
 * are not shown yet.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossSheet.h"
#include "SorvelFeatureDashboard/DashboardView.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"
#include "SorvelFeatureDashboard/PlanAcross/PlanAcrossSection.h"
#include "SorvelFeatureDashboard/Subjects/CompactSubjectCards.h"
#include "SorvelFeatureDashboard/UpNext/DashboardNextTaskBar.h"
#include "SorvelDomain/Foundation/Json.h"
#include "support/RowsMade.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

// The dashboard screen offscreen over fakes: what it shows for each state of its models, when it
// refreshes, what it reports to its host, and the delete that a running refresh cannot undo.
using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Holds one window per test. The fakes are declared before the window and the window is reset in
// TearDown, so the view is gone while the fakes it reads are still alive.
class DashboardScreen : public ::testing::Test {
protected:
    DashboardFakes f;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent chain, so it dangles once the window is reset; only
    // show sets it again.
    DashboardView* view = nullptr;
    // One entry for each subject opened, as the id, a space and the tab's raw name: subject a on
    // its home tab gives "a home". The tab's payload is not recorded.
    QStringList opened;
    int newSubjects = 0;
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();

    // Installed before a view exists, so an announcement made while the screen is being built is
    // recorded too.
    void SetUp() override { Announcer::setShared(announcer); }
    void TearDown() override
    {
        // The window goes first: whatever its widgets still announce while they are destroyed
        // reaches the recorder, not an announcer already taken away.
        window.reset();
        Announcer::setShared(nullptr);
    }

    // Builds the window and returns without waiting, so a test can look at the screen while its
    // reads are still open. Answers and holds that the first load should meet have to be set on
    // the fakes before this call. The hook runs when the view is in the layout but not yet shown,
    // the last moment to install something that must see the first paint.
    DashboardView& show(QSize size = QSize(900, 800), const std::function<void()>& beforeShowing = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        view = new DashboardView(f.bundle(),
                                 {.onOpenSubject =
                                      [this](const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>&) {
                                          opened << setId + QLatin1Char(' ') + toRaw(tab);
                                      },
                                  .onStartAssessment = {},
                                  .onNewSubject = [this] { ++newSubjects; }});
        layout->addWidget(view);
        if (beforeShowing)
            beforeShowing();
        window->show();
        return *view;
    }

    // Needs both conditions: before the load has started nothing is loading yet, and a cached home
    // can be present while the read still runs. It says nothing about today's list or the study
    // activity, which tests wait for separately.
    bool loaded()
    {
        return processEventsUntil([&] { return !view->viewModel()->isLoading() && view->viewModel()->plannerHome(); });
    }

    QWidget* named(const QString& name) const { return window->findChild<QWidget*>(name); }
    // A widget that was never made and one that is hidden both count as not visible, so a negative
    // check accepts either. Visibility is taken relative to the window, so a widget scrolled out
    // of the view still counts as visible.
    bool visible(const QString& name) const
    {
        QWidget* widget = named(name);
        return widget && widget->isVisibleTo(window.get());
    }
    // Goes through a real mouse click, so the button's own handling runs as it does for a user. A
    // failed assert leaves only this helper: the failure is recorded and the calling test carries
    // on with its next line.
    void click(const QString& name)
    {
        auto* button = window->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(DashboardScreen, WhileTheFirstLoadRunsOnlyTheLoadingStateShows)
{
    // Held before the window is shown; otherwise the first read could finish before the loading
    // state is looked at.
    f.planner->hold();
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.loading"); }));
    EXPECT_FALSE(visible("dashboard.streak"));
    EXPECT_FALSE(visible("dashboard.subjects"));
    EXPECT_FALSE(visible("dashboard.bar"));
    f.planner->release();
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(visible("dashboard.loading"));
    EXPECT_TRUE(visible("dashboard.subjects"));
}

TEST_F(DashboardScreen, WithoutSubjectsTheFirstSubjectCardOffersCreationAndARefresh)
{
    f.planner->answer(homeOf(f.today(), {}));
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.empty"); }));
    EXPECT_FALSE(visible("dashboard.streak"));
    EXPECT_FALSE(visible("dashboard.bar"));
    click("dashboard.empty.newSubject");
    EXPECT_EQ(newSubjects, 1);
    // Taken just before the click, so the check counts only the read the button causes and not
    // those of the first load.
    const int fetches = f.planner->fetches();
    click("dashboard.empty.refresh");
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == fetches + 1; }));
}

TEST_F(DashboardScreen, TheTileIsAPlaceholderWhileTheActivityLoadsAndPlainOnceUnavailable)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    // The lock is also what makes the reset of the summary below safe to order: the waiting read
    // sees the value only after the unlock. If an assert returns early, the lock's destructor
    // frees the read before TearDown destroys the window.
    std::unique_lock held(f.activity->mutex_); // the activity read waits
    show();
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<StudyStreakCard*>() != nullptr; }));
    EXPECT_TRUE(window->findChild<StudyStreakCard*>()->isRedacted());
    // With no summary left, the released read ends as unavailable, which is a different state from
    // a streak of zero.
    f.activity->summary.reset();
    held.unlock();
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->studyActivityUnavailable(); }));
    // The tile is looked up afresh on every turn, so the check holds whether the placeholder is
    // updated in place or replaced by another tile.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* tile = window->findChild<StudyStreakCard*>();
        return tile && !tile->isRedacted() && tile->isVisibleTo(window.get());
    }));
    auto* text = window->findChild<ThemedText*>("dashboard.streak.text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Streak unavailable"));
}

TEST_F(DashboardScreen, ATodayReplyWithoutItemsShowsNoCard)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    // Only the date is set, so this is a successful reply with an empty list, not a failed or
    // absent one.
    PlannerTodayResponse empty;
    empty.date = f.today();
    f.planner->answerToday(empty);
    show();
    ASSERT_TRUE(loaded());
    // Without this wait the next check would pass simply because the reply had not come yet.
    ASSERT_TRUE(processEventsUntil([&] { return view->today()->today().has_value(); }));
    EXPECT_FALSE(visible("dashboard.today"));
}

// A section that comes after the first screen takes its place in the column: the error under the
// subjects, the tile above them.
TEST_F(DashboardScreen, ASectionThatComesLaterShowsInItsPlace)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.subjects") && visible("dashboard.streak"); }));
    EXPECT_FALSE(visible("dashboard.error"));
    // Set after the first load, so a home is already on screen when the next read fails and the
    // error has to join the sections instead of replacing them.
    f.planner->fail();
    view->refreshAll();
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.error"); }));
    // Sections may sit in different parents, so each rectangle is mapped to window coordinates
    // before its edges are compared.
    const auto placed = [&](const QString& name) { return QRect(named(name)->mapTo(window.get(), QPoint()), named(name)->size()); };
    EXPECT_LT(placed("dashboard.streak").bottom(), placed("dashboard.subjects").top());
    // QRect::bottom is the last row inside the rectangle, so one more gives the first row below
    // it, and 24 is the gap. Subjects covering rows 100 to 299 put the error's top at 299 + 1 + 24
    // = 324.
    EXPECT_EQ(placed("dashboard.error").top(), placed("dashboard.subjects").bottom() + 1 + 24);
}

TEST_F(DashboardScreen, ChangesOfTheSubjectsPostedTogetherReadTheHomeOnce)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(f.planner->fetches(), 1);
    // A subject moved and renamed in one go, as a folder change posts it.
    f.road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, QStringLiteral("a")));
    // Posted with no event processing in between, so both changes are waiting when the screen next
    // gets a turn.
    f.road->post(SorvelDomainEvent::of(SorvelDomainEvent::Area::subjects, QStringLiteral("a")));
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; }));
    // The wait above ends as soon as the second read is counted. A third read, one per event,
    // would only appear later, so the screen is brought to rest before the count is checked again.
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 2);
}

// One task done, as the plan's repository posts it, is one read of the home and one of today's list,
// though the store's subjects change at once and again when the home comes back.
TEST_F(DashboardScreen, OneTaskDoneReadsTheHomeAndTodaysListOnceEach)
{
    // Two pending tasks, so that the subject still has one to show when t1 is done; t1 is also the
    // next task, which has to change as well.
    PlannerHomeSubjectSummary subject = subjectOf("a", 2);
    subject.pendingTasks = QList<PlannerHomeTaskSummary>{taskOf(QStringLiteral("t1")), taskOf(QStringLiteral("t2"))};
    subject.nextTask = subject.pendingTasks->first();
    f.planner->answer(homeOf(f.today(), {subject}));
    show();
    ASSERT_TRUE(loaded());
    // The first load may still have reads of its own to start. Letting them run out first keeps
    // them from being counted against the event.
    settleOrFail(Settling::Held::work);
    const int homes = f.planner->fetches();
    const int todays = f.planner->todayFetches();
    f.road->post(SorvelDomainEvent::outcome(QStringLiteral("a"), QStringLiteral("t1"), false));
    // Both counts have to be right in the same turn. On a failure the message gives the reads
    // since the event, not the totals.
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == homes + 1 && f.planner->todayFetches() == todays + 1; }))
        << f.planner->fetches() - homes << " home reads, " << f.planner->todayFetches() - todays << " of today";
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), homes + 1);
    EXPECT_EQ(f.planner->todayFetches(), todays + 1);
}

TEST_F(DashboardScreen, TheStoreItShowsListsTheSubjectsOnceTheyAreRead)
{
    f.planner->hold();
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    // Taken as a reference before anything is read and used again after the release, so the test
    // also relies on the view model keeping the same store object through a load.
    const PlannerHomeStore& store = view->viewModel()->plannerHomeStore();
    settleOrFail(Settling::Held::work);
    // An unset list and an empty one both pass here; the wait after the release asks for a list
    // that is set and has a subject in it.
    EXPECT_TRUE(store.subjects().value_or(QList<PlannerHomeSubjectSummary>{}).isEmpty()) << "nothing read yet";
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return store.subjects() && !store.subjects()->isEmpty(); }));
    EXPECT_EQ(store.subjects()->first().subjectId, QStringLiteral("a"));
}

TEST_F(DashboardScreen, ATutorChangeToThePlanDropsTheCachedHomeAndRefreshes)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    // The entry is written by the first load itself, as the next check proves; nothing puts it
    // there beforehand.
    const PreferenceKey cache{QStringLiteral("dashboard.plannerHome.v1.u1")};
    ASSERT_TRUE(f.preferences->data(cache));
    // Keeps the coming refresh unanswered. A reply could write the cache again, and the check for
    // its removal would then depend on timing.
    f.planner->hold();
    const auto post = [&](QStringList areas) { f.road->post(ChatActionRefresh::eventOf("p1", areas, {"a"})); };
    // The counterexample comes first: a change to flashcards alone leaves the count at 1, so the
    // read counted later belongs to the structure change.
    post({QStringLiteral("flashcards")});
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 1);
    post({QStringLiteral("structure")});
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; }));
    EXPECT_FALSE(f.preferences->data(cache)) << "removed before the reply";
    f.planner->release();
}

TEST_F(DashboardScreen, ASavedDailyTimeShowsItsToastForFourSecondsAndIsAnnounced)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    view->dailyTimeSaved();
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.today.toast"); }));
    EXPECT_EQ(announcer->announcements, QStringList{"Daily time saved."});
    // The toast's sleep has to be registered on the fake clock before time moves. An advance made
    // too early would pass without waking it, and the toast would stay up.
    ASSERT_TRUE(f.clock->waitForSleepers(1));
    f.clock->advance(4s);
    ASSERT_TRUE(processEventsUntil([&] { return !visible("dashboard.today.toast"); }));
}

// Each host of today's toast: posted while the host is hidden, the toast outlives its four seconds,
// and once it shows it gets them whole.
TEST(TodayToastHosts, AToastPostedWhileHiddenGetsItsTimeFromWhenItShows)
{
    // Members are destroyed in reverse order, so the widget goes before the model. The model stays
    // null for the dashboard, whose view is built from the bundle alone.
    struct Made {
        std::unique_ptr<DashboardViewModel> model; // outlives the panel it feeds
        std::unique_ptr<QWidget> widget;
        TodayAcrossViewModel* today = nullptr;
    };
    struct Host {
        const char* name;
        std::function<Made(DashboardFakes&)> make;
    };
    // Both factories hand back the same three things, so one run of checks covers the two hosts
    // and a further host needs only an entry here.
    const Host hosts[] = {
        {"the dashboard",
         [](DashboardFakes& f) {
             auto view = std::make_unique<DashboardView>(f.bundle(), DashboardView::Actions{});
             TodayAcrossViewModel* today = view->today();
             return Made{nullptr, std::move(view), today};
         }},
        {"the plan panel",
         [](DashboardFakes& f) {
             auto model = std::make_unique<DashboardViewModel>(f.bundle());
             auto panel = std::make_unique<PlanAcrossSection>(model.get(), f.bundle(), PlanAcrossActions{});
             TodayAcrossViewModel* today = panel->today();
             return Made{std::move(model), std::move(panel), today};
         }},
    };
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        // Each host gets fakes and a clock of its own, so the sleeps requested by one are not
        // found in the list of the other. They are declared before the host and so outlive it.
        DashboardFakes f;
        f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
        f.planner->watchEndsAtOnce = true; // nothing left open, so the screen comes to rest
        Made made = host.make(f);
        QWidget* widget = made.widget.get();
        TodayAcrossViewModel* today = made.today;
        widget->resize(900, 800);
        const auto toastOnScreen = [widget] {
            auto* toast = widget->findChild<QWidget*>(QStringLiteral("dashboard.today.toast"));
            return toast && toast->isVisible();
        };
        // Posted before the widget has ever been shown; this is the hidden state the test is
        // about.
        today->showToast(QStringLiteral("Daily time saved."));
        settleOrFail();
        // Twice the lifetime, so a timer started while hidden would certainly have run out: with
        // four seconds, the clock moves by eight.
        f.clock->advance(2 * TodayAcrossViewModel::toastLifetime);
        settleOrFail();
        EXPECT_EQ(today->toast(), QStringLiteral("Daily time saved.")) << "its time ran while no one could see it";
        // A toast that is still there could also mean a timer started late. That no sleep of this
        // length was ever requested shows that the countdown has not begun.
        EXPECT_FALSE(f.clock->requestedSleeps().contains(std::chrono::nanoseconds(TodayAcrossViewModel::toastLifetime)))
            << "its time started while hidden";
        widget->show();
        ASSERT_TRUE(processEventsUntil(toastOnScreen));
        // Lets the countdown begin and its sleep reach the clock, so that the advance below counts
        // towards it.
        settleOrFail();
        // Stops one second short: three of four seconds have passed and the toast must still show.
        // The last second then has to end it, which pins the lifetime from both sides.
        f.clock->advance(TodayAcrossViewModel::toastLifetime - 1s);
        settleOrFail();
        EXPECT_TRUE(toastOnScreen()) << "gone before its four seconds on screen";
        f.clock->advance(1s);
        EXPECT_TRUE(processEventsUntil([&] { return !today->toast() && !toastOnScreen(); }));
    }
}

// Coming back to the dashboard (after a task was done or skipped in a subject) reads the plan and
// today's list again.
TEST_F(DashboardScreen, EachAppearanceReadsThePlanAndTodayAgain)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(f.planner->fetches(), 1);
    // Hiding and showing the view alone is enough to count as a new appearance; the window stays
    // open throughout.
    view->hide();
    view->show();
    EXPECT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; })) << f.planner->fetches();
}

TEST_F(DashboardScreen, TheRefreshKeyAndTheAppComingBackRefresh)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    auto* refresh = view->findChild<QAction*>("dashboard.refresh");
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->shortcut(), QKeySequence(QKeySequence::Refresh));
    refresh->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; }));
    // The read is counted when it starts, not when it ends. Waiting for its end makes sure the
    // activations below meet a finished load.
    ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel()->isLoading(); }));

    view->applicationBecameActive();
    settleOrFail(Settling::Held::work);
    EXPECT_EQ(f.planner->fetches(), 2) << "fresh";
    // The fake clock has stood still since the load, so the activation above saw data of age zero.
    // Moved on by 300 seconds, the same call has to read again.
    f.clock->setNow(f.clock->now().addSecs(300));
    view->applicationBecameActive();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 3; })) << "300 s after the last load";
}

TEST_F(DashboardScreen, TheBarShowsTheNextTaskAndItIsLeftOutOfItsCard)
{
    PlannerHomeSubjectSummary a = subjectOf("a", 2);
    // The subject has t1 as its next task and t2 as a preview, so t1 must appear in the bar alone
    // and t2 on the card.
    a.nextTask = taskOf("t1");
    a.previewTasks = {taskOf("t2")};
    PlannerHomeResponse home = homeOf(f.today(), {a});
    f.planner->answer(home);
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.bar"); }));
    EXPECT_TRUE(processEventsUntil([&] { return visible("dashboard.task.t2"); })) << "widgets added to a shown layout show on the next turn";
    EXPECT_EQ(named("dashboard.task.t1"), nullptr);
    click("dashboard.bar.start");
    EXPECT_EQ(opened, QStringList{"a home"});
}

TEST_F(DashboardScreen, ADeleteDuringARefreshEndsWithoutTheSubject)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a"), subjectOf("gone")}));
    show();
    ASSERT_TRUE(loaded());
    // A refresh starts before the delete and is answered with the subject still listed.
    f.planner->hold();
    // Started while the planner is held, so this read is in flight when the delete is asked for.
    view->viewModel()->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() == 2; }));
    // The optional tells a callback that never came from one that came with a null error, which
    // means success.
    std::optional<std::exception_ptr> outcome;
    view->deleteSubject(view->viewModel()->plannerHome()->subjects.at(1), [&](std::exception_ptr error) { outcome = error; });
    // The delete has to reach the sets service while the refresh is still open; releasing the
    // planner earlier would lose the overlap under test.
    ASSERT_TRUE(processEventsUntil([&] { return f.sets->takenCalls().size() == 1; }));
    // The answer for reads after the delete, with only subject a and a time stamp of its own.
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}, QStringLiteral("2026-01-05T11:50:00Z")));
    f.planner->release();
    ASSERT_TRUE(processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, nullptr);
    EXPECT_EQ(f.sets->takenCalls(), QStringList{"delete gone"});
    ASSERT_EQ(view->viewModel()->plannerHome()->subjects.size(), 1);
    // The model is already right at this point; the card may leave only on a later turn of the
    // event loop, so it is waited for.
    ASSERT_TRUE(processEventsUntil([&] { return view->subjectCards()->card(QStringLiteral("gone")) == nullptr; }));
}

TEST_F(DashboardScreen, TheStreakTileOpensItsSheetWithTheHistoryOnDemand)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    StudyActivityResponse activity;
    activity.today = QStringLiteral("2026-01-05");
    activity.weeklyTarget = 4;
    activity.streak.current = 3;
    // Lower than the current streak of 3 on purpose: the sheet is expected to show the best value
    // as it was sent, "0 days", and not to work it out from the current one.
    activity.streak.best = 0;
    activity.days = {StudyActivityResponse::Day{.date = QStringLiteral("2026-01-04"), .effortPoints = 2, .minutes = 10, .active = true}};
    f.activity->setSummary(activity);
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->studyActivity().has_value(); }));
    view->showStreakSheet();
    auto* sheet = window->findChild<SorvelPeekSheet*>("dashboard.streakSheet.sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window->findChild<ThemedText*>("dashboard.streakSheet.headline")->text(), QStringLiteral("3-day streak"));
    EXPECT_EQ(window->findChild<ThemedText*>("dashboard.streak.best")->text(), QStringLiteral("0 days"));
    // Checked before the click, so the change to the large detent can only come from opening the
    // history.
    EXPECT_EQ(sheet->detent(), SorvelPeekSheet::Detent::medium);
    auto* history = window->findChild<QWidget*>("dashboard.streak.history");
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(sheet->detent(), SorvelPeekSheet::Detent::large);
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<QWidget*>("dashboard.streak.grid") != nullptr; }));
}

// The history opened from the keyboard stands where its row stood, the best streak's row kept as it
// is; the keyboard, on the history's row as it went, goes on in the sheet (to its close button, the
// one control left), never out of the window.
TEST_F(DashboardScreen, TheStreakHistoryOpenedByTheKeyboardLeavesTheKeyboardInItsSheet)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    StudyActivityResponse activity;
    activity.today = QStringLiteral("2026-01-05");
    activity.streak.current = 3;
    activity.streak.best = 5;
    activity.days = {StudyActivityResponse::Day{.date = QStringLiteral("2026-01-04"), .effortPoints = 2, .minutes = 10, .active = true}};
    f.activity->setSummary(activity);
    show();
    // Qt reports a focus widget only for the active window, so without this the focus checks below
    // would find none.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->studyActivity().has_value(); }));
    view->showStreakSheet();
    auto* sheet = window->findChild<SorvelPeekSheet*>("dashboard.streakSheet.sheet");
    ASSERT_NE(sheet, nullptr);
    QWidget* history = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (history = named("dashboard.streak.history")) && history->isVisible(); }));
    // A QPointer turns null if the row is destroyed, so the last check fails both for a row that
    // was rebuilt and for one that was hidden.
    const QPointer<QWidget> best = named("dashboard.streak.best");
    ASSERT_NE(best, nullptr);
    // Gives the focus as keyboard use would, ring included, since the test also checks that the
    // ring moves on with the focus.
    KeyboardConventions::giveKeyboardWithRing(history);
    ASSERT_EQ(QApplication::focusWidget(), history);
    QTest::keyClick(history, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.streak.grid"); }));
    // The fakes hold a read that is never answered.
    settleOrFail(Settling::Held::work);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "the keyboard left the window";
    EXPECT_EQ(focus, sheet->closeButton()) << "the keyboard is on " << focus->metaObject()->className() << " "
                                           << focus->objectName().toStdString();
    EXPECT_TRUE(KeyboardConventions::hasRing(focus)) << "it went on from the keyboard, ringed as it was";
    EXPECT_TRUE(best && best->isVisible()) << "the best streak's row stays";
}

TEST_F(DashboardScreen, TheTodayMenuOpensTheDailyTimeSheet)
{
    PlannerTodayResponse today;
    today.date = f.today();
    PlannerHomeTaskSummary task = taskOf("t1");
    today.items = {PlannerTodayItem::make("a", "A", "t1", std::nullopt, task.kind, task.title, std::nullopt, 20, task.status,
                                          std::nullopt, std::nullopt, task)};
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    f.planner->answerToday(today);
    show();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(processEventsUntil([&] { return visible("dashboard.today"); }));
    click("dashboard.today.menu");
    auto* menu = window->findChild<QMenu*>("dashboard.today.menu.items");
    ASSERT_NE(menu, nullptr);
    // The action is triggered directly instead of through a click on the menu, so the open menu
    // has to be closed by hand afterwards.
    menu->findChild<QAction*>("dashboard.today.budget")->trigger();
    menu->close();
    ASSERT_NE(window->findChild<DailyTimeAcrossSheet*>(), nullptr);
}

// A section told a new value keeps its widget, and the keyboard and its ring on it: the streak
// tile on the dashboard and in the plan panel as the streak grows.
TEST_F(DashboardScreen, ASectionToldANewValueKeepsItsWidgetAndTheKeyboardOnIt)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    struct Host {
        const char* name;
        std::function<QWidget*()> open;
    };
    // The order matters: the first entry uses the dashboard as it stands, while the second opens
    // the plan panel in the same window and looks only inside it.
    const QList<Host> hosts{
        {"the dashboard", [&]() -> QWidget* { return view; }},
        {"the plan panel", [&]() -> QWidget* {
             click("dashboard.plan");
             auto* panel = window->findChild<PlanAcrossSheet*>();
             return panel ? panel->section() : nullptr;
         }},
    };
    qint64 streak = 1;
    for (const Host& host : hosts) {
        SCOPED_TRACE(host.name);
        QWidget* within = host.open();
        ASSERT_NE(within, nullptr);
        // A tile that is a placeholder or hidden counts as none, so the wait ends only on a tile
        // with a real value.
        const auto card = [&]() -> StudyStreakCard* {
            auto* found = within->findChild<StudyStreakCard*>();
            return found && !found->isRedacted() && found->isVisibleTo(window.get()) ? found : nullptr;
        };
        ASSERT_TRUE(processEventsUntil([&] { return card() != nullptr; }));
        const QPointer<StudyStreakCard> before = card();
        auto* tile = before->findChild<QAbstractButton*>(QStringLiteral("dashboard.streak.open"));
        ASSERT_NE(tile, nullptr);
        window->activateWindow();
        KeyboardConventions::giveKeyboardWithRing(tile);
        const QPointer<QWidget> holder = QApplication::focusWidget();
        // The focus may land on the tile or on a widget inside it. Whichever holds it is
        // remembered and must still hold it after the update.
        ASSERT_TRUE(holder && (holder == tile || tile->isAncestorOf(holder)));
        StudyActivityResponse grown = f.activity->summary.value_or(StudyActivityResponse{});
        // The counter starts at 1 and lives outside the loop, so the dashboard gets 2 + 2 = 4 and
        // the plan panel 3 + 2 = 5. Each host therefore sees a value that differs from the one
        // before, and its text has to change.
        grown.streak.current = ++streak + 2;
        f.activity->setSummary(grown);
        const QString was = before->findChild<ThemedText*>(QStringLiteral("dashboard.streak.text"))->text();
        view->refreshAll();
        ASSERT_TRUE(processEventsUntil([&] {
            StudyStreakCard* now = card();
            auto* text = now ? now->findChild<ThemedText*>(QStringLiteral("dashboard.streak.text")) : nullptr;
            return text && text->text() != was;
        })) << "the new streak never showed";
        // Compared by address: a new tile with the right text would still fail, because the
        // keyboard would have been lost with the old one.
        EXPECT_EQ(card(), before.data()) << "the tile was made again for a new value";
        EXPECT_EQ(QApplication::focusWidget(), holder.data())
            << "the keyboard left the tile for "
            << (QApplication::focusWidget() ? (QApplication::focusWidget()->objectName() + QLatin1Char(' ')
                                               + QLatin1String(QApplication::focusWidget()->metaObject()->className())).toStdString()
                                            : std::string("nothing"))
            << " from " << (holder ? holder->objectName().toStdString() : std::string("gone"));
        EXPECT_TRUE(KeyboardConventions::hasRing(holder));
    }

}

TEST_F(DashboardScreen, ThePlanPanelListsTheSubjectsAndGoesBackToTheDashboard)
{
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    click("dashboard.plan");
    auto* panel = window->findChild<PlanAcrossSheet*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<QWidget*>("plan.subject.a") != nullptr; }));
    auto* back = window->findChild<SorvelButton*>("plan.sheet.back");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Back to dashboard"));
    // Without a subject page from the host the row opens the subject, after the sheet has gone.
    QTest::mouseClick(window->findChild<QWidget*>("plan.subject.a"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"a home"});
    // No wait stands between the click and this check, so the sheet has to be closed by the time
    // the click returns.
    EXPECT_FALSE(panel->isVisible());
}


// The section lists the subjects the menu lists: the planned one with its summary, the ones the
// planner has not planned yet as subjects without a plan, in the listing's order.
TEST_F(DashboardScreen, TheSubjectsSectionListsTheSubjectsTheMenuLists)
{
    QList<FlashcardSet> listed;
    // Neither alphabetical nor with the planned subject first, so a section that sorts or puts
    // planned subjects ahead fails the comparison.
    for (const char* id : {"b", "a", "c"}) {
        FlashcardSet set;
        set.id = QString::fromLatin1(id);
        set.name = QString::fromLatin1(id).toUpper();
        listed << set;
    }
    f.sets->listed = listed;
    f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
    show();
    ASSERT_TRUE(loaded());
    CompactSubjectCards* cards = view->subjectCards();
    // The listing and the planner's home are separate reads, so the load being over does not yet
    // mean that all three cards are there.
    ASSERT_TRUE(processEventsUntil([&] { return cards->cards().size() == 3; })) << cards->cards().size();
    QStringList shown;
    for (CompactSubjectCard* card : cards->cards())
        shown << card->subject().subjectId + (card->subject().hasPlan ? "+plan" : "");
    EXPECT_EQ(shown, (QStringList{"b", "a+plan", "c"}));
    // The menu takes its subjects from this store, so comparing the two lists checks ids, order
    // and plan state against a single source.
    const std::optional<QList<PlannerHomeSubjectSummary>> listedInTheMenu = view->viewModel()->plannerHomeStore().subjects();
    ASSERT_TRUE(listedInTheMenu);
    QStringList menu;
    for (const PlannerHomeSubjectSummary& subject : *listedInTheMenu)
        menu << subject.subjectId + (subject.hasPlan ? "+plan" : "");
    EXPECT_EQ(menu, shown);
}

TEST_F(DashboardScreen, ManySubjectsShowTheirCardsAsTheyComeIntoView)
{
    QList<PlannerHomeSubjectSummary> subjects;
    for (int i = 0; i < 120; ++i)
        subjects << subjectOf(QStringLiteral("s%1").arg(i));
    f.planner->answer(homeOf(f.today(), subjects));
    show();
    ASSERT_TRUE(loaded());
    CompactSubjectCards* cards = view->subjectCards();
    ASSERT_TRUE(processEventsUntil([&] { return cards->card("s0") != nullptr; }));
    // Bounds the cards made, not the cards visible: creating all 120 and hiding most of them would
    // fail.
    EXPECT_LT(cards->cards().size(), 40) << "about two views of cards, not a hundred and twenty";
    EXPECT_EQ(cards->card("s119"), nullptr);

    // The range grows as the cards' height is learnt: the end is where the bar ends once it settles.
    QScrollBar* bar = window->findChild<QScrollArea*>("dashboard.scroll")->verticalScrollBar();
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        return cards->card("s119") && cards->card("s119")->isVisibleTo(window.get());
    }));
    EXPECT_NE(cards->card("s0"), nullptr) << "a card once made is kept";
}

// The plan panel of a learner with 2,000 subjects, opened in the smallest window: its subject rows
// made are those near its view, at the first paint and after a scroll to its end.
TEST_F(DashboardScreen, ThePlanPanelsSubjectRowsMadeAreThoseNearItsView)
{
    constexpr int count = 2000;
    QList<PlannerHomeSubjectSummary> subjects;
    for (int i = 0; i < count; ++i)
        subjects << subjectOf(QStringLiteral("s%1").arg(i));
    f.planner->answer(homeOf(f.today(), subjects));
    show(smallestWindow);
    ASSERT_TRUE(loaded());
    click("dashboard.plan");
    auto* panel = window->findChild<PlanAcrossSheet*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return window->findChild<QWidget*>("plan.subject.s0") != nullptr; }));
    // Rows are made as heights become known, so the count is read only once the column has come to
    // rest.
    settleOrFail(Settling::Held::work);
    auto* rows = panel->findChild<SorvelLazyColumn*>("plan.subjects");
    ASSERT_NE(rows, nullptr);
    // The column knows the key of every subject even though few rows exist, which is what lets the
    // scroll reach the last one.
    ASSERT_EQ(rows->keys().size(), count);
    auto* scroll = panel->section()->findChild<QScrollArea*>();
    const int viewHeight = scroll->viewport()->height();
    // The limit is worked out from the shortest row made. More short rows than tall ones fit into
    // the same height, so a mix of heights stays within it.
    const int near = rowsReaching(viewHeight + columnMargin(viewHeight), shortestOf(rows->madeRows()));
    const qsizetype first = rows->madeCount();
    RecordProperty("planRowsMade", int(first));
    RecordProperty("planRowsNearTheView", near);
    EXPECT_LE(first, near) << "the view and half a viewport below it, of " << count;

    QScrollBar* bar = scroll->verticalScrollBar();
    // The scroll to the end is repeated on each turn, because the bar's maximum moves while rows
    // replace their estimated heights.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        QWidget* last = rows->rowWidget(rows->keys().last());
        return last && last->isVisibleTo(window.get());
    }));
    settleOrFail(Settling::Held::work);
    RecordProperty("planRowsAfterTheEnd", int(rows->madeCount()));
    // Rows made at the top may be kept, so the limit is the first count plus one more view's
    // worth; a column that made each row it scrolled past would go far beyond it.
    EXPECT_LE(rows->madeCount(), first + near) << "the end's view and half a viewport above it";
}

// A launch with 300 or 2,000 subjects in the cached home, in the smallest window: the cards made
// by the first paint (before any reply) are those in view and half a viewport below, and so after
// a scroll to the end; the reply with the same records, and a refresh, make no card again.
TEST_F(DashboardScreen, TheSubjectCardsMadeAreThoseNearTheViewAtTheFirstPaintTheEndAndARefresh)
{
    // The fakes are shared by both passes, so their read counts carry on from 300 to 2,000 and are
    // compared only with a value taken in the same pass.
    for (const int count : {300, 2000}) {
        SCOPED_TRACE(count);
        QList<PlannerHomeSubjectSummary> subjects;
        for (int i = 0; i < count; ++i) {
            PlannerHomeSubjectSummary subject = subjectOf(QStringLiteral("s%1").arg(i), 4);
            // One next task and three previews give each subject four tasks with ids of its own:
            // subject 7 has t7-0 as next and t7-1 to t7-3 as previews.
            subject.nextTask = taskOf(QStringLiteral("t%1-0").arg(i));
            for (int t = 1; t <= 3; ++t)
                subject.previewTasks << taskOf(QStringLiteral("t%1-%2").arg(i).arg(t));
            subjects << subject;
        }
        const PlannerHomeResponse home = homeOf(f.today(), subjects);
        // Written before the window is built, so the screen starts from the cache. The planner
        // answers with the very same home, so its reply brings no change that could justify a new
        // card.
        f.preferences->setData(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")}, json::toCompactJson(home.toJson()));
        f.planner->answer(home);
        f.planner->hold();
        std::unique_ptr<AtFirstPaint> firstPaint;
        // The counter is installed through the hook because the first paint may come as soon as
        // the window is shown, too early for code after this call.
        show(smallestWindow, [&] {
            firstPaint = std::make_unique<AtFirstPaint>(window.get(), [this] { return int(view->subjectCards()->cards().size()); });
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settleOrFail(Settling::Held::work);
        auto* scroll = window->findChild<QScrollArea*>("dashboard.scroll");
        const int viewHeight = scroll->viewport()->height();
        CompactSubjectCards* cards = view->subjectCards();
        // A copy of the list of pointers, kept to compare with the cards that exist after the
        // reply.
        const QList<CompactSubjectCard*> made = cards->cards();
        ASSERT_FALSE(made.isEmpty()) << "the cached home shows its cards";
        const int near = rowsReaching(viewHeight + columnMargin(viewHeight), shortestOf(made));
        ASSERT_TRUE(firstPaint->counted());
        RecordProperty(QStringLiteral("cardsAtFirstPaint%1").arg(count).toStdString(), *firstPaint->counted());
        RecordProperty(QStringLiteral("cardsNearTheView%1").arg(count).toStdString(), near);
        EXPECT_LE(*firstPaint->counted(), near) << "of " << count;
        EXPECT_LE(made.size(), near) << "the view and half a viewport below it, of " << count;

        // Compares which card objects exist, whatever their order. Only addresses are looked at,
        // so a card destroyed in the meantime is never touched.
        const auto stillMade = [](const QList<CompactSubjectCard*>& before, const QList<CompactSubjectCard*>& after) {
            return QSet<CompactSubjectCard*>(before.cbegin(), before.cend()) == QSet<CompactSubjectCard*>(after.cbegin(), after.cend());
        };
        // Read while the planner is still held, as the mark that the refresh further down has to
        // pass.
        const int fetches = f.planner->fetches();
        f.planner->release();
        ASSERT_TRUE(loaded());
        settleOrFail(Settling::Held::work);
        EXPECT_TRUE(stillMade(made, cards->cards())) << "the reply with the same records made cards again";

        QScrollBar* bar = scroll->verticalScrollBar();
        const QString last = QStringLiteral("s%1").arg(count - 1);
        // Repeated on each turn for the same reason as the wait for s0's far end: the range is
        // still growing. For 300 subjects the last card is s299.
        ASSERT_TRUE(processEventsUntil([&] {
            bar->setValue(bar->maximum());
            return cards->card(last) && cards->card(last)->isVisibleTo(window.get());
        }));
        settleOrFail(Settling::Held::work);
        // Taken anew, since the scroll has added cards; the refresh is measured against this set
        // and not against that of the first paint.
        const QList<CompactSubjectCard*> atTheEnd = cards->cards();
        RecordProperty(QStringLiteral("cardsAfterTheEnd%1").arg(count).toStdString(), int(atTheEnd.size()));
        EXPECT_LE(atTheEnd.size(), made.size() + near) << "the end's view and half a viewport above it, of " << count;

        window->findChild<QAction*>("dashboard.refresh")->trigger();
        ASSERT_TRUE(processEventsUntil([&] { return f.planner->fetches() > fetches; }));
        settleOrFail(Settling::Held::work);
        EXPECT_TRUE(stillMade(atTheEnd, cards->cards())) << "the refresh made cards again";
        // Ends this pass's view before the next pass changes the cache and the planner's answer,
        // so the old screen cannot react to them or add reads.
        window.reset();
    }
}

} // namespace
