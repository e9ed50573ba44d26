/*
 * Drives the onboarding controls (option picker, chips, goal date, reminders, curriculum match,
 * track step, question-bank card) and checks what they show and what they write. A typical test
 * fills the fixture's shared draft or sets a reply handler on its onboarding repository, shows one
 * control, works it by clicks, keys or direct calls, then reads the draft, the widgets found by
 * object name or the repository's call log. Loads, searches and confirmations answer
 * asynchronously, so tests wait with processEventsUntil before they look. Where a test changes the
 * draft behind a view, it calls refresh() and then settle() before reading the screen. Dates are
 * counted in UTC days from the fixture's clock, so the expected day numbers are offsets from that
 * clock's today.
 */
#include "OnboardingScreenFixture.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "SorvelFeatureOnboarding/Materials/QuestionBankChoiceCard.h"
#include "SorvelFeatureOnboarding/Pickers/ChipSelections.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerView.h"
#include "SorvelFeatureOnboarding/Pickers/StudyOptionPickerViewModel.h"
#include "SorvelFeatureOnboarding/Steps/CurriculumMatchSection.h"
#include "SorvelFeatureOnboarding/Steps/OnboardingGoalDateView.h"
#include "SorvelFeatureOnboarding/Steps/DailyTimeSection.h"
#include "SorvelFeatureOnboarding/Steps/RemindersStepView.h"
#include "SorvelFeatureOnboarding/Steps/StudyOptionDatesView.h"
#include "SorvelFeatureOnboarding/Steps/TrackStepView.h"
#include "support/HeldCall.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QApplication>
#include <QScrollArea>
#include <QPointer>
#include <QTest>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <atomic>
#include <cmath>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using OnboardingControls = OnboardingScreenTest;

OnboardingStudyOption option(const QString& id, const QString& title, const QString& category, const QString& code = {})
{
    // The title doubles as the subject name and the category goes into parent, the field the
    // picker groups by. With no code given the option can be found by its title alone.
    return {.id = id, .title = title, .code = code, .subjectName = title, .parent = category, .provider = QStringLiteral("Board")};
}

// Keeps the order of the categories, so comparing the result with a list checks the sorting as
// well as the content.
QStringList names(const QList<StudyOptionPickerViewModel::Category>& categories)
{
    QStringList result;
    for (const auto& category : categories)
        result << category.name;
    return result;
}

// Like names(), this keeps order and duplicates, so an option listed twice would fail the
// comparison.
QStringList titles(const QList<OnboardingStudyOption>& options)
{
    QStringList result;
    for (const auto& each : options)
        result << each.title;
    return result;
}

// ---- the study option catalogue ----

TEST_F(OnboardingControls, TheCatalogueLoadsThenOrdersTheKnownCategoriesFirstAndTheRestByCodePoint)
{
    // The reply comes in the reverse of the expected order, so a model that left it as received
    // would fail. The lower-case "art" has to end up last: by code point 'a' is 97 and 'Z' is 90,
    // whereas an order that ignores case would put "art" before "Zoology".
    onboarding->onStudyOptions = [] {
        return QList{option("1", "Botany", "art"), option("2", "Zoo keeping", "Zoology"), option("3", "VAT", "Tax"),
                     option("4", "Pilot", "Aviation")};
    };
    StudyOptionPickerViewModel model(onboarding);
    EXPECT_TRUE(model.isLoading()) << "a picker shows loading before its first load";
    // An optional tells "not answered yet" from "answered with false", so the wait ends on a
    // failed load too and the next check reports it.
    std::optional<bool> loaded;
    model.load([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.has_value(); }));
    EXPECT_TRUE(*loaded);
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(names(model.categories()), (QStringList{"Aviation", "Tax", "Zoology", "art"}));
}

TEST_F(OnboardingControls, SearchIgnoresCaseAndAccentsAndOpensCollapsedCategories)
{
    // Each option differs in how it can be found: the first by title or code, the second through
    // its accents, the third by a code that shares no text with its title.
    onboarding->onStudyOptions = [] {
        return QList{option("acca", "ACCA Applied Skills", "Tax", "ACCA-AS"), option("med", "Médecine légale", "Medicine"),
                     option("faa", "Private pilot", "Aviation", "FAA-8083")};
    };
    StudyOptionPickerViewModel model(onboarding);
    bool done = false;
    model.load([&](bool) { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // Categories start open, so one toggle folds this one. The fold is kept through the searches
    // below and checked again at the end.
    model.toggleCategory(QStringLiteral("Tax"));
    EXPECT_FALSE(model.isExpanded(QStringLiteral("Tax")));

    // The cases cover trimmed blanks together with a query typed without accents ("  medecine "),
    // upper case with an accent, a match on the code alone ("faa-8083") and no match. The empty
    // query returns every option in the order the repository sent them, not in category order: Tax
    // comes before Aviation here.
    const struct {
        const char* query;
        QStringList found;
    } cases[] = {
        {"acca", {"ACCA Applied Skills"}},
        {"  medecine ", {"Médecine légale"}},
        {"MÉDECINE", {"Médecine légale"}},
        {"faa-8083", {"Private pilot"}},
        {"nothing like it", {}},
        {"", {"ACCA Applied Skills", "Médecine légale", "Private pilot"}},
    };
    for (const auto& [query, found] : cases) {
        SCOPED_TRACE(query);
        // The queries are narrow literals holding UTF-8 text, so they are decoded as UTF-8.
        // Reading them as Latin-1 would turn the É of MÉDECINE into two other characters.
        model.setSearchText(QString::fromUtf8(query));
        EXPECT_EQ(titles(model.filteredOptions()), found);
    }
    // A search opens the folded category for display without forgetting that it was folded:
    // clearing the text brings the fold back. A model that changed the stored fold while searching
    // would fail the last check.
    model.setSearchText(QStringLiteral("acca"));
    EXPECT_TRUE(model.isExpanded(QStringLiteral("Tax"))) << "a search shows what it found";
    model.setSearchText({});
    EXPECT_FALSE(model.isExpanded(QStringLiteral("Tax")));
}

TEST_F(OnboardingControls, AFailedLoadKeepsTheCatalogueLoadedBefore)
{
    bool fails = false;
    // The handler reads the flag at each call, so the same handler answers the first load and
    // fails the second.
    onboarding->onStudyOptions = [&] {
        if (fails)
            throw SorvelError::network(QStringLiteral("offline"));
        return QList{option("1", "Pilot", "Aviation")};
    };
    StudyOptionPickerViewModel model(onboarding);
    std::optional<bool> loaded;
    model.load([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.has_value(); }));
    fails = true;
    // Without this reset the value left by the first load would end the next wait at once, and the
    // checks would run before the second load had answered.
    loaded.reset();
    model.load([&](bool ok) { loaded = ok; });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(model.errorMessage(), QStringLiteral("Study options could not load."));
    // The error message and the earlier options stand side by side: a failed reload reports its
    // failure and leaves the list usable.
    EXPECT_EQ(titles(model.options()), QStringList{"Pilot"});
}

// ---- small rules of the controls ----

// A card the step gives the keyboard to (the first of a new step) looks as it did without it: a
// ring of its own drawn at every focus read as a selection. The keyboard's ring comes by Tab.
TEST_F(OnboardingControls, AChoiceCardWithTheKeyboardDrawsNoRingOfItsOwn)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // Something else in the window has to be able to hold the focus, or the card could already
    // have it when the resting picture is taken.
    auto* before = new QLineEdit;
    layout->addWidget(before);
    auto* card = new OnboardingChoiceCard({.fill = Theme::Colors::surface(), .selectedFill = Theme::Colors::accent(),
                                           .stroke = Theme::Colors::border(), .minimumHeight = 52});
    layout->addWidget(card);
    host.resize(300, 140);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Focus is moved with OtherFocusReason both here and for the card, because the rule is about
    // focus given by code. Focus by Tab may draw a ring, so a Tab reason would test another case.
    before->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_FALSE(card->hasFocus());
    // The picture without focus is the reference. The later comparison is of whole images, so a
    // single pixel of a ring or a changed border fails it.
    const QImage resting = card->grab().toImage();
    card->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(card->hasFocus());
    EXPECT_EQ(card->grab().toImage(), resting);
}

