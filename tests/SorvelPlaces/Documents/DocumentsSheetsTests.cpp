// The documents sheets, menus, toast and cards offscreen, driven by mouse and keys; the sections
// sheet over a gmock plan repository.
#include "SorvelPlaces/Documents/DocumentsEditorRoute.h"
#include "SorvelPlaces/Documents/DocumentsFileSheet.h"
#include "SorvelPlaces/Documents/DocumentsHeaderCards.h"
#include "SorvelPlaces/Documents/DocumentsScheduleControls.h"
#include "SorvelPlaces/Documents/DocumentsScheduleDateSheet.h"
#include "SorvelPlaces/Documents/DocumentsScheduleUndoToast.h"
#include "SorvelPlaces/Documents/DocumentsSectionsSheet.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapTree.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowViewModel.h"
#include "SorvelFeatureDocuments/ShownWidgets.h"
#include "support/CaseNames.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QVBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::click;
using testing::shown;

// Looks through the menus below root and returns the first action with that name, or null.
// Triggering an action found this way works without opening its menu, but callers that use the
// result directly need the action to exist.
QAction* action(const QWidget& root, const QString& name)
{
    for (QMenu* menu : root.findChildren<QMenu*>())
        for (QAction* candidate : menu->actions())
            if (candidate->objectName() == name)
                return candidate;
    return nullptr;
}

// No exam and no review start, so only a file's own schedule can limit the days offered.
SetFileStudyCalendar calendar()
{
    return {.timeZone = QTimeZone("America/Chicago"), .studyDate = "2026-03-10"};
}

SetFile pdf()
{
    return {.id = "f1", .fileName = "Biology.pdf", .ingestState = SetFileIngestState::ready};
}

// The role is "practice", which the sheet shows as "Practice"; the role picker test relies on it
// being the current one.
SetFileSchedule schedule(std::optional<QString> finishBy = std::nullopt, std::optional<QString> buriedUntil = std::nullopt,
                         bool suspended = false)
{
    return {.sourceId = "f1", .finishBy = std::move(finishBy), .buriedUntil = std::move(buriedUntil),
            .isSuspended = suspended, .role = "practice"};
}

// Records what a file sheet hands out: schedule actions, source edits and tools land in three
// lists in the order they arrive, and the tests compare those lists.
class DocumentsSheetsTest : public ::testing::Test {
protected:
    // Objects passed to deleteLater() normally wait for an event loop. Sending these events here
    // deletes them while the locale and the lists are still alive, because members go after the
    // destructor's body.
    ~DocumentsSheetsTest() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Replaces the three recording callbacks in whatever inputs a test passes, so a test cannot
    // supply its own. They capture the fixture; the returned sheet is a local of the test and goes
    // before it.
    std::unique_ptr<DocumentsFileSheet> sheet(DocumentsFileSheet::Inputs inputs)
    {
        inputs.onSchedule = [this](const DocumentsScheduleAction& chosen) { actions_.append(chosen); };
        inputs.onSourceEdit = [this](const SetFileSourceEdit& edit) { edits_.append(edit); };
        inputs.onGenerate = [this](GenerationFlowTool tool) { tools_.append(tool); };
        auto view = std::make_unique<DocumentsFileSheet>(std::move(inputs));
        // Tall enough to give the rows of all groups room.
        view->resize(600, 1400);
        view->show();
        return view;
    }

    // Declared first, so the locale is in place before the test body makes a label, and it is the
    // last of these members to be destroyed.
    testing::DefaultLocale english_{QLocale(QLocale::English, QLocale::UnitedStates)};
    QList<DocumentsScheduleAction> actions_;
    QList<SetFileSourceEdit> edits_;
    QList<GenerationFlowTool> tools_;
};

// The two name lists need not cover the sheet: a block in neither list is not checked in that row.
struct BlocksCase {
    const char* name;
    std::optional<SetFileIngestStatus> status;
    bool excluded;
    bool outOfPlan;
    qint64 imported;
    std::optional<SetFileSchedule> schedule;
    QStringList shownNames;
    QStringList hiddenNames;
};

// Joins the recording fixture with a parameter, so that TEST_P bodies can call sheet().
class FileSheetBlocks : public DocumentsSheetsTest, public ::testing::WithParamInterface<BlocksCase> {};

TEST_P(FileSheetBlocks, ShowOnlyWhatHolds)
{
    const BlocksCase& c = GetParam();
    // The role source is given in each row, apart from the schedule, so the first row can have a
    // role but no schedule.
    auto view = sheet({.file = pdf(), .status = c.status, .isExcluded = c.excluded, .isOutOfPlan = c.outOfPlan,
                       .roleSource = schedule(), .schedule = c.schedule, .calendar = calendar(),
                       .importedQuestions = c.imported});
    for (const QString& name : c.shownNames)
        EXPECT_NE(shown(*view, name), nullptr) << name.toStdString();
    for (const QString& name : c.hiddenNames)
        EXPECT_EQ(shown(*view, name), nullptr) << name.toStdString();
}

// The index is ready while an analysis is still marked as running. The analysis has a detail text
// and the status has none, which is why the matching row expects one detail line and not the
// other.
SetFileIngestStatus analysed()
{
    SetFileIngestStatus status;
    status.indexState = SetFileIngestState::ready;
    status.label = "Ready";
    status.tone = SetFileIngestStatusTone::ready;
    SetFileAnalysisMark mark;
    mark.label = "Analyzing";
    mark.detail = "Checking the chapters";
    status.analysis = mark;
    return status;
}

SetFileIngestStatus processingStatus()
{
    SetFileIngestStatus status;
    status.indexState = SetFileIngestState::processing;
    status.label = "Processing";
    return status;
}

