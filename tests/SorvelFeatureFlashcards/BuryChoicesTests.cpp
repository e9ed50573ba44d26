// The bury days: study-day presets, the date sheet (on a manual clock, in a zone with a skipped and a
// repeated 04:00), and the undo toast's wait.
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendDateSheet.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Berlin serves the ordinary January days; Baku is used where the clock change falls on 04:00
// itself. Both are looked up by name in the system's zone data, and a missing entry gives an
// invalid zone rather than an error.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone baku("Asia/Baku");

QDateTime at(const QTimeZone& zone, int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

// Expected Baku moments are written in UTC because the wall time there is absent on one morning
// and doubled on another. QDateTime's == compares moments, so a UTC value equals a Baku one for
// the same instant: 05:00 at +05 is 00:00 UTC.
QDateTime utc(int year, int month, int day, int hour)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

} // namespace

TEST(BuryChoices, PresetsAndSheetBoundsFollowTheStudyDay)
{
    // Stops here, since date-times built on an invalid zone would make each comparison below
    // meaningless.
    ASSERT_TRUE(berlin.isValid() && baku.isValid()) << "the system's zone data is missing";
    // 6 January 2026 is a Tuesday.
    const struct {
        const char* name;
        QTimeZone zone;
        QDateTime now;
        // Starts of the study days 1, 3 and 7 after the current one. At Tuesday 02:00 the study
        // day is still Monday the 5th, so they fall on the 6th, 8th and 12th; from 04:00 exactly
        // they fall on the 7th, 9th and 13th.
        QDateTime tomorrow, in3, nextWeek;
        // The sheet opens 14 study days ahead and allows nothing before the next one: from Monday
        // the 5th that is the 19th and the 6th.
        QDate sheetDefault, sheetEarliest;
    } cases[] = {
        {"Tuesday 10:00", berlin, at(berlin, 2026, 1, 6, 10), at(berlin, 2026, 1, 7, 4), at(berlin, 2026, 1, 9, 4),
         at(berlin, 2026, 1, 13, 4), QDate(2026, 1, 20), QDate(2026, 1, 7)},
        {"Tuesday 02:00, before the day rolls over", berlin, at(berlin, 2026, 1, 6, 2), at(berlin, 2026, 1, 6, 4),
         at(berlin, 2026, 1, 8, 4), at(berlin, 2026, 1, 12, 4), QDate(2026, 1, 19), QDate(2026, 1, 6)},
        {"Tuesday 04:00 exactly", berlin, at(berlin, 2026, 1, 6, 4), at(berlin, 2026, 1, 7, 4), at(berlin, 2026, 1, 9, 4),
         at(berlin, 2026, 1, 13, 4), QDate(2026, 1, 20), QDate(2026, 1, 7)},
        // Baku, 28 March 2010: 04:00 jumps to 05:00, so the day starts at the first moment after the gap.
        {"a skipped 04:00", baku, at(baku, 2010, 3, 27, 10), utc(2010, 3, 28, 0), utc(2010, 3, 29, 23),
         utc(2010, 4, 2, 23), QDate(2010, 4, 10), QDate(2010, 3, 28)},
        // Baku, 31 October 2010: 05:00 goes back to 04:00; the first 04:00 (still +05) counts.
        {"a repeated 04:00", baku, at(baku, 2010, 10, 30, 10), utc(2010, 10, 30, 23), utc(2010, 11, 2, 0),
         utc(2010, 11, 6, 0), QDate(2010, 11, 13), QDate(2010, 10, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlashcardSuspendPresets::presetDate(c.now, 1, c.zone), c.tomorrow);
        // Days are counted on the calendar, not as 24 hours each: in the repeated 04:00 case,
        // tomorrow's start and the one two days later lie 49 hours apart.
        EXPECT_EQ(FlashcardSuspendPresets::presetDate(c.now, 3, c.zone), c.in3);
        EXPECT_EQ(FlashcardSuspendPresets::presetDate(c.now, 7, c.zone), c.nextWeek);
        EXPECT_EQ(FlashcardSuspendDateSheet::defaultDay(c.now, c.zone), c.sheetDefault);
        EXPECT_EQ(FlashcardSuspendDateSheet::earliestDay(c.now, c.zone), c.sheetEarliest);
    }
    // A picked day is 04:00 on it, wherever its 04:00 falls.
    EXPECT_EQ(FlashcardSuspendDateSheet::buryDate(QDate(2026, 1, 20), berlin), at(berlin, 2026, 1, 20, 4));
    // The same moments the presets give for these two mornings, so a day picked in the sheet and
    // "Tomorrow" agree even across a clock change.
    EXPECT_EQ(FlashcardSuspendDateSheet::buryDate(QDate(2010, 3, 28), baku), utc(2010, 3, 28, 0));
    EXPECT_EQ(FlashcardSuspendDateSheet::buryDate(QDate(2010, 10, 31), baku), utc(2010, 10, 30, 23));
}

TEST(BuryChoices, TheMenuReportsOnePresetOrOnlyThePick)
{
    // The texts expected below have English day names and a 12-hour time. The default locale is
    // process-wide, so the test sets it to C again at its end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QList<QDateTime> suspended;
    int picks = 0;
    FlashcardSuspendPresets presets;
    presets.onSuspend = [&](const QDateTime& until) { suspended.append(until); };
    presets.onPickDate = [&] { ++picks; };
    QMenu menu;
    presets.addTo(&menu, at(berlin, 2026, 1, 6, 10), berlin);

    QStringList texts;
    QList<QAction*> entries;
    for (QAction* action : menu.actions()) {
        texts.append(action->text());
        // The heading is a separator that carries text, so it is in texts but not in entries: six
        // texts, five entries, and entries[0] is "Tomorrow".
        if (!action->isSeparator())
            entries.append(action);
    }
    // Last, when the day turns: between midnight and 4:00 "Tomorrow" is the calendar's today.
    EXPECT_EQ(texts, QStringList({"Bury until", "Tomorrow\tWed, Jan 7", "In 3 days\tFri, Jan 9",
                                  "Next week\tTue, Jan 13", "Pick a date…", "Comes back at 4:00 AM, the study-day start."}));
    // Must hold before the indexing below, which reaches entries[4].
    ASSERT_EQ(entries.size(), 5);
    EXPECT_FALSE(entries[4]->isEnabled()) << "the note is no choice";
    entries[1]->trigger();
    EXPECT_EQ(suspended, QList<QDateTime>{at(berlin, 2026, 1, 9, 4)});
    EXPECT_EQ(picks, 0);
    // Picking a date only asks for the sheet: the list keeps the single date from "In 3 days".
    entries[3]->trigger();
    EXPECT_EQ(suspended.size(), 1);
    EXPECT_EQ(picks, 1);
    QLocale::setDefault(QLocale::c());
}

TEST(BuryChoices, TheSheetReportsThePickedDayOnceAndCancelReportsNothing)
{
    // At 02:00 the study day is still Monday the 5th, which gives the sheet's default of the 19th
    // and its minimum of the 6th.
    auto clock = std::make_shared<ManualClock>(at(berlin, 2026, 1, 6, 2));
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "Bury" : "Cancel");
        QList<QDateTime> reported;
        int dismissed = 0;
        FlashcardSuspendDateSheet sheet({.onSuspend = [&](const QDateTime& until) { reported.append(until); },
                                         .clock = clock,
                                         .zone = berlin,
                                         .startingDay = std::nullopt,
                                         .dismiss = [&] { ++dismissed; }});
        sheet.show();
        QCalendarWidget* calendar = sheet.calendar();
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 19));
        EXPECT_EQ(calendar->minimumDate(), QDate(2026, 1, 6)) << "before 04:00 today's study day is still ahead";
        // A day below the minimum is moved to the nearest allowed one, so the 2nd becomes the 6th.
        calendar->setSelectedDate(QDate(2026, 1, 2));
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 6)) << "no earlier day";
        // Picked in both passes, so Cancel is tried with a changed day that it must drop.
        calendar->setSelectedDate(QDate(2026, 2, 3));
        auto* button = sheet.findChild<QAbstractButton*>(confirm ? "flashcards.buryDate.bury" : "flashcards.buryDate.cancel");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The second click must not report again: the list expected below holds one date at most.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(reported, confirm ? QList<QDateTime>{at(berlin, 2026, 2, 3, 4)} : QList<QDateTime>{});
        // Only a lower bound, as the button was clicked twice.
        EXPECT_GE(dismissed, 1);
    }
}

