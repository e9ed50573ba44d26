/*
 * Builds the task list's rows, sections, sheets, bar and cards as real widgets and checks what
 * they show, which callback a press reaches and where the keyboard goes. Controls are mostly found
 * by object name, which joins a fixed prefix with the task's kind or id, so those names are part
 * of what is tested. Tests about structure read the widget without showing it, while tests about
 * focus, ring or geometry show a window and let events run before they look. Counters and flags
 * captured by reference record the callbacks. One test drives a plan view model and its
 * repository, to see that a press in the sheet arrives there.
 */
#include "PlanHomeFixture.h"
#include "TaskListFixtures.h"
#include "support/Settle.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeaturePlan/TaskList/DoneByCard.h"
#include "SorvelFeaturePlan/TaskList/PlanLaterTodaySection.h"
#include "SorvelFeaturePlan/TaskList/PlanNextTaskBar.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskObjectives.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskRow.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"
#include "SorvelFeaturePlan/TaskList/WeakTopicsCard.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Status = SpanObjectives::Status;

// Searches all descendants and gives null when the name is absent or belongs to a widget that is
// not a T. It does not look at visibility, so finding a control proves that it was made, not that
// it shows.
template <class T = QWidget>
T* named(const QWidget& root, const QString& name)
{
    return root.findChild<T*>(name);
}

// Hidden texts are included, in the order in which findChildren meets them, so comparisons with a
// whole list also depend on the order of the widgets.
QStringList texts(const QWidget& root)
{
    QStringList found;
    for (const auto* text : root.findChildren<ThemedText*>())
        found.append(text->text());
    return found;
}

// The widget named `name` inside `root` that would show with it; none when it is not made or hidden.
QWidget* shownIn(const QWidget& root, const QString& name)
{
    // isVisibleTo() asks whether the widget would show if root did. isVisible() would be false for
    // every part of a root that was never shown, as in several tests here.
    for (QWidget* widget : root.findChildren<QWidget*>(name))
        if (widget->isVisibleTo(&root))
            return widget;
    return nullptr;
}

// Finds a button by the words on it and returns the first match, or null.
SorvelButton* buttonTitled(const QWidget& root, const QString& title)
{
    for (auto* button : root.findChildren<SorvelButton*>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// A task that names pages 4 to 6 of one file, in a module labelled Cells. The page span is what
// gives its row a detail line and lets it have an objectives button.
SubjectPlanTask pagedTask(const QString& id, PlanTaskKindCase kind = PlanTaskKindCase::read_section)
{
    SubjectPlanTask task = planTask(id, kind);
    PlanTaskSourceRef ref = pagesOf(QStringLiteral("f1"), 4, 6);
    ref.moduleLabel = QStringLiteral("Cells");
    task.sourceRefs = {ref};
    return task;
}

// The text size for the widgets built while it lives.
class TextSizeScope {
public:
    // The size in force is read in the initialiser list, before the body replaces it. Declare the
    // scope ahead of the widgets it is for: locals are destroyed in reverse, so the widgets go
    // first and the old size comes back after them.
    explicit TextSizeScope(TextSize size) : previous_(ThemeEnvironment::shared().textSize())
    {
        ThemeEnvironment::shared().setTextSize(size);
    }
    ~TextSizeScope() { ThemeEnvironment::shared().setTextSize(previous_); }

private:
    TextSize previous_;
};

} // namespace

TEST(PlanTaskRowView, StartControlFollowsTheStatus)
{
    // The counters are declared ahead of the rows because the callbacks hold references to them.
    int starts = 0;
    int opens = 0;
    {
        PlanTaskRow row(planTask(QStringLiteral("t1"), PlanTaskKindCase::quiz), false, std::nullopt, [&] { ++opens; },
                        [&] { ++starts; });
        auto* start = named<QAbstractButton>(row, QStringLiteral("plan.start.quiz.t1"));
        ASSERT_TRUE(start);
        EXPECT_EQ(start->accessibleName(), QStringLiteral("Start: t1"));
        // Without a page span the control sits in the trailing area, after the lane chip.
        EXPECT_TRUE(row.listRow()->trailing()->isAncestorOf(start));
        EXPECT_FALSE(row.detailLine());
        // Start and the row's main part lie in one row but must act apart. One click on each
        // leaves both counters at 1, so pressing Start does not open the task as well.
        start->click();
        named<QAbstractButton>(row, QStringLiteral("plan.task.t1"))->click();
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(opens, 1);
    }
    {
        // An empty start callback leaves the button in place but disabled, so the row keeps its
        // look without offering a press that does nothing.
        PlanTaskRow row(planTask(QStringLiteral("t2"), PlanTaskKindCase::quiz), false, std::nullopt, {}, {});
        ASSERT_TRUE(row.startButton());
        EXPECT_EQ(row.startButton()->text(), QStringLiteral("Start"));
        EXPECT_FALSE(row.startButton()->isEnabled()); // no start action
    }
    {
        // A done task swaps Start for a checkmark. The mark needs an accessible name, since a
        // symbol alone tells a screen reader nothing.
        PlanTaskRow row(planTask(QStringLiteral("t3"), PlanTaskKindCase::quiz, PlanTaskStatusCase::done), false, std::nullopt, {}, {});
        EXPECT_FALSE(row.startButton());
        auto marks = row.findChildren<SymbolView*>();
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](SymbolView* mark) {
            return mark->symbol() == QStringLiteral("checkmark") && mark->accessibleName() == QStringLiteral("Done");
        }));
    }
    {
        // A skipped task has neither Start nor the Done mark, so the mark cannot be tied to the
        // mere absence of Start.
        PlanTaskRow row(planTask(QStringLiteral("t4"), PlanTaskKindCase::quiz, PlanTaskStatusCase::skipped), false, std::nullopt, {}, {});
        EXPECT_FALSE(row.startButton());
        const auto marks = row.findChildren<SymbolView*>();
        EXPECT_TRUE(std::none_of(marks.begin(), marks.end(), [](SymbolView* mark) { return mark->accessibleName() == QStringLiteral("Done"); }));
    }
}

TEST(PlanTaskRowView, CompletingDimsTheRowAndHoldsStart)
{
    int starts = 0;
    // The second argument says that the task is being saved. The row then dims, puts a spinner
    // inside Start and disables it.
    PlanTaskRow row(planTask(QStringLiteral("t1"), PlanTaskKindCase::quiz), true, std::nullopt, {}, [&] { ++starts; });
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(row.graphicsEffect());
    ASSERT_TRUE(dim);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.6);
    ASSERT_TRUE(row.startButton());
    EXPECT_FALSE(row.startButton()->isEnabled());
    EXPECT_TRUE(row.startButton()->findChild<ActivityIndicator*>());
    // click() does nothing on a disabled button, so the counter staying at 0 shows that a second
    // start cannot slip in during the save.
    row.startButton()->click();
    EXPECT_EQ(starts, 0);

    PlanTaskRow idle(planTask(QStringLiteral("t2"), PlanTaskKindCase::quiz), false, std::nullopt, {}, [] {});
    // An idle row has no opacity effect at all, not one set to full opacity; other tests use the
    // mere presence of the effect as the sign of a save.
    EXPECT_FALSE(idle.graphicsEffect());
    EXPECT_FALSE(idle.startButton()->findChild<ActivityIndicator*>());
}