// Excluded wins over out of plan when both hold. A finish-by day of 2026-03-01 is past, so the
// schedule group stays but its status line goes. A suspended file with a return day hides
// generation and the line about coming back, and offers resume with a change of date. Imported
// questions show for a count of 3 and are hidden for 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSheetBlocks,
    ::testing::Values(
        BlocksCase{"no status",
                   std::nullopt, false, false, 0, std::nullopt,
                   {"documents.fileSheet.name", "documents.generate", "documents.fileGroup"},
                   {"documents.fileSheet.status", "documents.fileSheet.statusDetail", "documents.file.importedQuestions",
                    "documents.fileSheet.scheduleStatus", "documents.schedule"}},
        BlocksCase{"status with analysis", analysed(), false, false, 3, schedule(),
                   {"documents.fileSheet.status", "documents.fileSheet.analysisDetail", "documents.file.importedQuestions",
                    "documents.schedule"},
                   {"documents.fileSheet.statusDetail", "documents.fileSheet.scheduleStatus"}},
        BlocksCase{"excluded and out of plan", std::nullopt, true, true, 0, schedule(), {"documents.fileSheet.excluded"},
                   {"documents.fileSheet.notInPlan"}},
        BlocksCase{"out of plan", std::nullopt, false, true, 0, schedule(), {"documents.fileSheet.notInPlan"},
                   {"documents.fileSheet.excluded"}},
        BlocksCase{"past finish by", std::nullopt, false, false, 0, schedule("2026-03-01"), {"documents.schedule"},
                   {"documents.fileSheet.scheduleStatus", "documents.schedule.comesBack"}},
        BlocksCase{"suspended", std::nullopt, false, false, 0, schedule(std::nullopt, "2026-03-20", true),
                   {"documents.fileSheet.scheduleStatus", "documents.fileSheet.scheduleDetail", "documents.schedule.resume",
                    "documents.schedule.changeDate"},
                   {"documents.generate", "documents.tools", "documents.schedule.comesBack", "documents.schedule.bury"}},
        BlocksCase{"buried", std::nullopt, false, false, 0, schedule(std::nullopt, "2026-03-20"),
                   {"documents.fileSheet.scheduleDetail", "documents.schedule.comesBack", "documents.schedule.unbury",
                    "documents.schedule.clearDates"},
                   {"documents.schedule.suspend", "documents.schedule.bury"}}),
    testing::CaseName());

TEST_F(DocumentsSheetsTest, TheSheetsRowsHandTheirActions)
{
    // The two empty lambdas are enough: their rows depend on a callback being there, not on what
    // it does.
    auto view = sheet({.file = pdf(), .roleSource = schedule(), .canOcclude = true, .schedule = schedule(),
                       .calendar = calendar(), .onSections = [] {}, .onAskAboutFile = [] {}});
    for (const char* name : {"documents.generate.quiz", "documents.generate.flashcards", "documents.imageOcclusion",
                             "documents.generate.studyGuide", "documents.file.askAboutFile", "documents.importQuestions",
                             "documents.file.sections", "documents.schedule.finishBy", "documents.schedule.bury",
                             "documents.schedule.suspend", "documents.file.role", "documents.file.required",
                             "documents.deletePdf"})
        EXPECT_NE(shown(*view, name), nullptr) << name;
    // A generation row hands over its own tool and nothing else, so one click leaves one entry.
    click(shown(*view, "documents.generate.flashcards"));
    EXPECT_EQ(tools_, QList<GenerationFlowTool>{GenerationFlowTool::flashcards});
    // The fixture records the action but gives the sheet no new schedule. The sheet therefore
    // still shows an active file, and the finish-by and bury steps that follow find their rows.
    click(shown(*view, "documents.schedule.suspend"));
    click(shown(*view, "documents.schedule.finishBy"));
    // Bury's menu: a preset, then "Start on…".
    action(*view, "documents.schedule.bury.3")->trigger();
    // The preset gives a bury with its day, 2026-03-10 plus 3 days; this entry carries no day and
    // asks for the date sheet instead.
    action(*view, "documents.schedule.bury.pick")->trigger();
    using Kind = DocumentsScheduleAction::Kind;
    // Compared as a list, so the actions must arrive once and in the order of the steps above.
    EXPECT_EQ(actions_, (QList<DocumentsScheduleAction>{DocumentsScheduleAction::of(Kind::suspend),
                                                         DocumentsScheduleAction::of(Kind::pickFinishBy),
                                                         DocumentsScheduleAction::bury("2026-03-13"),
                                                         DocumentsScheduleAction::of(Kind::pickBuryDate)}));
    // Days do fit here, so the menu has its note and lacks the line that explains why none fits.
    EXPECT_NE(action(*view, "documents.schedule.bury.note"), nullptr);
    EXPECT_EQ(action(*view, "documents.schedule.bury.noFit"), nullptr);
    // The current role sends nothing; another sends its edit; so does the switch.
    EXPECT_EQ(static_cast<DocumentsMenuRow*>(shown(*view, "documents.file.role"))->value(), "Practice");
    // The file's role is already practice, and choosing it again must not send an edit.
    action(*view, "documents.role.practice")->trigger();
    EXPECT_TRUE(edits_.isEmpty());
    action(*view, "documents.role.reference")->trigger();
    // The file says nothing about being required, and the switch starts on, so the first toggle
    // turns it off.
    auto* required = shown<QCheckBox>(*view, "documents.file.required");
    ASSERT_NE(required, nullptr);
    EXPECT_TRUE(required->isChecked());
    // Driven by Space and not by a click, to show that the switch works from the keyboard.
    required->setFocus();
    QTest::keyClick(required, Qt::Key_Space);
    // One edit for the role and one for the switch; an edit for the unchanged role would show up
    // here as a third.
    EXPECT_EQ(edits_, (QList<SetFileSourceEdit>{SetFileSourceEdit::role("reference"), SetFileSourceEdit::required(false)}));
    // The course context role has a label but is not offered as a choice.
    EXPECT_EQ(action(*view, "documents.role.course_context"), nullptr);
}

