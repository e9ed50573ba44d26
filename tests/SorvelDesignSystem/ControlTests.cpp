/*
 * Drives the segmented control, the daily study time control, the badges and the action bar as a
 * user would, with clicks, keys and focus, then compares what they show with exact sizes, texts
 * and colours. The bound controls keep their state in locals or fixture fields reached through
 * Binding lambdas: a click writes through the setter, and when a test changes the value itself it
 * calls refresh() to have it read again. Widgets are sized with heightForWidth() and shown before
 * geometry is checked. The pure helpers, such as durationText(), typedHours() and
 * accessoryAreaHeight(), are checked from tables or plain calls without a widget.
 */
#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelActionBar.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <tuple>

namespace sorvel {
namespace {

using ControlTest = testing::DesignSystemTest;
namespace C = Theme::Colors;
using Appearance = SorvelSegmentedControl::Appearance;

// Counts setter calls apart from the value, so a second write of the same choice is still seen.
TEST_F(ControlTest, SegmentsWriteTheBindingAndShowOnlyTheChosenOne)
{
    QString choice = QStringLiteral("week");
    int writes = 0;
    auto* control = SorvelSegmentedControl::make<QString>(
        {"day", "week", "month"}, [](const QString& o) { return o.toUpper(); },
        Binding<QString>{[&] { return choice; }, [&](const QString& value) {
                             choice = value;
                             ++writes;
                         }},
        false);
    // The name arrives after the segments exist, yet segment 1 must end up as plan.range.1: the
    // control has to pass a late name on to its segments.
    control->setObjectName(QStringLiteral("plan.range"));
    control->resize(360, control->heightForWidth(360));
    control->show();
    EXPECT_EQ(control->appearance(), Appearance::bordered);
    EXPECT_EQ(control->height(), 52); // 44 plus the padding of 4 above and below
    const QList<QAbstractButton*> segments = control->segments();
    EXPECT_TRUE(segments[1]->isChecked());
    EXPECT_EQ(segments[1]->objectName(), QStringLiteral("plan.range.1"));
    EXPECT_EQ(segments[2]->text(), QStringLiteral("MONTH"));

    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(choice, QStringLiteral("month"));
    QTest::mouseClick(segments[2], Qt::LeftButton); // the chosen one writes again
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(segments[2]->isChecked());
    EXPECT_FALSE(segments[1]->isChecked());

    // Refreshing has to leave no segment checked. An exclusive QButtonGroup on its own refuses to
    // uncheck its last checked button, so a change to how segments are grouped can break this
    // case.
    choice = QStringLiteral("year"); // matches no option
    control->refresh();
    for (QAbstractButton* segment : segments)
        EXPECT_FALSE(segment->isChecked());

    // Qt disables the children along with the control, so the click reaches no live segment and
    // the count stays at 2.
    control->setEnabled(false);
    QTest::mouseClick(segments[0], Qt::LeftButton);
    EXPECT_EQ(writes, 2);
}

// Geometry is exact here because the padding of 4 on each side is taken off first: 308 leaves 300,
// or three columns of 100.
TEST_F(ControlTest, EqualColumnsCoverTheWidthOrStackWhenTitlesDoNotFit)
{
    int chosen = 0;
    SorvelSegmentedControl control({"A", "B", "C"}, {[&] { return chosen; }, [&](const int& i) { chosen = i; }}, Appearance::glass);
    control.resize(308, control.heightForWidth(308));
    control.show();
    // Activating the layout places the segments now instead of when a posted layout request is
    // handled, so the geometry read below is current.
    control.layout()->activate();
    const QList<QAbstractButton*> segments = control.segments();
    EXPECT_TRUE(control.isRow());
    // QRect::center() rounds down over inclusive edges: a column from 0 to 99 has its centre at
    // 49, hence 50 - 1. The 4 removes the left padding, and right() of the last column is 299 for
    // the same reason.
    EXPECT_EQ(segments[0]->geometry().center().x() - 4, 50 - 1);
    EXPECT_EQ(segments[1]->geometry().center().x() - 4, 150 - 1);
    EXPECT_EQ(segments[2]->geometry().right() - 4, 299);

    // Two long titles cannot share 200 - 8 = 192, so each segment takes the full 192 and the
    // second starts below the first.
    SorvelSegmentedControl wide({"A very long first option", "Another long option"}, {[&] { return chosen; }, [&](const int&) {}},
                                Appearance::bordered);
    wide.resize(200, wide.heightForWidth(200));
    wide.show();
    wide.layout()->activate();
    EXPECT_FALSE(wide.isRow());
    EXPECT_EQ(wide.segments()[1]->geometry().left(), 4);
    EXPECT_EQ(wide.segments()[1]->width(), 192);
    EXPECT_GE(wide.segments()[1]->geometry().top(), wide.segments()[0]->geometry().bottom());

    // Same titles and width as the bordered case above, so the appearance alone decides between a
    // row and a stack.
    SorvelSegmentedControl inset({"A very long first option", "Another long option"}, {[&] { return chosen; }, [&](const int&) {}},
                                 Appearance::inset);
    inset.resize(200, inset.heightForWidth(200));
    inset.show();
    inset.layout()->activate();
    EXPECT_EQ(inset.segments()[0]->geometry().top(), inset.segments()[1]->geometry().top()); // never stacks

    // With no items there is no column count to divide by and no gap to add; the layout must
    // answer zero.
    FitLayout empty(FitLayout::Kind::equalColumns);
    EXPECT_EQ(empty.heightForWidth(300), 0);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

// The control is one Tab stop, its chosen segment: the keyboard on that stop stays on the stop as a
// choice read later moves it, and a segment the learner moved to keeps it.
TEST_F(ControlTest, TheKeyboardOnTheChosenSegmentFollowsAChoiceReadLater)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // No option has index -1, so nothing is chosen at first and the first segment serves as the
    // Tab stop.
    int choice = -1;
    auto* control = new SorvelSegmentedControl({"30 min", "1 hr", "Custom"}, Binding<int>{[&] { return choice; }, [&](int v) { choice = v; }},
                                               Appearance::bordered);
    column->addWidget(control);
    window.resize(400, 120);
    window.show();
    // hasFocus() is true only inside the active window, so the test waits for activation and stops
    // here if it does not come.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QList<QAbstractButton*> segments = control->segments();
    segments[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(segments[0]->hasFocus());
    choice = 2; // the saved time comes with a read, after the sheet showed
    control->refresh();
    EXPECT_TRUE(segments[2]->hasFocus()) << "the keyboard stayed on a segment no longer the stop";
    EXPECT_EQ(segments[2]->focusPolicy(), Qt::StrongFocus);

    // The stop is segment 2 at this point and the keyboard is on 1. The next refresh moves the
    // stop to 0, and must leave the keyboard alone because it was not on the old stop. The control
    // therefore has to look at the focus before it moves the stop.
    segments[1]->setFocus(Qt::OtherFocusReason); // the learner went on to another segment
    choice = 0;
    control->refresh();
    EXPECT_TRUE(segments[1]->hasFocus()) << "a segment the learner moved to lost the keyboard";
}

// Samples one pixel in each half of a 300 wide control: x 40 falls on the chosen first segment, x
// 220 on the other, which shows the sunken background.
TEST_F(ControlTest, SegmentedLooksPaintTheirPlates)
{
    int chosen = 0;
    for (const Theme::ColorScheme scheme : {Theme::ColorScheme::light, Theme::ColorScheme::dark}) {
        setScheme(scheme);
        SorvelSegmentedControl inset({"One", "Two"}, {[&] { return chosen; }, [&](const int&) {}}, Appearance::inset);
        inset.resize(300, inset.heightForWidth(300));
        inset.show();
        const QImage image = render(inset);
        // The plate takes a different colour role in each scheme, not one role with two values:
        // borderStrong in dark, surface in light.
        const QColor plate = (scheme == Theme::ColorScheme::dark ? C::borderStrong() : C::surface()).current();
        EXPECT_COLOR_NEAR(image.pixelColor(40, 14), plate);
        EXPECT_COLOR_NEAR(image.pixelColor(220, 14), C::backgroundSunken().current());
    }
}

// Both texts round to whole minutes before splitting off hours: 0.991666 is 59.49996 minutes and
// reads 59 min, while 0.9925 is 59.55, rounds to 60 and reads 1 hr, not 60 min. Among these cases
// the two differ at 1.5 alone, where the label is the shorter 1.5 hr.
TEST(DailyStudyTimeTest, DurationTextsAndLabels)
{
    const struct {
        double hours;
        const char* duration;
        const char* label;
    } cases[] = {{0.5, "30 min", "30 min"}, {0.75, "45 min", "45 min"}, {1, "1 hr", "1 hr"},
                 {1.5, "1 hr 30 min", "1.5 hr"}, {1.75, "1 hr 45 min", "1 hr 45 min"}, {1.1, "1 hr 6 min", "1 hr 6 min"},
                 {2.25, "2 hr 15 min", "2 hr 15 min"}, {8, "8 hr", "8 hr"}, {0.991666, "59 min", "59 min"},
                 {0.9925, "1 hr", "1 hr"}};
    for (const auto& c : cases) {
        EXPECT_EQ(DailyStudyTimeControl::durationText(c.hours), QString::fromLatin1(c.duration)) << c.hours;
        EXPECT_EQ(DailyStudyTimeControl::label(c.hours), QString::fromLatin1(c.label)) << c.hours;
    }
}

// Holds the two bound values beside the control. The lambdas reach them through this, so the
// control is declared last and destroyed first, while both values still exist.
class DailyStudyTimeFixture : public ControlTest {
protected:
    // Called by each test after it has set hours and customOpen, so that the control's first read
    // already sees the saved state.
    void make()
    {
        control = std::make_unique<DailyStudyTimeControl>(
            Binding<std::optional<double>>{[this] { return hours; }, [this](const std::optional<double>& h) { hours = h; }},
            Binding<bool>{[this] { return customOpen; }, [this](const bool& open) { customOpen = open; }});
        control->setObjectName(QStringLiteral("plan.dailyTime"));
        control->resize(520, 200);
        control->show();
    }
    // Reads the checked segment from the picker, not from the bindings, so a test can tell what is
    // shown from what is stored. Gives -1 when none is checked.
    int selected() const
    {
        const QList<QAbstractButton*> segments = control->picker()->segments();
        for (int i = 0; i < segments.size(); ++i)
            if (segments[i]->isChecked())
                return i;
        return -1;
    }
    // Index 4 is Custom; the lower ones are presets, such as 0 for 30 min, 1 for 1 hr and 3 for 2
    // hr.
    void choose(int index) { QTest::mouseClick(control->picker()->segments()[index], Qt::LeftButton); }

    std::optional<double> hours;
    bool customOpen = false;
    std::unique_ptr<DailyStudyTimeControl> control;
};

TEST_F(DailyStudyTimeFixture, PresetsAndCustomEditTheTwoBindings)
{
    make();
    EXPECT_EQ(selected(), -1);
    EXPECT_TRUE(control->stepper()->isHidden());
    EXPECT_EQ(control->picker()->accessibleName(), QStringLiteral("Daily study time"));
    EXPECT_EQ(control->stepper()->objectName(), QStringLiteral("plan.dailyTime.stepper"));

    choose(1);
    EXPECT_EQ(hours, 1.0);
    EXPECT_FALSE(customOpen);
    EXPECT_TRUE(control->stepper()->isHidden());

    // Clearing the amount first matters: Custom opens at 0.75 when there is no amount, but keeps
    // one that is already there.
    hours.reset();
    control->refresh();
    choose(4);
    EXPECT_TRUE(customOpen);
    EXPECT_EQ(hours, 0.75);
    EXPECT_FALSE(control->stepper()->isHidden());
    EXPECT_EQ(control->stepper()->text(), QStringLiteral("45 min a day"));

    choose(0); // a preset closes the stepper
    EXPECT_EQ(hours, 0.5);
    EXPECT_FALSE(customOpen);
    EXPECT_TRUE(control->stepper()->isHidden());
}

TEST_F(DailyStudyTimeFixture, CustomKeepsHoursAndTheStepperStaysInRange)
{
    // Two hours is a preset, so segment 3 is selected until Custom is clicked; the click changes
    // the selection and leaves the amount as it was.
    hours = 2;
    make();
    EXPECT_EQ(selected(), 3);
    choose(4);
    EXPECT_EQ(hours, 2.0);
    EXPECT_EQ(control->stepper()->text(), QStringLiteral("2 hr a day"));
    // One step is a quarter hour: 2 becomes 2.25, and the new amount is written to the binding at
    // once.
    control->stepper()->stepUp();
    EXPECT_EQ(hours, 2.25);
    EXPECT_EQ(control->stepper()->text(), QStringLiteral("2 hr 15 min a day"));
    EXPECT_EQ(selected(), 4);

    // The refresh puts the stepper at the end of its range before the step, so the step is tried
    // from 8 and, below, from 0.5. Both ends hold without wrapping round.
    hours = 8;
    control->refresh();
    control->stepper()->stepUp();
    EXPECT_EQ(hours, 8.0);
    hours = 0.5;
    control->refresh();
    control->stepper()->stepDown();
    EXPECT_EQ(hours, 0.5);
}

TEST_F(DailyStudyTimeFixture, SavedAmountsSelectCustomWhenTheyAreNoPresetOrCustomIsOpen)
{
    // customOpen is still false here. An amount that is no preset is enough to select Custom and
    // show the stepper.
    hours = 1.25;
    make();
    EXPECT_EQ(selected(), 4);
    EXPECT_FALSE(control->stepper()->isHidden());
    EXPECT_EQ(control->stepper()->text(), QStringLiteral("1 hr 15 min a day"));

    // One hour is also preset 1, so this checks which wins: an open Custom does.
    hours = 1;
    customOpen = true;
    control->refresh();
    EXPECT_EQ(selected(), 4);
}

// A bare number is read as hours or minutes by its size: 3 is three hours, 95 is minutes. Rounding
// then goes to the nearest 15 minutes: 95 / 15 = 6.33, so 6 quarters or 1.5 hours. The result is
// not limited to the stepper's range, as 20 hr stays 20.0, and text without a number gives
// nullopt.
TEST(DailyStudyTimeTyping, TypedAmountsReadAsHoursToTheNearestQuarterHour)
{
    const struct {
        const char* typed;
        std::optional<double> hours;
    } cases[] = {
        {"95", 1.5},          {"135", 2.25},        {"3", 3.0},       {"1.5", 1.5},        {"1:45", 1.75},
        {"1 hr 50 min", 1.75}, {"2 h", 2.0},        {"45 min", 0.75}, {"20 hr", 20.0},     {"1 hr 15 min a day", 1.25},
        {"", std::nullopt},   {"a day", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DailyStudyTimeControl::typedHours(QString::fromLatin1(c.typed)), c.hours) << c.typed;
}

TEST_F(DailyStudyTimeFixture, AnAmountTypedIntoTheStepperIsTakenWhenTheEntryEnds)
{
    hours = 1.5;
    customOpen = true;
    make();
    QDoubleSpinBox* stepper = control->stepper();
    ASSERT_FALSE(stepper->isHidden());
    // Leaving the stepper ends an entry through a focus change, which needs an active window.
    control->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control.get()));
    // Select all, type, and end the entry with Return, or by leaving the stepper (Tab); out of
    // range goes to the nearest end.
    for (const auto& [typed, byReturn, taken, shown] :
         {std::tuple{"135", true, 2.25, "2 hr 15 min a day"}, {"1:45", false, 1.75, "1 hr 45 min a day"},
          {"20 hr", true, 8.0, "8 hr a day"}}) {
        stepper->setFocus();
        // Selecting all makes the typed text replace the whole display, including its "a day"
        // ending.
        QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(stepper, QString::fromLatin1(typed));
        // This check has force because each case differs from the amount the case before it left:
        // 1.5, then 2.25, then 1.75.
        EXPECT_NE(hours, taken) << "taken when the entry ends, not at each key";
        if (byReturn)
            QTest::keyClick(stepper, Qt::Key_Return);
        else
            control->picker()->segments().first()->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(hours, taken) << typed;
        EXPECT_EQ(stepper->text(), QString::fromLatin1(shown)) << typed;
        EXPECT_TRUE(customOpen);
    }
}

// An amount typed that the stepper cannot keep as it is (not a quarter hour, or out of its range)
// is taken as the nearest it can keep, and the line under the stepper says so, naming both; an
// amount it keeps, an arrow's step and a preset leave only the amounts it keeps on the line.
TEST_F(DailyStudyTimeFixture, AnAmountTypedThatTheStepperCannotKeepIsSaidToBeKeptAsAnother)
{
    hours = 1.5;
    customOpen = true;
    make();
    QDoubleSpinBox* stepper = control->stepper();
    control->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control.get()));
    // The full line when nothing was adjusted, and below it the lower-case ending that follows the
    // colon when something was.
    const QString rule = QStringLiteral("Quarter hours from 30 min to 8 hr.");
    const QString kept = QStringLiteral(" quarter hours from 30 min to 8 hr.");
    ASSERT_NE(control->adjustedNote(), nullptr);
    EXPECT_EQ(control->adjustedNote()->objectName(), QStringLiteral("plan.dailyTime.adjusted"));
    EXPECT_TRUE(control->adjustedNote()->isVisible()) << "the stepper's amounts are told with it";
    EXPECT_EQ(control->adjustedNote()->text(), rule);
    // Rounding comes first, then the range. 25 min rounds to 30; 1:35 is 95 min and rounds to 90;
    // 10 hr is a whole quarter but is cut to 8; 20 min rounds to 15, below the range, and rises to
    // 30. The note names the amount as typed, not the rounded step between. 45 min needs no change
    // and leaves the plain rule.
    const struct {
        const char* typed;
        double kept;
        QString said;
    } cases[] = {
        {"25", 0.5, QStringLiteral("25 min is kept as 30 min:") + kept},
        {"1:35", 1.5, QStringLiteral("1 hr 35 min is kept as 1 hr 30 min:") + kept},
        {"10 hr", 8.0, QStringLiteral("10 hr is kept as 8 hr:") + kept},
        {"20", 0.5, QStringLiteral("20 min is kept as 30 min:") + kept},
        {"45", 0.75, rule},
    };
    // Return goes on to what holds the control (a sheet's Save) only over an amount kept as typed:
    // over another, the learner reads what is kept first.
    struct ReturnsPassedOn : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            // The type is tested before the cast, since other events are no QKeyEvent. The
            // comparison adds 1 or 0.
            seen += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return;
            return false;
        }
    } around;
    // Key events go to the stepper first and climb to its parents only if it ignores them, so a
    // Return seen at the control is one the stepper passed on. Returning false from the filter
    // leaves the events untouched.
    control->installEventFilter(&around);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        stepper->setFocus();
        QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(stepper, QString::fromLatin1(c.typed));
        // The count runs over all the cases, so each one compares with its own starting value.
        const int passed = around.seen;
        QTest::keyClick(stepper, Qt::Key_Return);
        EXPECT_EQ(hours, c.kept);
        EXPECT_EQ(control->adjustedNote()->text(), c.said);
        EXPECT_EQ(around.seen - passed, c.said == rule ? 1 : 0) << "Return passed on to the sheet's Save";
    }
    // The last case left the plain rule showing, so 25 is typed again to bring the adjusted note
    // back before the arrow step is tried.
    QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(stepper, QStringLiteral("25"));
    QTest::keyClick(stepper, Qt::Key_Return);
    ASSERT_NE(control->adjustedNote()->text(), rule);
    stepper->stepUp();
    EXPECT_EQ(control->adjustedNote()->text(), rule) << "an arrow's step keeps what it shows";
    QTest::keyClick(stepper, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(stepper, QStringLiteral("25"));
    QTest::keyClick(stepper, Qt::Key_Return);
    choose(1);
    EXPECT_FALSE(control->adjustedNote()->isVisible()) << "no stepper, no line";
    // Opening Custom again must start from the plain rule; the note about 25 min may not survive
    // while the stepper is hidden.
    choose(4);
    EXPECT_EQ(control->adjustedNote()->text(), rule);
}