// The Start control is a keyed slot: Start kept (and the keyboard on it) as the task's title
// changes, made again off as a save begins, the keyboard then on the row's main part, ringed as it
// was, and on it still as the task is done (the mark takes no keyboard) -- with no page span and
// with one.
TEST(PlanTaskRowView, StartGoingAsTheTaskIsSavedAndDoneHandsTheKeyboardToTheRow)
{
    for (const bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "a page span" : "no page span");
        SubjectPlanTask task = paged ? pagedTask(QStringLiteral("t1")) : planTask(QStringLiteral("t1"), PlanTaskKindCase::quiz);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        // Made with new and never deleted here, because adding it to the column gives it to the
        // window, which destroys its children.
        auto* row = new PlanTaskRow(task, false, std::nullopt, [] {}, [] {});
        column->addWidget(row);
        window.resize(480, 240);
        window.show();
        // QApplication::focusWidget() is only of use while one of the application's windows is
        // active, so the focus checks below depend on this step.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // A QPointer turns null when its button is destroyed, so a Start that was made again
        // cannot pass for the first one.
        const QPointer<QAbstractButton> start = row->startButton();
        ASSERT_TRUE(start);
        KeyboardConventions::giveKeyboardWithRing(start);
        ASSERT_EQ(QApplication::focusWidget(), start.data());
        task.title = QStringLiteral("Another title");
        ASSERT_TRUE(row->setTask(task, false, std::nullopt));
        EXPECT_EQ(row->startButton(), start.data()) << "the same Start";
        EXPECT_EQ(QApplication::focusWidget(), start.data());
        EXPECT_EQ(start->accessibleName(), QStringLiteral("Start: Another title"));
        // Start is read afresh from the row after this call, as the button from before the save
        // may be gone.
        ASSERT_TRUE(row->setTask(task, true, std::nullopt));
        settleOrFail();
        ASSERT_TRUE(row->startButton());
        EXPECT_FALSE(row->startButton()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), row->listRow()->mainPart()) << "off under its spinner, Start hands it to the row";
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
        // The save ends and the status changes in one step: completing goes back to false while
        // the task becomes done.
        task.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
        ASSERT_TRUE(row->setTask(task, false, std::nullopt));
        settleOrFail();
        EXPECT_FALSE(row->startButton());
        EXPECT_EQ(QApplication::focusWidget(), row->listRow()->mainPart());
        // Back to do, Start comes again and the keyboard stays where it is.
        task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
        ASSERT_TRUE(row->setTask(task, false, std::nullopt));
        settleOrFail();
        ASSERT_TRUE(row->startButton());
        EXPECT_TRUE(row->startButton()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), row->listRow()->mainPart());
    }
}

TEST(PlanTaskRowView, DetailLineAndObjectivesPanel)
{
    // A page span without objectives: the detail line holds only the Start control.
    PlanTaskRow bare(pagedTask(QStringLiteral("t1")), false, std::nullopt, {}, [] {});
    // Start has moved from the trailing area to the detail line. The objectives state is missing
    // here, which gives no objectives button, unlike a state that is still loading.
    ASSERT_TRUE(bare.detailLine());
    EXPECT_TRUE(bare.detailLine()->isAncestorOf(bare.startButton()));
    EXPECT_FALSE(bare.objectivesButton());

    // Loading: the button is disabled and the panel stays hidden even when asked for.
    PlanTaskRow row(pagedTask(QStringLiteral("t2")), false, PlanTaskObjectivesState::loading(), {}, [] {});
    ASSERT_TRUE(row.objectivesButton());
    EXPECT_FALSE(row.objectivesButton()->isEnabled());
    EXPECT_EQ(row.objectivesButton()->labelText()->text(), QStringLiteral("Objectives"));
    EXPECT_EQ(row.objectivesButton()->accessibleName(), QStringLiteral("Learning objectives for this task"));
    row.objectivesButton()->setEnabled(true); // as if pressed anyway
    row.objectivesButton()->click();
    // The request and the panel are separate: showsObjectives() remembers the press while no panel
    // exists. That memory is what lets the panel open by itself once the objectives arrive.
    EXPECT_TRUE(row.showsObjectives());
    EXPECT_FALSE(row.objectivesPanel());

    // Once the objectives arrive the panel shows without another tap.
    SpanObjectives::Entry entry = spanEntry(Status::ready);
    entry.objectives = {objective(QStringLiteral("lo1")), objective(QStringLiteral("lo2"))};
    row.setObjectives(PlanTaskObjectivesState::ready(entry));
    ASSERT_TRUE(row.objectivesPanel());
    EXPECT_TRUE(named(*row.objectivesPanel(), QStringLiteral("plan.objective.lo1")));
    EXPECT_TRUE(named(*row.objectivesPanel(), QStringLiteral("plan.objective.lo2")));
    // The label follows the state, from the plain word while loading to a count once ready, and
    // the chevron points up while the panel is open.
    EXPECT_EQ(row.objectivesButton()->labelText()->text(), QStringLiteral("2 objectives"));
    EXPECT_EQ(row.objectivesButton()->chevron()->symbol(), QStringLiteral("chevron.up"));
    // A second press closes the panel and clears the remembered request as well, so later
    // objectives would not open it again.
    row.objectivesButton()->click();
    EXPECT_FALSE(row.showsObjectives());
    EXPECT_FALSE(row.objectivesPanel());
}

// The objectives button stays as the task's objectives are read again, the keyboard and its ring
// on it, its label set in place, whether its panel is open or not.
TEST(PlanTaskRowView, TheKeyboardStaysOnTheObjectivesButtonAsTheyLand)
{
    SpanObjectives::Entry two = spanEntry(Status::ready);
    two.objectives = {objective(QStringLiteral("lo1")), objective(QStringLiteral("lo2"))};
    // A copy: appending to three leaves two with its two objectives, so both can serve as cases.
    SpanObjectives::Entry three = two;
    three.objectives << objective(QStringLiteral("lo3"));
    // Each case starts from the two objectives and moves to the next state. With none found, the
    // count gives way to the module label that pagedTask() puts on the source reference, Cells.
    const struct {
        const char* name;
        PlanTaskObjectivesState next;
        const char* label;
    } cases[] = {
        {"the same objectives read again", PlanTaskObjectivesState::ready(two), "2 objectives"},
        {"one more objective", PlanTaskObjectivesState::ready(three), "3 objectives"},
        {"none found after all: the section it reads", PlanTaskObjectivesState::none(spanEntry(Status::none)), "Cells"},
    };
    for (const bool open : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (open ? ", the panel open" : ""));
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            auto* row = new PlanTaskRow(pagedTask(QStringLiteral("t1")), false, PlanTaskObjectivesState::ready(two), [] {}, [] {});
            column->addWidget(row);
            window.resize(480, 400);
            window.show();
            QApplication::setActiveWindow(&window);
            settleOrFail();
            // Held weakly, so that a button made again shows up as null below. A new button with
            // the same label would lose the keyboard, which is what this test guards against.
            const QPointer<PlanTaskObjectivesButton> button = row->objectivesButton();
            ASSERT_TRUE(button);
            KeyboardConventions::giveKeyboardWithRing(button);
            if (open)
                QTest::keyClick(button, Qt::Key_Space);
            settleOrFail();
            ASSERT_EQ(QApplication::focusWidget(), button.data());
            // Checks the starting point: Space opened the panel in the open runs, and it is absent
            // in the others.
            ASSERT_EQ(row->objectivesPanel() != nullptr, open);
            row->setObjectives(c.next);
            settleOrFail();
            ASSERT_TRUE(button) << "the button was made again";
            EXPECT_EQ(row->objectivesButton(), button.data());
            EXPECT_EQ(button->labelText()->text(), QString::fromUtf8(c.label));
            EXPECT_EQ(QApplication::focusWidget(), button.data());
            EXPECT_TRUE(KeyboardConventions::hasRing(button));
        }
    }
}

