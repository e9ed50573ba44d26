/*
 * Drives the plan home's peeks and its book map against a fake screen and a fake repository.
 * Setting a peek on the screen raises a sheet, a click in the sheet closes it, and the chosen
 * action is carried out after that through the repository, the screen or the receipts callback.
 * Plan reads and starts finish asynchronously, so the tests wait with until or settle before they
 * look at the outcome. The book map tests build the map mode directly and check how it leaves the
 * map, when it counts as covered and where its dates and time zone come from.
 */
#include "FakePlanHomeScreen.h"
#include "PlanHomeUnitFixtures.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanBookMapMode.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeekSheet.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeeks.h"
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"
#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>

namespace sorvel {
namespace {

using testing::planOf;
using testing::practiceTask;
using testing::planTask;
using testing::readOf;

// A plan home screen stand-in: a shown window, the plan loaded, and the peeks over it.
struct PeeksFixture : testing::PlanHomeFixture {
    // Leaves the fixture with a loaded plan, so tests may dereference the snapshot without a
    // check.
    explicit PeeksFixture(SubjectPlanSnapshot plan = planOf({practiceTask(QStringLiteral("t-1")), practiceTask(QStringLiteral("t-2"))}))
    {
        // The read has to be in place before loadPlan asks for it. The plan is captured by value
        // because the lambda outlives this constructor's parameter.
        repository->read = [plan](bool) { return readOf(plan); };
        make();
        model().reads().loadPlan();
        until([&] { return model().snapshot().has_value(); });
        window.resize(800, 700);
        window.show();
        peeks = std::make_unique<PlanHomePeeks>(PlanHomeModels{&model()}, screen, &window, clock,
                                                [this](const QuizCompletionReference& reference) { receipts.append(reference); });
        // Connected last, since the hook dereferences peeks without a check.
        screen.onPeekChanged = [this] { peeks->peekChanged(); };
    }
    ~PeeksFixture()
    {
        // The peeks hold pointers to the model and the window, so they go before either. The reset
        // also ends them while receipts, which their callback appends to, still exists: it is
        // declared after them and would otherwise be destroyed first.
        peeks.reset();
        destroyModel();
    }
    // Gives an empty string when there is no sheet or no lead, so a missing sheet shows up as a
    // failed comparison and not as a crash.
    QString leadTitle() const
    {
        auto* lead = peeks->sheet() ? peeks->sheet()->findChild<PlanPeekLead*>() : nullptr;
        return lead ? lead->titleText()->text() : QString();
    }

    QWidget window;
    testing::FakePlanHomeScreen screen;
    std::unique_ptr<PlanHomePeeks> peeks;
    QList<QuizCompletionReference> receipts;
};

TEST(PlanHomePeeks, AStartChosenInATaskPeekRunsOnlyAfterTheSheetHasClosed)
{
    PeeksFixture f;
    const SubjectPlanTask task = f.model().snapshot()->tasks.first();
    f.screen.setPeek(PlanHomePeek::task(task));
    ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->taskSheet());
    // The start runs on a worker: it reads what the GUI thread recorded when the peek went.
    std::atomic<bool> sheetUp = true;
    // Starts as true so that the final check can pass only if the start ran and saw the sheet
    // gone.
    std::atomic<bool> sheetUpAtStart = true;
    std::atomic<bool> started = false; // the repository records the input before it calls `start`
    // Wraps the fixture's hook, copied into redraw before it is replaced, so the peeks still hear
    // each change. The host is looked at before redraw runs, which records the state at the moment
    // of the change and not what the redraw made of it.
    f.screen.onPeekChanged = [&, redraw = f.screen.onPeekChanged] {
        sheetUp = f.peeks->host() != nullptr;
        if (redraw)
            redraw();
    };
    f.repository->start = [&](const QString&, const StartPlanTaskInput&) {
        // Stored before started is set: the GUI thread waits for started and then reads this
        // value, so the other order could let it read too early.
        sheetUpAtStart = sheetUp.load();
        started = true;
        return std::optional<PlanTaskStartResult>();
    };

