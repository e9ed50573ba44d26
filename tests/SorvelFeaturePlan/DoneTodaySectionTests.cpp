/*
 * Checks the list's texts as plain functions, then drives a real DoneTodaySection over two
 * scripted repositories. The fixture and the section share those fakes, so a test scripts them
 * before the load starts and reads their call counts afterwards. Loads finish asynchronously, so
 * the tests wait for a count or a visible result before they compare. Receipts are read by quiz
 * id, which comes from the loaded items, so tests that need receipts wait for them separately.
 */
#include "SorvelFeaturePlan/StatusCards/DoneTodaySection.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeaturePlan/StatusCardFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <mutex>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;

// The default effort of 1 shows as 10 minutes when no task matches. A quizId makes the section ask
// for a receipt, and an eventId is what gives the row a receipt button, named after that event.
DoneTodayItem item(const char* taskId, std::optional<QString> quizId = std::nullopt,
                   std::optional<QString> eventId = std::nullopt, double effort = 1)
{
    return {.taskId = QString::fromUtf8(taskId), .title = QStringLiteral("Task ") + QString::fromUtf8(taskId),
            .sourceLabel = QStringLiteral("Book"), .pageRange = std::nullopt, .effortPoints = effort,
            .minutesCredited = std::nullopt, .completedAt = QStringLiteral("2026-01-05T10:00:00Z"),
            .quizId = std::move(quizId), .completionEventId = std::move(eventId)};
}

// Built through fromJson, so the keys used here and in objective() must be the ones the parser
// reads.
QuizLoProgress receipt(bool pending, QJsonArray los)
{
    return QuizLoProgress::fromJson(QJsonObject{{"projectionPending", pending}, {"los", los}});
}

// Pages count from zero and the end page is included: start 0 and end 1 read as "pp. 1–2". A
// missing page leaves its key out, which differs from page 0.
QJsonObject objective(bool measured, std::optional<int> start, std::optional<int> end)
{
    QJsonObject o{{"loId", "lo"}, {"masteryMeasured", measured}};
    if (start)
        o.insert("pageStart", *start);
    if (end)
        o.insert("pageEnd", *end);
    return o;
}