TEST(OnboardingControlRules, ChipColumnsFollowTheWidth)
{
    // The pairs sit on the edges: 289 still gives one column and 290 gives two, and 439 gives two
    // while 450 gives three. A width of 0, as before the first layout, still gives one column, so
    // code that divides by the count does not meet a zero.
    const std::pair<int, int> cases[] = {{0, 1}, {289, 1}, {290, 2}, {300, 2}, {439, 2}, {450, 3}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(ChipSelectionGrid::columnsForWidth(width), columns) << width;
}

TEST(OnboardingControlRules, ConfidenceShowsAsWholePercentsWithinRange)
{
    // Percents are cut, not rounded: 0.456 gives 45 and 0.999 gives 99, so 100 is not shown for a
    // match that is less than certain. Values outside 0 to 1 are clamped, 1.7 to 100 and -0.2 to
    // 0. NaN has to be handled before the conversion to an integer, which C++ leaves undefined for
    // it; it shows as 0, while infinity shows as 100.
    const std::pair<double, qint64> cases[] = {{1.7, 100}, {-0.2, 0}, {0.456, 45}, {0.999, 99}, {0.9, 90},
                                               {std::numeric_limits<double>::quiet_NaN(), 0},
                                               {std::numeric_limits<double>::infinity(), 100}};
    for (const auto& [confidence, percent] : cases)
        EXPECT_EQ(CurriculumMatchSection::confidencePercent(confidence), percent) << confidence;
}

TEST(OnboardingControlRules, ReminderHoursShowWithTwoDigits)
{
    // A one-digit hour gets a leading zero, 6 becoming "06:00"; the minutes are fixed at zero.
    EXPECT_EQ(RemindersStepView::hourText(6), QStringLiteral("06:00"));
    EXPECT_EQ(RemindersStepView::hourText(18), QStringLiteral("18:00"));
}

// ---- the chips on screen ----

TEST_F(OnboardingControls, TheChipGridFlowsIntoTheColumnsThatFit)
{
    // The chosen value lives in the test and the grid reaches it through the two functions of the
    // binding, so a click can be checked here without asking the grid.
    std::optional<QString> chosen;
    auto* grid = show(new ChipSelectionGrid(Binding<std::optional<QString>>{[&] { return chosen; },
                                                                            [&](const std::optional<QString>& v) { chosen = v; }}));
    grid->setOptions({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}, {"d", "Delta"}});
    for (const auto& [width, columns] : {std::pair{289, 1}, {300, 2}, {450, 3}}) {
        // The height is asked for the new width first, because fewer columns need more rows: four
        // chips take four rows at one column and two rows at two or three.
        grid->resize(width, grid->heightForWidth(width));
        settle();
        EXPECT_EQ(grid->columnCount(), columns) << width;
    }
    // The loop leaves the grid at three columns, so the chip at index 2 closes the first row. Its
    // value "c" is written through the binding, not its title "Gamma".
    QTest::mouseClick(grid->chips().at(2), Qt::LeftButton, {}, grid->chips().at(2)->rect().center());
    EXPECT_EQ(chosen, QStringLiteral("c"));
}

// Both pickers, built once they are in the window (as a step builds them on its first redraw): their
// chips are one Tab stop where the picker stands, walked by the arrows as a radio group's (an arrow
// from the chosen chip chooses the one it reaches), and a choice that changes the chips' words (the
// goal chips lose their second lines) keeps the same chips, the keyboard on the one chosen.
template <typename Picker>
void checkThePickerKeepsItsPlaceAndTheKeyboard(const char* kind)
{
    // The trace names the picker type in a failure, since both runs share these lines. A failed
    // ASSERT returns from this function alone, so the second picker is still checked when the
    // first one stops early.
    SCOPED_TRACE(kind);
    std::optional<QString> chosen;
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* before = new QLineEdit;
    auto* picker = new Picker(Binding<std::optional<QString>>{[&] { return chosen; }, [&](const std::optional<QString>& v) { chosen = v; }});
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(picker);
    layout->addWidget(after);
    host.resize(320, 400);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Keyboard focus follows the active window, and showing a window does not make it active on
    // every platform. Without this call QApplication::focusWidget() could be null and the key
    // clicks below would have no target.
    QApplication::setActiveWindow(&host);
    // The first two chips carry a second line and Gamma has none. The later call with the same
    // three values drops those lines, which is how the words change while the choices stay.
    picker->setOptions({{"a", "Alpha", QStringLiteral("first")}, {"b", "Beta", QStringLiteral("second")}, {"c", "Gamma"}});
    QCoreApplication::processEvents();
    // This list of pointers is kept to compare identity later: equal lists mean the very same
    // widgets, not just chips with equal text.
    const QList<OnboardingChoiceCard*> chips = picker->chips();
    ASSERT_EQ(chips.size(), 3);
    before->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    // Two Tabs start from the field before the picker. The first reaches chips[0] and the second
    // has to leave the group for the field after it; if each chip were its own stop, the second
    // would land on chips[1].
    for (int tab = 0; tab < 2; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{chips[0], after})) << "the chips are one Tab stop where the picker stands";
    // Shift+Tab returns to the first chip, as nothing is chosen yet. Once a choice exists, the
    // same key is expected to come back to the chosen chip instead.
    QTest::keyClick(after, Qt::Key_Backtab);
    QTest::keyClick(chips[0], Qt::Key_Space);
    EXPECT_EQ(chosen, QStringLiteral("a"));
    // The arrow chooses only when it starts from the chosen chip, so the picker reads the choice
    // of "a" back through the binding before the arrow is pressed.
    picker->refresh();
    QCoreApplication::processEvents();
    QTest::keyClick(chips[0], Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), chips[1]);
    EXPECT_EQ(chosen, QStringLiteral("b")) << "an arrow from the chosen chip chooses the one it reaches";
    QTest::keyClick(chips[1], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), chips[1]) << "Shift+Tab comes back to the chosen chip";

    // Space on the chip that is already chosen leaves the choice at "b": the chips act as a radio
    // group, where a second press does not clear the value.
    chips[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips[1], Qt::Key_Space);
    EXPECT_EQ(chosen, QStringLiteral("b"));
    // The values are again a, b and c, so the picker has to update its chips in place. Building
    // new ones would drop the keyboard focus along with the old widgets, and the pointer
    // comparison below would fail.
    picker->setOptions({{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}});
    QCoreApplication::processEvents();
    EXPECT_EQ(picker->chips(), chips) << "the same chips show the new words";
    EXPECT_EQ(QApplication::focusWidget(), chips[1]) << "the keyboard stays on the chip chosen";
    EXPECT_TRUE(chips[1]->isChecked());
    EXPECT_EQ(chips[0]->accessibleName(), QStringLiteral("Alpha"));

    // Here the set of values differs, so the picker builds new chips even though "a" is in both
    // lists. The pointers in the old list must not be used after this line; the checks ask the
    // picker for its chips again.
    picker->setOptions({{"x", "Other"}, {"a", "Alpha"}});
    ASSERT_EQ(picker->chips().size(), 2);
    QCoreApplication::processEvents();
    // Starting from the field before the picker shows that the new chips were put into the Tab
    // chain at the old place, and not appended behind the last field.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker->chips().first()) << "new values: the new chips take the picker's place";
}