    QTest::mouseClick(f.peeks->sheet()->taskSheet()->startButton(), Qt::LeftButton);
    // The click is handled synchronously, so the sheet, the peek and the follow-up can be checked
    // at once; only the start itself has to be waited for.
    EXPECT_FALSE(f.peeks->host());
    EXPECT_FALSE(f.screen.peekValue);
    EXPECT_FALSE(f.screen.followUpValue) << "carried out and cleared";
    ASSERT_TRUE(f.until([&] { return started.load(); }));
    EXPECT_EQ(f.repository->startInputs().size(), 1);
    EXPECT_FALSE(sheetUpAtStart);
}

// A plan read again while the learner is answering the skip question (the home re-reads it soon
// after a peek opens) must not put the Skip row back under their pointer.
TEST(PlanHomePeeks, ANewerPlanKeepsTheSkipQuestionOfAnOpenTaskPeek)
{
    PeeksFixture f;
    const SubjectPlanTask task = f.model().snapshot()->tasks.first();
    f.screen.setPeek(PlanHomePeek::task(task));
    // Kept as a raw pointer across the plan reload on purpose, to tell whether the same sheet is
    // still there afterwards.
    PlanTaskSheet* sheet = f.peeks->sheet()->taskSheet();
    QTest::mouseClick(sheet->skipButton(), Qt::LeftButton);
    ASSERT_TRUE(sheet->isConfirmingSkip());

    // The shown task t-1 is the same in both plans; only an unrelated third task is added.
    SubjectPlanSnapshot newer = planOf({practiceTask(QStringLiteral("t-1")), practiceTask(QStringLiteral("t-2")),
                                        practiceTask(QStringLiteral("t-3"))});
    f.repository->read = [newer](bool) { return readOf(newer); };
    f.model().reads().loadPlan();
    // A snapshot is already present from the fixture, so the wait is for the third task and not
    // merely for a value.
    ASSERT_TRUE(f.until([&] { return f.model().snapshot()->tasks.size() == 3; }));
    // Must come before sheet is used again: had the sheet been rebuilt, the old pointer could
    // dangle, and the assertion stops the test first.
    ASSERT_EQ(f.peeks->sheet()->taskSheet(), sheet) << "nothing the sheet shows changed";
    EXPECT_TRUE(sheet->isConfirmingSkip());

    QTest::mouseClick(sheet->skipConfirmButton(), Qt::LeftButton);
    EXPECT_FALSE(f.peeks->host());
    // A skip travels the same repository path as a completion and is told apart only by its
    // status.
    ASSERT_TRUE(f.until([&] { return f.repository->completeInputs().size() == 1; }));
    EXPECT_EQ(f.repository->completeInputs()[0].status, QStringLiteral("skipped"));
}

TEST(PlanHomePeeks, ClosingWithoutAnActionDoesNothingAndAnotherTaskReplacesTheSheet)
{
    PeeksFixture f;
    const auto tasks = f.model().snapshot()->tasks;
    f.screen.setPeek(PlanHomePeek::task(tasks[0]));
    // Used only as an address to compare with; the sheet behind it may be gone after the next
    // setPeek.
    PlanHomePeekSheet* first = f.peeks->sheet();
    f.screen.setPeek(PlanHomePeek::task(tasks[1]));
    ASSERT_TRUE(f.peeks->sheet());
    EXPECT_NE(f.peeks->sheet(), first);
    EXPECT_EQ(f.peeks->sheet()->peek(), PlanHomePeek::task(tasks[1]));
    EXPECT_EQ(f.screen.peekValue, PlanHomePeek::task(tasks[1])) << "the new peek stays";

    QTest::mouseClick(f.peeks->sheet()->taskSheet()->peekSheet()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(f.peeks->host());
    EXPECT_FALSE(f.screen.peekValue);
    // A start would arrive from a worker, so the empty list means something only once pending work
    // has been settled.
    f.settle(Settling::Held::work);
    EXPECT_TRUE(f.repository->startInputs().isEmpty());
}

TEST(PlanHomePeeks, TheExamPeekOffersSetDateOnlyWithoutAnExamDateAndItOpensTheSettingsAfterClosing)
{
    {
        PeeksFixture f;
        f.screen.setPeek(PlanHomePeek::exam());
        ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->setDateButton());
        EXPECT_EQ(f.peeks->sheet()->setDateButton()->text(), QStringLiteral("Set date"));
        // The settings are not opened from inside the sheet: the click takes the sheet down, and
        // the follow-up then sets the flag on the screen and is cleared.
        QTest::mouseClick(f.peeks->sheet()->setDateButton(), Qt::LeftButton);
        EXPECT_FALSE(f.peeks->host());
        EXPECT_TRUE(f.screen.settings);
        EXPECT_FALSE(f.screen.followUpValue);
    }
    {
        SubjectPlanSnapshot dated = planOf({});
        // The milestones are optional and have to be filled before examDate can be written through
        // them.
        dated.milestones = SubjectPlanSnapshot::Milestones{};
        dated.milestones->examDate = QStringLiteral("2026-03-01");
        PeeksFixture f(dated);
        f.screen.setPeek(PlanHomePeek::exam());
        // Checks that the sheet has content first, so that the missing button below cannot be
        // explained by a missing sheet.
        ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->peekSheet());
        EXPECT_FALSE(f.peeks->sheet()->setDateButton());
    }
}