// Each group of the sheet's rows is one Tab stop that Down and Up walk.
TEST_F(DocumentsSheetsTest, EachGroupOfRowsIsOneTabStopThatTheArrowsWalk)
{
    // No schedule is passed, so the sheet has just the three groups listed below.
    auto view = sheet({.file = pdf(), .roleSource = schedule(), .canOcclude = true, .calendar = calendar(),
                       .onSections = [] {}, .onAskAboutFile = [] {}});
    view->activateWindow();
    // Qt reports no focus widget while the window is inactive, so the key checks have to wait for
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(sorvelRowGroupsTabbedRowByRow(view.get()), QList<SorvelRowGroup*>{}) << "groups crossed a Tab a row";
    // Gives an empty name when nothing has the focus, so a lost focus fails a comparison instead
    // of reading through null.
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // Rows in the order Down should reach them. A group needs at least two, because the check
    // after Up reads the last row but one.
    const QStringList groups[] = {
        {"documents.generate.quiz", "documents.generate.flashcards", "documents.imageOcclusion", "documents.generate.studyGuide"},
        {"documents.file.askAboutFile", "documents.importQuestions", "documents.file.sections"},
        {"documents.file.role", "documents.file.required", "documents.deletePdf"},
    };
    for (const QStringList& rows : groups) {
        SCOPED_TRACE(rows.first().toStdString());
        ASSERT_NE(shown(*view, rows.first()), nullptr);
        // Starts from the group's first row, so the walk does not depend on where the previous
        // group left the focus.
        KeyboardConventions::giveKeyboardWithRing(shown(*view, rows.first()));
        testing::settleOrFail();
        // One Down for each remaining row: four rows take three presses, and the last press ends
        // on the last row.
        for (const QString& next : rows.mid(1)) {
            // The key goes to whichever widget has the focus now, so a move that went astray shows
            // in the next comparison.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            EXPECT_EQ(focusName(), next);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // Up from the last row lands on the one before it: index 2 in the group of four, index 1
        // in the groups of three.
        EXPECT_EQ(focusName(), rows.at(rows.size() - 2));
        // Tab is pressed with one row of the group still ahead. If each row were its own Tab stop,
        // the focus would land on that row and still be inside the group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(rows.contains(focusName())) << "Tab goes on past the rest of the group, not to "
                                                 << focusName().toStdString();
    }
}

// Waiting rows are listed but disabled, unlike a suspended file's generation rows, which are
// hidden.
TEST_F(DocumentsSheetsTest, AProcessingFileListsItsRowsDisabledButNotSections)
{
    SetFile file = pdf();
    file.ingestState = SetFileIngestState::processing;
    file.firstLook = SetFileFirstLook{};
    // The processing state is given twice, in the file and in its status, and the first look is
    // what lets the file be read meanwhile. Without a role source there is no role picker.
    auto view = sheet({.file = file,
                       .status = processingStatus(),
                       .calendar = calendar(), .onSections = [] {}, .onAskAboutFile = [] {}});
    auto* waiting = shown<ThemedText>(*view, "documents.fileSheet.waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->text(), "Chat and generation open when your file is ready. You can read it now.");
    EXPECT_FALSE(shown(*view, "documents.generate.quiz")->isEnabled());
    EXPECT_FALSE(shown(*view, "documents.file.askAboutFile")->isEnabled());
    EXPECT_FALSE(shown(*view, "documents.importQuestions")->isEnabled());
    // Sections stay usable, because a processing file's contents can come from its first look.
    EXPECT_TRUE(shown(*view, "documents.file.sections")->isEnabled());
    EXPECT_EQ(shown(*view, "documents.file.role"), nullptr) << "no role source, no picker";
    EXPECT_NE(shown(*view, "documents.deletePdf"), nullptr);
}

TEST_F(DocumentsSheetsTest, ARowMenuOffersBuryAsAPlainSubmenu)
{
    // The menu is not opened: its entries are there as soon as the function has added them, and
    // they can be listed and triggered directly.
    QMenu menu;
    QList<DocumentsScheduleAction> chosen;
    // The finish-by day equals the study date, the case in which a bury has no day left to return
    // on.
    addDocumentsScheduleActions(&menu, {.file = pdf(), .schedule = schedule("2026-03-10"), .calendar = calendar(),
                                        .onSchedule = [&](const DocumentsScheduleAction& a) { chosen.append(a); }});
    QStringList names;
    for (QAction* entry : menu.actions())
        names.append(entry->objectName());
    // The exact order from top to bottom. The last entry is there because a finish-by day is set,
    // and a later step triggers it by its position.
    EXPECT_EQ(names, (QStringList{"documents.schedule.finishBy", "documents.schedule.bury", "documents.schedule.suspend",
                                  "documents.schedule.clearDates"}));
    QMenu* bury = menu.findChild<QMenu*>("documents.schedule.bury.menu");
    ASSERT_NE(bury, nullptr);
    // Finish by today: nothing fits, "Start on…" is off, and the line says why.
    QAction* pick = nullptr;
    // Both pointers stay null if their entry is missing, and the checks after the loop catch that
    // before they are used.
    QAction* noFit = nullptr;
    for (QAction* entry : bury->actions()) {
        if (entry->objectName() == "documents.schedule.bury.pick")
            pick = entry;
        if (entry->objectName() == "documents.schedule.bury.noFit")
            noFit = entry;
        // Preset entries carry their number of days in the name. Looking for the shortest is
        // enough, since longer ones end later still.
        EXPECT_FALSE(entry->objectName().startsWith("documents.schedule.bury.1"));
    }
    ASSERT_NE(pick, nullptr);
    EXPECT_FALSE(pick->isEnabled());
    ASSERT_NE(noFit, nullptr);
    // The two conditions exclude each other: the day must be after March 10 and no later than
    // March 10.
    EXPECT_EQ(noFit->text(), "No start date fits: it must be after today and no later than Tue, Mar 10.");
    // Clearing the dates is last in the menu, as the list of names above has just shown.
    menu.actions().last()->trigger();
    EXPECT_EQ(chosen, QList<DocumentsScheduleAction>{DocumentsScheduleAction::of(DocumentsScheduleAction::Kind::clearDates)});
}

struct ZoneCase {
    const char* name;
    const char* zone;
};

class DateSheetZones : public DocumentsSheetsTest, public ::testing::WithParamInterface<ZoneCase> {};

// The device is in Berlin; the plan is a day away from it. The day saved is the day shown.
TEST_P(DateSheetZones, SavesTheDayShown)
{
    // TZ belongs to the whole process, so the old value is kept here and put back at the end of
    // the test.
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The exam is the upper bound, and the study date is given as a day key, independent of any
    // zone.
    const SetFileStudyCalendar plan{.timeZone = QTimeZone(GetParam().zone), .studyDate = "2026-03-10",
                                    .examDate = "2026-04-30"};
    std::optional<QString> picked;
    // Noon UTC is 13:00 in Berlin on March 10, but already 02:00 on March 11 in Kiritimati and
    // 03:00 on March 10 in Adak.
    DocumentsScheduleDateSheet sheet({.pick = DocumentsScheduleDatePick::finishBy, .fileName = "Biology.pdf",
                                      .calendar = plan, .schedule = schedule(),
                                      .onPick = [&](const QString& key) { picked = key; },
                                      .now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc())});
    sheet.resize(480, 560);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Finish Biology.pdf by");
    // Today is the plan's study date and not the date of the given time in the plan's zone, which
    // for Kiritimati would be March 11.
    EXPECT_EQ(sheet.picker()->minimumDate(), QDate(2026, 3, 10));
    EXPECT_EQ(sheet.picker()->maximumDate(), QDate(2026, 4, 30));
    // No finish-by day is stored, so the sheet opens a week after the study date.
    EXPECT_EQ(sheet.picker()->selectedDate(), QDate(2026, 3, 17));
    // The calendar widget keeps its days in an inner table view that takes the arrow keys, so the
    // key is sent there.
    auto* days = sheet.picker()->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(sheet.picker()->selectedDate(), QDate(2026, 3, 18));
    click(shown(sheet, "documents.dateSheet.save"));
    // The key has to match the selected day exactly; a conversion through a moment in time could
    // give the 17th here.
    EXPECT_EQ(picked, "2026-03-18");
    // An empty value is taken as not set, so the variable is removed instead of being left behind
    // empty.
    if (previousZone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousZone);
}

// The two zones lie on opposite sides of Berlin, so they catch errors in both directions. Midnight
// on March 18 in Kiritimati is still March 17 in Berlin, and midnight on March 18 in Berlin is
// still March 17 in Adak.
INSTANTIATE_TEST_SUITE_P(Cases, DateSheetZones,
                         ::testing::Values(ZoneCase{"Kiritimati", "Pacific/Kiritimati"}, ZoneCase{"Adak", "America/Adak"}),
                         testing::CaseName());

TEST_F(DocumentsSheetsTest, TheBuryDateSheetNotesTheReviewStartCap)
{
    // The review start comes before the exam and is still ahead of the study date, so it sets the
    // limit for a return day.
    const SetFileStudyCalendar plan{.timeZone = QTimeZone("America/Chicago"), .studyDate = "2026-03-10",
                                    .examDate = "2026-05-01", .reviewStartDate = "2026-04-01"};
    bool cancelled = false;
    std::optional<QString> picked;
    DocumentsScheduleDateSheet sheet({.pick = DocumentsScheduleDatePick::bury, .fileName = "Biology.pdf", .calendar = plan,
                                      .onPick = [&](const QString& key) { picked = key; }});
    // Cancel must still end the sheet, so its finished signal is recorded apart from the picked
    // day.
    QObject::connect(&sheet, &DocumentsScheduleDateSheet::finished, [&] { cancelled = true; });
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Start Biology.pdf on");
    EXPECT_NE(shown(sheet, "documents.dateSheet.capped"), nullptr);
    // April 1 is the review start; without that cap the exam would allow days up to May 1.
    EXPECT_EQ(sheet.picker()->maximumDate(), QDate(2026, 4, 1));
    click(shown(sheet, "documents.dateSheet.cancel"));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(picked) << "Cancel hands on nothing";
}

// Drives the undo toast with a manual clock, so six seconds pass when a test says so, and counts
// how often it asks to undo and to expire.
class UndoToastTest : public DocumentsSheetsTest {
protected:
    // The toast has no record yet; it gets one when a test calls show with a record. Its callbacks
    // write to this fixture, so it must be gone before the fixture is.
    std::unique_ptr<DocumentsScheduleUndoToast> toast()
    {
        auto view = std::make_unique<DocumentsScheduleUndoToast>(DocumentsScheduleUndoToast::Inputs{
            .clock = clock_, .onUndo = [this] { ++undos_; }, .onExpire = [this] { ++expiries_; }});
        view->resize(480, 80);
        return view;
    }
    // For the moments when a wait is expected to be running. ASSERT_TRUE leaves just this helper
    // on failure, not the calling test.
    void advance(std::chrono::milliseconds by)
    {
        // The toast has to be waiting on the clock before time moves; a wait that began after the
        // step would miss it.
        ASSERT_TRUE(clock_->waitForSleepers(1));
        clock_->advance(by);
        sorvel::testing::settleOrFail();
    }
    // The id is derived from the message, so the same text gives the same record and another text
    // gives a new one. With undoable false there is no inverse patch, and the toast has nothing to
    // undo.
    static DocumentsScheduleUndo record(const QString& message, bool undoable = true)
    {
        return {.id = QUuid::createUuidV5(QUuid(), message), .file = pdf(), .message = message,
                .inverse = undoable ? std::optional(SetFileSchedulePatch{.sourceId = "f1",
                                                                         .suspended = SchedulePatch<bool>::clear()})
                                    : std::nullopt};
    }

    // Shared with the toast, so a test and the toast's wait see the same time.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    int undos_ = 0;
    int expiries_ = 0;
};

// A record's six seconds run from when the toast comes on screen: a window not yet shown takes
// none of them, and the record posted again meanwhile gets no second time.
TEST_F(UndoToastTest, ItsTimeRunsFromWhenItComesOnScreen)
{
    // In a window whose keyboard is elsewhere: the toast's own Undo would hold it.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(elsewhere);
    // Adding the toast to the layout makes the window its parent, and the window deletes it. The
    // unique_ptr has to let go first, or it would be deleted twice.
    auto* view = toast().release();
    column->addWidget(view);
    view->show(record("Biology.pdf suspended."), false);
    // The same message gives the same id, so this is the same record posted again and not a new
    // one.
    view->show(record("Biology.pdf suspended."), false);
    sorvel::testing::settleOrFail();
    EXPECT_TRUE(clock_->requestedSleeps().isEmpty()) << "no time runs before it is on screen";
    // More than the full six seconds, so a wait that had already begun would have expired. The
    // clock is moved directly because advance() expects a sleeper, and none is waiting yet.
    clock_->advance(std::chrono::seconds(10));
    sorvel::testing::settleOrFail();
    EXPECT_EQ(expiries_, 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Moved off the toast so that the time running out can end it.
    elsewhere->setFocus();
    advance(std::chrono::seconds(6));
    // Two posts before the window was shown have led to a single wait.
    EXPECT_EQ(clock_->requestedSleeps().size(), 1) << "one time for one record";
    EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return expiries_ == 1; }));
}