TEST_F(OnboardingControls, ThePickersKeepTheirPlaceInTabOrderAndTheKeyboardOnTheChipChosen)
{
    checkThePickerKeepsItsPlaceAndTheKeyboard<FullWidthChipSelection>("one chip per row");
    checkThePickerKeepsItsPlaceAndTheKeyboard<ChipSelectionGrid>("the grid");
}

// ---- the goal date ----

TEST_F(OnboardingControls, WithoutAnExamTheSheetStartsTomorrowAndWritesOnlyOnDone)
{
    // No exam date is set, so the view offers the button that opens a sheet, and the inline date
    // part is absent.
    draft.noMaterialsYet = true;
    auto* view = show(new OnboardingGoalDateView(context(), QStringLiteral("When is your exam?")));
    EXPECT_EQ(shown(QStringLiteral("onboarding.goalDate")), nullptr);
    ASSERT_TRUE(click(QStringLiteral("onboarding.goalDate.choose")));
    auto* calendar = shown<QCalendarWidget>(QStringLiteral("onboarding.goalDate.sheetCalendar"));
    ASSERT_NE(calendar, nullptr);
    // Both the preselected day and the earliest day are tomorrow, counted from the fixture's clock
    // in UTC. Using the machine's own date would make the check depend on when and where it runs.
    const QDate tomorrow = clock->now().toUTC().date().addDays(1);
    EXPECT_EQ(calendar->selectedDate(), tomorrow);
    EXPECT_EQ(calendar->minimumDate(), tomorrow);
    EXPECT_FALSE(shown<QAbstractButton>(QStringLiteral("onboarding.goalDate.done"))->isEnabled())
        << "the day shown first is not one the learner chose";

    // Esc closes the sheet and writes nothing.
    QTest::keyClick(view->sheet(), Qt::Key_Escape);
    // The closed sheet is looked for only after pending events have run. The write counter then
    // shows that opening and cancelling did not touch the draft, not even with the preselected
    // day.
    settle();
    EXPECT_EQ(shown(QStringLiteral("onboarding.goalDate.sheet")), nullptr);
    EXPECT_EQ(writes, 0);

    ASSERT_TRUE(click(QStringLiteral("onboarding.goalDate.choose")));
    // The sheet was closed and opened again, so its calendar is looked up anew; the pointer from
    // the first opening is not reused.
    calendar = shown<QCalendarWidget>(QStringLiteral("onboarding.goalDate.sheetCalendar"));
    // Tomorrow plus 29 days is today plus 30, which is why the draft is expected to hold
    // dayKey(30). Picking a day is also what enables Done.
    calendar->setSelectedDate(tomorrow.addDays(29));
    ASSERT_TRUE(click(QStringLiteral("onboarding.goalDate.done")));
    EXPECT_EQ(draft.primaryExamDate(), dayKey(30));
    // Done has written the draft, and refresh() makes the view read it. With a date ahead, the
    // view swaps the button for the inline date, so exactly one of the two is on screen.
    view->refresh();
    settle();
    EXPECT_NE(shown(QStringLiteral("onboarding.goalDate")), nullptr) << "a date ahead shows inline";
    EXPECT_EQ(shown(QStringLiteral("onboarding.goalDate.choose")), nullptr);
}