TEST(PlanHomePeeks, SummaryLeadsBeforeAnythingIsMeasured)
{
    SubjectPlanSnapshot plan = planOf({});
    // Gets a title but no mastery, which is what makes it unmeasured.
    SubjectPlanWeakTopic unmeasured;
    unmeasured.title = QStringLiteral("Enzymes");
    SubjectPlanWeakTopic weak;
    weak.title = QStringLiteral("Cells");
    weak.mastery = 0.42;
    // In the last row the unmeasured topic comes first in the list, yet the lead shows 42% from
    // the 0.42 of the second: topics without a mastery are passed over. With only such topics the
    // lead reads as if the list were empty.
    const struct {
        const char* name;
        PlanHomePeek peek;
        QList<SubjectPlanWeakTopic> topics;
        QString title;
    } cases[] = {
        {"mastery", PlanHomePeek::mastery(), {}, QStringLiteral("Not yet")},
        {"no weak topics", PlanHomePeek::focus(), {}, QStringLiteral("None yet")},
        {"unmeasured topic", PlanHomePeek::focus(), {unmeasured}, QStringLiteral("None yet")},
        {"weakest topic", PlanHomePeek::focus(), {unmeasured, weak}, QStringLiteral("42%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan.weakTopics = c.topics;
        // A new fixture for each row, so no sheet or snapshot carries over from the row before.
        PeeksFixture f(plan);
        f.screen.setPeek(c.peek);
        EXPECT_EQ(f.leadTitle(), c.title);
    }
}

// A summary sheet hears a newer plan in place: news of a part it does not show leaves it (and the
// keyboard in it) as it was, and the today sheet takes its new minutes into the card it has.
TEST(PlanHomePeeks, ASummarySheetIsMadeAgainOnlyForWhatItShows)
{
    SubjectPlanSnapshot plan = planOf({practiceTask(QStringLiteral("t-1")), practiceTask(QStringLiteral("t-2"))});
    plan.mastery.overallMastery = 0.5;
    {
        PeeksFixture f(plan);
        f.screen.setPeek(PlanHomePeek::mastery());
        ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->peekSheet());
        // A QPointer turns null when its sheet is deleted. A rebuilt sheet that happened to land
        // at the same address would therefore still fail the comparison, which a raw pointer would
        // miss.
        const QPointer<SorvelPeekSheet> shown = f.peeks->sheet()->peekSheet();
        SubjectPlanSnapshot later = plan;
        later.tasks.removeLast();
        // Applied straight to the model without a repository read, so the sheet can be checked on
        // the next line without waiting.
        f.model().applySnapshot(later, false);
        EXPECT_EQ(f.peeks->sheet()->peekSheet(), shown.data()) << "a task went: the mastery sheet stays";
        // Now the value on show changes, from 0.5 to 0.75, and the lead has to follow. Whether the
        // sheet is rebuilt for it is left open here.
        later.mastery.overallMastery = 0.75;
        f.model().applySnapshot(later, false);
        EXPECT_EQ(f.leadTitle(), QStringLiteral("75%"));
    }
    {
        PeeksFixture f(plan);
        f.screen.setPeek(PlanHomePeek::today());
        ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->peekSheet());
        const QPointer<SorvelPeekSheet> shown = f.peeks->sheet()->peekSheet();
        SubjectPlanSnapshot later = plan;
        // Unlike for mastery, the task list matters to this sheet, and it still has to remain the
        // same object.
        later.tasks.removeLast();
        f.model().applySnapshot(later, false);
        EXPECT_EQ(f.peeks->sheet()->peekSheet(), shown.data()) << "the today card takes the new plan in place";
    }
}