TEST(BuryChoices, TheToastExpiresOnTheClockAndAnEqualRecordKeepsItsWait)
{
    auto clock = std::make_shared<ManualClock>();
    // In a window whose keyboard is elsewhere: the toast's own Undo would hold it.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(elsewhere);
    // Adding the toast to the window's layout makes the window its parent, which deletes it; hence
    // new without a delete.
    auto& toast = *new FlashcardBrowseUndoToast(clock);
    column->addWidget(&toast);
    window.show();
    elsewhere->setFocus();
    const FlashcardBrowseUndo first{FlashcardStateChange::bury(), {"a", "b"}};
    const FlashcardBrowseUndo second{FlashcardStateChange::unbury(), {"a"}};

    // The host's record, cleared by an expiry only while it still is the expiring one.
    std::optional<FlashcardBrowseUndo> held;
    const auto showRecord = [&](const FlashcardBrowseUndo& undo) {
        held = undo;
        // The expiry runs after this call has returned, so it keeps its own copy of the record,
        // while held is read as it stands at that moment.
        toast.show(undo, [] {}, [&, undo] {
            if (held == undo)
                held.reset();
        });
    };

    showRecord(first);
    // The toast must already be sleeping on the clock before it is advanced, or the step would not
    // count towards its wait.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(4));
    showRecord(first); // equal: the wait goes on
    settleOrFail();
    EXPECT_EQ(held, first);
    EXPECT_TRUE(toast.isVisible());
    // 4 + 2 makes the six seconds of the first showing. Had the equal record started a new wait,
    // four seconds would still be left.
    clock->advance(std::chrono::seconds(2));
    EXPECT_TRUE(processEventsUntil([&] { return !held; })) << "six seconds from the first showing";
    EXPECT_FALSE(toast.isVisible()) << "the toast goes with its undo";

    showRecord(first);
    ASSERT_TRUE(clock->waitForSleepers(1));
    // The clock isn't moved here. The expiry of the first record finds second in held, sees that
    // they differ and leaves it.
    showRecord(second); // the first wait ends at once, and the guard keeps the newer record
    settleOrFail();
    EXPECT_EQ(held, second);
    // Waits for the second record's own sleep, which needs its full six seconds.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(6));
    EXPECT_TRUE(processEventsUntil([&] { return !held; }));
}