TEST(PlanTaskRowView, AccessibilitySizesStackTheDetailLine)
{
    for (const TextSize size : {TextSize::large, TextSize::accessibility2}) {
        // Set before the row is built, as the scope's size is for widgets made while it lives.
        TextSizeScope scope(size);
        PlanTaskRow row(pagedTask(QStringLiteral("t1")), false, PlanTaskObjectivesState::none(spanEntry(Status::none)), {}, [] {});
        auto* line = qobject_cast<QBoxLayout*>(row.detailLine()->layout());
        ASSERT_TRUE(line);
        // Mind the name: this is true for the accessibility size and false for TextSize::large. At
        // the accessibility size the line stacks from top to bottom and its left margin falls from
        // 52 to 16, which gives the stacked parts 36 more units of width.
        const bool large = size == TextSize::accessibility2;
        EXPECT_EQ(line->direction(), large ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        EXPECT_EQ(line->contentsMargins().left(), large ? 16 : 52);
    }
}

TEST(PlanTaskObjectivesPanelView, ContentByState)
{
    const SubjectPlanTask reading = pagedTask(QStringLiteral("t"));
    {
        // More modules are done than the total says, 15 against 12, so the bar has to stop at its
        // maximum and not run past it.
        SpanObjectives::Entry entry = spanEntry(Status::pending, SpanObjectives::Module{3, QStringLiteral("Cells"), 0, 1}, 12, 15);
        PlanTaskObjectivesPanel panel(reading, PlanTaskObjectivesState::pending(entry), std::nullopt);
        EXPECT_TRUE(panel.barIsPending());
        ASSERT_TRUE(panel.progressBar());
        EXPECT_EQ(panel.progressBar()->value(), panel.progressBar()->maximum()); // 15 done of 12: full
        EXPECT_TRUE(texts(panel).contains(QStringLiteral("You can start now. The objectives attach to this task when the section lands.")));
    }
    {
        // A host label with a module that has pages but no ordinal: a bullet, the label and the pages.
        SpanObjectives::Entry entry = spanEntry(Status::none, SpanObjectives::Module{std::nullopt, std::nullopt, 4, 6});
        PlanTaskObjectivesPanel panel(reading, PlanTaskObjectivesState::none(entry), QStringLiteral("Membranes"));
        EXPECT_FALSE(panel.barIsPending());
        auto* line = named(panel, QStringLiteral("plan.objectives.section"));
        ASSERT_TRUE(line);
        const QStringList shown = texts(*line);
        // The module's pages count from 0, so 4 to 6 are shown one higher, as 5 to 7. The bullet
        // stands where the ordinal would be.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("•"), QStringLiteral("Membranes"), QStringLiteral("pp. 5–7")}));
    }
    {
        // With neither a module nor a host label there is no section line and a single text
        // remains. The Cells label on the task's own source reference does not fill in for them
        // here.
        PlanTaskObjectivesPanel panel(reading, PlanTaskObjectivesState::none(spanEntry(Status::none)), std::nullopt);
        EXPECT_FALSE(named(panel, QStringLiteral("plan.objectives.section")));
        EXPECT_EQ(texts(panel).size(), 1);
    }
    {
        // Ready with an empty list of objectives leaves the panel without a single child, so there
        // is no empty frame or heading.
        PlanTaskObjectivesPanel panel(reading, PlanTaskObjectivesState::ready(spanEntry(Status::ready)), std::nullopt);
        EXPECT_TRUE(texts(panel).isEmpty());
        EXPECT_TRUE(panel.findChildren<QWidget*>().isEmpty());
    }
}

TEST(PlanTaskSheetView, NarrationActionByStatus)
{
    struct Case {
        PlanRowNarrationStatus status;
        const char* title;
        const char* symbol;
        bool enabled;
    };
    const Case cases[] = {
        {PlanRowNarrationStatus::idle, "Generate narration", "speaker.wave.2", true},
        {PlanRowNarrationStatus::preparing, "Generating narration", "hourglass", false},
        {PlanRowNarrationStatus::ready, "Narration ready", "checkmark", false},
        {PlanRowNarrationStatus::failed, "Retry narration", "exclamationmark.triangle", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        int prepared = 0;
        // While completing, the narration action keeps its own state.
        PlanTaskSheet sheet(planTask(QStringLiteral("t")), true, c.status, [&] { ++prepared; }, [] {}, [] {}, [] {});
        // The sheet's four plain callbacks stand in the order prepare narration, mark done, skip,
        // start. They share one signature, so a swapped pair would still compile.
        auto* action = named<SorvelButton>(sheet, QStringLiteral("plan.taskSheet.narration"));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(action->symbol(), QString::fromUtf8(c.symbol));
        EXPECT_EQ(action->isEnabled(), c.enabled);
        // Pressing is tried in all four states. While narration is being prepared or is ready the
        // button is disabled, the click does nothing and the count stays 0; after a failure it can
        // be asked for again.
        action->click();
        EXPECT_EQ(prepared, c.enabled ? 1 : 0);
    }
    // A hidden narration status makes no narration action at all. A quiz has no Mark done either,
    // so Skip and Start are what is left.
    PlanTaskSheet quiz(planTask(QStringLiteral("q"), PlanTaskKindCase::quiz), false, PlanRowNarrationStatus::hidden, [] {}, [] {},
                       [] {}, [] {});
    EXPECT_FALSE(named(quiz, QStringLiteral("plan.taskSheet.narration")));
    EXPECT_FALSE(named(quiz, QStringLiteral("plan.taskSheet.complete")));
    EXPECT_TRUE(named(quiz, QStringLiteral("plan.taskSheet.skip")));
    EXPECT_TRUE(named(quiz, QStringLiteral("plan.taskSheet.start")));
}

// A task the plan will not start says why in place of Start, and offers the way it names instead,
// where the keyboard lands; Skip stays.
TEST(PlanTaskSheetView, ARefusedTaskSaysWhyInPlaceOfStart)
{
    int instead = 0;
    int starts = 0;
    PlanTaskSheet sheet(planTask(QStringLiteral("q"), PlanTaskKindCase::quiz), false, PlanRowNarrationStatus::hidden, [] {}, [] {},
                        [] {}, [&] { ++starts; },
                        PlanTaskSheet::StartRefusal{.sentence = QStringLiteral("No quizzes here."),
                                                    .insteadTitle = QStringLiteral("Open the Quiz tab"),
                                                    .onInstead = [&] { ++instead; }});
    // The refused Start is not made, rather than made and disabled, so the name must not be found.
    EXPECT_FALSE(named(sheet, QStringLiteral("plan.taskSheet.start"))) << "no Start that can only fail";
    ASSERT_TRUE(sheet.refusalText());
    EXPECT_EQ(sheet.refusalText()->text(), QStringLiteral("No quizzes here."));
    auto* offered = named<SorvelButton>(sheet, QStringLiteral("plan.taskSheet.instead"));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->text(), QStringLiteral("Open the Quiz tab"));
    EXPECT_TRUE(KeyboardConventions::isLanding(offered));
    EXPECT_TRUE(named(sheet, QStringLiteral("plan.taskSheet.skip")));
    // The offered button runs its own callback. The start callback was passed to the sheet as well
    // and must stay untouched.
    offered->click();
    EXPECT_EQ(instead, 1);
    EXPECT_EQ(starts, 0);
}

TEST(PlanTaskSheetView, MarkDoneOnlyForReadingAndReflection)
{
    struct Case {
        const char* raw;
        bool offered;
    };
    // Only a reading and a reflection can be marked done by hand. The kinds are given as raw text,
    // so the text a plan carries is checked on its way to the offer.
    const Case cases[] = {{"read_section", true}, {"chat_reflection", true}, {"quiz", false}, {"practice_set", false}, {"mind_map", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        SubjectPlanTask task = planTask(QStringLiteral("t"));
        task.kind = PlanTaskKind::fromRawText(QString::fromUtf8(c.raw));
        PlanTaskSheet sheet(task, false, PlanRowNarrationStatus::hidden, [] {}, [] {}, [] {}, [] {});
        EXPECT_EQ(named(sheet, QStringLiteral("plan.taskSheet.complete")) != nullptr, c.offered);
    }
}

TEST(PlanTaskSheetView, CompletingHoldsTheTaskActionsButNotTheConfirmation)
{
    int skips = 0;
    PlanTaskSheet sheet(planTask(QStringLiteral("t")), true, PlanRowNarrationStatus::idle, [] {}, [] {}, [&] { ++skips; }, [] {});
    // While the task is being saved, Mark done, Skip and Start are all held, so a second action
    // cannot overtake the first.
    EXPECT_FALSE(sheet.completeButton()->isEnabled());
    EXPECT_FALSE(sheet.skipButton()->isEnabled());
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_TRUE(sheet.narrationButton()->isEnabled());
    // The answers to the skip question exist before it is asked and are not held by the save.
    EXPECT_TRUE(sheet.keepButton()->isEnabled());
    EXPECT_TRUE(sheet.skipConfirmButton()->isEnabled());

    // A task already done still offers Start.
    PlanTaskSheet done(planTask(QStringLiteral("d"), PlanTaskKindCase::read_section, PlanTaskStatusCase::done), false,
                       PlanRowNarrationStatus::hidden, [] {}, [] {}, [] {}, [] {});
    EXPECT_TRUE(done.startButton()->isEnabled());
    EXPECT_EQ(done.startButton()->symbol(), QStringLiteral("play.fill"));
}

TEST(PlanTaskSheetView, ConfirmationMovesUnderTheQuestionWhenNarrow)
{
    struct Case {
        TextSize size;
        int width;
        bool oneLine;
    };
    // The largest text in the narrowest sheet cannot keep the question beside its buttons.
    const Case cases[] = {{TextSize::large, 900, true}, {TextSize::accessibility5, 200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        TextSizeScope scope(c.size);
        PlanTaskSheet sheet(planTask(QStringLiteral("t")), false, PlanRowNarrationStatus::hidden, [] {}, [] {}, [] {}, [] {});
        // The question is opened before the sheet gets its width, so the layout decides with the
        // question in place. Events then have to run for the widths to be settled before the
        // answer is read.
        sheet.skipButton()->click();
        sheet.resize(c.width, 900);
        sheet.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet.confirmationIsOneLine(), c.oneLine) << sheet.confirmation()->width();
    }
}

TEST(PlanTaskSheetView, MarkDoneAndConfirmedSkipReachThePlanRepository)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.applySnapshot(planOf({planTask(QStringLiteral("r1")), planTask(QStringLiteral("r2"))}), false);

    // A copy that stays alive as long as the sheet: the callbacks capture it by reference.
    const SubjectPlanTask first = model.snapshot()->tasks[0];
    PlanTaskSheet doneSheet(first, model.tasks().completingTaskIds().contains(first.id), PlanRowNarrationStatus::hidden, [] {},
                            [&] { model.tasks().completeTask(first); }, [&] { model.tasks().skipTask(first); }, [] {});
    // Marked done in its sheet, a task was timed by nothing: the sheet asks first, in place, saying
    // what it counts; Keep takes the question back and nothing reaches the repository.
    named<QAbstractButton>(doneSheet, QStringLiteral("plan.taskSheet.complete"))->click();
    EXPECT_TRUE(doneSheet.isConfirmingComplete());
    EXPECT_TRUE(doneSheet.completeQuestion()->isVisibleTo(&doneSheet));
    EXPECT_FALSE(doneSheet.completeButton()->isVisibleTo(&doneSheet));
    // Read from the question alone, not the whole sheet, so the sentence cannot be found elsewhere
    // by chance.
    QStringList asked;
    for (const ThemedText* text : doneSheet.completeQuestion()->findChildren<ThemedText*>())
        asked << text->text();
    EXPECT_TRUE(asked.contains(PlanTaskSheet::completeQuestionText(first))) << asked.join(" | ").toStdString();
    named<QAbstractButton>(doneSheet, QStringLiteral("plan.taskSheet.completeKeep"))->click();
    EXPECT_FALSE(doneSheet.isConfirmingComplete());
    EXPECT_TRUE(doneSheet.completeButton()->isVisibleTo(&doneSheet));
    // Pending work gets its chance to run before the list is checked. Looking at once would also
    // pass if a request were still on its way.
    fixture.settle();
    EXPECT_TRUE(fixture.repository->completeInputs().isEmpty());
    named<QAbstractButton>(doneSheet, QStringLiteral("plan.taskSheet.complete"))->click();
    named<QAbstractButton>(doneSheet, QStringLiteral("plan.taskSheet.completeConfirm"))->click();
    // Waits for the request and also for the save to end. The second sheet then begins with no
    // task being completed.
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->completeInputs().size() == 1 && model.tasks().completingTaskIds().isEmpty(); }));
    EXPECT_EQ(fixture.repository->completeInputs()[0].status, QStringLiteral("done"));
    // The question names the minutes that will be counted: 20 gives "its 20 planned min.". With 0
    // there is nothing to name, so the shorter question is used.
    SubjectPlanTask twenty = first;
    twenty.recommendedMinutes = 20;
    EXPECT_EQ(PlanTaskSheet::completeQuestionText(twenty), QStringLiteral("Mark done? It counts its 20 planned min."));
    twenty.recommendedMinutes = 0;
    EXPECT_EQ(PlanTaskSheet::completeQuestionText(twenty), QStringLiteral("Mark this task done?"));

    const SubjectPlanTask second = model.snapshot()->tasks[1];
    PlanTaskSheet skipSheet(second, false, PlanRowNarrationStatus::hidden, [] {}, [&] { model.tasks().completeTask(second); },
                            [&] { model.tasks().skipTask(second); }, [] {});
    // Skip only asks; Keep takes the question back; nothing reaches the repository.
    named<QAbstractButton>(skipSheet, QStringLiteral("plan.taskSheet.skip"))->click();
    EXPECT_TRUE(skipSheet.isConfirmingSkip());
    EXPECT_TRUE(skipSheet.confirmation()->isVisibleTo(&skipSheet));
    EXPECT_FALSE(skipSheet.skipButton()->isVisibleTo(&skipSheet));
    buttonTitled(skipSheet, QStringLiteral("Keep"))->click();
    EXPECT_FALSE(skipSheet.isConfirmingSkip());
    EXPECT_TRUE(skipSheet.skipButton()->isVisibleTo(&skipSheet));
    fixture.settle();
    // Still the one request from the first sheet; the repository list keeps growing through the
    // test, which is why 2 is awaited below.
    EXPECT_EQ(fixture.repository->completeInputs().size(), 1);

    named<QAbstractButton>(skipSheet, QStringLiteral("plan.taskSheet.skip"))->click();
    named<QAbstractButton>(skipSheet, QStringLiteral("plan.taskSheet.skipConfirm"))->click();
    EXPECT_TRUE(skipSheet.isConfirmingSkip()); // the creator closes the sheet
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->completeInputs().size() == 2 && model.tasks().completingTaskIds().isEmpty(); }));
    EXPECT_EQ(fixture.repository->completeInputs()[1].status, QStringLiteral("skipped"));
}

