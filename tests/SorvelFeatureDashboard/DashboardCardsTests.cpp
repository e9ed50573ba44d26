/*
 * Checks the dashboard's small parts at two levels: static helpers are called directly with
 * hand-built values, and widgets are shown, found by object name and clicked through QTest. Tests
 * that need a view model script the fakes first, then build the model from their bundle and
 * process events until a condition holds, because replies arrive later than the call that asks for
 * them. Widgets get the model as a raw pointer, so the model has to outlive them; the fixtures
 * keep that through member order or an explicit teardown.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureDashboard/Cards/DashboardDailyTimeAsk.h"
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"
#include "SorvelFeatureDashboard/Cards/GenerationProgressWidget.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"
#include "SorvelFeatureDashboard/PlanAcross/PlanAcrossSection.h"
#include "SorvelFeatureDashboard/UpNext/DashboardNextTaskBar.h"
#include "support/CaseNames.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

// The Up next bar and its peek, the daily-time question, the running generations and the plan
// panel's today block.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

// ---- Up next ----

PlannerHomeSubjectSummary withNext(const QString& id, std::optional<PlanTaskStatus> status)
{
    PlannerHomeSubjectSummary subject = subjectOf(id);
    // Without a status the subject keeps no next task at all. With one, the task id is built from
    // the subject id ("a" gives "task-a"), which lets a test work out the expected task from the
    // chosen subject.
    if (status) {
        PlannerHomeTaskSummary task = taskOf(QStringLiteral("task-") + id);
        task.status = *status;
        subject.nextTask = task;
    }
    return subject;
}

// `next` goes into the home's nextSubjectId and `chosen` is the subject expected back. The test
// dereferences `chosen`, so each case has to name one; homes with no result are tested apart from
// these.
struct ResolveCase {
    const char* name;
    std::optional<QString> next;
    std::optional<QString> chosen;
};

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, PicksTheNamedCandidateElseTheFirst)
{
    // One home serves all the cases: a is done, b and c are still to do, d has no next task.
    // Naming c picks c. Naming a or d, or nothing, falls back to b, the first in list order whose
    // task is still to do.
    PlannerHomeResponse home = homeOf("2026-01-05", {withNext("a", PlanTaskStatus::of(PlanTaskStatusCase::done)),
                                                     withNext("b", PlanTaskStatus::of(PlanTaskStatusCase::todo)),
                                                     withNext("c", PlanTaskStatus::of(PlanTaskStatusCase::todo)),
                                                     withNext("d", std::nullopt)});
    home.nextSubjectId = GetParam().next;
    const std::optional<DashboardNextTask> next = DashboardNextTask::resolve(home);
    // ASSERT rather than EXPECT, since the lines below dereference the result.
    ASSERT_TRUE(next);
    EXPECT_EQ(next->subject.subjectId, GetParam().chosen);
    EXPECT_EQ(next->task.id, QStringLiteral("task-") + *GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(Cases, Resolve,
                         ::testing::Values(ResolveCase{"the named one", QStringLiteral("c"), QStringLiteral("c")},
                                           ResolveCase{"a named subject that is done", QStringLiteral("a"), QStringLiteral("b")},
                                           ResolveCase{"a subject without a next task", QStringLiteral("d"), QStringLiteral("b")},
                                           ResolveCase{"no name", std::nullopt, QStringLiteral("b")}),
                         CaseName{});

TEST(DashboardNextTask, NoCandidateNoBar)
{
    EXPECT_FALSE(DashboardNextTask::resolve(homeOf("2026-01-05", {})));
    // A skipped task, a status read from the raw text "paused" and a missing task all fail to make
    // a candidate, so a list with subjects in it can still yield nothing.
    EXPECT_FALSE(DashboardNextTask::resolve(homeOf("2026-01-05", {withNext("a", PlanTaskStatus::of(PlanTaskStatusCase::skipped)),
                                                                  withNext("b", PlanTaskStatus::fromRawText("paused")),
                                                                  withNext("c", std::nullopt)})));
}

TEST(DashboardNextTask, KindsAndMinutesAsTheBarShowsThem)
{
    PlannerHomeTaskSummary task = taskOf("t", PlanTaskKindCase::practice_set);
    // A negative recommendation is shown as 0 minutes, not as "-5 min".
    task.recommendedMinutes = -5;
    EXPECT_EQ(DashboardNextTask::kindSymbol(task), QStringLiteral("checklist"));
    EXPECT_EQ(DashboardNextTask::shownMinutes(task), 0);
    // A kind read from the raw text "debate" still gets a symbol and a label, circle and Task, so
    // the bar has something to show for it.
    task.kind = PlanTaskKind::fromRawText(QStringLiteral("debate"));
    EXPECT_EQ(DashboardNextTask::kindSymbol(task), QStringLiteral("circle"));
    EXPECT_EQ(task.kindLabel(), QStringLiteral("Task"));
    PlannerHomeSubjectSummary subject = subjectOf("s");
    // The title's & and <b> come out of metaText unchanged. Whatever displays this text must
    // therefore treat it as plain text, or the title would be read as markup.
    subject.title = QStringLiteral("Bio & <b>Chem</b>");
    EXPECT_EQ(DashboardNextTaskBar::metaText({subject, task}), QStringLiteral("Task · 0 min · Bio & <b>Chem</b>"));
}

// Puts a bar in a real window and counts what its two callbacks do. The layout makes the window
// the bar's parent, so the bar is deleted with the window and the raw pointer needs no cleanup.
class UpNextBar : public ::testing::Test {
protected:
    QWidget window;
    DashboardNextTaskBar* bar = nullptr;
    int starts = 0;
    int opens = 0;
    // Latches to true if either callback ever runs while the peek is still up; later calls can't
    // clear it.
    bool ranWhileShowing = false;

    void SetUp() override
    {
        window.resize(800, 700);
        auto* layout = new QVBoxLayout(&window);
        PlannerHomeSubjectSummary subject = subjectOf("s");
        // Captures `this` and not the bar, because `bar` is still null here. The pointer is read
        // when a callback runs, by which time the constructor's result has been assigned.
        const auto note = [this] { ranWhileShowing = ranWhileShowing || bar->showingPeek(); };
        bar = new DashboardNextTaskBar(
            {subject, taskOf("t")},
            [this, note] {
                ++starts;
                note();
            },
            [this, note] {
                ++opens;
                note();
            });
        layout->addWidget(bar);
        window.show();
    }
    // Searches from the window, so it reaches the bar's buttons and those of an open peek alike. A
    // failed ASSERT leaves only this helper: the test goes on without a click, and its counts then
    // fail too.
    void tap(const char* name)
    {
        auto* widget = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
};

TEST_F(UpNextBar, StartStartsAtOnceWithoutThePeek)
{
    tap("dashboard.bar.start");
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(bar->showingPeek());
}

TEST_F(UpNextBar, APeekChoiceRunsOnceAfterTheSheetHasGone)
{
    bar->openPeek();
    ASSERT_TRUE(bar->showingPeek());
    ASSERT_NE(window.findChild<SorvelPeekSheet*>("dashboard.upNext.sheet"), nullptr);
    // Looked up as a plain QWidget and clicked here, as tap() accepts only QAbstractButton.
    auto* row = window.findChild<QWidget*>("dashboard.upNext.openSubject");
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(bar->showingPeek());

    // The second round takes the other choice. `opens` staying at 1 shows that the choice of the
    // first round isn't run again when this peek goes.
    bar->openPeek();
    tap("dashboard.upNext.start");
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(opens, 1);

    // Closing with the sheet's own button must run neither callback. The next Start then takes
    // `starts` from 1 to exactly 2; a choice left over from an earlier peek would show up as an
    // extra count.
    bar->openPeek();
    window.findChild<SorvelPeekSheet*>("dashboard.upNext.sheet")->closeButton()->click();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(opens, 1);
    bar->openPeek();
    tap("dashboard.upNext.start");
    EXPECT_EQ(starts, 2) << "a closed peek leaves no choice behind";
    EXPECT_FALSE(ranWhileShowing) << "every choice ran once the peek had gone";
}

// The peek's Start lies across its footer, inside the bar's padding.
TEST_F(UpNextBar, ThePeeksStartSpansItsFooter)
{
    bar->openPeek();
    auto* sheet = window.findChild<SorvelPeekSheet*>("dashboard.upNext.sheet");
    ASSERT_NE(sheet, nullptr);
    // The layout has to have placed the footer's widgets before their geometry is read; right
    // after opening, the rectangles may not be final.
    sorvel::testing::settleOrFail();
    auto* start = sheet->findChild<QWidget*>("dashboard.upNext.start");
    ASSERT_NE(start, nullptr);
    QWidget* footer = sheet->footerBar();
    ASSERT_NE(footer, nullptr);
    // contentsRect() leaves out the layout's margins, so the comparison is with the space inside
    // the padding and not with the footer's outer edge.
    const QRect inside = footer->layout()->contentsRect();
    // Mapped into the footer's coordinates, because a widget's own position is relative to its
    // direct parent, which need not be the footer.
    const QRect placed(start->mapTo(footer, QPoint()), start->size());
    EXPECT_EQ(placed.left(), inside.left());
    EXPECT_EQ(placed.right(), inside.right());
}

// ---- the daily-time question ----

class AskCard : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the model and the card that use the fakes.
    DashboardFakes f;
    std::unique_ptr<DashboardViewModel> model;
    std::unique_ptr<DashboardDailyTimeAsk> card;

    void SetUp() override
    {
        // Must come before refresh(): the fake settles its reply when a fetch begins, and with
        // none set the fetch throws.
        f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
        model = std::make_unique<DashboardViewModel>(f.bundle());
        bool done = false;
        model->refresh([&] { done = true; });
        // The callback writes to the local `done`, so setup waits here until it has run. The fake
        // holds no budget and no marks, and in that state the model asks for the daily time.
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
        ASSERT_TRUE(model->asksDailyTime());
        // Drops the calls logged during the refresh, so that the log of each test starts with what
        // the card itself causes.
        f.onboarding->takeCalls();
        card = std::make_unique<DashboardDailyTimeAsk>(model.get());
        card->show();
    }
    void TearDown() override
    {
        // The card goes first, as it was given the model's raw pointer.
        card.reset();
        model.reset();
    }
};

TEST_F(AskCard, SaveSendsTheChosenHoursInMinutes)
{
    // Hours become minutes, 1.5 * 60 = 90, and no choice counts as one hour, 60.
    EXPECT_EQ(DashboardDailyTimeAsk::minutesFor(1.5), 90);
    EXPECT_EQ(DashboardDailyTimeAsk::minutesFor(std::nullopt), 60);
    auto* control = card->findChild<DailyStudyTimeControl*>();
    QTest::mouseClick(control->picker()->segments().at(2), Qt::LeftButton); // 1.5 hr
    // Holding the fake's mutex stalls the save at its lock, which keeps the card in its saving
    // state for the checks below. This relies on the save running on another thread; on this one
    // it would deadlock.
    std::unique_lock held(f.onboarding->mutex);
    QTest::mouseClick(card->findChild<SorvelButton*>("dashboard.dailyTimeAsk.save"), Qt::LeftButton);
    EXPECT_TRUE(card->isSaving());
    // A dismissal during the save must not count as a second answer; the first logged call is
    // still "save 90".
    QTest::mouseClick(card->findChild<SorvelButton*>("dashboard.dailyTimeAsk.dismiss"), Qt::LeftButton);
    // Released before any waiting: the save can't finish without the mutex, and callCount() below
    // locks it as well.
    held.unlock();
    ASSERT_TRUE(processEventsUntil([&] { return !model->asksDailyTime(); }));
    // The model may stop asking before the second call is logged, so this waits for that call
    // separately.
    ASSERT_TRUE(processEventsUntil([&] { return f.onboarding->callCount() >= 2; }));
    EXPECT_EQ(f.onboarding->takeCalls().first(), QStringLiteral("save 90")) << "one answer while saving";
}

TEST_F(AskCard, AFailedSaveSaysSoAndKeepsTheCard)
{
    // The fake logs a save before it throws, which is why the failed attempt still appears in the
    // calls checked at the end.
    f.onboarding->failsSave = true;
    QTest::mouseClick(card->findChild<SorvelButton*>("dashboard.dailyTimeAsk.save"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return card->hasFailed(); }));
    EXPECT_FALSE(card->isSaving());
    EXPECT_TRUE(model->asksDailyTime());
    // Compares the whole log, so a mark written after the failed save would fail the test too. No
    // segment was picked, hence 60.
    EXPECT_EQ(f.onboarding->takeCalls(), QStringList{"save 60"}) << "the initial hour";
}

// ---- the streak gauge ----

TEST(StudyStreakGauge, AChangedFillArrivesAtOnceUnderReduceMotion)
{
    // Changes the theme shared by the whole process. It is switched back below, both for the
    // second half of this test and for the tests that run after it.
    ThemeEnvironment::shared().setReduceMotion(true);
    StudyStreakCardModel model;
    model.fillFraction = 0.25;
    StudyStreakGauge gauge(model, 36);
    EXPECT_EQ(gauge.height(), 42);
    model.fillFraction = 0.75;
    gauge.setModel(model);
    EXPECT_DOUBLE_EQ(gauge.shownFraction(), 0.75);
    ThemeEnvironment::shared().setReduceMotion(false);
    // Read straight after setModel() with no events processed in between, so an animated gauge
    // still shows 0.75, the value it starts from.
    model.fillFraction = 0.5;
    gauge.setModel(model);
    EXPECT_DOUBLE_EQ(gauge.shownFraction(), 0.75) << "otherwise it moves there over time";
}

// ---- the generations ----

ProcessingGeneration job(const QString& id, const QString& type, qint64 done, qint64 total, int startedMinute,
                         std::optional<qint64> overallDone = {}, std::optional<qint64> overallTotal = {})
{
    ProcessingGeneration generation;
    generation.id = id;
    generation.fileName = id + QStringLiteral(".pdf");
    generation.generationType = type;
    generation.processedChunks = done;
    generation.totalChunks = total;
    // Jobs differ only in the minute after 10:00 UTC, which is what the order of the list is
    // tested on.
    generation.startedAt = QDateTime(QDate(2026, 1, 5), QTime(10, startedMinute), QTimeZone::utc());
    generation.overallDone = overallDone;
    generation.overallTotal = overallTotal;
    return generation;
}

TEST(GenerationProgress, ShowsUnfinishedJobsLatestFirstWithTheirProgress)
{
    // "finished" has 4 of 4 chunks and drops out. The others started at minutes 9, 5, 5 and 2,
    // giving new, b, a, overall; b and a tie and come out in the order they have here.
    const QList<ProcessingGeneration> jobs{job("finished", "quiz", 4, 4, 1), job("overall", "flashcard", 9, 10, 2, 1, 3),
                                           job("b", "anki", 0, 0, 5), job("a", "", -2, 5, 5), job("new", "tagging", 1, 2, 9)};
    EXPECT_EQ(idsOf(GenerationProgressWidget::shown(jobs)), (QStringList{"new", "b", "a", "overall"}));
    // The overall counts 1 of 3 give 33%, where the chunk counts 9 of 10 would have given 90%.
    EXPECT_EQ(GenerationProgressWidget::progressText(jobs.at(1)), QStringLiteral("33%")) << "the whole job's counts first";
    // A total of 0 has no percentage: the text says so in words and the fraction is 0.0 instead of
    // a division by zero.
    EXPECT_EQ(GenerationProgressWidget::progressText(jobs.at(2)), QStringLiteral("Working..."));
    EXPECT_EQ(GenerationProgressWidget::progressFraction(jobs.at(2)), 0.0);
    // -2 of 5 is held at 0% and doesn't turn negative.
    EXPECT_EQ(GenerationProgressWidget::progressText(jobs.at(3)), QStringLiteral("0%"));
    EXPECT_EQ(GenerationProgressWidget::typeTitle(QStringLiteral("anki")), QStringLiteral("Flashcards"));
    // A type without a title of its own is shown as it came; only an empty one gets the general
    // word.
    EXPECT_EQ(GenerationProgressWidget::typeTitle(QStringLiteral("newKind")), QStringLiteral("newKind"));
    EXPECT_EQ(GenerationProgressWidget::typeTitle(QString()), QStringLiteral("Processing"));
    GenerationProgressWidget onlyFinished({jobs.first()});
    EXPECT_TRUE(onlyFinished.isHidden());
    EXPECT_TRUE(onlyFinished.findChildren<ThemedText*>().isEmpty()) << "not even the header";
}

// ---- the plan panel's subjects ----

// Hundreds of subjects: the panel makes the rows that come near its view, not one per subject up
// front, and a new home sets a kept row's texts in place; the row opens its subject as it is now.
TEST(PlanPanelSubjects, AreMadeAsTheyComeIntoViewAndKeptAcrossHomes)
{
    DashboardFakes f;
    QList<PlannerHomeSubjectSummary> subjects;
    for (int i = 0; i < 300; ++i)
        subjects << subjectOf(QStringLiteral("s%1").arg(i));
    f.planner->answer(homeOf(f.today(), subjects));
    DashboardViewModel model(f.bundle());
    // Declared before the panel, whose callback appends to it by reference, so it is still there
    // when the panel is destroyed.
    QStringList opened;
    PlanAcrossSection panel(&model, f.bundle(), {.openSubject = [&](const PlannerHomeSubjectSummary& s) { opened << s.title; }});
    panel.resize(600, 800);
    panel.show();
    model.refresh();
    const auto row = [&](const char* id) { return panel.findChild<QWidget*>(QStringLiteral("plan.subject.") + QLatin1String(id)); };
    ASSERT_TRUE(processEventsUntil([&] { return row("s0") != nullptr; }, std::chrono::seconds(30)));
    // The pattern matches the rows of all subjects by the common start of their names, so the
    // count is of rows really made out of the 300 possible.
    EXPECT_LT(panel.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^plan\\.subject\\."))).size(), 100)
        << "only the rows near the view";
    EXPECT_EQ(row("s299"), nullptr);

    // A QPointer turns null if its widget is deleted, so a row that was replaced shows up as null
    // here and not as a dangling pointer.
    QPointer<QWidget> first = row("s0");
    subjects[0].title = QStringLiteral("Renamed");
    f.planner->answer(homeOf(f.today(), subjects));
    model.refresh();
    const auto titled = [&] {
        // The named widget sits inside the list row, so the row is its parent. A deleted widget
        // gives null and the wait runs to its limit.
        auto* made = qobject_cast<SorvelListRow*>(first ? first->parentWidget() : nullptr);
        return made && made->titleText()->text() == QStringLiteral("Renamed");
    };
    ASSERT_TRUE(processEventsUntil(titled, std::chrono::seconds(30)));
    EXPECT_EQ(row("s0"), first.data()) << "the same row, its title set in place";
    // The row was made when the title was "S0". Getting "Renamed" shows that the click hands over
    // the current subject and not one captured when the row was built.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"Renamed"});
}

// ---- the plan panel's today ----

class PanelToday : public ::testing::Test {
protected:
    DashboardFakes f;
    std::unique_ptr<DashboardViewModel> model;
    std::unique_ptr<PlanAcrossSection> panel;

    // Both replies are scripted before the model and panel exist, so the first fetch already finds
    // them. It returns once the panel's today block holds a value; a failed wait leaves only this
    // helper, not the test.
    void show(PlannerTodayResponse today)
    {
        f.planner->answer(homeOf(f.today(), {subjectOf("a")}));
        f.planner->answerToday(std::move(today));
        model = std::make_unique<DashboardViewModel>(f.bundle());
        panel = std::make_unique<PlanAcrossSection>(model.get(), f.bundle(), PlanAcrossActions{});
        panel->resize(600, 800);
        panel->show();
        ASSERT_TRUE(processEventsUntil([&] { return panel->today()->today().has_value(); }));
    }
};

TEST_F(PanelToday, AnEmptyDayHasItsNoteAndTheDailyTimeRowNeedsACap)
{
    // Only the date is set: no items brings up the note, and no cap leaves out the daily-time row.
    PlannerTodayResponse today;
    today.date = f.today();
    show(today);
    EXPECT_NE(panel->findChild<QWidget*>("plan.today.empty"), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>("plan.dailyTime"), nullptr);
}

TEST_F(PanelToday, ACapShowsTheDailyTimeRow)
{
    PlannerTodayResponse today;
    today.date = f.today();
    // The cap alone decides on the daily-time row; the one item below is what keeps the empty note
    // away.
    today.capMinutes = 90;
    PlannerHomeTaskSummary task = taskOf("t1");
    today.items = {PlannerTodayItem::make("a", "A", "t1", std::nullopt, task.kind, task.title, std::nullopt, 20, task.status,
                                          std::nullopt, std::nullopt, task)};
    show(today);
    EXPECT_NE(panel->findChild<QWidget*>("plan.dailyTime"), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>("plan.task.menu.t1"), nullptr) << "the panel's rows can ask";
    EXPECT_EQ(panel->findChild<QWidget*>("plan.today.empty"), nullptr);
}

} // namespace