TEST_F(ControlTest, BadgeStylesColourByAppearanceAndKeepOneSize)
{
    const SorvelBadge accent(QStringLiteral("Due"), SorvelBadge::Style::accent);
    const SorvelBadge critical(QStringLiteral("Due"), SorvelBadge::Style::critical);
    // Accent has no visible stroke and critical has one in dark, so an equal size hint means the
    // stroke takes no room of its own.
    EXPECT_EQ(accent.sizeHint(), critical.sizeHint());
    EXPECT_EQ(SorvelBadge::colors(SorvelBadge::Style::accent, Theme::ColorScheme::light).stroke.alpha(), 0);
    EXPECT_EQ(SorvelBadge::colors(SorvelBadge::Style::muted, Theme::ColorScheme::dark).stroke.alpha(), 0);
    for (const SorvelBadge::Style style : {SorvelBadge::Style::success, SorvelBadge::Style::caution, SorvelBadge::Style::critical,
                                           SorvelBadge::Style::info}) {
        // The tolerance is about half an 8-bit alpha step (1 / 255 = 0.0039), so a rounded alpha
        // passes: 0.12 becomes 31 / 255 = 0.1216.
        EXPECT_NEAR(SorvelBadge::colors(style, Theme::ColorScheme::light).fill.alphaF(), 0.12, 0.002);
        EXPECT_NEAR(SorvelBadge::colors(style, Theme::ColorScheme::dark).fill.alphaF(), 0.16, 0.002);
        EXPECT_NEAR(SorvelBadge::colors(style, Theme::ColorScheme::dark).stroke.alphaF(), 0.45, 0.002);
    }
    // The badge shows its text as given, even when it looks like an identifier; turning a lane
    // into a title is the chip's work.
    EXPECT_EQ(SorvelBadge(QStringLiteral("planLane.new"), SorvelBadge::Style::muted).text(), QStringLiteral("planLane.new"));
}