TEST_F(UndoToastTest, OffersUndoThenASpinnerAndExpiresAfterSixSeconds)
{
    auto view = toast();
    view->show(record("Biology.pdf suspended."), false);
    // Undo is reported once, and the toast stays up; it is the caller that tells it when sending
    // begins.
    click(shown(*view, "documents.undoToast.undo"));
    EXPECT_EQ(undos_, 1);
    view->setSending(true);
    EXPECT_EQ(shown(*view, "documents.undoToast.undo"), nullptr);
    EXPECT_NE(shown(*view, "documents.undoToast.sending"), nullptr);
    // Sending does not restart the wait.
    advance(std::chrono::milliseconds(5900));
    // At 5.9 seconds nothing has expired, and the next 100 milliseconds complete the six. Had
    // sending restarted the wait, the second step would fall far short.
    EXPECT_EQ(expiries_, 0);
    clock_->advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(testing::processEventsUntil([&] { return expiries_ == 1; }));
}

TEST_F(UndoToastTest, ANewRecordRestartsTheWaitAndOneWithoutInverseOnlyInforms)
{
    auto view = toast();
    view->show(record("Biology.pdf suspended."), false);
    advance(std::chrono::seconds(4));
    // A different message makes a different record, so the wait starts afresh. It comes without an
    // inverse, so there is no Undo button.
    view->show(record("Biology.pdf had its dates cleared.", false), false);
    EXPECT_EQ(shown(*view, "documents.undoToast.undo"), nullptr);
    // Waits until the first sleep is gone and a second has been requested. Moving the clock
    // earlier could act on the old wait or pass before the new one has started.
    testing::processEventsUntil([&] { return clock_->sleeperCount() == 1 && clock_->requestedSleeps().size() == 2; });
    // Eight seconds since the first record but four since the second: the old wait would have run
    // out by now.
    clock_->advance(std::chrono::seconds(4));
    sorvel::testing::settleOrFail();
    EXPECT_EQ(expiries_, 0) << "the first wait ended with its record";
    // Completes the second record's own six seconds.
    clock_->advance(std::chrono::seconds(2));
    ASSERT_TRUE(testing::processEventsUntil([&] { return expiries_ == 1; }));
}