// The sheet opens to start its task: the keyboard lands on Start below the action rows, for a
// reading (Mark done and Skip above it) as for a quiz; while the task completes, Start is off and
// the landing goes on to the rows.
TEST(PlanTaskSheetView, TheKeyboardLandsOnStart)
{
    for (const PlanTaskKindCase kind : {PlanTaskKindCase::read_section, PlanTaskKindCase::quiz}) {
        SCOPED_TRACE(int(kind));
        PlanTaskSheet sheet(planTask(QStringLiteral("t"), kind), false, PlanRowNarrationStatus::idle, [] {}, [] {}, [] {}, [] {});
        sheet.resize(480, 600);
        sheet.show();
        EXPECT_EQ(KeyboardConventions::landingStopIn(&sheet), sheet.startButton())
            << "on " << qPrintable(KeyboardConventions::landingStopIn(&sheet)->objectName());
    }
    // Completing is passed as true, which disables Start; a disabled button cannot take the
    // keyboard, so the landing has to be another control.
    PlanTaskSheet completing(planTask(QStringLiteral("t")), true, PlanRowNarrationStatus::idle, [] {}, [] {}, [] {}, [] {});
    completing.resize(480, 600);
    completing.show();
    EXPECT_NE(KeyboardConventions::landingStopIn(&completing), completing.startButton());
}