// On a scrolling step the wheel over the inline calendar scrolls the step and leaves its month.
TEST_F(OnboardingControls, TheWheelOverTheInlineCalendarScrollsTheStep)
{
    // The date is written before the view exists, so the view opens with its inline calendar and
    // no sheet is needed.
    OnboardingGoalDateView::setGoalDate(context(), clock->now().toUTC().date().addDays(40));
    auto* page = new QScrollArea;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // The empty space above and below is at least 1500 pixels in a window 700 high, so the page
    // can scroll either way and the calendar can be brought into view with room left to move down.
    column->addSpacing(600);
    auto* view = new OnboardingGoalDateView(context(), QStringLiteral("When is your exam?"));
    column->addWidget(view);
    column->addSpacing(900);
    page->setWidget(content);
    page->setWidgetResizable(true);
    show(page, QSize(600, 700));
    auto* calendar = shown<QCalendarWidget>(QStringLiteral("onboarding.goalDate.calendar"));
    ASSERT_NE(calendar, nullptr);
    page->ensureWidgetVisible(calendar);
    settle();
    // Both values are read after the page has been moved to the calendar, so the later difference
    // comes from the wheel alone.
    const int scrolled = page->verticalScrollBar()->value();
    const int month = calendar->monthShown();
    // The calendar shows its days in an item view, and such a view gets wheel events on its
    // viewport. Sending the event there follows the path of a real wheel over the days; sending it
    // to the calendar itself would bypass that inner widget.
    QWidget* days = calendar->findChild<QAbstractItemView*>()->viewport();
    const QPointF at = days->rect().center();
    // An angle delta of -120 is one notch of an ordinary wheel turned toward the user, which
    // scrolls down. That is why the scroll bar's value has to grow.
    QWheelEvent wheel(at, days->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(days, &wheel);
    settle();
    EXPECT_EQ(calendar->monthShown(), month) << "the months stay";
    EXPECT_GT(page->verticalScrollBar()->value(), scrolled) << "the step scrolls down";
}

TEST_F(OnboardingControls, WithoutMaterialsTheExamDateSuggestsWhenReadingsFinish)
{
    // The suggested day lies four fifths of the way to the exam: 30 days give 24, 3 days give 2.4
    // and so day 2, and 1 day gives 0.8 and so day 1. The last case keeps the suggestion from
    // falling on today when the exam is tomorrow.
    const struct {
        int examIn;
        int readingsFinishIn;
    } cases[] = {{30, 24}, {3, 2}, {1, 1}};
    for (const auto& [examIn, finishIn] : cases) {
        SCOPED_TRACE(examIn);
        // Each case starts from a blank draft, so a suggestion or an exam date from the case
        // before cannot take part in the result.
        draft = OnboardingDraft{};
        draft.noMaterialsYet = true;
        OnboardingGoalDateView::setGoalDate(context(), clock->now().toUTC().date().addDays(examIn));
        EXPECT_EQ(draft.primaryExamDate(), dayKey(examIn));
        EXPECT_EQ(draft.reviewStartDate, dayKey(finishIn));
        EXPECT_TRUE(draft.reviewStartDateIsSuggested);
    }
}

// ---- the goal step ----

TEST_F(OnboardingControls, TheExamTextChoosesTheKnownExamChip)
{
    // The complete draft is moved to the exam track and its exam cleared, so the goal field asks
    // for an exam and starts with nothing typed.
    draft = readyToSubmitDraft();
    draft.studyTrack = OnboardingStudyTrack::professional_exam;
    draft.professionalExamType.reset();
    auto* view = show(new TrackStepView({.context = context()}));
    ASSERT_NE(view->goalField(), nullptr);
    // "cfa level 2" counts as the known exam CFA in spite of its case and the words after it.
    // "CFAX" does not, although it begins with the same letters: the name has to stand as a word
    // of its own. In both cases the draft keeps the text exactly as typed, and the known exam is
    // worked out from it.
    const struct {
        const char* typed;
        std::optional<QString> exam;
    } cases[] = {{"cfa level 2", QStringLiteral("CFA")}, {"CFAX", std::nullopt}};
    for (const auto& [typed, exam] : cases) {
        SCOPED_TRACE(typed);
        // Selecting the whole text makes the first key replace it; otherwise "CFAX" would be
        // appended to the text of the case before.
        view->goalField()->selectAll();
        QTest::keyClicks(view->goalField(), QString::fromUtf8(typed));
        settle();
        EXPECT_EQ(draft.professionalExamType, QString::fromUtf8(typed));
        EXPECT_EQ(draft.knownProfessionalExam(), exam);
    }
}

TEST_F(OnboardingControls, AGoalTextLongerThanTheLimitIsCutWithoutSplittingAnEmoji)
{
    draft = readyToSubmitDraft();
    draft.studyTrack = OnboardingStudyTrack::professional_exam;
    draft.professionalExamType.reset();
    auto* view = show(new TrackStepView({.context = context()}));
    view->goalField()->setFocus();
    // 99 units, then an emoji of two: the emoji would pass the limit and goes whole.
    QTest::keyClicks(view->goalField(), QString(99, QLatin1Char('a')));
    // Typed as one key event: the test library's key clicks take ASCII only.
    QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\U0001F600"));
    QApplication::sendEvent(view->goalField(), &emoji);
    settle();
    // The emoji is a surrogate pair, so 99 + 2 = 101 units would pass the limit of 100. Cutting at
    // exactly 100 would leave half a pair, which is not a valid character, so the text stays at
    // 99.
    EXPECT_EQ(draft.professionalExamType, QString(99, QLatin1Char('a')));
    // One unit is still free after the emoji was refused: "b" fills it as the hundredth and "c" is
    // dropped, which gives a size of 100.
    QTest::keyClicks(view->goalField(), QStringLiteral("bc"));
    settle();
    EXPECT_EQ(draft.professionalExamType->size(), 100);
}

// ---- the reminders ----

TEST_F(OnboardingControls, AnHourOutsideThePickerShowsAsTextWithNoItemChosen)
{
    // The hour 6 is valid but not among the picker's choices. The time text must still show it,
    // and the picker must select nothing, because selecting a nearby item would misstate the
    // stored hour.
    int hour = 6;
    auto* view = show(new RemindersStepView(
        {.reminderHour = Binding<int>{[&] { return hour; }, [&](int value) { hour = value; }}, .showsHourPicker = true}));
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.reminders.time"))->text(), QStringLiteral("06:00"));
    ASSERT_NE(view->hourPicker(), nullptr);
    EXPECT_EQ(view->hourPicker()->currentIndex(), -1);
    // The email line and the hour picker are alternatives, so with the picker on screen that line
    // must not exist.
    EXPECT_EQ(shown(QStringLiteral("onboarding.reminders.email")), nullptr);

    view->hourPicker()->setFocus();
    // From index -1 the Down key moves to index 0, so the binding receives the first of the
    // offered hours. Until that key the hour outside the list stays as it was.
    QTest::keyClick(view->hourPicker(), Qt::Key_Down);
    settle();
    EXPECT_EQ(hour, RemindersStepView::reminderHourChoices().first());
}

TEST_F(OnboardingControls, WithoutPushTheDayIsShownAsEmails)
{
    // showsHourPicker is not set here, and the step then builds no picker. The hour is shown as
    // text, together with an email line that names the subject.
    int hour = 8;
    auto* view = show(new RemindersStepView({.reminderHour = Binding<int>{[&] { return hour; }, [&](int value) { hour = value; }},
                                             .subjectName = QStringLiteral("Biology")}));
    EXPECT_EQ(view->hourPicker(), nullptr);
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.reminders.email"))->text(), QStringLiteral("Next in Biology: your next task"));
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.reminders.time"))->text(), QStringLiteral("08:00"));
}

// ---- the curriculum match ----

TEST_F(OnboardingControls, TheCurriculumSearchSendsTwoHundredCharactersAndAppliesOnlyASureMatch)
{
    // The display name is the id in upper case, so a check can tell which of the two was used.
    const auto match = [](const QString& id, double confidence, const QString& source = {}) {
        return OnboardingCurriculumMatch{.curriculum = {.id = id, .displayName = id.toUpper()}, .confidence = confidence, .source = source};
    };
    // A match at 0.9 is applied without asking, and 0.89 is just offered. At 0.69 a candidate is
    // hidden, unless its source is "alias-exact", which gets it listed in spite of the low number.
    // Other tests here list candidates at 0.8, so the bar for listing lies above 0.69 and not
    // above 0.8.
    const struct {
        OnboardingCurriculumResolution reply;
        bool applied;
        QStringList listed;
    } cases[] = {
        {{.autoMatch = match("sure", 0.9)}, true, {}},
        {{.autoMatch = match("close", 0.89)}, false, {"close"}},
        {{.candidates = {match("weak", 0.69), match("alias", 0.69, "alias-exact")}}, false, {"alias"}},
    };
    for (const auto& [reply, applied, listed] : cases) {
        SCOPED_TRACE(listed.join(',').toStdString());
        draft = OnboardingDraft{};
        // The subject is 250 characters long while the logged call is expected to carry 200, so
        // the cut happens before the request and not in the draft.
        draft.courseSchedules = {{.subjectName = QString(250, QLatin1Char('x'))}};
        onboarding->onResolve = [reply](const QString&) { return reply; };
        auto* section = show(new CurriculumMatchSection({.context = context(), .repository = onboarding}));
        section->search();
        // search() returns before the reply is in, and isResolving() turns false once the section
        // has dealt with it. Reading the draft or the log earlier would race with the call.
        ASSERT_TRUE(processEventsUntil([&] { return !section->isResolving(); }));
        section->refresh();
        settle();
        EXPECT_EQ(onboarding->log.calls().last(), QStringLiteral("resolve ") + QString(200, QLatin1Char('x')));
        // The draft keeps the whole reply in each case, also when nothing is applied, because the
        // candidates are shown from it. The curriculum id is set only for the sure match.
        EXPECT_EQ(draft.curriculumInference, reply);
        EXPECT_EQ(draft.inferredCurriculumId.has_value(), applied);
        EXPECT_EQ(shown(QStringLiteral("onboarding.curriculum.candidate.weak")), nullptr);
        for (const QString& id : listed)
            EXPECT_NE(shown(QStringLiteral("onboarding.curriculum.candidate.") + id), nullptr) << id.toStdString();
    }
}

// The section's parts are keyed: the same matches shown again keep the keyboard on the control it
// is on, and a match that goes hands it to the one in its place.
TEST_F(OnboardingControls, TheCurriculumMatchesKeepTheKeyboardAsTheyAreShownAgain)
{
    const auto match = [](const QString& id) {
        return OnboardingCurriculumMatch{.curriculum = {.id = id, .displayName = id.toUpper()}, .confidence = 0.8, .source = {}};
    };
    draft = OnboardingDraft{};
    draft.courseSchedules = {{.subjectName = QStringLiteral("Biology")}};
    onboarding->onResolve = [&](const QString&) { return OnboardingCurriculumResolution{.candidates = {match("first"), match("second")}}; };
    auto* section = show(new CurriculumMatchSection({.context = context(), .repository = onboarding}));
    // The test reads the application's focus widget, which needs this window to be the active one.
    QApplication::setActiveWindow(section->window());
    section->search();
    ASSERT_TRUE(processEventsUntil([&] { return !section->isResolving(); }));
    section->refresh();
    settle();
    QWidget* second = shown(QStringLiteral("onboarding.curriculum.candidate.second"));
    ASSERT_NE(second, nullptr);
    // The button's name does not contain the candidate's id, so it is looked up inside the second
    // candidate and not on the whole screen. The QPointer turns null when its widget is destroyed,
    // so a rebuilt button with the same name cannot pass for this one.
    const QPointer<QWidget> confirm = second->findChild<QWidget*>(QStringLiteral("onboarding.curriculum.confirm"));
    ASSERT_TRUE(confirm);
    // Focus is given together with its ring, so the test can also check that the ring moves along
    // when the focus has to change hands.
    KeyboardConventions::giveKeyboardWithRing(confirm);
    section->refresh();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), confirm.data()) << "shown again";
    // The second match is taken out of the draft directly, and refresh() then removes its part
    // along with the focused button. The keyboard has to go on to the control now standing in that
    // place, with its ring, and not be left nowhere.
    draft.curriculumInference = OnboardingCurriculumResolution{.candidates = {match("first")}};
    section->refresh();
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("onboarding.curriculum.reject")) << "the part in its place";
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

