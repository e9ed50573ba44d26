/*
 * Tests the view model and the card separately. The model's reads go through a repository that
 * blocks until the test releases each one, so replies can be made to arrive late, swapped or
 * failed, and its toast runs on a clock the test moves by hand. The card gets hand-built models
 * and is inspected through the object names of its child widgets, which makes those names part of
 * what the tests pin down. Most card tests share one four-row model and change it by row index.
 * Focus checks need an active window first.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossCard.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Today across subjects: the view model's reloads and toast on the manual clock, and the card's
// rows, notes and actions offscreen.
using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Today replies that wait until the test lets each one through, in any order, or fail.
class GatedToday final : public PlannerHomeRepository {
public:
    using PlannerHomeRepository::watchPlannerHome;
    // Empty answers: the tests in this file steer just the read of today's reply.
    PlannerHomeResponse fetchPlannerHome(const QString&, const QString&) override { return {}; }
    Channel<PlannerHomeResponse> watchPlannerHome(const QString&, const QString&) override { return {}; }

    // An outcome of none fails the read.
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>&) override
    {
        // Blocks the reading thread until the test releases this read, so the order in which
        // replies arrive is the test's choice and not a matter of timing.
        const std::optional<PlannerTodayResponse> outcome = reads.wait();
        // A missing outcome leaves as an exception and not as an empty return, so the caller meets
        // a failed read and not a reply without content.
        if (!outcome)
            throw SorvelError::network(QStringLiteral("offline"));
        return outcome;
    }
    // Reads count from 0 in the order they start: let(1, ...) answers the second reload whether or
    // not the first has its answer yet.
    void let(int read, std::optional<PlannerTodayResponse> outcome) { reads.let(read, std::move(outcome)); }
    int started() { return reads.started(); }

    Gates<std::optional<PlannerTodayResponse>> reads;
};

// The date serves as a label that tells one reply from another, so the tests pass words such as
// "second" or "kept" in it.
PlannerTodayResponse todayOf(const QString& date)
{
    PlannerTodayResponse today;
    today.date = date;
    return today;
}

// GoogleTest builds a new fixture for each test, so the read numbers start again at 0. The
// repository is held by shared pointer because the test goes on releasing reads on the same object
// that the model reads from.
class TodayModel : public ::testing::Test {
protected:
    DashboardFakes f;
    std::shared_ptr<GatedToday> repository = std::make_shared<GatedToday>();

    DashboardFeatureDependencies bundle()
    {
        // Takes the usual fakes and swaps just the planner home repository. The clock stays the
        // one in f, which is how advancing f.clock reaches the model's toast.
        DashboardFeatureDependencies made = f.bundle();
        made.plannerHomeRepository = repository;
        return made;
    }
};

TEST_F(TodayModel, RepliesInReverseOrderPublishTheSecondLoad)
{
    TodayAcrossViewModel model(bundle());
    int ended = 0;
    model.reload([&] { ++ended; });
    // Waiting for the first read to start ties number 0 to the first reload. Without it both
    // reloads could race for the gates, and "first" and "second" might answer the wrong ones.
    ASSERT_TRUE(processEventsUntil([&] { return repository->started() == 1; })) << "the reads reach the server in order";
    model.reload([&] { ++ended; });
    ASSERT_TRUE(processEventsUntil([&] { return repository->started() == 2; }));
    repository->let(1, todayOf("second"));
    ASSERT_TRUE(processEventsUntil([&] { return ended == 1; }));
    repository->let(0, todayOf("first"));
    // The overtaken reload still calls its callback. Waiting for that means the late reply has
    // been dealt with before the date is read; an earlier check would find "second" even if the
    // late reply went on to replace it.
    ASSERT_TRUE(processEventsUntil([&] { return ended == 2; }));
    ASSERT_TRUE(model.today());
    EXPECT_EQ(model.today()->date, QStringLiteral("second"));
}

TEST_F(TodayModel, AFailedReloadKeepsTheReplyAndIsLogged)
{
    QStringList logged;
    // Guards the list, which the sink fills and the test reads, in case the sink is called on
    // another thread.
    std::mutex mutex;
    FeatureLog::setSink([&](const QString&, const QString& event, const QString& message) {
        std::lock_guard lock(mutex);
        // Other events may pass through the same sink, and the count of exactly one entry below
        // holds for this event alone.
        if (event == QLatin1String("dashboard.today.readFailed"))
            logged << message;
    });
    TodayAcrossViewModel model(bundle());
    bool done = false;
    model.reload([&] { done = true; });
    repository->let(0, todayOf("kept"));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // The flag is still true from the first reload; left so, the next wait would end at once and
    // the checks would run before the failure was handled.
    done = false;
    model.reload([&] { done = true; });
    // The callback runs after a failed read too, which is what lets the wait below end.
    repository->let(1, std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    FeatureLog::setSink({});
    EXPECT_EQ(model.today()->date, QStringLiteral("kept"));
    std::lock_guard lock(mutex);
    // One entry for two reloads: the one that succeeded logs no failure, and the one that failed
    // logs it once.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged.first().contains(QStringLiteral("error="))) << logged.first().toStdString();
}

TEST_F(TodayModel, ANewerToastReplacesTheOlderAndGetsItsOwnFourSeconds)
{
    TodayAcrossViewModel model(bundle());
    model.showToast(QStringLiteral("one"));
    model.toastShown();
    // The clock may move only once the toast's sleep is waiting on it. If it moved earlier, the
    // sleep would count from the later time and the sums below would be off.
    ASSERT_TRUE(f.clock->waitForSleepers(1));
    f.clock->advance(2s);
    model.showToast(QStringLiteral("two"));
    model.toastShown();
    // Two sleeps asked for in total but one still waiting shows that the older toast's sleep was
    // dropped and not left to run beside the newer one.
    ASSERT_TRUE(processEventsUntil([&] { return f.clock->requestedSleeps().size() == 2 && f.clock->sleeperCount() == 1; }));
    // The clock goes from 2 s to 5 s. The first toast's time would have run out at 4 s, while the
    // second's runs from 2 s to 6 s, so a leftover first timer would show up here.
    f.clock->advance(3s);
    // Gives work already under way a chance to finish, so a toast cleared too early would be gone
    // by the time of the check.
    settleOrFail();
    EXPECT_EQ(model.toast(), QStringLiteral("two")) << "5 s after the first, 3 s after the second";
    // Now at 6 s, the end of the second toast's own four seconds.
    f.clock->advance(1s);
    ASSERT_TRUE(processEventsUntil([&] { return !model.toast(); }));
}

// ---- the card ----

PlannerTodayItem itemOf(const QString& taskId, PlanTaskStatus status, std::optional<PlanTaskLane> lane = std::nullopt)
{
    // The title comes from the id, so task t is "Title t" and its start button announces "Start:
    // Title t".
    return PlannerTodayItem::make(QStringLiteral("s1"), QStringLiteral("Biology"), taskId, lane,
                                  PlanTaskKind::of(PlanTaskKindCase::quiz), QStringLiteral("Title ") + taskId, std::nullopt,
                                  15, status, std::nullopt, std::nullopt, taskOf(taskId, PlanTaskKindCase::quiz));
}

// The row order is relied on below: d is at 0, s at 1, t at 2 and u at 3, and several tests edit
// or remove rows by those indexes.
TodayAcrossModel cardModel()
{
    TodayAcrossModel model;
    model.planned = 45;
    model.cap = 60;
    // Row u has a raw status text in place of one of the named cases, and the tests expect a start
    // button on it: a status that is neither done nor skipped leaves the task open.
    for (const auto& [id, status] : {std::pair{"d", PlanTaskStatus::of(PlanTaskStatusCase::done)},
                                     {"s", PlanTaskStatus::of(PlanTaskStatusCase::skipped)},
                                     {"t", PlanTaskStatus::of(PlanTaskStatusCase::todo)},
                                     {"u", PlanTaskStatus::fromRawText(QStringLiteral("paused"))}}) {
        TodayAcrossModel::Row row;
        row.item = itemOf(QString::fromLatin1(id), status);
        // Marks u alone, so the divider belongs between t and u.
        row.startsOverflow = QLatin1String(id) == QLatin1String("u");
        model.rows << row;
    }
    model.anyOrder = true;
    model.truncated = true;
    return model;
}

TEST(TodayAcrossCard, RowsShowTheirStateAndStartOnce)
{
    QStringList started;
    int dailyTime = 0;
    TodayAcrossCard card({.model = cardModel(),
                          .onStart = [&](const TodayAcrossModel::Row& row) { started << row.item.taskId; },
                          .onDailyTime = [&] { ++dailyTime; }});
    card.resize(600, 600);
    // A widget counts as visible only when its ancestors are shown as well, so the checks need the
    // card on screen.
    card.show();
    for (const char* name : {"dashboard.today.done.d", "dashboard.today.skipped.s", "dashboard.today.start.t",
                             "dashboard.today.start.u", "dashboard.today.cut", "dashboard.today.anyOrder",
                             "dashboard.today.truncated", "dashboard.today.meta"})
        EXPECT_TRUE(card.findChild<QWidget*>(name) && card.findChild<QWidget*>(name)->isVisible()) << name;
    // A part that was not made and a part that is hidden both count as not shown.
    const auto shown = [&](const char* name) {
        auto* widget = card.findChild<QWidget*>(name);
        return widget && widget->isVisible();
    };
    EXPECT_FALSE(shown("dashboard.today.start.d"));
    EXPECT_FALSE(shown("dashboard.today.start.s"));
    EXPECT_FALSE(shown("dashboard.today.done.t"));
    EXPECT_TRUE(card.findChildren<QWidget*>(QRegularExpression("^plan\\.task\\.menu\\.")).isEmpty()) << "no ask without onAsk";
    EXPECT_EQ(card.findChild<QWidget*>("dashboard.today.start.t")->accessibleName(), QStringLiteral("Start: Title t"));

    // The divider comes right before the first row past the cap; the notes in their order.
    const auto y = [&](const char* name) { return card.findChild<QWidget*>(name)->mapTo(&card, QPoint()).y(); };
    // Positions are mapped to the card first, because y() by itself is relative to each widget's
    // own parent and could not be compared.
    EXPECT_LT(y("dashboard.today.row.t"), y("dashboard.today.cut"));
    EXPECT_LT(y("dashboard.today.cut"), y("dashboard.today.row.u"));
    EXPECT_LT(y("dashboard.today.anyOrder"), y("dashboard.today.truncated"));

    QTest::mouseClick(card.findChild<SorvelButton*>("dashboard.today.start.t"), Qt::LeftButton);
    EXPECT_EQ(started, QStringList{"t"});

    // The click returns with the menu still open, so the test can find the action and trigger it
    // itself.
    QTest::mouseClick(card.findChild<SorvelButton*>("dashboard.today.menu"), Qt::LeftButton);
    auto* menu = card.findChild<QMenu*>("dashboard.today.menu.items");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>("dashboard.today.budget")->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand.
    menu->close();
    EXPECT_EQ(dailyTime, 1);
}

// A new day is set on the card as it stands: a row that stays keeps its widget and the keyboard, a
// row done shows its check in place, and only a row that went is deleted.
TEST(TodayAcrossCard, ANewDayKeepsItsRowsAndTheKeyboard)
{
    QWidget window;
    auto* card = new TodayAcrossCard({.model = cardModel(), .onStart = [](const TodayAcrossModel::Row&) {}}, &window);
    window.resize(600, 600);
    window.show();
    window.activateWindow();
    // Qt reports a focus widget only for the active window, so the focus checks mean nothing
    // before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A QPointer turns null when its widget is deleted, so the test can ask about a deleted row
    // without touching freed memory.
    QPointer<QWidget> row = card->findChild<QWidget*>("dashboard.today.row.t");
    QPointer<QWidget> gone = card->findChild<QWidget*>("dashboard.today.row.s");
    ASSERT_TRUE(gone);
    auto* start = card->findChild<SorvelButton*>("dashboard.today.start.u");
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);

    TodayAcrossModel next = cardModel();
    // Task t is edited before the removal: taking out index 1 moves it from 2 to 1.
    next.rows[2].item.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    next.rows.removeAt(1);
    next.planned = 30;
    card->setModel(next);
    EXPECT_EQ(card->findChild<QWidget*>("dashboard.today.row.t"), row.data()) << "the row that stays is the same widget";
    EXPECT_TRUE(card->findChild<QWidget*>("dashboard.today.done.t")->isVisible());
    EXPECT_FALSE(card->findChild<QWidget*>("dashboard.today.start.t")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), start) << "the keyboard stays on the row it was on";
    EXPECT_EQ(card->findChild<ThemedText*>("dashboard.today.meta")->text(), TodayAcrossModel::plannedLabel(30, 60));
    // Right after setModel the removed row is hidden but still alive; its deletion is deferred.
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->isVisible());
    // Deferred deletions normally wait for the event loop, so they are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "the row that went is deleted";
}

// The tasks are a keyed list: the keyboard on a task that goes goes to the task in its place (over
// the divider), else the one before, ringed as it was, never on past the card; a task that stays
// keeps it wherever it moves.
TEST(TodayAcrossCard, TheKeyboardOnATaskThatGoesGoesToTheTaskInItsPlace)
{
    // Leaves the other rows and their flags alone: without t the rows are d, s, u, and u still
    // starts the overflow.
    const auto without = [](const char* id) {
        TodayAcrossModel model = cardModel();
        model.rows.removeIf([id](const TodayAcrossModel::Row& row) { return row.item.taskId == QLatin1String(id); });
        return model;
    };
    TodayAcrossModel leftDone = cardModel();
    leftDone.rows.remove(2, 2); // done and skipped only
    TodayAcrossModel reordered = cardModel();
    reordered.rows.move(3, 0);
    // The move gives u, d, s, t. With the flag left on, the divider would belong above the first
    // row.
    reordered.rows[0].startsOverflow = false;
    // The names are object names of widgets. With asks set, rows have menus: when s goes, t takes
    // its place and its menu, not its start button, gets the keyboard. Without asks, done and
    // skipped rows have no control to take it, so the card's own menu does.
    struct Case {
        const char* name;
        bool asks;
        const char* focused;
        TodayAcrossModel next;
        const char* expected;
    } cases[] = {
        {"a task goes: the next one's start, over the divider", false, "dashboard.today.start.t", without("t"), "dashboard.today.start.u"},
        {"the last task goes: the one before", false, "dashboard.today.start.u", without("u"), "dashboard.today.start.t"},
        {"no task left that takes it: the card's menu", false, "dashboard.today.start.u", leftDone, "dashboard.today.menu"},
        {"a task that stays, moved first", false, "dashboard.today.start.u", reordered, "dashboard.today.start.u"},
        {"with menus: the next one's first control", true, "plan.task.menu.s", without("s"), "plan.task.menu.t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        TodayAcrossCard::Inputs inputs{.model = cardModel(), .onStart = [](const TodayAcrossModel::Row&) {}};
        if (c.asks)
            inputs.onAsk = [](const TodayAcrossModel::Row&) {};
        auto* card = new TodayAcrossCard(inputs, &window);
        column->addWidget(card);
        // Qt moves the focus along the tab order when the focused widget is hidden. This button
        // gives it somewhere to land outside the card, so a jump past the card would be noticed.
        column->addWidget(new QPushButton(QStringLiteral("After"), &window));
        window.resize(600, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* focused = card->findChild<QWidget*>(QString::fromLatin1(c.focused));
        ASSERT_NE(focused, nullptr);
        KeyboardConventions::giveKeyboardWithRing(focused);
        ASSERT_EQ(QApplication::focusWidget(), focused);

        // Focus is checked straight after this call without running the event loop, so setModel
        // itself has to move it.
        card->setModel(c.next);
        auto* expected = card->findChild<QWidget*>(QString::fromLatin1(c.expected));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        EXPECT_TRUE(KeyboardConventions::hasRing(expected));
    }
}

// A row's carried day, check, skipped label and start button and the card's divider and notes are
// each made when they first show: a day of open tasks makes none of the others, and a task done
// later shows its check where the start button was, the button kept for when it opens again.
TEST(TodayAcrossCard, MakesEachPartWhenItFirstShows)
{
    TodayAcrossModel open = cardModel();
    open.rows.remove(0, 2); // the open tasks t and u only
    open.rows[1].startsOverflow = false;
    open.anyOrder = false;
    open.truncated = false;
    // This card is not shown, so the test asks isVisibleTo(&card), which tells whether a part
    // would show if the card did; isVisible would be false for each part.
    TodayAcrossCard card({.model = open, .onStart = [](const TodayAcrossModel::Row&) {}});
    // Hidden children are found too, so null means the part was not made.
    const auto made = [&](const char* name) { return card.findChild<QWidget*>(QString::fromLatin1(name)); };
    for (const char* name : {"dashboard.today.done.t", "dashboard.today.skipped.t", "dashboard.today.carried.t",
                             "dashboard.today.cut", "dashboard.today.anyOrder", "dashboard.today.truncated"})
        EXPECT_EQ(made(name), nullptr) << name << " made while it does not show";
    QWidget* start = made("dashboard.today.start.t");
    ASSERT_NE(start, nullptr);

    TodayAcrossModel done = open;
    done.rows[0].item.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    done.rows[0].carriedFrom = QStringLiteral("2025-05-09");
    done.anyOrder = true;
    card.setModel(done);
    for (const char* name : {"dashboard.today.done.t", "dashboard.today.carried.t", "dashboard.today.anyOrder"})
        EXPECT_TRUE(made(name) && made(name)->isVisibleTo(&card)) << name;
    EXPECT_FALSE(start->isVisibleTo(&card));
    EXPECT_EQ(made("dashboard.today.skipped.t"), nullptr);

    QWidget* check = made("dashboard.today.done.t");
    // Open and done again: the check is hidden in between and has to come back as the same widget,
    // not a second one.
    card.setModel(open);
    card.setModel(done);
    EXPECT_EQ(made("dashboard.today.done.t"), check) << "kept";
    card.setModel(open);
    EXPECT_EQ(made("dashboard.today.start.t"), start) << "the same button again";
    EXPECT_TRUE(start->isVisibleTo(&card));
    EXPECT_FALSE(check->isVisibleTo(&card));
    // Once made, the note is hidden and not deleted, so the lookup still finds it.
    EXPECT_FALSE(made("dashboard.today.anyOrder")->isVisibleTo(&card));
}

TEST(TodayAcrossCard, WithAnAskEveryRowHasAMenu)
{
    QStringList asked;
    TodayAcrossCard card({.model = cardModel(), .onAsk = [&](const TodayAcrossModel::Row& row) { asked << row.item.taskId; }});
    // Done and skipped rows have no start button but do get a menu; the click below uses d, the
    // done one.
    for (const char* id : {"d", "s", "t", "u"})
        EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("plan.task.menu.") + id), nullptr) << id;
    QTest::mouseClick(card.findChild<SorvelButton*>("plan.task.menu.d"), Qt::LeftButton);
    auto* menu = card.findChild<QMenu*>("plan.task.menu.d.items");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>("plan.task.ask.d")->trigger();
    menu->close();
    EXPECT_EQ(asked, QStringList{"d"});
}

} // namespace

// The header's time and its "…" stand side by side, and the "…" with its ring round it covers
// neither the time nor the first task's start, at the dashboard's width in a small window and in a
// full one, for the longest times.
TEST(TodayAcrossCard, TheDailyTimeItsMenuAndTheFirstTaskStandApartWithTheRing)
{
    struct Case {
        qint64 planned;
        qint64 cap;
        int width;
    };
    // The times are in minutes: 75 reads "1 hr 15 min", and 1439, which is 23 * 60 + 59, reads "23
    // hr 59 min", about the widest text a day can give on both sides of "of".
    const Case cases[] = {{75, 75, 784}, {75, 75, 1640}, {1439, 1439, 784}, {1439, 1439, 1640}};
    for (const Case& c : cases) {
        TodayAcrossModel model = cardModel();
        model.rows.remove(0, 2); // the first task is one to start
        model.planned = c.planned;
        model.cap = c.cap;
        SCOPED_TRACE(TodayAcrossModel::plannedLabel(c.planned, c.cap).toStdString() + " at " + std::to_string(c.width));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Zero side margins leave the card the whole width under test.
        column->setContentsMargins(0, 24, 0, 0);
        auto* card = new TodayAcrossCard({.model = model, .onStart = [](const TodayAcrossModel::Row&) {}}, &window);
        column->addWidget(card);
        column->addStretch(1);
        window.resize(c.width, 600);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* menu = card->findChild<QWidget*>("dashboard.today.menu");
        auto* meta = card->findChild<ThemedText*>("dashboard.today.meta");
        auto* start = card->findChild<QWidget*>("dashboard.today.start.t");
        ASSERT_TRUE(menu && meta && start);
        KeyboardConventions::giveKeyboardWithRing(menu);
        ASSERT_TRUE(KeyboardConventions::hasRing(menu));
        QWidget* ring = nullptr;
        // The ring is a widget of its own, looked up by name under the whole window; hidden ones
        // are passed over, and events run until one shows.
        ASSERT_TRUE(processEventsUntil([&] {
            for (QWidget* each : window.findChildren<QWidget*>(QStringLiteral("sorvel.focusRing")))
                if (each->isVisible())
                    ring = each;
            return ring != nullptr;
        }));
        // The ring, the menu and the labels can have different parents, so their rectangles are
        // compared in window coordinates.
        const auto inWindow = [&](const QWidget* widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
        // The time as drawn: its text at its full width, where the label lies.
        const QRect time = inWindow(meta);
        // Checked before the overlaps, since a label squeezed below its text's width could keep
        // clear of the menu and still be cut.
        EXPECT_GE(time.width(), meta->sizeHint().width()) << "the time is cut";
        EXPECT_FALSE(inWindow(menu).intersects(time)) << "the \"…\" lies over the time";
        EXPECT_FALSE(inWindow(ring).intersects(time)) << "the ring covers the time";
        EXPECT_FALSE(inWindow(ring).intersects(inWindow(start))) << "the ring covers the first task's start";
        EXPECT_FALSE(inWindow(menu).intersects(inWindow(start))) << "the \"…\" lies over the first task's start";
    }
}