// The keyboard on the toast's Undo holds it past its six seconds: its expiry comes as the keyboard
// leaves.
TEST_F(UndoToastTest, TheToastStaysWhileTheKeyboardIsOnItsUndo)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"));
    column->addWidget(elsewhere);
    auto owned = toast();
    // The window takes over the toast through its layout, so ownership is released here as well.
    DocumentsScheduleUndoToast* view = owned.release();
    column->addWidget(view);
    window.resize(480, 240);
    window.show();
    window.activateWindow();
    // Focus moves count only in an active window, and this test rests on who holds the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->show(record("Biology.pdf suspended."), false);
    auto* undo = shown(*view, "documents.undoToast.undo");
    ASSERT_NE(undo, nullptr);
    // The Tab reason marks this as a move by keyboard, the case that holds the toast.
    undo->setFocus(Qt::TabFocusReason);
    advance(std::chrono::seconds(6));
    // The time has run out and the toast knows it, yet it has not reported its expiry.
    ASSERT_TRUE(testing::processEventsUntil([&] { return view->overdue(); }));
    EXPECT_EQ(expiries_, 0) << "held through its time";
    // Moving the focus away is enough to let the expiry through; the clock is not moved again.
    elsewhere->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(testing::processEventsUntil([&] { return expiries_ == 1; })) << "let go after its time ran out";
}

TEST_F(DocumentsSheetsTest, TheEditorRouteLeavesBeforeItDeletes)
{
    QStringList order;
    SetDocumentListItem note{.id = "n1", .title = "Notes"};
    // The guide is a copy of the note that differs only in its generation kind, so the kind alone
    // changes the wording of the question.
    SetDocumentListItem guide = note;
    guide.generation = SetDocumentGeneration{.kind = "studyGuide"};
    EXPECT_EQ(DocumentsEditorRoute::deleteQuestion(note), "Delete this note? This can't be undone.");
    EXPECT_EQ(DocumentsEditorRoute::deleteQuestion(guide), "Delete this study guide? This can't be undone.");
    // Both callbacks write to one list, which makes their order visible.
    DocumentsEditorRoute route({.document = note, .setId = "set", .onDelete = [&] { order.append("delete"); },
                                .onDismiss = [&] { order.append("dismiss"); },
                                .clock = std::make_shared<ManualClock>(), .random = std::make_shared<SeededRandom>(1)});
    // Choosing delete in the menu only opens a question; nothing is added to the list before it is
    // confirmed.
    action(route, "documents.editor.delete")->trigger();
    // Searched from the window, since the question need not be a child of the route itself.
    auto* question = route.window()->findChild<QWidget*>("documents.editor.deleteConfirmation");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<ThemedText*>("documents.editor.deleteConfirmation.title")->text(), "Delete this note? This can't be undone.");
    click(question->findChild<QAbstractButton*>("documents.editor.deleteConfirmation.confirm"));
    // The route is dismissed first, so the editor is already on its way out when its document is
    // deleted.
    EXPECT_EQ(order, (QStringList{"dismiss", "delete"}));
}