TEST_F(OnboardingControls, AFailedCurriculumSearchShowsItsMessageAndRetries)
{
    // Counted on the search's worker, read here.
    std::atomic<int> calls = 0;
    // The first call throws and later ones return an empty resolution. An empty answer counts as a
    // success without matches, so the error has to be gone after the retry.
    onboarding->onResolve = [&](const QString&) -> OnboardingCurriculumResolution {
        if (++calls == 1)
            throw SorvelError::network(QStringLiteral("offline"));
        return {};
    };
    draft.courseSchedules = {{.subjectName = QStringLiteral("Biology")}};
    auto* section = show(new CurriculumMatchSection({.context = context(), .repository = onboarding}));
    section->search();
    ASSERT_TRUE(processEventsUntil([&] { return !section->isResolving(); }));
    settle();
    EXPECT_TRUE(section->inferenceError().has_value());
    ASSERT_TRUE(click(QStringLiteral("onboarding.curriculum.retry")));
    // The count reaches 2 as soon as the retry begins, so on its own it would end the wait while
    // the call is still running. Both conditions together mean the second answer has been taken
    // in.
    ASSERT_TRUE(processEventsUntil([&] { return calls == 2 && !section->isResolving(); }));
    EXPECT_FALSE(section->inferenceError().has_value());
}

} // namespace

namespace {

// ---- the catalogue on screen ----

class OnboardingPickerScreen : public OnboardingScreenTest {
protected:
    // Shows the picker bound to this class's selections and records its two outputs. Anything a
    // test puts into selections beforehand is what the picker finds chosen, and onStudyOptions has
    // to be set before this call for the first load to use it.
    StudyOptionPickerView* picker()
    {
        return show(new StudyOptionPickerView(
            Binding<QList<OnboardingStudySelection>>{[this] { return selections; },
                                                     [this](const QList<OnboardingStudySelection>& value) {
                                                         selections = value;
                                                         // Writes are counted apart from the value, so a
                                                         // write of an equal list would still be noticed.
                                                         ++selectionWrites;
                                                     }},
            onboarding, [this](bool available) { availability << available; }));
    }
    // Gives the ids in the order of the list, so the checks also cover the order in which options
    // were chosen.
    QStringList chosenIds() const
    {
        QStringList ids;
        for (const auto& each : selections)
            ids << each.id();
        return ids;
    }

    QList<OnboardingStudySelection> selections;
    int selectionWrites = 0;
    // Holds each report in order: false while the catalogue loads, then the outcome. The tests
    // therefore wait for the second entry to know that a load has finished.
    QList<bool> availability;
};

TEST_F(OnboardingPickerScreen, LoadingThenTheCatalogueWithTheChosenOptionsRefreshed)
{
    // The load stops at gate.pass() until the test calls gate.open(), which keeps the loading
    // state on screen long enough to be checked.
    Gate gate;
    onboarding->onStudyOptions = [&] {
        gate.pass();
        return QList{option("cfa", "CFA Level I", "Finance"), option("gone", "Gone", "Finance")};
    };
    // The first selection is known to the catalogue but has an outdated title; the second is not
    // in the catalogue. After the load the first is matched by its id and gets the new title, and
    // the second is removed.
    selections = {{.option = option("cfa", "CFA (old title)", "Finance")}, {.option = option("dropped", "Dropped", "Finance")}};
    picker();
    EXPECT_NE(shown(QStringLiteral("onboarding.studyOptions.loading")), nullptr);
    EXPECT_EQ(availability, QList<bool>{false});
    EXPECT_EQ(selectionWrites, 0) << "nothing is written before the catalogue is known";
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return availability.size() == 2; }));
    settle();
    EXPECT_EQ(availability, (QList<bool>{false, true}));
    EXPECT_EQ(shown(QStringLiteral("onboarding.studyOptions.loading")), nullptr);
    EXPECT_EQ(chosenIds(), QStringList{"cfa"}) << "an option the catalogue dropped goes";
    EXPECT_EQ(selections.first().option.title, QStringLiteral("CFA Level I"));
    // The count is that of the options listed, 2, and not of the one still chosen.
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.studyOptions.count"))->text(), QStringLiteral("2 options"));
}

TEST_F(OnboardingPickerScreen, AnEmptyCatalogueAndANoMatchSearchSayDifferentThings)
{
    onboarding->onStudyOptions = [] { return QList<OnboardingStudyOption>(); };
    auto* view = picker();
    ASSERT_TRUE(processEventsUntil([&] { return availability.size() == 2; }));
    settle();
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.studyOptions.empty"))->text(), QStringLiteral("No study options are available yet."));

    onboarding->onStudyOptions = [] { return QList{option("cfa", "CFA Level I", "Finance")}; };
    // The old reports are cleared, so a size of 2 once more means the second load has finished.
    // With the old entries left in, the wait would end before the new catalogue arrived.
    availability.clear();
    view->hide();
    view->show(); // every showing loads again
    ASSERT_TRUE(processEventsUntil([&] { return availability.size() == 2; }));
    QTest::keyClicks(view->searchField(), QStringLiteral("zoology"));
    // The text is awaited, not read once, because the list may take a moment to follow the typing.
    // The lookup can return null while the message is absent, so the pointer is tested first.
    ASSERT_TRUE(processEventsUntil([&] {
        auto* empty = shown<ThemedText>(QStringLiteral("onboarding.studyOptions.empty"));
        return empty && empty->text() == QStringLiteral("No matching study options. Try a subject or exam code.");
    }));
    // One option is loaded, yet the count reads 0: it follows the search and not the size of the
    // catalogue.
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.studyOptions.count"))->text(), QStringLiteral("0 options"));
}