TEST(PlanHomePeeks, AReceiptOpensOnceTheSheetHasGoneAndWithoutAPlanASheetIsEmpty)
{
    PeeksFixture f;
    f.screen.setPeek(PlanHomePeek::today());
    ASSERT_TRUE(f.peeks->host());
    const QuizCompletionReference reference{QStringLiteral("set-1"), QStringLiteral("event-1")};
    // Done by hand, without a click in the sheet: the follow-up is stored while the sheet is up,
    // then clearing the peek takes the sheet down. The reference must reach the callback exactly
    // once.
    f.screen.setPeekFollowUp(PlanHomePeekFollowUp::receipt(reference));
    f.screen.setPeek(std::nullopt);
    EXPECT_FALSE(f.peeks->host());
    EXPECT_EQ(f.receipts, QList<QuizCompletionReference>{reference});

    testing::PlanHomeFixture empty;
    // The model is made but no plan is loaded, so the sheet built on it has no snapshot to show
    // and creates neither kind of content.
    empty.make();
    PlanHomePeekSheet sheet(PlanHomePeek::today(), &empty.model(), empty.clock, {}, {}, {});
    EXPECT_FALSE(sheet.peekSheet());
    EXPECT_FALSE(sheet.taskSheet());
}

// A session that narrates nothing says so on the row, before the learner can ask and fail.
TEST(PlanHomePeeks, ATaskPeekOfAReadingSaysAtOnceWhyNoNarrationIsMade)
{
    SubjectPlanTask reading = planTask(QStringLiteral("r"), PlanTaskKindCase::read_section);
    PlanTaskSourceRef source;
    source.fileHash = QStringLiteral("f1");
    // The file is needed for the narration row to appear at all; a reading without one hides it.
    reading.sourceRefs = {source};
    const struct {
        std::optional<QString> refusal;
        QString row;
        bool enabled;
    } cases[] = {
        {std::nullopt, QStringLiteral("Generate narration"), true},
        {QStringLiteral("No narration here."), QStringLiteral("No narration here."), false},
    };
    for (const auto& c : cases) {
        PeeksFixture f(planOf({reading}));
        // Set before the peek opens, because the row has to show the refusal from the start and
        // not after a request.
        f.repository->narrationRefused = c.refusal;
        f.screen.setPeek(PlanHomePeek::task(f.model().snapshot()->tasks.first()));
        ASSERT_TRUE(f.peeks->sheet() && f.peeks->sheet()->taskSheet());
        SorvelButton* row = f.peeks->sheet()->taskSheet()->narrationButton();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), c.row);
        EXPECT_EQ(row->isEnabled(), c.enabled);
        if (c.refusal) {
            // A disabled button emits no click, so no request may reach the repository even after
            // the work has settled.
            QTest::mouseClick(row, Qt::LeftButton);
            f.settle(Settling::Held::work);
            EXPECT_TRUE(f.repository->narrationRequests().isEmpty()) << "nothing is asked that could only fail";
        }
    }
}