// The "..." button sits at the route's right edge: its menu opens leftwards, inside the window, so
// "Delete" is read whole; in the dark it reads too.
TEST_F(DocumentsSheetsTest, TheEditorRoutesMenuOpensInsideTheWindow)
{
    auto documents = std::make_shared<testing::MockDocumentsRepository>();
    // The document has the same id and title as the list item, so the route opens on a note that
    // loads.
    ON_CALL(*documents, fetchDocument(_, _)).WillByDefault(Return(SetDocument{.id = "n1", .title = "Notes"}));
    DocumentsEditorRoute route({.dependencies = {.documentsRepository = documents},
                                .document = SetDocumentListItem{.id = "n1", .title = "Notes"}, .setId = "set",
                                .clock = std::make_shared<ManualClock>(), .random = std::make_shared<SeededRandom>(1)});
    route.resize(700, 500);
    route.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&route));
    SorvelButton* more = route.moreButton();
    // Checks the premise of the test: the button's right edge must lie beyond x = 640 in a route
    // 700 wide. Further left, a menu opening rightwards could fit as well and the check below
    // would prove nothing.
    ASSERT_GT(more->mapTo(&route, QPoint(more->width(), 0)).x(), route.width() - 60) << "at the right edge";
    // One bar: "…" beside Save on the saved time's row, no empty band above it.
    auto* save = route.findChild<QWidget*>("documents.editor.save");
    ASSERT_NE(save, nullptr);
    // Compares vertical centres in the route's coordinates with one pixel of tolerance, since the
    // two buttons may differ in height.
    EXPECT_NEAR(more->mapTo(&route, more->rect().center()).y(), save->mapTo(&route, save->rect().center()).y(), 1);
    EXPECT_GT(more->mapTo(&route, QPoint()).x(), save->mapTo(&route, QPoint(save->width(), 0)).x()) << "after Save";
    EXPECT_LE(more->mapTo(&route, QPoint()).y(), 24) << "nothing but the page's margin above the bar";
    // A real click, because where the menu opens is what matters here; triggering an action would
    // skip that.
    QTest::mouseClick(more, Qt::LeftButton);
    auto* menu = route.findChild<QMenu*>("documents.editor.moreMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::processEventsUntil([&] { return menu->isVisible(); }));
    // A popup menu is a window of its own and reports its geometry in screen coordinates, so the
    // route's rectangle is converted to match.
    const QRect window(route.mapToGlobal(QPoint(0, 0)), route.size());
    EXPECT_LE(menu->geometry().right(), window.right()) << "the menu ends inside the window";
    // One pixel of tolerance lets the menu touch the button's lower edge.
    EXPECT_GE(menu->geometry().top(), more->mapToGlobal(QPoint(0, more->height())).y() - 1) << "under the button";
    menu->close();

    // Its symbol is drawn in the theme's colours: light on the dark page, not black on navy.
    AppearanceSetting::shared().setAppearance(Theme::Appearance::dark);
    // The appearance is shared by the whole process; the guard puts light back however the test
    // ends, so later tests do not run in the dark.
    const auto light = qScopeGuard([] { AppearanceSetting::shared().setAppearance(Theme::Appearance::light); });
    const QImage drawn = more->grab().toImage();
    int lightPixels = 0;
    // Counts light pixels in the rendered button. A dark symbol on the dark page would leave
    // almost none.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y).lightnessF() > 0.6)
                ++lightPixels;
    EXPECT_GT(lightPixels, 10) << "the \"…\" reads in the dark";
}

TEST_F(DocumentsSheetsTest, HeaderAndCards)
{
    // Counts clicks from the header and from the card together, so the total of 2 below is one
    // from each.
    int uploads = 0;
    // Zero is a known count and is written out; an unknown count leaves the line away, as tested
    // further down.
    DocumentsHeader header(0, [&] { ++uploads; });
    header.resize(600, 80);
    header.show();
    EXPECT_EQ(shown<ThemedText>(header, "documents.fileCount")->text(), "0 files");
    DocumentsHeader one(1, {});
    one.show();
    EXPECT_EQ(shown<ThemedText>(one, "documents.fileCount")->text(), "1 file");
    click(shown(header, "documents.uploadPDFs"));
    // Too narrow for title and button side by side: the button goes under the title.
    auto* fit = static_cast<FitLayout*>(header.layout());
    EXPECT_TRUE(fit->isRow());
    header.resize(120, 200);
    // Lays out at once, so the change from row to column can be read without waiting for an event.
    fit->activate();
    EXPECT_FALSE(fit->isRow());
    EXPECT_GT(shown(header, "documents.uploadPDFs")->y(), shown(header, "documents.title")->y());
    DocumentsHeader untold(std::nullopt, {});
    untold.show();
    EXPECT_EQ(shown(untold, "documents.fileCount"), nullptr);
    EXPECT_NE(shown(untold, "documents.title"), nullptr);
    // Changed in place, the count comes and goes under the same title and button.
    QWidget* button = shown(untold, "documents.uploadPDFs");
    // First a count, then none, to cover the line appearing and going away again in the same
    // header.
    for (const auto& [count, text] : {std::pair<std::optional<qint64>, const char*>{5, "5 files"}, {std::nullopt, nullptr}}) {
        untold.setFileCount(count);
        auto* line = shown<ThemedText>(untold, "documents.fileCount");
        // With no line and no expected text both sides become an empty string, so one check serves
        // both steps.
        EXPECT_EQ(line ? line->text() : QString(), text ? QString::fromLatin1(text) : QString());
        // The same pointer as before, so the button was kept and not built again.
        EXPECT_EQ(shown(untold, "documents.uploadPDFs"), button);
    }
    DocumentsAddMaterialsCard card([&] { ++uploads; });
    card.show();
    click(shown(card, "documents.uploadPDFs"));
    EXPECT_EQ(uploads, 2);
    int opened = 0;
    // Zero and unknown look alike here: unlike the header, this row does not write out a count of
    // nothing.
    for (const std::optional<qint64>& count : {std::optional<qint64>(0), std::optional<qint64>()}) {
        DocumentsAllSectionsRow row(count, [&] { ++opened; });
        row.show();
        // The title is the one text in the row; a count would add a second.
        EXPECT_EQ(row.findChild<SorvelListRow*>()->findChildren<ThemedText*>().size(), 1) << "no meta line";
        click(shown(row, "documents.allSections"));
    }
    DocumentsAllSectionsRow counted(12, {});
    counted.show();
    EXPECT_EQ(counted.findChild<SorvelListRow*>()->findChildren<ThemedText*>().size(), 2);
    // The singular form, set in place on a row that had begun with 12.
    counted.setSectionCount(1);
    EXPECT_EQ(counted.findChild<SorvelListRow*>()->metaText()->text(), "1 section");
    counted.setSectionCount(std::nullopt);
    // The text object is still there after the count is taken away, only hidden, which is why
    // visibility is checked and not null.
    EXPECT_FALSE(counted.findChild<SorvelListRow*>()->metaText()->isVisible()) << "no meta line";
    // Two from the loop, one click for each uncounted row; the counted row was not clicked.
    EXPECT_EQ(opened, 2);
}

// The plan repository with the coverage read the shared mock leaves to its default.
class CoveragePlanMock : public testing::SubjectPlanRepositoryMock {
public:
    MOCK_METHOD(CoverageUnitsResponse, fetchCoverageUnits, (const QString&), (override));
};

// A line without a PDF page stands for a section whose place in the file is unknown. Level 2 is
// the default, and level 1 is used for a heading above such lines.
struct ContentsLine {
    QString title;
    std::optional<qint64> pdfPage;
    qint64 level = 2;
};

// The page count is fixed at 40 so that it differs from the file's own. Printed pages simply count
// up from 1 and have nothing to do with the PDF pages given.
SetFileFirstLook contentsOf(const QList<ContentsLine>& lines)
{
    SetFileFirstLook look;
    look.pageCount = 40;
    QList<SetFileFirstLook::Row> contents;
    qint64 printed = 1;
    for (const ContentsLine& line : lines)
        contents.append({.title = line.title, .printedPage = printed++, .level = line.level, .pdfPage = line.pdfPage});
    SetFileFirstLook::Book book;
    book.rows = contents;
    look.book = book;
    return look;
}