TEST_F(OnboardingPickerScreen, AnExclusiveExamIsChosenAloneAndShowsItsJapaneseNotes)
{
    // Two separate flags are set: examOnly marks an option without study time, and exclusive is
    // the one that makes choosing it drop the others.
    OnboardingStudyOption exam = option("kokushi", "医師国家試験", "Medicine");
    exam.examOnly = true;
    exam.exclusive = true;
    onboarding->onStudyOptions = [exam] { return QList{option("cfa", "CFA Level I", "Finance"), exam}; };
    picker();
    ASSERT_TRUE(processEventsUntil([&] { return availability.size() == 2; }));
    settle();
    ASSERT_TRUE(click(QStringLiteral("onboarding.studyOptions.option.cfa")));
    EXPECT_EQ(chosenIds(), QStringList{"cfa"});
    // Choosing the exclusive exam replaces the selection made just before, so the list holds
    // "kokushi" alone and not both ids.
    ASSERT_TRUE(click(QStringLiteral("onboarding.studyOptions.option.kokushi")));
    EXPECT_EQ(chosenIds(), QStringList{"kokushi"});
    settle();
    auto* note = shown<ThemedText>(QStringLiteral("onboarding.studyOptions.examNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->locale().language(), QLocale::Japanese);
    ASSERT_TRUE(click(QStringLiteral("onboarding.studyOptions.option.kokushi")));
    EXPECT_EQ(chosenIds(), QStringList{}) << "a second tap takes it off";
}

// The categories and their options are keyed parts: folding a category by Space keeps the keyboard
// on its header, choosing an option by Space keeps it on the option, and a typed letter makes only
// the options that came, never the others again.
TEST_F(OnboardingPickerScreen, FoldingAndChoosingByTheKeyboardKeepItWhereItIsAndATypedLetterMakesNothingAgain)
{
    // Both options sit in one category, so a single header folds them, and both titles contain an
    // F, which the search at the end relies on.
    onboarding->onStudyOptions = [] { return QList{option("cfa", "CFA Level I", "Finance"), option("frm", "FRM Part I", "Finance")}; };
    auto* view = picker();
    ASSERT_TRUE(processEventsUntil([&] { return availability.size() == 2; }));
    settle();
    QApplication::setActiveWindow(view->window());
    // The name and the ring are checked together: a row that was rebuilt and given focus without
    // its ring would pass a check by name alone.
    const auto keyboardOn = [](const QString& name) {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == name && KeyboardConventions::hasRing(focus);
    };
    const QString header = QStringLiteral("onboarding.studyOptions.category.Finance");
    ASSERT_NE(shown(header), nullptr);
    KeyboardConventions::giveKeyboardWithRing(shown(header));
    // Two presses fold the category and open it again. The key goes to whichever widget has the
    // focus, so a header that lost it after the first press is noticed, and the category ends up
    // open for the option rows used next.
    for (const char* fold : {"folded", "unfolded"}) {
        SCOPED_TRACE(fold);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_TRUE(keyboardOn(header));
    }
    const QString cfa = QStringLiteral("onboarding.studyOptions.option.cfa");
    ASSERT_NE(shown(cfa), nullptr);
    KeyboardConventions::giveKeyboardWithRing(shown(cfa));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(chosenIds(), QStringList{"cfa"});
    EXPECT_TRUE(keyboardOn(cfa)) << "chosen, it keeps the keyboard";
    // This pointer turns null if the row is destroyed. Typing "F" still matches "FRM Part I", so
    // the row has to survive the new filter; a list that is rebuilt on each letter would clear the
    // pointer even though an equal row is on screen.
    const QPointer<QWidget> frm = shown(QStringLiteral("onboarding.studyOptions.option.frm"));
    ASSERT_TRUE(frm);
    QTest::keyClicks(view->searchField(), QStringLiteral("F"));
    settle();
    EXPECT_TRUE(frm) << "a letter that keeps the option shown keeps its row";
}

// ---- the question-bank choice ----

TEST(OnboardingQuestionBank, OnlyAnAnswerKeyOfExactlyNoneMeansSuggestedAnswers)
{
    // The comparison is exact: "None" differs by its capital, a null string is present but not
    // equal, and an absent key says nothing about the answers. Just the first case may promise
    // suggested answers.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {QStringLiteral("none"), true}, {QStringLiteral("None"), false}, {QString(), false}, {std::nullopt, false}};
    for (const auto& [key, suggested] : cases)
        EXPECT_EQ(QuestionBankChoiceCard::explanation(QStringLiteral("Bank.pdf"), {.answerKey = key}).contains(QStringLiteral("we'll suggest answers")),
                  suggested)
            << key.value_or(QStringLiteral("(missing)")).toStdString();
}

TEST_F(OnboardingControls, TheQuestionBankButtonsHandTheirModeBackAndAFailedSaveShowsItsLine)
{
    QList<std::pair<SetFileQuestionBank::Mode, QString>> chosen;
    // The card is shown with an error from an earlier save, and its buttons have to keep working
    // beside it so the learner can try again.
    show(new QuestionBankChoiceCard({.fileHash = QStringLiteral("h1"),
                                     .fileName = QStringLiteral("Bank.pdf"),
                                     .saveError = QStringLiteral("We could not save your choice. Try again."),
                                     .choose = [&](SetFileQuestionBank::Mode mode, const QString& hash) { chosen.append({mode, hash}); }}));
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.questionBank.error"))->text(), QStringLiteral("We could not save your choice. Try again."));
    ASSERT_TRUE(click(QStringLiteral("onboarding.questionBank.practice")));
    ASSERT_TRUE(click(QStringLiteral("onboarding.questionBank.generate")));
    // The practice button stands for the verbatim mode and the other one for generate. Each click
    // hands over the file's hash, not its name, so the caller knows which file the choice belongs
    // to.
    EXPECT_EQ(chosen, (QList<std::pair<SetFileQuestionBank::Mode, QString>>{{SetFileQuestionBank::Mode::verbatim, "h1"},
                                                                            {SetFileQuestionBank::Mode::generate, "h1"}}));
}

} // namespace

namespace {

// ---- the dates of study options ----

class OnboardingDatesScreen : public OnboardingScreenTest {
protected:
    // Wraps plain options as selections and applies the whole list at once, so a second call
    // states the complete new choice and is not an addition to the first. The clock and UTC are
    // passed in because applying options also proposes dates.
    void choose(const QList<OnboardingStudyOption>& options)
    {
        QList<OnboardingStudySelection> chosen;
        for (const auto& each : options)
            chosen << OnboardingStudySelection{.option = each};
        draft.applyStudyOptionSelections(chosen, clock->now(), QTimeZone::utc());
    }
    QDate today() const { return clock->now().toUTC().date(); }
};

TEST_F(OnboardingDatesScreen, OneOptionAsksForTheExamAndTwoForATargetDate)
{
    // The question depends on how many options are chosen: one has its own exam, while several
    // share a target date.
    choose({option("cfa", "CFA", "Finance")});
    EXPECT_EQ(StudyOptionDatesView::goalQuestion(draft), QStringLiteral("When is your exam?"));
    choose({option("cfa", "CFA", "Finance"), option("frm", "FRM", "Finance")});
    EXPECT_EQ(StudyOptionDatesView::goalQuestion(draft), QStringLiteral("When is your target date?"));
}

TEST_F(OnboardingDatesScreen, TheSuggestedReadingFinishFollowsTheExamUntilTheLearnerPicksOne)
{
    choose({option("cfa", "CFA", "Finance")});
    // Choosing proposes an exam 55 days ahead, and the reading finish follows at four fifths of
    // that, day 44.
    EXPECT_EQ(draft.primaryExamDate(), dayKey(55)) << "choosing proposes an exam";
    EXPECT_EQ(draft.reviewStartDate, dayKey(44));
    auto* view = show(new StudyOptionDatesView({.context = context()}));

    OnboardingGoalDateView::setGoalDate(context(), today().addDays(30));
    view->refresh();
    settle();
    ASSERT_NE(shown(QStringLiteral("onboarding.studyOptions.readingFinish")), nullptr);
    EXPECT_NE(shown(QStringLiteral("onboarding.studyOptions.suggested")), nullptr);
    // The exam on day 30 moves the suggestion to day 24. The field accepts tomorrow up to the exam
    // day itself, so readings may end on the day of the exam but not today.
    EXPECT_EQ(view->readingFinish()->date(), today().addDays(24));
    EXPECT_EQ(view->readingFinish()->minimumDate(), today().addDays(1));
    EXPECT_EQ(view->readingFinish()->maximumDate(), today().addDays(30));

    // Day 60 gives 48. The stored suggestion is replaced because the learner has not picked a day
    // yet.
    OnboardingGoalDateView::setGoalDate(context(), today().addDays(60));
    view->refresh();
    settle();
    EXPECT_EQ(draft.reviewStartDate, dayKey(48)) << "a suggestion follows the exam";

    // Changing the field writes to the draft at once, without a refresh, and clears the suggested
    // flag. From here a new exam date no longer recalculates the day, as long as the day still
    // fits.
    view->readingFinish()->setDate(today().addDays(40));
    EXPECT_EQ(draft.reviewStartDate, dayKey(40));
    EXPECT_FALSE(draft.reviewStartDateIsSuggested);
    view->refresh();
    settle();
    EXPECT_EQ(shown(QStringLiteral("onboarding.studyOptions.suggested")), nullptr);
    OnboardingGoalDateView::setGoalDate(context(), today().addDays(50));
    EXPECT_EQ(draft.reviewStartDate, dayKey(40)) << "the learner's own day stays while it fits";
}

TEST_F(OnboardingDatesScreen, AnExamTomorrowLeavesAOneDayRangeAndExamOnlyOptionsAskNoDailyTime)
{
    choose({option("cfa", "CFA", "Finance")});
    OnboardingGoalDateView::setGoalDate(context(), today().addDays(1));
    // With the exam tomorrow the earliest and the latest day coincide. The range must still have a
    // value, since one day is left to choose; an empty range would take the field away.
    const auto range = StudyOptionDatesView::readingFinishRange(draft, clock->now(), QTimeZone::utc());
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, today().addDays(1));
    EXPECT_EQ(range->second, today().addDays(1));
    auto* view = show(new StudyOptionDatesView({.context = context()}));
    EXPECT_TRUE(view->dailyTime()->isVisible());

    OnboardingStudyOption exam = option("kokushi", "医師国家試験", "Medicine");
    exam.examOnly = true;
    // The new choice replaces the earlier option. With nothing but an exam-only option left, the
    // daily time part is hidden at the next refresh, while the widget itself remains available to
    // be asked.
    choose({exam});
    view->refresh();
    settle();
    EXPECT_FALSE(view->dailyTime()->isVisible()) << "exam-only options carry no study budget";
}

} // namespace