// A record's six seconds run from when its toast comes on screen: a window not yet shown takes
// none of them, and the record posted again meanwhile gets no second time.
TEST(BuryChoices, TheToastsTimeRunsFromWhenItComesOnScreen)
{
    auto clock = std::make_shared<ManualClock>();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(elsewhere);
    auto* toast = new FlashcardBrowseUndoToast(clock);
    column->addWidget(toast);
    const FlashcardBrowseUndo record{FlashcardStateChange::bury(), {"a"}};
    int expiries = 0;
    toast->show(record, [] {}, [&] { ++expiries; });
    // Both calls pass a counting expiry, so a second wait for the same record would show up in the
    // count or in the requested sleeps.
    toast->show(record, [] {}, [&] { ++expiries; });
    settleOrFail();
    EXPECT_TRUE(clock->requestedSleeps().isEmpty()) << "no time runs before it is on screen";
    // Longer than the six seconds: a wait measured from the posting would be over by now.
    clock->advance(std::chrono::seconds(10));
    settleOrFail();
    EXPECT_EQ(expiries, 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keeps the keyboard off the toast's Undo, which would hold it past its time.
    elsewhere->setFocus();
    ASSERT_TRUE(clock->waitForSleepers(1));
    // Gives a second sleep the chance to be requested before they are counted.
    settleOrFail();
    EXPECT_EQ(clock->requestedSleeps().size(), 1) << "one time for one record";
    clock->advance(std::chrono::seconds(6));
    EXPECT_TRUE(processEventsUntil([&] { return expiries == 1; }));
    EXPECT_FALSE(toast->isVisible());
}

// The keyboard on the toast's Undo holds it past its six seconds: it goes, with its expiry, as the
// keyboard leaves; a record shown anew while it holds has time of its own.
TEST(BuryChoices, TheToastStaysWhileTheKeyboardIsOnItsUndo)
{
    auto clock = std::make_shared<ManualClock>();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(elsewhere);
    auto* toast = new FlashcardBrowseUndoToast(clock);
    column->addWidget(toast);
    window.resize(480, 240);
    window.show();
    window.activateWindow();
    // A widget has the keyboard only while its window is active; without this the focus set on
    // Undo below would not take effect yet.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int expiries = 0;
    toast->show(FlashcardBrowseUndo{FlashcardStateChange::bury(), {"a"}}, [] {}, [&] { ++expiries; });
    auto* undo = toast->findChild<QAbstractButton*>(QStringLiteral("flashcards.reviewer.setAsideUndo"));
    ASSERT_NE(undo, nullptr);
    undo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(6));
    // Waits until the toast has noticed that its time is up. Checked sooner, it would be visible
    // merely because the expiry had not been handled yet.
    ASSERT_TRUE(processEventsUntil([&] { return toast->overdue(); }));
    EXPECT_TRUE(toast->isVisible()) << "held through its time";
    EXPECT_EQ(expiries, 0);
    // The clock stays where it is: the focus leaving is enough to end an overdue toast and run its
    // expiry.
    elsewhere->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(processEventsUntil([&] { return expiries == 1; })) << "let go after its time ran out";
    EXPECT_FALSE(toast->isVisible());
}