TEST(PlanHomePeekSheet, NarrationShowsOnlyForReadingTasksWithAFile)
{
    SubjectPlanTask reading = planTask(QStringLiteral("r"), PlanTaskKindCase::read_section);
    PlanTaskSourceRef source;
    source.fileHash = QStringLiteral("f1");
    SubjectPlanTask readingWithFile = reading;
    readingWithFile.sourceRefs = {source};
    SubjectPlanTask quiz = planTask(QStringLiteral("q"), PlanTaskKindCase::quiz);
    quiz.sourceRefs = {source};
    // Holds an entry for the reading only. The quiz has none, and a missing entry alone would give
    // idle, as the last check shows, so its hidden result comes from the task kind. The reading
    // without a file is hidden although its entry says ready.
    const QHash<QString, PlanRowNarrationStatus> statuses{{QStringLiteral("r"), PlanRowNarrationStatus::ready}};
    EXPECT_EQ(PlanHomePeekSheet::narrationStatus(quiz, statuses), PlanRowNarrationStatus::hidden);
    EXPECT_EQ(PlanHomePeekSheet::narrationStatus(reading, statuses), PlanRowNarrationStatus::hidden);
    EXPECT_EQ(PlanHomePeekSheet::narrationStatus(readingWithFile, statuses), PlanRowNarrationStatus::ready);
    EXPECT_EQ(PlanHomePeekSheet::narrationStatus(readingWithFile, {}), PlanRowNarrationStatus::idle);
}

TEST(PlanBookMapMode, TheMapSwapsInFromTheAllSectionsRowAndBackThroughItsBackControl)
{
    testing::PlanHomeFixture f;
    f.make();
    SectionMapViewModel map(f.setId, f.repository, nullptr, std::nullopt, nullptr, f.clock);
    testing::FakePlanHomeScreen screen;
    const PlanHomeModels models{&f.model(), &map};
    PlanHomeActions actions(models, screen, f.clock);

    actions.perform(PlanHomeControl::allSectionsRow);
    EXPECT_EQ(screen.view, PlanView::map);
    // Built by hand, as the fake screen only records which view was asked for.
    PlanBookMapMode mode(models, screen, PlanHomePresentation::tab, f.clock, [] { return QTimeZone::utc(); });
    ASSERT_TRUE(mode.backButton());
    EXPECT_EQ(mode.backButton()->objectName(), QStringLiteral("plan.backToToday"));
    QTest::mouseClick(mode.backButton(), Qt::LeftButton);
    EXPECT_EQ(screen.view, PlanView::today);

    // A sheet brings its own back control, so the map adds one only when it is presented in the
    // tab.
    PlanBookMapMode inSheet(models, screen, PlanHomePresentation::sheet, f.clock, [] { return QTimeZone::utc(); });
    EXPECT_FALSE(inSheet.backButton());

    EXPECT_FALSE(mode.isCovered());
    // Written directly to the screen after the mode was built: isCovered reads the screen's
    // current state at each call. The peek is reset before settings is set, so each one is shown
    // to cover the map alone.
    screen.peekValue = PlanHomePeek::today();
    EXPECT_TRUE(mode.isCovered());
    screen.peekValue.reset();
    screen.settings = true;
    EXPECT_TRUE(mode.isCovered());
}