namespace {

// ---- confirming the curriculum ----

class OnboardingCurriculumScreen : public OnboardingScreenTest {
protected:
    // The draft has to be filled before this call, because the section is built from it and
    // settled before it is returned.
    CurriculumMatchSection* section()
    {
        auto* shownSection = show(new CurriculumMatchSection({.context = context(), .repository = onboarding}));
        settle();
        return shownSection;
    }
    // A confidence of 0.8 is high enough to be listed and too low to be applied by itself, so the
    // tests have a candidate that needs a confirmation.
    static OnboardingCurriculumResolution offering(const QString& id)
    {
        return {.candidates = {{.curriculum = {.id = id, .displayName = id.toUpper()}, .confidence = 0.8}}};
    }
    // Clicks confirm, waits for the reply and redraws, so the caller can read the screen straight
    // away. A failed ASSERT leaves this helper but not the test that called it.
    void confirmAndWait(CurriculumMatchSection* shownSection)
    {
        ASSERT_TRUE(click(QStringLiteral("onboarding.curriculum.confirm")));
        ASSERT_TRUE(processEventsUntil([&] { return !shownSection->isResolving(); }));
        shownSection->refresh();
        settle();
    }
};

TEST_F(OnboardingCurriculumScreen, TheConfirmationSendsTheFirstScheduleElseTheCandidate)
{
    // With two schedules the name of the first is sent. Without schedules the candidate's display
    // name takes its place, "AP-BIO", which is the id in upper case as offering() builds it.
    const struct {
        QList<OnboardingSubjectSchedule> schedules;
        QString sent;
    } cases[] = {
        {{{.subjectName = "Cell Biology"}, {.subjectName = "Genetics"}}, "Cell Biology"},
        {{}, "AP-BIO"},
    };
    for (const auto& [schedules, sent] : cases) {
        SCOPED_TRACE(sent.toStdString());
        draft = OnboardingDraft{};
        draft.courseSchedules = schedules;
        draft.curriculumInference = offering(QStringLiteral("ap-bio"));
        auto* shownSection = section();
        confirmAndWait(shownSection);
        // The log line holds the name that was sent, followed by the id of the confirmed
        // candidate.
        EXPECT_EQ(onboarding->log.calls().last(), QStringLiteral("confirm %1 ap-bio").arg(sent));
        EXPECT_EQ(draft.inferredCurriculumId, QStringLiteral("ap-bio"));
        EXPECT_NE(shown(QStringLiteral("onboarding.curriculum.name")), nullptr);
    }
}

TEST_F(OnboardingCurriculumScreen, NotThisClearsTheMatchAndALaterFailureReplacesTheMessage)
{
    draft.courseSchedules = {{.subjectName = QStringLiteral("Biology")}};
    draft.curriculumInference = offering(QStringLiteral("ap-bio"));
    // The counter gives each failure its own text, which shows that the second message replaces
    // the first instead of the old one staying on screen.
    int confirms = 0;
    onboarding->onConfirm = [&](const QString&, const QString&) -> OnboardingCurriculum {
        throw SorvelError::validation(++confirms == 1 ? QStringLiteral("First failure.") : QStringLiteral("Second failure."));
    };
    auto* shownSection = section();
    confirmAndWait(shownSection);
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.curriculum.error"))->text(), QStringLiteral("First failure."));
    confirmAndWait(shownSection);
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.curriculum.error"))->text(), QStringLiteral("Second failure."));
    // A failed confirmation leaves the curriculum id unset and the candidate in place, which is
    // what makes the second attempt possible.
    EXPECT_EQ(draft.inferredCurriculumId, std::nullopt);

    ASSERT_TRUE(click(QStringLiteral("onboarding.curriculum.reject")));
    settle();
    // Rejecting removes the whole stored reply, not just the candidate's row, so the match cannot
    // come back at the next refresh.
    EXPECT_EQ(draft.curriculumInference, std::nullopt);
    EXPECT_EQ(shown(QStringLiteral("onboarding.curriculum.candidate.ap-bio")), nullptr);
}

// The server's curriculum is the draft's: a reply that comes after the section (or the whole
// onboarding screen) closed still lands in the flow's draft, or else in the stored one.
TEST_F(OnboardingCurriculumScreen, AReplyAfterTheScreenClosedStillReachesTheDraft)
{
    // At 0.95 the match is above the bar for applying without a question, so a search that lands
    // in the draft also sets the curriculum id.
    const OnboardingCurriculumMatch sure{.curriculum = {.id = "sure", .displayName = "SURE"}, .confidence = 0.95};
    const OnboardingCurriculumResolution reply{.autoMatch = sure};
    const struct {
        const char* name;
        bool confirms;
        bool wholeScreen;
    } cases[] = {
        {"search, section closed", false, false},
        {"confirmation, section closed", true, false},
        {"search, onboarding closed", false, true},
        {"confirmation, onboarding closed", true, true},
    };
    for (const auto& [name, confirms, wholeScreen] : cases) {
        SCOPED_TRACE(name);
        // The handlers run on beyond the closing of the screen, so they share ownership of the
        // held call. It is made anew for each case, so its counts start at zero.
        const auto held = std::make_shared<HeldCall>();
        onboarding->onResolve = [held, reply](const QString&) {
            held->hold();
            return reply;
        };
        onboarding->onConfirm = [held](const QString&, const QString& id) {
            held->hold();
            return OnboardingCurriculum{.id = id, .displayName = id.toUpper()};
        };
        OnboardingDraft start;
        start.courseSchedules = {{.subjectName = QStringLiteral("Biology")}};
        start.materialFileNames = {QStringLiteral("Biology.pdf")};
        // The candidate stored here is what the confirmation cases confirm. The search cases have
        // to replace it with their own reply.
        start.curriculumInference = offering(QStringLiteral("ap-bio"));
        CurriculumMatchSection* shownSection = nullptr;
        // The whole screen works on its own copy of the draft, and its result is looked for in the
        // stored one. The section alone writes to the fixture's draft, which outlives it.
        if (wholeScreen) {
            host(start);
            shownSection = shown<CurriculumMatchSection>(QStringLiteral("onboarding.curriculum"));
        } else {
            draft = start;
            shownSection = section();
        }
        ASSERT_NE(shownSection, nullptr);
        if (confirms)
            shownSection->confirm(start.curriculumInference->candidates.first());
        else
            shownSection->search();
        // The call must be under way before the screen is closed. Closing sooner would test a
        // request that never started, and not a late reply.
        ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() == 1; }));
        // Destroys the window while the reply is still held back. shownSection must not be used
        // from here on.
        window.reset();
        held->answer();
        ASSERT_TRUE(processEventsUntil([&] { return held->answers() == 1; }));
        // A confirmation returns the id it was given, "ap-bio", while the search brings its own
        // match, "sure".
        const QString expected = confirms ? QStringLiteral("ap-bio") : QStringLiteral("sure");
        // Reads the draft afresh at each try. The stored draft may not exist yet, so it is tested
        // before its id is compared.
        const auto landed = [&] {
            const std::optional<OnboardingDraft> now = wholeScreen ? drafts->stored : std::optional(draft);
            return now && now->inferredCurriculumId == expected;
        };
        // The held call has returned by now, but its result still has to travel through the event
        // loop into the draft, so this is another wait and not a plain check.
        EXPECT_TRUE(processEventsUntil(landed));
        if (!confirms) {
            const std::optional<OnboardingDraft> now = wholeScreen ? drafts->stored : std::optional(draft);
            ASSERT_TRUE(now.has_value());
            EXPECT_EQ(now->curriculumInference, reply);
        }
    }
}

