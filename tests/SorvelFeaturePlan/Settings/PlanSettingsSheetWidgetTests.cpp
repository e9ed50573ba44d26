/*
 * Builds the real PlanSettingsSheet over the fake port and a manual clock, finds its controls by
 * object name and works them as a learner would. SheetFixture seeds the server, shows the sheet,
 * which loads the settings, and then clears the call log, so a test sees just the calls its own
 * clicks cause. The tests cover keyboard landing, layout at small sizes, error and partial-save
 * notes, and confirmations. Geometry is read after pending events and layouts have been run, since
 * sizes are stale before that.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsChoiceList.h"
#include "SorvelFeaturePlan/Settings/PlanSettingsSheet.h"

#include "SorvelFeaturePlan/Settings/FakePlanSettingsPort.h"
#include "support/TestSupport.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;
using sorvel::testing::FakePlanSettingsPort;
using sorvel::testing::processEventsUntil;

namespace {

struct SheetFixture {
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    FakePlanSettingsPort port;
    int saves = 0;
    int dismissals = 0;
    // Last member, so the sheet goes before the port and the counters that it refers to.
    std::unique_ptr<PlanSettingsSheet> sheet{};

    // The subject actions here succeed at once and leave no trace in port.calls, unlike resetting
    // progress, which goes through the port.
    explicit SheetFixture(PlanSettingsSection section = PlanSettingsSection::plan)
    {
        LearningPlanConfig config;
        config.examDate = QStringLiteral("2026-06-03");
        config.timeZone = QStringLiteral("UTC");
        config.weeklyStudyDays = 5;
        port.server = LearningPlanSettingsSnapshot::make(7, config, 20);
        port.serverBudget = 60;
        port.snapshotValue = SubjectPlanSnapshot{};
        sheet = std::make_unique<PlanSettingsSheet>(
            &port, [this] { ++dismissals; }, [this] { ++saves; },
            SubjectSettingsActions{.subjectTitle = QStringLiteral("Biology"),
                                   .rename = [](const QString&, ActionCompletion done) { done(nullptr); },
                                   .delete_ = [](ActionCompletion done) { done(nullptr); }},
            section, PlanSettingsSheetModel::Platform{clock, [] { return QTimeZone::utc(); }});
        sheet->resize(600, 900);
        // Showing the sheet triggers the first load. The log is cleared after it, so this order
        // matters.
        sheet->show();
        port.calls.clear();
    }

    template <class T>
    T* find(const QString& name) const
    {
        // Searches the whole widget tree and returns null when no child has both the name and the
        // type, so tests assert the result before relying on it.
        return sheet->findChild<T*>(name);
    }

    // Matches any subclass of QAbstractButton, so tests need not know which button type the sheet
    // uses.
    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }
};

} // namespace

// Opened on a section, the sheet lands the keyboard on that section's first field, not on Done.
TEST(PlanSettingsSheetWidget, EachSectionOpensOnItsFirstField)
{
    const std::pair<PlanSettingsSection, const char*> sections[] = {
        {PlanSettingsSection::general, "subjectSettings.name"},
        {PlanSettingsSection::plan, "subjectSettings.examDate"},
        {PlanSettingsSection::flashcards, "subjectSettings.newCardsPerDay"},
    };
    for (const auto& [section, field] : sections) {
        SCOPED_TRACE(field);
        SheetFixture f(section);
        // Declared outside the wait so that the failure message can name the widget last found.
        QWidget* landing = nullptr;
        // The landing stop may settle only after events have run, so it is looked up again on each
        // pass.
        EXPECT_TRUE(processEventsUntil([&] {
            landing = KeyboardConventions::landingStopIn(f.sheet.get());
            return landing && landing->objectName() == field;
        })) << "lands on " << (landing ? landing->objectName().toStdString() : "nothing");
    }
}

TEST(PlanSettingsSheetWidget, ExamDateAndDailyTimeAreSavedInOrder)
{
    SheetFixture f;
    auto* save = f.button(QStringLiteral("subjectSettings.save"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->text(), QStringLiteral("No changes"));
    EXPECT_FALSE(save->isEnabled());

    auto* exam = f.find<QDateEdit>(QStringLiteral("subjectSettings.examDate"));
    ASSERT_TRUE(exam);
    EXPECT_EQ(exam->date(), QDate(2026, 6, 3));
    // The clock stands at 10 March, and an exam has to be after today.
    EXPECT_EQ(exam->minimumDate(), QDate(2026, 3, 11)) << "from tomorrow on";
    exam->setDate(QDate(2026, 7, 1));
    auto* daily = f.find<DailyStudyTimeControl>(QStringLiteral("subjectSettings.dailyTime"));
    ASSERT_TRUE(daily);
    // 2 hours is 120 minutes, the value in the budget call below.
    daily->picker()->segments().at(3)->click(); // 2 hr
    EXPECT_EQ(save->text(), QStringLiteral("Save changes"));
    ASSERT_TRUE(save->isEnabled());
    save->click();

    EXPECT_EQ(f.port.calls, (QStringList{"updateStudyBudget 120 refresh=0", "savePlanSettings preserve=1"}));
    ASSERT_TRUE(f.port.lastUpdate);
    EXPECT_EQ(f.port.lastUpdate->examDate, QStringLiteral("2026-07-01"));
    EXPECT_EQ(f.saves, 1);
    // The close waits on the manual clock. The pause must have begun before time is advanced, or
    // it would never end.
    ASSERT_TRUE(f.clock->waitForSleepers(1));
    f.clock->advance(700ms);
    EXPECT_TRUE(processEventsUntil([&] { return f.dismissals == 1; }));
}

TEST(PlanSettingsSheetWidget, InASmallWindowEveryPageKeepsItsControlsWhole)
{
    SheetFixture f;
    f.sheet->resize(640, 576); // what a 900 by 600 window leaves a sheet
    auto* scroll = f.find<QScrollArea>(QStringLiteral("subjectSettings.scroll"));
    for (const PlanSettingsSection section : allPlanSettingsSections) {
        f.sheet->model()->setSection(section);
        QApplication::processEvents();
        // Runs the page's layout now; without it the heights could still be those of the section
        // shown before.
        scroll->widget()->layout()->activate();
        // A page shorter than the viewport is stretched to fill it, hence the larger of the two
        // heights. Sizing for the tallest section instead would fail this on the shorter ones.
        EXPECT_EQ(scroll->widget()->height(), std::max(scroll->widget()->heightForWidth(scroll->widget()->width()),
                                                      scroll->viewport()->height()))
            << "the page is as tall as the chosen section needs, no more: " << int(section);
        if (section == PlanSettingsSection::learning) {
            auto* list = f.find<PlanSettingsChoiceList>(QStringLiteral("subjectSettings.learningApproach"));
            // Row text can wrap, so the height needed depends on the width the row was given.
            for (QAbstractButton* row : list->rows())
                EXPECT_GE(row->height(), row->heightForWidth(row->width())) << "a row is not cut";
        }
        if (section == PlanSettingsSection::flashcards) {
            auto* field = f.find<QLineEdit>(QStringLiteral("subjectSettings.newCardsPerDay"));
            // The field sits inside a parent that must keep its full preferred height, or its
            // edges would be cut.
            EXPECT_EQ(field->parentWidget()->height(), field->parentWidget()->sizeHint().height());
        }
    }
}

TEST(PlanSettingsSheetWidget, AConflictShowsTheCalloutAndReloadBringsTheServersSettings)
{
    SheetFixture f;
    f.sheet->resize(640, 576);
    f.port.otherDeviceSaves = true;
    auto* days = f.find<SorvelSegmentedControl>(QStringLiteral("subjectSettings.studyDays"));
    ASSERT_TRUE(days);
    // Index 0 is 3 days and index 2 is 5, so the selected index tells the draft from the stored
    // value later on.
    days->segments().at(0)->click(); // 3 days
    f.button(QStringLiteral("subjectSettings.save"))->click();

    auto* callout = f.find<QWidget>(QStringLiteral("subjectSettings.error"));
    ASSERT_TRUE(callout);
    QApplication::processEvents();
    f.sheet->layout()->activate();
    EXPECT_FALSE(f.find<QScrollArea>(QStringLiteral("subjectSettings.scroll"))->isAncestorOf(callout))
        << "beside the save button, in view whatever the scroll position";
    EXPECT_TRUE(callout->isVisible());
    // Maps the callout into the sheet's coordinates and requires all of it to lie inside, since
    // isVisible() is also true for a widget that is partly cut off.
    EXPECT_TRUE(f.sheet->rect().contains(QRect(callout->mapTo(f.sheet.get(), QPoint(0, 0)), callout->size())));
    auto* conflict = f.find<ThemedText>(QStringLiteral("subjectSettings.conflict"));
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->text(), QStringLiteral("Latest server revision: 12. Your draft remains unchanged."));
    EXPECT_EQ(days->selectedIndex(), 0) << "the draft stays";
    auto* reload = f.button(QStringLiteral("subjectSettings.reload"));
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->text(), QStringLiteral("Reload latest settings"));

    f.port.calls.clear();
    reload->click();
    EXPECT_EQ(f.port.calls, (QStringList{"loadStudyBudget", "loadPlanSettings"}));
    // Looked up afresh, because the callout leaves the sheet once the error is cleared and the
    // earlier pointers may no longer be valid.
    EXPECT_FALSE(f.find<QWidget>(QStringLiteral("subjectSettings.error")));
    EXPECT_EQ(days->selectedIndex(), 2) << "5 days, as stored";
    EXPECT_EQ(f.dismissals, 0);
}

TEST(PlanSettingsSheetWidget, APartialSaveNamesWhatWasSaved)
{
    SheetFixture f(PlanSettingsSection::flashcards);
    f.port.budgetFails = true;
    auto* field = f.find<QLineEdit>(QStringLiteral("subjectSettings.newCardsPerDay"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("20"));
    // Selecting first makes the typed keys replace the stored 20 rather than add to it.
    field->selectAll();
    // Goes in key by key, as a learner types, and the letter is dropped on the way: 12a3 becomes
    // 123.
    QTest::keyClicks(field, QStringLiteral("12a3"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    f.sheet->model()->setSection(PlanSettingsSection::plan);
    // The first segment differs from the stored 60 minutes, so the budget counts as changed and
    // its write is the one that fails.
    f.find<DailyStudyTimeControl>(QStringLiteral("subjectSettings.dailyTime"))->picker()->segments().at(0)->click();
    f.button(QStringLiteral("subjectSettings.save"))->click();

    auto* note = f.find<QWidget>(QStringLiteral("subjectSettings.partialSave"));
    ASSERT_TRUE(note);
    bool named = false;
    // The note may hold several texts, so the sentence is looked for in each. Plan settings are
    // not listed as unsaved, because nothing in them was changed.
    for (auto* text : note->findChildren<ThemedText*>())
        named |= text->text().endsWith(QStringLiteral("Saved: new cards per day. Not saved: daily study time."));
    EXPECT_TRUE(named);
    // The new-card target was stored before the budget failed, so the field still shows it.
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    EXPECT_EQ(f.dismissals, 0);
}

TEST(PlanSettingsSheetWidget, RowsStayDisabledUntilSettingsLoadAndFollowTheForm)
{
    SheetFixture f(PlanSettingsSection::learning);
    // As after a failed first load.
    f.port.loaded.reset();
    f.port.error = QStringLiteral("Couldn't load the plan settings right now.");
    emit f.port.changed();
    auto* approaches = f.find<PlanSettingsChoiceList>(QStringLiteral("subjectSettings.learningApproach"));
    ASSERT_TRUE(approaches);
    EXPECT_FALSE(approaches->isEnabled());
    EXPECT_EQ(f.button(QStringLiteral("subjectSettings.reload"))->text(), QStringLiteral("Try loading settings again"));

    f.button(QStringLiteral("subjectSettings.reload"))->click();
    EXPECT_TRUE(approaches->isEnabled());
    auto* sourceOnlyNote = f.find<QWidget>(QStringLiteral("subjectSettings.sourceOnlyNote"));
    // isHidden() tells whether the note itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(sourceOnlyNote->isHidden());
    approaches->rows().at(2)->click();
    EXPECT_FALSE(sourceOnlyNote->isHidden());
    approaches->rows().at(0)->click();
    EXPECT_TRUE(sourceOnlyNote->isHidden());
    // isVisibleTo() also counts hidden parents up to the sheet, so the check holds whether the row
    // or a container around it is hidden.
    EXPECT_FALSE(f.find<QWidget>(QStringLiteral("subjectSettings.officialQuestions"))->isVisibleTo(f.sheet.get()))
        << "no unattempted question sections";
}

TEST(PlanSettingsSheetWidget, ResetAndDeleteAskFirst)
{
    SheetFixture f(PlanSettingsSection::general);
    // Opens the confirmation and nothing more. The reset call reaches the port after the confirm
    // button is clicked.
    f.button(QStringLiteral("subjectSettings.reset"))->click();
    QWidget* confirm = f.sheet->resetConfirmation();
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->window(), f.sheet->window()) << "a sheet of the window, as the dashboard asks";
    EXPECT_EQ(confirm->findChild<ThemedText*>(QStringLiteral("subjectSettings.resetConfirmation.title"))->text(),
              QStringLiteral("Reset all progress for this subject? This can't be undone."));
    confirm->findChild<QAbstractButton*>(QStringLiteral("subjectSettings.resetConfirmation.confirm"))->click();
    EXPECT_EQ(f.port.calls, (QStringList{"resetProgress"}));
    EXPECT_FALSE(f.button(QStringLiteral("subjectSettings.reset"))->isEnabled());

    // Works although the reset row is now disabled: click() does nothing on a disabled button, so
    // the confirmation below shows that the delete row stayed enabled.
    f.button(QStringLiteral("subjectSettings.delete"))->click();
    QWidget* remove = f.sheet->deleteConfirmation();
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->window(), f.sheet->window());
    remove->findChild<QAbstractButton*>(QStringLiteral("subjectSettings.deleteConfirmation.confirm"))->click();
    // The successful reset also has a close waiting on the clock, so the check allows for more
    // than the one dismissal that the delete causes.
    EXPECT_GE(f.dismissals, 1);
}

TEST(PlanSettingsChoiceListWidget, PressingARowChoosesItUnlessDisabled)
{
    // Declared before the list, whose binding reads and writes it by reference.
    int chosen = 0;
    PlanSettingsChoiceList list({{"One", "First"}, {"Two", "Second"}, {"Three", "Third"}},
                                Binding<int>{[&] { return chosen; }, [&](const int& index) { chosen = index; }});
    // The search covers nested children and subclasses of QFrame, QLabel among them, so a label
    // added to a row would change this count.
    EXPECT_EQ(list.findChildren<QFrame*>().size(), 2) << "a divider above every row after the first";
    list.rows().at(2)->click();
    EXPECT_EQ(chosen, 2);
    EXPECT_TRUE(list.rows().at(2)->isChecked());
    EXPECT_FALSE(list.rows().at(0)->isChecked());
    // Pressing the chosen row again keeps it chosen; it does not toggle off.
    list.rows().at(2)->click();
    EXPECT_EQ(chosen, 2);
    // Disabling the list disables its rows with it, and click() on a disabled button has no
    // effect.
    list.setEnabled(false);
    list.rows().at(1)->click();
    EXPECT_EQ(chosen, 2);

    PlanSettingsChoiceList single({{"Only", "Alone"}}, Binding<int>{[] { return 0; }, [](const int&) {}});
    EXPECT_TRUE(single.findChildren<QFrame*>().isEmpty());
}

// Whether or not the page runs past the sheet (a loading line that goes, a page that is picked), the
// section buttons and the page keep their width: nothing moves under the pointer as content settles.
TEST(PlanSettingsSheetWidget, TheSectionButtonsKeepTheirWidthWhetherOrNotThePageScrolls)
{
    SheetFixture f(PlanSettingsSection::general);
    auto* picker = f.find<SorvelSegmentedControl>(QStringLiteral("subjectSettings.section"));
    auto* scroll = f.find<QScrollArea>(QStringLiteral("subjectSettings.scroll"));
    ASSERT_TRUE(picker && scroll);
    // Runs the resize events first and then the layouts from the outside in, since the page can be
    // laid out correctly only once the sheet has its new size.
    const auto widths = [&] {
        QApplication::processEvents();
        f.sheet->layout()->activate();
        scroll->widget()->layout()->activate();
        QList<int> shown{scroll->viewport()->width()};
        for (QAbstractButton* segment : picker->segments())
            shown << segment->width();
        return shown;
    };
    f.sheet->resize(640, 2000);
    const QList<int> fits = widths();
    // Checked after widths(), which has settled the layout; before that the scroll range could
    // still belong to the old size. Together with the check at the smaller height, it proves that
    // the two measurements really cover both states.
    ASSERT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the page fits";
    // The width stays at 640 and just the height changes, so any difference in the widths would
    // come from the scroll bar.
    f.sheet->resize(640, 300);
    const QList<int> scrolls = widths();
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page runs past the sheet";
    EXPECT_EQ(scrolls, fits);
}