// Skip asks in place of its own row and Keep takes the question back: the keyboard goes from the
// control that went to the one standing in its place, its ring with it, never to the sheet's X.
TEST(PlanTaskSheetView, SkipAndKeepHandTheKeyboardToWhatTakesTheirPlace)
{
    PlanTaskSheet sheet(planTask(QStringLiteral("t")), false, PlanRowNarrationStatus::hidden, [] {}, [] {}, [] {}, [] {});
    sheet.resize(480, 600);
    sheet.show();
    sheet.activateWindow();
    // A widget has focus only in an active window, so the test stops here if the window never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    // Tab as the focus reason marks the keyboard as the way in, so there is a ring to hand on. The
    // presses that follow are real key events for the same reason.
    sheet.skipButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(sheet.skipButton()->hasFocus());
    QTest::keyClick(sheet.skipButton(), Qt::Key_Space);
    ASSERT_TRUE(sheet.isConfirmingSkip());
    // Awaited rather than read at once, as the hand-over may take a turn of the event loop.
    EXPECT_TRUE(processEventsUntil([&] { return sheet.keepButton()->hasFocus(); })) << "Skip hands it to Keep";
    EXPECT_TRUE(KeyboardConventions::hasRing(sheet.keepButton()));
    QTest::keyClick(sheet.keepButton(), Qt::Key_Space);
    ASSERT_FALSE(sheet.isConfirmingSkip());
    EXPECT_TRUE(processEventsUntil([&] { return sheet.skipButton()->hasFocus(); })) << "Keep hands it back to Skip";
    EXPECT_TRUE(KeyboardConventions::hasRing(sheet.skipButton()));
}

// The actions are rows of one list, one Tab stop between the sheet's X and Start that the arrows
// walk (along the question's Keep and Skip task too); Tab comes in on the first that can act, past
// a narration the session refuses. The question's answers are Tab stops of their own: Tab from the
// rows reaches Keep and Skip task before Start, so Return never starts what the learner meant to skip.
TEST(PlanTaskSheetView, TheActionsAreOneTabStopWalkedByTheArrows)
{
    const struct {
        const char* name;
        // When the narration is refused its row cannot act, so Tab has to enter the group at Mark
        // done instead.
        bool narrationRefused;
        const char* entered;
    } cases[] = {
        {"with a narration to make", false, "plan.taskSheet.narration"},
        {"with the narration refused", true, "plan.taskSheet.complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlanTaskSheet sheet(planTask(QStringLiteral("t")), false, PlanRowNarrationStatus::idle, [] {}, [] {}, [] {}, [] {});
        if (c.narrationRefused)
            sheet.refuseNarration(QStringLiteral("Narration is not part of the demo."));
        sheet.resize(480, 600);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        EXPECT_EQ(sorvelRowGroupsTabbedRowByRow(&sheet), QList<SorvelRowGroup*>{});
        // Gives an empty string when nothing has the keyboard, so a lost focus fails the
        // comparison and does not crash the test.
        const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        // Each key goes to whichever widget has the keyboard at that moment, so the steps form one
        // chain: a wrong stop also upsets the steps after it. Events settle between keys because a
        // press may replace the very row it came from.
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            settleOrFail();
        };
        sheet.startButton()->setFocus(Qt::TabFocusReason);
        // Going back from Start enters the group on its first row that can act, not on Skip, the
        // row nearest to Start. One more step back then leaves the group altogether, which shows
        // that its rows share a single Tab stop.
        press(Qt::Key_Backtab);
        EXPECT_EQ(focused(), QString::fromLatin1(c.entered)) << "one Tab back from Start";
        press(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.peekSheet()->closeButton()) << "and one more to the X";
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), QString::fromLatin1(c.entered));
        // End goes to the last row, Skip, and Space there puts the question in its place with the
        // keyboard on Keep.
        press(Qt::Key_End);
        EXPECT_EQ(QApplication::focusWidget(), sheet.skipButton());
        press(Qt::Key_Space);
        ASSERT_TRUE(sheet.isConfirmingSkip());
        EXPECT_EQ(QApplication::focusWidget(), sheet.keepButton());
        press(Qt::Key_Right);
        EXPECT_EQ(QApplication::focusWidget(), sheet.skipConfirmButton()) << "Right along the question";
        press(Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), sheet.completeButton()) << "Up to the row above";
        // From Mark done, Tab must not jump over the open question to Start. It stops at Keep,
        // then Skip task, and reaches Start third.
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.keepButton()) << "Tab from the rows to the question's Keep";
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.skipConfirmButton()) << "and on to Skip task";
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.startButton()) << "one Tab past the question";
        // Two steps back: first from Start to Skip task, then to Keep.
        press(Qt::Key_Backtab);
        press(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), sheet.keepButton()) << "back from Start through the answers";
    }
}

// From the keyboard the question leaves on Keep, Tab goes to the question's own answer and Return
// there does what it says: the task marked done or skipped, never started.
TEST(PlanTaskSheetView, TabAndReturnFromKeepAnswerTheQuestion)
{
    // Names the callback that ran last, so a Return that falls through to Start is told apart from
    // one that did nothing.
    enum class Done { nothing, completed, skipped, started };
    const struct {
        const char* name;
        bool skip;
        Done done;
    } cases[] = {
        {"Mark done", false, Done::completed},
        {"Skip", true, Done::skipped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Done done = Done::nothing;
        PlanTaskSheet sheet(planTask(QStringLiteral("t")), false, PlanRowNarrationStatus::hidden, [] {},
                            [&done] { done = Done::completed; }, [&done] { done = Done::skipped; }, [&done] { done = Done::started; });
        sheet.resize(480, 600);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        // The cast to the common base gives both branches of the conditional one type; without it,
        // two different button classes would not compile.
        QAbstractButton* row = c.skip ? static_cast<QAbstractButton*>(sheet.skipButton()) : sheet.completeButton();
        QAbstractButton* answer = c.skip ? static_cast<QAbstractButton*>(sheet.skipConfirmButton()) : sheet.completeConfirmButton();
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        // The question takes over the keyboard by itself. Tab has to wait for that, or it would
        // leave from the row that was pressed.
        ASSERT_TRUE(processEventsUntil([&] {
            const QWidget* focus = QApplication::focusWidget();
            // Leaving out the K lets the ending match a name such as plan.taskSheet.completeKeep
            // whatever the case of that letter, so one check serves both questions.
            return focus && focus->objectName().endsWith(QStringLiteral("eep"));
        })) << "the question leaves the keyboard on Keep";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), answer) << "Tab from Keep";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Compared as int so that a failure prints readable numbers; GoogleTest has no text for a
        // plain enum class.
        EXPECT_EQ(int(done), int(c.done));
    }
}