// ---- the goal's tracks ----

TEST_F(OnboardingControls, SwitchingTracksBringsBackWhatWasTypedForEach)
{
    draft = readyToSubmitDraft();
    auto* view = show(new TrackStepView({.context = context()}));
    // Clicks a chip by its index and redraws. value() gives null for an index out of range, so a
    // wrong index fails the check here instead of reading past the list.
    const auto pick = [&](int chip) {
        OnboardingChoiceCard* card = view->trackChips()->chips().value(chip);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
        view->refresh();
        settle();
    };
    ASSERT_EQ(view->goalField()->text(), QStringLiteral("Biology"));
    pick(1);
    EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam);
    // The field belongs to the track: the major "Biology" is not carried over as the name of an
    // exam, and it is still in the draft.
    EXPECT_EQ(view->goalField()->text(), QString());
    QTest::keyClicks(view->goalField(), QStringLiteral("MCAT"));
    // Going back to the first track checks both halves: the major was not overwritten by "MCAT",
    // and the field shows it again. The last switch checks the same for the exam.
    pick(0);
    EXPECT_EQ(draft.major, QStringLiteral("Biology"));
    EXPECT_EQ(view->goalField()->text(), QStringLiteral("Biology"));
    pick(1);
    EXPECT_EQ(draft.professionalExamType, QStringLiteral("MCAT"));
}

// "Have a PDF after all? Start over with an upload" clears the draft: with nothing given on the
// step it starts over at once; over a goal, an exam date or a daily time the learner gave it asks
// first, Keep Editing keeping all of it and Start Over starting over.
TEST_F(OnboardingControls, StartingOverAsksBeforeItClearsWhatTheLearnerGave)
{
    // The first case gives nothing beyond what starting without materials fills in itself, so
    // those values alone must not raise the question. Each of the others changes one field, which
    // shows that any one of them is enough to ask.
    const struct {
        const char* name;
        std::function<void(OnboardingDraft&)> give;
        bool asks;
    } cases[] = {
        {"nothing given after No PDF yet", [](OnboardingDraft&) {}, false},
        {"an exam named", [](OnboardingDraft& d) { d.professionalExamType = QStringLiteral("MCAT"); }, true},
        {"another track", [](OnboardingDraft& d) { d.studyTrack = OnboardingStudyTrack::other; }, true},
        {"a daily time", [](OnboardingDraft& d) { d.targetStudyHoursPerDay = 2; }, true},
        {"study days", [](OnboardingDraft& d) { d.weeklyStudyDays = 3; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draft = OnboardingDraft{};
        draft.startWithoutMaterials(clock->now(), QTimeZone::utc());
        c.give(draft);
        // A copy from before the click, so the check after Cancel compares with what was given and
        // not with values written out again.
        const OnboardingDraft given = draft;
        int startedOver = 0;
        show(new TrackStepView({.context = context(), .onChooseMaterials = [&] { ++startedOver; }}));
        ASSERT_TRUE(click(QStringLiteral("onboarding.track.startOver")));
        settle();
        if (!c.asks) {
            EXPECT_EQ(startedOver, 1);
            EXPECT_EQ(shown(QStringLiteral("onboarding.track.startOverQuestion")), nullptr);
            continue;
        }
        EXPECT_EQ(startedOver, 0) << "started over without a word";
        // The question opens after the click has returned, so its button is awaited.
        ASSERT_TRUE(processEventsUntil([&] { return shown<QAbstractButton>(QStringLiteral("onboarding.track.startOverQuestion.cancel")); }));
        ASSERT_TRUE(click(QStringLiteral("onboarding.track.startOverQuestion.cancel")));
        // The first question has to be gone before the button is clicked again, or the next lookup
        // could find parts of the old one.
        ASSERT_TRUE(processEventsUntil([&] { return !shown(QStringLiteral("onboarding.track.startOverQuestion.cancel")); }));
        EXPECT_EQ(startedOver, 0);
        EXPECT_EQ(draft.professionalExamType, given.professionalExamType);
        EXPECT_EQ(draft.targetStudyHoursPerDay, given.targetStudyHoursPerDay);
        ASSERT_TRUE(click(QStringLiteral("onboarding.track.startOver")));
        ASSERT_TRUE(processEventsUntil([&] { return shown<QAbstractButton>(QStringLiteral("onboarding.track.startOverQuestion.confirm")); }));
        ASSERT_TRUE(click(QStringLiteral("onboarding.track.startOverQuestion.confirm")));
        // The count is exactly 1: neither the first click, nor the cancel, nor the second opening
        // of the question started over by itself.
        EXPECT_EQ(startedOver, 1);
    }
}

TEST_F(OnboardingControls, AnExamNamedByTheUploadShowsAsACardUntilChange)
{
    OnboardingMaterialFile file = stagedFile(QStringLiteral("Review.pdf"), QStringLiteral("h1"));
    // The exam name found in the file equals the exam in the draft set below, so the step can show
    // it as known and need not ask.
    file.examName = QStringLiteral("USMLE Step 1");
    draft.setFirstUploadedSetId(QStringLiteral("set-1"));
    draft.setMaterialBatch({file});
    draft.professionalExamType = QStringLiteral("USMLE Step 1");
    auto* view = show(new TrackStepView({.context = context()}));
    // The test does not set the track anywhere; it follows from the exam of the uploaded file.
    EXPECT_EQ(draft.studyTrack, OnboardingStudyTrack::professional_exam) << "the upload's exam chooses the track";
    EXPECT_TRUE(view->showsCurriculumCard());
    EXPECT_NE(shown(QStringLiteral("onboarding.track.curriculum")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("onboarding.track.tracks")), nullptr);
    // The card and the track chips stand in for each other. Change switches to the chips, so a
    // learner can correct an exam that was read wrongly from the upload.
    ASSERT_TRUE(click(QStringLiteral("onboarding.track.change")));
    settle();
    EXPECT_FALSE(view->showsCurriculumCard());
    EXPECT_NE(shown(QStringLiteral("onboarding.track.tracks")), nullptr);
}

} // namespace