// Puts two sections in a chapter, because i / 2 gives 0, 0, 1, 1: 4 units make 2 chapters and 24
// make 12. Each section covers one page, starting at page 2. Zero units gives a file that is
// listed but empty.
CoverageUnitsFile coverage(const QString& hash, qint64 units)
{
    CoverageUnitsFile file{.fileHash = hash};
    for (qint64 i = 0; i < units; ++i)
        file.units.append({.id = hash + QString::number(i), .kind = CoverageUnitKind::tocSection,
                           .title = "Section " + QString::number(i),
                           .headingPath = {"Chapter " + QString::number(i / 2), "Section " + QString::number(i)},
                           .pageStart = 2 + i, .pageEnd = 2 + i});
    return file;
}

class SectionsSheetTest : public DocumentsSheetsTest {
protected:
    // The preferences file is in the temporary folder, so folder_ has to be declared before
    // preferences_: members are initialised in the order of their declaration.
    SectionsSheetTest() : preferences_(std::make_shared<UserDefaultsStore>(folder_.filePath("prefs.json"))) {}

    // The sheet shows its loading state as soon as this returns, so a test must set up the
    // repository's answer before calling it. The scope is a single file or a list of files, and it
    // decides the browser's id.
    std::unique_ptr<DocumentsSectionsSheet> sectionsSheet(DocumentsSectionsSheet::Scope scope)
    {
        auto view = std::make_unique<DocumentsSectionsSheet>(DocumentsSectionsSheet::Inputs{
            .scope = std::move(scope), .setId = "set", .repository = plan_, .preferences = preferences_,
            .onRead = [this](const QString& hash, qint64 page) { reads_.append({hash, page}); }});
        view->resize(600, 800);
        view->show();
        return view;
    }

    QTemporaryDir folder_;
    std::shared_ptr<UserDefaultsStore> preferences_;
    // A NiceMock, so calls for which a test sets no expectation pass without a warning.
    std::shared_ptr<::testing::NiceMock<CoveragePlanMock>> plan_ = std::make_shared<::testing::NiceMock<CoveragePlanMock>>();
    QList<std::pair<QString, qint64>> reads_;
};

TEST_F(SectionsSheetTest, BuildsTheMapOfItsScope)
{
    // The file claims 10 pages and its first look 40, and the third line lies on page 11, so it
    // matters which count is used.
    SetFile processing{.id = "p", .fileName = "Draft.pdf", .pageCount = 10, .ingestState = SetFileIngestState::processing,
                       .firstLook = contentsOf({{"One", 3}, {"Two", std::nullopt}, {"Three", 11}})};
    SetFile ready{.id = "r", .fileName = "Ready.pdf", .pageCount = 12, .ingestState = SetFileIngestState::ready,
                  .firstLook = contentsOf({{"A", 2}, {"B", 4}, {"C", 6}})};
    SetFile plain{.id = "q", .fileName = "Plain.pdf", .pageCount = 9, .ingestState = SetFileIngestState::ready};
    // Three kinds of reply: a file in scope without units, one with units, and one that belongs to
    // no file in scope.
    const QList<CoverageUnitsFile> units{coverage("r", 0), coverage("q", 2), coverage("elsewhere", 3)};
    const BookMapInput processingInput = DocumentsSectionsSheet::documentsBookMapInput(processing, units);
    ASSERT_EQ(processingInput.contents.size(), 1) << "a processing file's contents without units";
    EXPECT_EQ(processingInput.contents[0].fileHash, "p");
    EXPECT_EQ(processingInput.pageCounts.value("p"), 40) << "the first look's page count first";
    EXPECT_EQ(processingInput.scope, BookMapScope::file("p"));
    // Two ready files taken together. The contents in the first look of the ready one must be
    // ignored, unlike those of the processing file.
    const BookMapInput subject = DocumentsSectionsSheet::documentsBookMapInput(QList<SetFile>{ready, plain}, units);
    EXPECT_TRUE(subject.contents.isEmpty()) << "a ready file without units gives its title and pages only";
    EXPECT_EQ(subject.titles.value("r"), "Ready.pdf");
    EXPECT_EQ(subject.pageCounts.value("q"), 9);
    // The file listed with no units is kept and comes first, and the one from elsewhere is
    // dropped, so the second is "q".
    ASSERT_EQ(subject.files.size(), 2);
    EXPECT_EQ(subject.files[1].fileHash, "q");
    EXPECT_EQ(subject.scope, BookMapScope::subject());
}

TEST_F(SectionsSheetTest, OpensARowAtItsFirstPageOnly)
{
    SetFile processing{.id = "p", .fileName = "Draft.pdf", .ingestState = SetFileIngestState::processing,
                       .firstLook = contentsOf({{"Part", 2, 1}, {"One", 3}, {"Two", std::nullopt}, {"Three", 11}})};
    // An empty reply, so the rows can only come from the file's own first look.
    ON_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillByDefault(Return(CoverageUnitsResponse{}));
    auto view = sectionsSheet(processing);
    ASSERT_TRUE(testing::processEventsUntil([&] { return view->phase() == DocumentsSectionsSheet::Phase::loaded; }));
    // The set's id followed by the file's, which keeps this browser apart from the whole
    // subject's.
    EXPECT_EQ(view->browserId(), "set.p");
    auto* browser = shown<SorvelBookMapBrowser>(*view, "documents.sections.browser");
    ASSERT_NE(browser, nullptr);
    QStringList opened;
    for (const BookMapFile& file : view->map()->files)
        for (const BookMapChapter& chapter : file.chapters)
            for (const BookMapRow& row : chapter.rows)
                browser->openRow(row.id);
    // "Part" on page 2 is a level 1 heading and not a row, so it leads to no read either. Pages 3
    // and 11 arrive in the order of the contents.
    EXPECT_EQ(reads_, (QList<std::pair<QString, qint64>>{{"p", 3}, {"p", 11}})) << "the row without a page opened nothing";
}