// Start lies across the footer, inside its padding, as does the way offered in its place.
TEST(PlanTaskSheetView, StartSpansTheFooter)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "Start");
        std::optional<PlanTaskSheet::StartRefusal> refusal;
        if (refused)
            refusal = PlanTaskSheet::StartRefusal{.sentence = QStringLiteral("No quizzes here."),
                                                  .insteadTitle = QStringLiteral("Open the Quiz tab"),
                                                  .onInstead = [] {}};
        PlanTaskSheet sheet(planTask(QStringLiteral("q"), PlanTaskKindCase::quiz), false, PlanRowNarrationStatus::hidden, [] {}, [] {},
                            [] {}, [] {}, refusal);
        sheet.resize(600, 600);
        sheet.show();
        settleOrFail();
        QWidget* bar = sheet.peekSheet()->footerBar();
        ASSERT_NE(bar, nullptr);
        // The rectangle inside the layout's margins, so touching both of its edges means spanning
        // the footer without running into its padding.
        const QRect inside = bar->layout()->contentsRect();
        // mapTo() puts the button in the bar's own coordinates, whatever widgets lie between them.
        // startButton() is read in both runs, so under a refusal it has to give the button offered
        // in Start's place.
        const QRect placed(sheet.startButton()->mapTo(bar, QPoint()), sheet.startButton()->size());
        EXPECT_EQ(placed.left(), inside.left());
        EXPECT_EQ(placed.right(), inside.right());
    }
}