TEST(DoneTodayTexts, ObjectivesSummary)
{
    // In the range case the unmeasured objective (0 to 20) adds neither to the count nor to the
    // pages. The two measured ones give the smallest start, 1, and the largest end, 8, shown as
    // 2–9. In the last case an end of 3 without a start gives no pages at all, while a start
    // without an end gives a single page.
    const struct {
        const char* name;
        std::optional<QuizLoProgress> progress;
        std::optional<QString> text;
    } cases[] = {
        {"no receipt", std::nullopt, std::nullopt},
        {"pending", receipt(true, {objective(true, 1, 2)}), std::nullopt},
        {"nothing measured", receipt(false, {objective(false, 1, 2)}), std::nullopt},
        {"a page range", receipt(false, {objective(true, 3, 5), objective(true, 1, 8), objective(false, 0, 20)}),
         QStringLiteral("Assessed 2 objectives from pp. 2–9. Mastery updated on each.")},
        {"no end: the first page", receipt(false, {objective(true, 4, std::nullopt)}),
         QStringLiteral("Assessed 1 objective from p. 5. Mastery updated on it.")},
        {"no pages", receipt(false, {objective(true, std::nullopt, std::nullopt), objective(true, std::nullopt, 3)}),
         QStringLiteral("Assessed 2 objectives. Mastery updated on each.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoneTodayTexts::objectivesSummaryText(c.progress), c.text) << c.name;
}

TEST(DoneTodayTexts, MinutesComeFromTheMatchingTaskElseTheEffort)
{
    // The task with the same id wins over the effort, so t1 shows 40 and not 10. t9 matches no
    // task, so its effort of 2.5 becomes 25 minutes, at ten a point.
    SubjectPlanTask task;
    task.id = QStringLiteral("t1");
    task.recommendedMinutes = 40;
    EXPECT_EQ(DoneTodayTexts::metaFirstLine(item("t1"), {task}), QStringLiteral("Book · 40 min"));
    DoneTodayItem other = item("t9", std::nullopt, std::nullopt, 2.5);
    other.pageRange = QStringLiteral("pp. 3–4");
    EXPECT_EQ(DoneTodayTexts::metaFirstLine(other, {task}), QStringLiteral("Book · pp. 3–4 · 25 min"));
}

// The fixture keeps its own pointers to the fakes, so a test can change a script or count calls
// while a section is using them.
struct DoneTodayFixture : ::testing::Test {
    std::shared_ptr<testing::ScriptedDoneTodayRepository> plan = std::make_shared<testing::ScriptedDoneTodayRepository>();
    std::shared_ptr<testing::ScriptedMasteryRepository> mastery = std::make_shared<testing::ScriptedMasteryRepository>();
    QList<QuizCompletionReference> opened;

    // The callback captures the fixture, and the tests hold the section in a local, so it goes
    // before the fixture does. Without results the section gets an empty function. The strings
    // "set" and "token" come back later in the load key and in the opened reference.
    std::unique_ptr<DoneTodaySection> make(bool withResults = true)
    {
        auto section = std::make_unique<DoneTodaySection>(
            plan, mastery, QStringLiteral("set"),
            withResults ? DoneTodaySection::OpenQuizResults([this](const QuizCompletionReference& r) { opened.append(r); })
                        : DoneTodaySection::OpenQuizResults(),
            QStringLiteral("token"), false, QList<SubjectPlanTask>{});
        return section;
    }
    // The section loads once shown, not when made. The number of calls is the running total on the
    // fake, and a failed assertion here leaves this helper only, not the test that called it.
    void showAndLoad(DoneTodaySection& section, int calls)
    {
        section.show();
        ASSERT_TRUE(processEventsUntil([&] { return plan->calls.load() == calls; }));
        settleOrFail();
    }
};

TEST_F(DoneTodayFixture, NothingDoneShowsNothing)
{
    auto section = make();
    showAndLoad(*section, 1);
    // With nothing done there is no row group at all, not an empty one.
    EXPECT_FALSE(section->findChild<SorvelRowGroup*>());
}

TEST_F(DoneTodayFixture, AFailedFirstLoadShowsOnlyTheErrorRowAndTryAgainReloads)
{
    // Atomic because the load may read it on another thread while the test changes it.
    std::atomic<bool> failing{true};
    plan->doneToday = [&] {
        if (failing)
            throw Error(QStringLiteral("offline"));
        return QList<DoneTodayItem>{item("t1")};
    };
    auto section = make();
    showAndLoad(*section, 1);
    ASSERT_TRUE(section->errorMessage());
    EXPECT_TRUE(section->findChildren<SorvelListRow*>().isEmpty());
    failing = false;
    section->findChild<SorvelButton*>(QStringLiteral("plan.doneToday.retry"))->click();
    ASSERT_TRUE(processEventsUntil([&] { return section->items().size() == 1; }));
    EXPECT_FALSE(section->errorMessage());
    // The key joins the set id, the refresh token and a number that stands at 1 after the one
    // retry.
    EXPECT_EQ(section->loadKey(), QStringLiteral("set:token:1"));

    // A failed reload keeps the list with the error under it.
    failing = true;
    section->reload();
    ASSERT_TRUE(processEventsUntil([&] { return section->errorMessage().has_value(); }));
    EXPECT_EQ(section->items().size(), 1);
}

TEST_F(DoneTodayFixture, PendingReceiptsAreAskedAgainOnEveryLoadAndFinalOnesNever)
{
    plan->doneToday = [] {
        return QList<DoneTodayItem>{item("t1", QStringLiteral("pending"), QStringLiteral("e1")),
                                    item("t2", QStringLiteral("final")), item("t3")};
    };
    // Only the quiz named "pending" stays pending. t3 has no quiz and is never asked about, so two
    // receipts come from three items.
    mastery->progress = [](const QString& quizId) {
        return receipt(quizId == QStringLiteral("pending"), {objective(true, 0, 1)});
    };
    auto section = make();
    showAndLoad(*section, 1);
    ASSERT_TRUE(processEventsUntil([&] { return section->receiptByQuizId().size() == 2; }));
    section->setRefreshToken(QStringLiteral("token")); // the same token: no reload
    section->setRefreshToken(QStringLiteral("next"));
    // Two asks belong to the first load and one to the second, which leaves out "final". The wait
    // ends at the third ask, and the settling after it gives a fourth time to turn up before the
    // exact list is compared.
    ASSERT_TRUE(processEventsUntil([&] { return mastery->asked().size() == 3; }));
    settleOrFail();
    EXPECT_EQ(mastery->asked(), (QStringList{"pending", "final", "pending"}));
    EXPECT_EQ(plan->calls.load(), 2);

    // The final receipt adds its line; the pending one none. Only the item with an event has a
    // receipt button.
    const auto rows = section->findChildren<SorvelListRow*>();
    ASSERT_EQ(rows.size(), 3);
    QStringList metas;
    for (const ThemedText* text : section->findChildren<ThemedText*>())
        metas.append(text->text());
    // This is t2's text: an effort of 1 gives 10 minutes, and pages 0 to 1 read as 1–2. The
    // summary is a second line of the same text widget.
    EXPECT_TRUE(metas.contains(QStringLiteral("Book · 10 min\nAssessed 1 objective from pp. 1–2. Mastery updated on it.")));
    EXPECT_EQ(section->findChildren<SorvelButton*>().size(), 1);
    auto* button = section->findChild<SorvelButton*>(QStringLiteral("plan.receipt.e1"));
    ASSERT_TRUE(button);
    button->click();
    // The reference carries the set id and the event id, not the quiz id.
    EXPECT_EQ(opened, (QList<QuizCompletionReference>{{"set", "e1"}}));
}

// The list follows the plan's tasks in place: its rows take the new lines at once, so the section
// keeps its room, and the same tasks change nothing.
TEST_F(DoneTodayFixture, NewTasksDrawTheListAgainInPlaceAndTheSameTasksLeaveIt)
{
    plan->doneToday = [] { return QList<DoneTodayItem>{item("t1"), item("t2")}; };
    auto section = make();
    showAndLoad(*section, 1);
    ASSERT_EQ(section->findChildren<SorvelListRow*>().size(), 2);
    const int height = section->sizeHint().height();
    // Comparing pointers tells a list drawn in place from a new one that merely looks the same.
    const SorvelRowGroup* group = section->findChild<SorvelRowGroup*>();
    // make() passed no tasks, so an empty list is no change.
    section->setTasks({});
    EXPECT_EQ(section->findChild<SorvelRowGroup*>(), group) << "the same tasks";
    SubjectPlanTask task;
    task.id = QStringLiteral("t1");
    task.recommendedMinutes = 25;
    const QList<SorvelListRow*> rows = section->findChildren<SorvelListRow*>();
    // t1's line goes from 10 to 25 minutes. No events run between this call and the checks, so the
    // rows and the height must be right as soon as it returns.
    section->setTasks({task});
    EXPECT_EQ(section->findChild<SorvelRowGroup*>(), group) << "the same list, drawn in place";
    EXPECT_EQ(section->findChildren<SorvelListRow*>(), rows) << "the same rows";
    EXPECT_EQ(section->sizeHint().height(), height) << "before any event is handled";
}

// The work done is a keyed list: a row that stays keeps the keyboard, and the keyboard on a row
// that goes (or on Try again that brought the list) goes to the row in its place, else the one
// before, its ring with it, never on to the controls after the list.
TEST_F(DoneTodayFixture, TheKeyboardOnARowThatGoesGoesToTheRowInItsPlace)
{
    // quiz("2") has the quiz "q-2" and the event "e-2", so its button is named "plan.receipt.e-2".
    const auto quiz = [](const char* id) { return item(id, QStringLiteral("q-") + id, QStringLiteral("e-") + id); };
    struct Case {
        const char* name;
        QList<DoneTodayItem> before;
        const char* focused; // a receipt's event, or "retry" for Try again
        QList<DoneTodayItem> after;
        const char* expected;
    } cases[] = {
        {"a middle row goes", {quiz("1"), quiz("2"), quiz("3")}, "e-2", {quiz("1"), quiz("3")}, "e-3"},
        {"the last row goes", {quiz("1"), quiz("2")}, "e-2", {quiz("1")}, "e-1"},
        {"the next row has no control", {quiz("1"), quiz("2"), item("3")}, "e-2", {quiz("1"), item("3")}, "e-1"},
        {"a row that stays, moved", {quiz("1"), quiz("2")}, "e-2", {quiz("2"), quiz("1"), quiz("3")}, "e-2"},
        {"Try again brings the list", {}, "retry", {item("1"), quiz("2")}, "e-2"},
    };
    // Every receipt still pending, so each load asks for the receipt of every quiz done.
    mastery->progress = [](const QString&) { return receipt(true, {}); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto section = make();
        column->addWidget(section.get());
        // A control after the section gives Qt somewhere to move the keyboard when the focused
        // widget goes, so a missed hand-over would show.
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        column->addWidget(after);
        // The script reads the served list while the test may be replacing it, so both sides take
        // this lock.
        std::mutex lock;
        std::optional<QList<DoneTodayItem>> served = c.before;
        // No list at all makes the load throw, which brings up Try again. An empty list would load
        // without an error.
        if (QByteArray(c.focused) == "retry")
            served.reset();
        plan->doneToday = [&] {
            std::lock_guard hold(lock);
            if (!served)
                throw Error(QStringLiteral("offline"));
            return *served;
        };
        const auto quizzes = [](const QList<DoneTodayItem>& items) {
            return std::count_if(items.cbegin(), items.cend(), [](const DoneTodayItem& done) { return done.quizId.has_value(); });
        };
        // The fake lives through all the cases, so the target starts from the asks already made.
        // In the first case it is 0 + 3, then 2 more for the reload, 5 in all.
        qsizetype asked = mastery->asked().size() + (served ? quizzes(*served) : 0);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() needs an active window, so the focus checks would mean
        // nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const auto named = [&](const QString& name) -> QWidget* {
            return name == QStringLiteral("retry") ? section->findChild<QWidget*>(QStringLiteral("plan.doneToday.retry"))
                                                   : section->findChild<QWidget*>(QStringLiteral("plan.receipt.") + name);
        };
        // Waits for the receipts as well as the control, so a late receipt from this load can't
        // redraw the list during the reload under test.
        ASSERT_TRUE(processEventsUntil([&] { return named(QString::fromUtf8(c.focused)) != nullptr && mastery->asked().size() == asked; }, 30s));
        KeyboardConventions::giveKeyboardWithRing(named(QString::fromUtf8(c.focused)));
        {
            // The hold ends with this block, before the reload makes the script take the same
            // lock.
            std::lock_guard hold(lock);
            served = c.after;
        }
        asked += quizzes(c.after);
        section->reload();
        // The lists before and after differ in length in each case, and that is how the wait knows
        // the new one has come. A new case needs lists of different lengths too.
        ASSERT_TRUE(processEventsUntil([&] { return section->items().size() == c.after.size() && !section->errorMessage(); }, 30s));
        QWidget* expected = named(QString::fromUtf8(c.expected));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), expected) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
        EXPECT_TRUE(KeyboardConventions::hasRing(expected));
        // Nothing the receipts' reads bring moves it on.
        ASSERT_TRUE(processEventsUntil([&] { return mastery->asked().size() == asked; }, 30s));
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), expected);
        // The script refers to the lock and the served list, which are declared after the section
        // and would be destroyed before it. Ending the section here keeps both alive for as long
        // as it can load.
        section.reset();
    }
}

TEST_F(DoneTodayFixture, WithoutTheResultsActionThereAreNoReceiptButtons)
{
    // The item has both a quiz and an event, so the missing action is the one reason for having no
    // button.
    plan->doneToday = [] { return QList<DoneTodayItem>{item("t1", QStringLiteral("q"), QStringLiteral("e1"))}; };
    auto section = make(false);
    showAndLoad(*section, 1);
    EXPECT_TRUE(section->findChildren<SorvelButton*>().isEmpty());
}

} // namespace
} // namespace sorvel