TEST(PlanBookMapMode, InputsAndTheHoldCalendarFallBackOnThePlanAndTheDevice)
{
    const QTimeZone device("Europe/Oslo");
    const auto none = PlanBookMapMode::inputsOf(std::nullopt, device);
    EXPECT_FALSE(none.plannerOn);
    EXPECT_TRUE(none.tasks.isEmpty());
    EXPECT_EQ(none.timeZone, device);
    EXPECT_FALSE(none.generation);

    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("t-1"))}, 4);
    // Not a known zone id, so the device's zone is used, just as when there is no plan.
    plan.timeZone = QStringLiteral("Not/AZone");
    plan.nextAssessmentDate = QStringLiteral("2026-02-01");
    const auto inputs = PlanBookMapMode::inputsOf(plan, device);
    EXPECT_TRUE(inputs.plannerOn);
    EXPECT_EQ(inputs.tasks.size(), 1);
    EXPECT_EQ(inputs.timeZone, device);
    EXPECT_EQ(inputs.generation, 4);

    const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
    // The exam date has three sources in rank order: settings, then milestones, then the next
    // assessment date. Each step adds a higher source and leaves the lower ones filled, so the
    // result moves from 1 February to 1 March to 1 April by precedence and not because a date was
    // removed.
    EXPECT_EQ(PlanBookMapMode::holdCalendar(std::nullopt, plan, now, device).examDate, QStringLiteral("2026-02-01"));
    plan.milestones = SubjectPlanSnapshot::Milestones{};
    plan.milestones->examDate = QStringLiteral("2026-03-01");
    EXPECT_EQ(PlanBookMapMode::holdCalendar(std::nullopt, plan, now, device).examDate, QStringLiteral("2026-03-01"));
    LearningPlanConfig settings;
    settings.examDate = QStringLiteral("2026-04-01");
    EXPECT_EQ(PlanBookMapMode::holdCalendar(settings, plan, now, device).examDate, QStringLiteral("2026-04-01"));
}

TEST(PlanBookMapMode, InASheetTheMapIsTheNextPageAndGoingBackReturnsToToday)
{
    testing::PlanHomeFixture f;
    f.make();
    SectionMapViewModel map(f.setId, f.repository, nullptr, std::nullopt, nullptr, f.clock);
    testing::FakePlanHomeScreen screen;
    // Starts on the map, so the final check for today can pass only if going back changed it.
    screen.view = PlanView::map;
    const PlanHomeModels models{&f.model(), &map};
    auto zone = [] { return QTimeZone::utc(); };
    // The binding reads and writes this local by reference, so it is declared before the sheet and
    // outlives it.
    PlanSheetSegment segment = PlanSheetSegment::all;
    PlanSheetView sheet(Binding<PlanSheetSegment>{[&] { return segment; }, [&](const PlanSheetSegment& s) { segment = s; }},
                        QStringLiteral("Biology"), QString(), [] { return new QWidget; }, [] { return new QWidget; }, [] {});

    // The sheet is passed here too: it is the tab presentation, not a missing sheet, that makes
    // this return false and push no page.
    EXPECT_FALSE(PlanBookMapMode::presentDestination(PlanHomePresentation::tab, &sheet, models, screen, f.clock, zone, nullptr));
    EXPECT_EQ(sheet.depth(), 0);
    ASSERT_TRUE(PlanBookMapMode::presentDestination(PlanHomePresentation::sheet, &sheet, models, screen, f.clock, zone, nullptr));
    auto* page = sheet.findChild<QScrollArea*>(QStringLiteral("plan.bookMap.destination"));
    ASSERT_TRUE(page);
    // The pushed page is a scroll area and the map mode is the widget inside it.
    auto* mode = qobject_cast<PlanBookMapMode*>(page->widget());
    ASSERT_TRUE(mode);
    EXPECT_FALSE(mode->backButton()) << "the sheet's own back leaves the map";
    sheet.findChild<QAbstractButton*>(QStringLiteral("plan.sheet.pop"))->click();
    EXPECT_EQ(screen.view, PlanView::today);
}

} // namespace
} // namespace sorvel