TEST_F(ControlTest, LaneChipsShowKnownLanesOnly)
{
    const struct {
        std::optional<PlanTaskLane> lane;
        const char* id;
        const char* title;
        SorvelBadge::Style style;
    } cases[] = {
        {PlanTaskLane::of(PlanTaskLaneCase::new_), "planLane.new", "New", SorvelBadge::Style::accent},
        {PlanTaskLane::of(PlanTaskLaneCase::review), "planLane.review", "Review", SorvelBadge::Style::caution},
        {PlanTaskLane::of(PlanTaskLaneCase::weak), "planLane.weak", "Weak", SorvelBadge::Style::muted},
    };
    for (const auto& c : cases) {
        PlanLaneChip chip(c.lane);
        ASSERT_NE(chip.badge(), nullptr);
        EXPECT_EQ(chip.objectName(), QString::fromLatin1(c.id));
        EXPECT_EQ(chip.badge()->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(chip.badge()->style(), c.style);
        // A fixed horizontal policy keeps a layout from stretching the badge beyond its text.
        EXPECT_EQ(chip.badge()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    // No lane and an unknown raw text end the same way: no badge is made, so callers must expect
    // nullptr, and the hidden chip asks for no room.
    for (const std::optional<PlanTaskLane>& lane : {std::optional<PlanTaskLane>(), std::optional(PlanTaskLane::fromRawText("focus"))}) {
        PlanLaneChip chip(lane);
        EXPECT_EQ(chip.badge(), nullptr);
        EXPECT_TRUE(chip.isHidden());
        EXPECT_EQ(chip.sizeHint(), QSize(0, 0));
    }
    // Raw lane text is matched by exact case, so "Review" is an unknown lane although it is the
    // title of a known one.
    EXPECT_EQ(PlanLaneChip::title(PlanTaskLane::fromRawText("review")), QStringLiteral("Review"));
    EXPECT_EQ(PlanLaneChip::title(PlanTaskLane::fromRawText("Review")), std::nullopt);
}

// The results fit a third of the first argument, less the second and third, with a floor of 44,
// and never more than the last: 900 / 3 - 120 = 180; with 50 more taken, 130; 300 / 3 - 120 = -20
// rises to 44. Content of 100 or 0 stays as it is, since the floor does not enlarge it.
TEST(ActionBarTest, AccessoryAreaHeightIsCappedToAThirdOfTheBarBottom)
{
    EXPECT_EQ(SorvelActionBar::accessoryAreaHeight(900, 120, 0, 400), 180);
    EXPECT_EQ(SorvelActionBar::accessoryAreaHeight(900, 120, 0, 100), 100);
    EXPECT_EQ(SorvelActionBar::accessoryAreaHeight(300, 120, 0, 400), 44);
    EXPECT_EQ(SorvelActionBar::accessoryAreaHeight(900, 120, 50, 400), 130);
    EXPECT_EQ(SorvelActionBar::accessoryAreaHeight(0, 0, 0, 0), 0); // before the first measurement
}

TEST_F(ControlTest, ActionBarLaysOutItsSummaryAndStartButton)
{
    int opened = 0;
    int started = 0;
    SorvelActionBar bar({QString("doc.text"), "Read chapter 3", QString("20 min"), "Start", std::nullopt, false,
                         QString("dashboard.next.open"), "dashboard.next.start", [&] { ++opened; }, [&] { ++started; }, nullptr});
    bar.resize(500, bar.heightForWidth(500));
    bar.show();
    EXPECT_EQ(bar.panel()->width(), 500 - 32);
    EXPECT_GE(bar.panel()->height(), 60);
    auto* start = bar.findChild<SorvelButton*>("dashboard.next.start");
    auto* summary = bar.findChild<QAbstractButton*>("dashboard.next.open");
    // Stops here if either name is not found, since both pointers are used below.
    ASSERT_TRUE(start && summary);
    EXPECT_EQ(start->accessibleName(), QStringLiteral("Start"));
    EXPECT_EQ(summary->accessibleName(), QStringLiteral("Read chapter 3, 20 min"));
    EXPECT_GE(start->width(), 76);
    EXPECT_GE(start->height(), 44);
    QTest::mouseClick(start, Qt::LeftButton);
    QTest::mouseClick(summary, Qt::LeftButton);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(bar.isStacked());
    EXPECT_TRUE(bar.iconTile()->isVisible());

    bar.resize(800, bar.heightForWidth(800));
    // The panel stops growing at 544 and is centred: (800 - 544) / 2 = 128, so it covers 128 to
    // 671 and its integer centre is 399.
    EXPECT_EQ(bar.panel()->width(), 544);
    EXPECT_EQ(bar.panel()->geometry().center().x(), 400 - 1);

    // The larger text size restacks the bar at the same width of 500. The icon and the meta text
    // are dropped from view, but the accessible name must still say 20 min.
    ThemeEnvironment::shared().setTextSize(TextSize::accessibility2);
    bar.resize(500, bar.heightForWidth(500));
    EXPECT_TRUE(bar.isStacked());
    EXPECT_FALSE(bar.iconTile()->isVisible());
    EXPECT_FALSE(bar.metaText()->isVisible());
    EXPECT_EQ(summary->accessibleName(), QStringLiteral("Read chapter 3, 20 min"));
    EXPECT_EQ(bar.accessoryArea()->height(), 0); // no accessory: an empty area
    EXPECT_GE(summary->height(), 44);
    EXPECT_GE(start->height(), 44);
    EXPECT_EQ(start->width(), summary->width()); // the start button spans the row
    EXPECT_GE(start->geometry().top(), summary->geometry().bottom() + 6);
}

TEST_F(ControlTest, ActionBarWithoutOpenHasNoButtonAndSpeaksTheActionLabel)
{
    // Handed to the bar below, which takes it into its scroll area; its fixed height of 400 is
    // more than the bar may give it.
    auto* accessory = new QWidget;
    accessory->setFixedHeight(400);
    // The open callback is empty, so the summary is not a button and Start is the single one. The
    // separate action label replaces Go as the spoken name.
    SorvelActionBar bar({std::nullopt, "Next task", std::nullopt, "Go", QString("Start the next task"), true, std::nullopt,
                         "plan.next.start", {}, [] {}, accessory});
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addStretch(1);
    column->addWidget(&bar);
    window.resize(600, 900);
    window.show();
    // Gives the bar its real place near the bottom of the 900 high window, on which the
    // accessory's share of the height depends.
    column->activate();
    EXPECT_EQ(bar.iconTile(), nullptr);
    EXPECT_EQ(bar.findChildren<QAbstractButton*>().size(), 1);
    auto* start = bar.findChild<SorvelButton*>("plan.next.start");
    EXPECT_EQ(start->accessibleName(), QStringLiteral("Start the next task"));
    EXPECT_EQ(start->width(), bar.panel()->width() - 8 - 6); // under the accessory at full width

    ThemeEnvironment::shared().setTextSize(TextSize::accessibility1);
    column->activate();
    // Lets the layout requests posted by the text size change run before heights are read.
    QApplication::processEvents();
    // QScrollArea puts its content widget under the viewport, and the accessory sits one level
    // further down, inside that content widget.
    EXPECT_EQ(accessory->parentWidget()->parentWidget(), bar.accessoryArea()->viewport());
    EXPECT_LT(bar.accessoryArea()->height(), 400);
    EXPECT_GE(bar.accessoryArea()->height(), 44);
    // The window is declared after the bar and so is destroyed first, deleting its children. The
    // bar lives on the stack and must leave the window before that, or it would be destroyed
    // twice.
    bar.setParent(nullptr);
}

} // namespace
} // namespace sorvel