// The actions stand as rows of one card, a hairline between each two shown, the question in
// Skip's place while it asks.
TEST(PlanTaskSheetView, ActionRowsAreDividedWhereTheyShow)
{
    PlanTaskSheet sheet(planTask(QStringLiteral("t")), false, PlanRowNarrationStatus::idle, [] {}, [] {}, [] {}, [] {});
    sheet.resize(480, 600);
    sheet.show();
    auto* group = sheet.findChild<SorvelRowGroup*>();
    ASSERT_NE(group, nullptr);
    // The hairlines lie over the top edges of the rows shown but the first, once the rows have
    // come to rest.
    const auto dividedAbove = [&](const QList<QWidget*>& rows) -> ::testing::AssertionResult {
        // Worked out anew on each call, since the rows may still be moving. The divider positions
        // are cut to whole pixels so that they can be compared with widget coordinates.
        const auto tops = [&] {
            QList<int> tops;
            for (const QRectF& line : group->dividerRects())
                tops.append(int(line.top()));
            return tops;
        };
        const auto wanted = [&] {
            QList<int> wanted;
            for (QWidget* row : rows)
                wanted.append(row->mapTo(group, QPoint()).y());
            return wanted;
        };
        // Returns as soon as the two lists agree and waits 30 seconds at most, so the long limit
        // costs time only on a failure. The lists must match in full: a divider too many or in the
        // wrong order fails as well.
        if (processEventsUntil([&] { return tops() == wanted(); }, std::chrono::seconds(30)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "dividers at " << tops().size() << " places, not over the rows shown";
    };
    // The caller leaves out the first row, here the narration: three rows show, so two dividers
    // are expected.
    EXPECT_TRUE(dividedAbove({sheet.completeButton(), sheet.skipButton()}));
    // The question takes over Skip's place, so the number of dividers stays at two while the
    // second one moves to the question's top edge.
    sheet.setConfirmingSkip(true);
    EXPECT_TRUE(dividedAbove({sheet.completeButton(), sheet.confirmation()}));
}

TEST(PlanLaterTodaySectionView, FoldsUnfoldsAndHandsTasksBack)
{
    QList<SubjectPlanTask> tasks;
    // One task more than the three that show while folded, the smallest list that has something to
    // hide.
    for (int i = 0; i < 4; ++i)
        tasks.append(planTask(QStringLiteral("t%1").arg(i), PlanTaskKindCase::quiz));
    tasks[1].title = tasks[0].title; // same title, still two rows
    QList<QString> opened;
    QList<QString> started;
    QList<QString> asked;
    // The arguments are the tasks, the preview of tomorrow, the ids being saved, the objectives
    // lookup, open, start and the any-order flag.
    PlanLaterTodaySection section(
        tasks, std::nullopt, {QStringLiteral("t1")},
        [&](const SubjectPlanTask& task) {
            // Records which tasks the section asks about. The empty answer that follows gives
            // those rows no objectives.
            asked.append(task.id);
            return std::optional<PlanTaskObjectivesState>();
        },
        [&](const SubjectPlanTask& task) { opened.append(task.id); }, [&](const SubjectPlanTask& task) { started.append(task.id); },
        true);
    ASSERT_EQ(section.rows().size(), 3);
    EXPECT_EQ(asked, (QList<QString>{QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2")})); // hidden tasks not asked
    EXPECT_TRUE(section.rows()[1]->graphicsEffect()); // completing
    EXPECT_FALSE(section.rows()[0]->graphicsEffect());
    ASSERT_TRUE(section.showMoreButton());
    EXPECT_TRUE(texts(*section.showMoreButton()).contains(QStringLiteral("Show 1 more")));
    EXPECT_TRUE(named(section, QStringLiteral("plan.anyOrder")));

    section.showMoreButton()->click();
    ASSERT_EQ(section.rows().size(), 4);
    EXPECT_TRUE(texts(*section.showMoreButton()).contains(QStringLiteral("Show less")));
    // t3 has a row only since the list was unfolded. Getting its own id back shows that the added
    // row is tied to the right task, for opening as well as for starting.
    named<QAbstractButton>(section, QStringLiteral("plan.task.t3"))->click();
    named<QAbstractButton>(section, QStringLiteral("plan.start.quiz.t3"))->click();
    EXPECT_EQ(opened, QList<QString>{QStringLiteral("t3")});
    EXPECT_EQ(started, QList<QString>{QStringLiteral("t3")});

    // The list shrinks while unfolded: all rows, and "Show less" stays until pressed.
    section.setTasks(tasks.first(2), {});
    EXPECT_EQ(section.rows().size(), 2);
    ASSERT_TRUE(section.showMoreButton());
    // Folding a list of two hides nothing, so the button has no further use and goes.
    section.showMoreButton()->click();
    EXPECT_FALSE(section.showMoreButton());
}

// Rows keyed by task: a task that changes keeps its row (and the keyboard on it), and the row of
// a task that went hands the keyboard to the next row, never to the top of the window.
TEST(PlanLaterTodaySectionView, RowsAreKeyedByTaskAndTheKeyboardStaysInTheList)
{
    QList<SubjectPlanTask> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.append(planTask(QStringLiteral("t%1").arg(i), PlanTaskKindCase::quiz));
    PlanLaterTodaySection section(tasks, std::nullopt, {}, {}, [](const SubjectPlanTask&) {}, [](const SubjectPlanTask&) {}, true);
    section.resize(480, 600);
    section.show();
    section.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    // Weak, so a row destroyed and replaced by a new one could not be taken for the same row.
    QPointer<PlanTaskRow> first = section.rows()[0];
    QWidget* firstRow = first->listRow()->mainPart();
    firstRow->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(firstRow->hasFocus());

    tasks[0].title = QStringLiteral("Renamed");
    // Two changes arrive at once, a new title and t0 being saved, and the row has to take both in
    // place.
    section.setTasks(tasks, {QStringLiteral("t0")});
    ASSERT_EQ(section.rows().size(), 3);
    EXPECT_EQ(section.rows()[0], first.data()) << "the changed task's row is the same row";
    EXPECT_EQ(first->listRow()->titleText()->text(), QStringLiteral("Renamed"));
    EXPECT_TRUE(first->graphicsEffect()) << "its save shows on it";
    EXPECT_TRUE(firstRow->hasFocus()) << "the keyboard stays on it";

    QPointer<PlanTaskRow> second = section.rows()[1];
    // t0 leaves with the keyboard on its row. The row of t1 is now first and has to take the
    // keyboard over.
    tasks.removeFirst();
    section.setTasks(tasks, {});
    ASSERT_EQ(section.rows().size(), 2);
    EXPECT_EQ(section.rows()[0], second.data());
    EXPECT_TRUE(processEventsUntil([&] { return second && second->listRow()->mainPart()->hasFocus(); }))
        << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(first->isHidden()) << "the row of the task that went goes";
    EXPECT_FALSE(section.rows().contains(first.data()));
}

// The row holding the keyboard goes, or is made again for a task it cannot show: the keyboard goes
// to the row now in its place (the task's own row made again), else the one before, its ring as it was.
TEST(PlanLaterTodaySectionView, TheKeyboardOfARowThatGoesLandsOnTheRowInItsPlace)
{
    // Each step names the control that holds the keyboard, the change to the list and the control
    // that should hold it afterwards. Removing t1 of three gives it to t2, the row that moves up;
    // removing t2 leaves no next row, so it falls back to t1. In the last two steps the task is
    // still in the list, so the keyboard follows the task and not the position.
    const struct {
        const char* what;
        const char* focused;
        std::function<QList<SubjectPlanTask>(QList<SubjectPlanTask>)> change;
        const char* expected;
    } steps[] = {
        {"a task done from its Start", "plan.start.quiz.t1", [](QList<SubjectPlanTask> tasks) { tasks.removeAt(1); return tasks; },
         "plan.task.t2"},
        {"the last task done", "plan.task.t2", [](QList<SubjectPlanTask> tasks) { tasks.removeLast(); return tasks; },
         "plan.task.t1"},
        {"its task now names its pages, so its row is made again", "plan.task.t1",
         [](QList<SubjectPlanTask> tasks) { tasks[1] = pagedTask(QStringLiteral("t1"), PlanTaskKindCase::quiz); return tasks; },
         "plan.task.t1"},
        {"the tasks come in another order", "plan.task.t0",
         [](QList<SubjectPlanTask> tasks) { std::reverse(tasks.begin(), tasks.end()); return tasks; }, "plan.task.t0"},
    };
    // Each step runs twice, as a hand-over must neither lose a ring that was there nor add one
    // after a mouse click.
    for (const auto& step : steps)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            QList<SubjectPlanTask> tasks;
            for (int i = 0; i < 3; ++i)
                tasks.append(planTask(QStringLiteral("t%1").arg(i), PlanTaskKindCase::quiz));
            PlanLaterTodaySection section(tasks, std::nullopt, {}, {}, [](const SubjectPlanTask&) {}, [](const SubjectPlanTask&) {},
                                          true);
            section.resize(480, 600);
            section.show();
            section.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
            auto* control = named<QWidget>(section, QString::fromLatin1(step.focused));
            ASSERT_TRUE(control);
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(control);
            else
                QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
            ASSERT_EQ(QApplication::focusWidget(), control);
            section.setTasks(step.change(tasks), {});
            // Read straight after setTasks(), with no events in between, so the hand-over has to
            // happen within that call.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus) << "the keyboard stays in the list";
            // Converted to std::string so that the text is compared; two const char pointers would
            // be compared by address.
            EXPECT_EQ(focus->objectName().toStdString(), step.expected);
            EXPECT_TRUE(focus->isVisible());
            EXPECT_EQ(KeyboardConventions::hasRing(focus), ringed) << "ringed as it was";
        }
}

TEST(PlanLaterTodaySectionView, TomorrowOnlyWhenNothingIsLeft)
{
    // The preview has 0 minutes and a subject. The minutes still show as "~0 min", so zero is not
    // taken for missing, while the subject is left out.
    const SubjectPlanSnapshot::NextSessionPreview preview{QStringLiteral("Cells"), 0, QStringLiteral("Biology")};
    PlanLaterTodaySection tomorrow({}, preview, {}, {}, {}, {}, true);
    EXPECT_TRUE(texts(tomorrow).contains(QStringLiteral("Tomorrow")));
    EXPECT_TRUE(texts(tomorrow).contains(QStringLiteral("~0 min")));
    EXPECT_FALSE(texts(tomorrow).contains(QStringLiteral("Biology")));
    // The any-order flag was passed as true, yet the note stays hidden because there is no task
    // for it to speak of.
    EXPECT_FALSE(shownIn(tomorrow, QStringLiteral("plan.anyOrder")));

    // The same preview with one task left: the open task wins and tomorrow is not mentioned.
    PlanLaterTodaySection both({planTask(QStringLiteral("t"))}, preview, {}, {}, {}, {}, false);
    EXPECT_FALSE(texts(both).contains(QStringLiteral("Tomorrow")));
    EXPECT_FALSE(shownIn(both, QStringLiteral("plan.anyOrder")));
    EXPECT_EQ(both.rows().size(), 1);

    // Its parts are made once and shown as they are needed: with nothing left, none shows.
    PlanLaterTodaySection nothing({}, std::nullopt, {}, {}, {}, {}, true);
    const QList<QWidget*> parts = nothing.findChildren<QWidget*>();
    EXPECT_TRUE(std::none_of(parts.begin(), parts.end(), [&](const QWidget* part) { return part->isVisibleTo(&nothing); }));

    // In its column, a section with nothing left takes no room (no band where the rows were).
    QWidget column;
    auto* stack = new QVBoxLayout(&column);
    stack->setSpacing(16);
    auto* above = new QWidget;
    above->setFixedHeight(40);
    auto* later = new PlanLaterTodaySection({planTask(QStringLiteral("t"))}, std::nullopt, {}, {}, {}, {}, false);
    auto* below = new QWidget;
    below->setFixedHeight(40);
    stack->addWidget(above);
    stack->addWidget(later);
    stack->addWidget(below);
    // The stretch takes up the spare height, so the parts above it stay close together and the gap
    // can be measured.
    stack->addStretch(1);
    column.resize(400, 600);
    column.show();
    later->setTasks({}, {});
    // Lays the column out now and not on a later event, so the positions below are up to date.
    stack->activate();
    EXPECT_TRUE(later->isHidden());
    // QRect::bottom() is the last row inside the rectangle, hence the extra -1: a part 40 high at
    // y 10 ends at 49, and 66 - 49 - 1 is 16. A section that stayed visible with no height would
    // still cost a second spacing and give 32.
    EXPECT_EQ(below->y() - above->geometry().bottom() - 1, 16) << "one spacing between the parts around it";
    later->setTasks({planTask(QStringLiteral("t"))}, {});
    EXPECT_TRUE(later->isVisibleTo(&column));

    // Made with nothing and put in the shown column, it stays hidden: the layout that takes a
    // widget shows it unless it was hidden on purpose.
    auto* madeEmpty = new PlanLaterTodaySection({}, std::nullopt, {}, {}, {}, {}, false);
    stack->insertWidget(1, madeEmpty);
    // A layout shows a newly added child through a queued call. Without delivering it first, the
    // check below would pass before anything had tried to show the section.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(madeEmpty->isHidden());
    madeEmpty->setTasks({planTask(QStringLiteral("u"))}, {});
    EXPECT_TRUE(madeEmpty->isVisibleTo(&column)) << "shown once it has a task";
}

TEST(PlanNextTaskBarView, IdentifiersChipAndDrawer)
{
    bool open = false;
    int starts = 0;
    SubjectPlanTask task = pagedTask(QStringLiteral("q1"), PlanTaskKindCase::quiz);
    task.lane = PlanTaskLane::of(PlanTaskLaneCase::review);
    SpanObjectives::Entry entry = spanEntry(Status::ready);
    entry.objectives = {objective(QStringLiteral("lo1")), objective(QStringLiteral("lo2")), objective(QStringLiteral("lo3"))};
    // The drawer's state belongs to the caller: the bar reads and writes open through the two
    // functions of the binding. The 40 before it is the most height the drawer may take.
    PlanNextTaskBar bar(task, false, PlanTaskObjectivesState::ready(entry), 40, Binding<bool>{[&] { return open; }, [&](const bool& v) { open = v; }},
                        [] {}, [&] { ++starts; });
    EXPECT_EQ(bar.objectName(), QStringLiteral("plan.bar"));
    EXPECT_TRUE(named(bar, QStringLiteral("plan.bar.open")));
    auto* start = named<QAbstractButton>(bar, QStringLiteral("plan.start.quiz.q1"));
    ASSERT_TRUE(start);
    EXPECT_EQ(bar.actionBar()->startButton()->accessibleName(), QStringLiteral("Start: q1"));
    EXPECT_TRUE(bar.findChild<SorvelBadge*>());
    start->click();
    EXPECT_EQ(starts, 1);

    ASSERT_TRUE(named(bar, QStringLiteral("plan.bar.objectives")));
    EXPECT_FALSE(bar.objectivesPanel());
    // The press goes out through the binding and comes back as a panel, so both the caller's flag
    // and the bar's own content are checked.
    named<QAbstractButton>(bar, QStringLiteral("plan.bar.objectives"))->click();
    EXPECT_TRUE(open);
    ASSERT_TRUE(bar.objectivesPanel());
    ASSERT_TRUE(bar.drawer());
    // Shown, the panel measures itself and the drawer takes the smaller of it and the cap.
    bar.resize(420, 700);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_GT(bar.panelHeight(), 40);
    EXPECT_EQ(bar.drawer()->height(), 40);

    // The smaller value wins each way: a panel of 80 under a cap of 200 keeps its 80, and under a
    // cap of 30 it is cut to 30.
    EXPECT_DOUBLE_EQ(PlanNextTaskBar::drawerHeight(80, 200), 80);
    EXPECT_DOUBLE_EQ(PlanNextTaskBar::drawerHeight(80, 30), 30);
}

TEST(PlanNextTaskBarView, CompletingDisablesEverythingAndLoadingShowsNoPanel)
{
    // Already open when the bar is made, so the missing panel below is due to the loading state
    // and not to a closed drawer.
    bool open = true;
    int starts = 0;
    SubjectPlanTask task = pagedTask(QStringLiteral("t1"));
    // The object name uses the kind's raw text, here mind_map, so Start can still be found under
    // it.
    task.kind = PlanTaskKind::fromRawText(QStringLiteral("mind_map"));
    task.lane = PlanTaskLane::fromRawText(QStringLiteral("sideways"));
    PlanNextTaskBar bar(task, true, PlanTaskObjectivesState::loading(), 300, Binding<bool>{[&] { return open; }, [&](const bool& v) { open = v; }},
                        [] {}, [&] { ++starts; });
    auto* start = named<QAbstractButton>(bar, QStringLiteral("plan.start.mind_map.t1"));
    ASSERT_TRUE(start);
    start->click();
    EXPECT_EQ(starts, 0);
    // The whole action bar is held during a save, not Start alone, so opening the task from the
    // bar is held too.
    EXPECT_FALSE(bar.actionBar()->isEnabled());
    EXPECT_FALSE(bar.objectivesPanel()); // loading: the button only
    EXPECT_FALSE(bar.findChild<SorvelBadge*>()); // an unknown lane has no chip

    // Without an objectives state the bar has no objectives button, and its binding is never
    // needed to open anything.
    PlanNextTaskBar plain(planTask(QStringLiteral("t2")), false, std::nullopt, 300, Binding<bool>{[] { return false; }, [](const bool&) {}},
                          [] {}, [] {});
    EXPECT_FALSE(named(plain, QStringLiteral("plan.bar.objectives")));
}

TEST(PlanCardsView, DoneByUpcomingAndWeakTopics)
{
    EnglishLocale english;
    {
        DoneByCard empty({}, std::nullopt, QTimeZone::utc());
        EXPECT_TRUE(empty.isHidden());
        SubjectPlanSnapshot::SourceMilestone a;
        a.sourceId = QStringLiteral("s1");
        a.sourceTitle = QStringLiteral("Biology");
        a.projectedCompletionDate = QStringLiteral("2025-03-10");
        // The same title and day under another source id: the rows are told apart by the id, so
        // both must be there.
        SubjectPlanSnapshot::SourceMilestone b = a;
        b.sourceId = QStringLiteral("s2");
        // The exam falls on the projected day, which is enough for the "after your exam" suffix.
        DoneByCard card({a, b}, QStringLiteral("2025-03-10"), QTimeZone::utc());
        EXPECT_TRUE(named(card, QStringLiteral("plan.doneBy")));
        EXPECT_TRUE(named(card, QStringLiteral("plan.doneBy.s1")));
        EXPECT_TRUE(named(card, QStringLiteral("plan.doneBy.s2")));
        EXPECT_TRUE(texts(card).contains(QStringLiteral("Done by Mon, Mar 10 at this pace \u00B7 after your exam")));
    }
    {
        // The clock lies in the same year as the deadline, so the day is shown without its year.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2025-01-01T12:00:00Z"), Qt::ISODate);
        UpcomingDeadlinesCard card({{QStringLiteral("exam-2025-03-04"), QStringLiteral("Final Exam"), QStringLiteral("exam"),
                                     QStringLiteral("2025-03-04")}},
                                   now);
        const QStringList shown = texts(card);
        EXPECT_TRUE(shown.contains(QStringLiteral("Upcoming")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Exam")));
        EXPECT_TRUE(shown.contains(QStringLiteral("Mar 4")));
        // With no deadlines the card keeps its heading and its row group, unlike the empty weak
        // topics card below.
        UpcomingDeadlinesCard none({}, now);
        EXPECT_TRUE(texts(none).contains(QStringLiteral("Upcoming")));
        EXPECT_TRUE(none.findChild<SorvelRowGroup*>());
    }
    {
        WeakTopicsCard empty({});
        // The comparison covers the whole list of texts, so this single line is all the empty card
        // says.
        EXPECT_EQ(texts(empty), QStringList{QStringLiteral("None yet")});
        EXPECT_FALSE(empty.findChild<SorvelRowGroup*>());
        SubjectPlanWeakTopic unmeasured;
        unmeasured.topicId = QStringLiteral("a");
        unmeasured.title = QStringLiteral("Cells");
        // A copy with a mastery of 0.0. That is a measured value, so it gets "0%" and a progress
        // bar, while the topic with no mastery shows its title alone; this is why just one bar is
        // expected for two topics.
        SubjectPlanWeakTopic zero = unmeasured;
        zero.topicId = QStringLiteral("b");
        zero.mastery = 0.0;
        WeakTopicsCard card({unmeasured, zero});
        EXPECT_EQ(texts(card), (QStringList{QStringLiteral("Cells"), QStringLiteral("Cells"), QStringLiteral("0%")}));
        EXPECT_EQ(card.findChildren<SorvelProgressBar*>().size(), 1);
    }
}