TEST_F(SectionsSheetTest, AFailedReadOffersRetryWhichMayFailAgain)
{
    // Three answers in sequence, which also fix the number of calls: the first read and one for
    // each retry, no more.
    EXPECT_CALL(*plan_, fetchCoverageUnits(QString("set")))
        .WillOnce([](const QString&) -> CoverageUnitsResponse { throw SorvelError::network(); })
        .WillOnce([](const QString&) -> CoverageUnitsResponse { throw SorvelError::network(); })
        .WillOnce(Return(CoverageUnitsResponse{}));
    auto view = sectionsSheet(QList<SetFile>{pdf()});
    // Checked before any event has run, so the loading state must be there from the start.
    EXPECT_NE(shown(*view, "documents.sections.loading"), nullptr);
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "documents.sections.unavailable") != nullptr; }));
    // Looks the block up afresh for each retry, since it leaves the screen while loading.
    // ASSERT_NE returns from the lambda only.
    auto retry = [&] {
        QWidget* unavailable = shown(*view, "documents.sections.unavailable");
        ASSERT_NE(unavailable, nullptr);
        click(unavailable->findChild<SorvelButton*>());
    };
    retry();
    // A retry goes straight back to loading, before the second failure can arrive.
    EXPECT_NE(shown(*view, "documents.sections.loading"), nullptr);
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "documents.sections.unavailable") != nullptr; }));
    retry();
    // A reply without sections is a success and gets the empty state, not the one that offers a
    // retry.
    ASSERT_TRUE(testing::processEventsUntil([&] { return shown(*view, "documents.sections.empty") != nullptr; }));
    // A list of files is the subject's scope, so the id has no file part, even with one file in
    // the list.
    EXPECT_EQ(view->browserId(), "set");
}

// The sheet's page scrolls, not a box inside it: the list is as tall as its lines, with no scroll
// bar of its own, however many sections the subject has.
TEST_F(SectionsSheetTest, TheListFillsTheSheetWithNoBoxOfItsOwn)
{
    CoverageUnitsResponse reply;
    // 24 sections in 12 chapters, 36 lines when all are open, to outgrow a small fixed box.
    reply.files = {coverage("f1", 24)};
    ON_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillByDefault(Return(reply));
    auto view = sectionsSheet(pdf());
    ASSERT_TRUE(testing::processEventsUntil([&] { return view->phase() == DocumentsSectionsSheet::Phase::loaded; }));
    auto* browser = shown<SorvelBookMapBrowser>(*view, "documents.sections.browser");
    ASSERT_NE(browser, nullptr);
    // A tap toggles, so chapters that are already open are left alone; tapping them would close
    // them and shorten the list.
    for (const BookMapChapter& chapter : view->map()->files[0].chapters)
        if (!browser->isChapterExpanded(chapter.id))
            browser->tapChapter(chapter.id);
    SorvelBookMapTree* tree = browser->tree();
    // The tree's height follows its content through later events, so the check waits until the two
    // agree.
    ASSERT_TRUE(testing::processEventsUntil([&] { return tree->height() >= tree->contentHeight(); }))
        << tree->height() << " of " << tree->contentHeight();
    EXPECT_FALSE(tree->verticalScrollBar()->isVisible()) << "no scroll bar inside the sheet's";
    // Guards against the check above passing on a list that is nearly empty or still closed.
    EXPECT_GT(tree->height(), 400);
}

// Opened over the documents, the sheet holds only its Done until its read answers; the keyboard
// then goes on to the sections the read brought, where the learner acts, and not stay on Done.
TEST_F(SectionsSheetTest, OpenedInASheetItLandsOnTheSectionsItsReadBrings)
{
    CoverageUnitsResponse reply;
    reply.files = {coverage("f1", 4)};
    ON_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillByDefault(Return(reply));
    QWidget window;
    window.resize(900, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window there is no focus widget to look at in the last check.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* view = new DocumentsSectionsSheet(DocumentsSectionsSheet::Inputs{
        .scope = pdf(), .setId = "set", .repository = plan_, .preferences = preferences_, .onRead = {}});
    SorvelSheetHost::present(&window, view);
    ASSERT_TRUE(testing::processEventsUntil([&] { return view->phase() == DocumentsSectionsSheet::Phase::loaded; }));
    // The phase can turn to loaded before the focus has moved, so the remaining events run first.
    testing::settleOrFail();
    auto* browser = shown<SorvelBookMapBrowser>(*view, "documents.sections.browser");
    ASSERT_NE(browser, nullptr);
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing"; };
    // Any widget inside the browser will do; the test does not fix which line gets the keyboard.
    EXPECT_TRUE(browser->isAncestorOf(QApplication::focusWidget())) << "the keyboard is on " << focusName();
}

TEST_F(SectionsSheetTest, RemembersOpenChaptersPerBrowser)
{
    CoverageUnitsResponse reply;
    reply.files = {coverage("f1", 4)};
    ON_CALL(*plan_, fetchCoverageUnits(QString("set"))).WillByDefault(Return(reply));
    QString chapterId;
    {
        auto view = sectionsSheet(pdf());
        ASSERT_TRUE(testing::processEventsUntil([&] { return view->phase() == DocumentsSectionsSheet::Phase::loaded; }));
        auto* browser = shown<SorvelBookMapBrowser>(*view, "documents.sections.browser");
        chapterId = view->map()->files[0].chapters[0].id;
        ASSERT_TRUE(browser->lines()->chapterIndex(chapterId).isValid());
        // The starting state is read and not assumed, so the test holds whether chapters begin
        // open or closed.
        const bool wasOpen = browser->isChapterExpanded(chapterId);
        browser->tapChapter(chapterId);
        const bool open = browser->isChapterExpanded(chapterId);
        EXPECT_NE(open, wasOpen);
        // The first sheet is still alive here, so the open state must be stored at the tap and not
        // when a sheet closes. Both sheets share one preferences store, which is how the second
        // learns of it.
        auto reopened = sectionsSheet(pdf());
        ASSERT_TRUE(testing::processEventsUntil([&] { return reopened->phase() == DocumentsSectionsSheet::Phase::loaded; }));
        EXPECT_EQ(shown<SorvelBookMapBrowser>(*reopened, "documents.sections.browser")->isChapterExpanded(chapterId), open);
        // The key ends in the browser's id, here the set and the file, and the value begins with a
        // "v1" mark.
        EXPECT_TRUE(preferences_->string({"bookMap.open.set.f1"}).value_or("").startsWith("v1"));
        // The same key without the file part belongs to the browser of the whole subject, and a
        // tap in one file's sheet must not write it.
        EXPECT_FALSE(preferences_->string({"bookMap.open.set"}).has_value())
            << "the subject's browser keeps its own";
    }
}

} // namespace
} // namespace sorvel
