/*
 * Drives a LibraryListView with mouse clicks, key presses and triggered menu actions, then checks
 * what the learner would see and what reached the stores behind it. Both fixtures fill the
 * inherited stores before the view is shown, because the view reads them on its first showing. A
 * test that changes a store afterwards has to ask for another read or post an event before it
 * looks at the rows. Results arrive through the event loop, so checks poll with
 * processEventsUntil, and checks that something did not happen settle first. Time comes from the
 * fixture's clock, which tests advance by hand.
 */
#include "LibraryFixture.h"
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureSubjects/Library/LibraryListView.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "support/RowsMade.h"
#include "support/Settle.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>
#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Shows the view as a window of its own over a small library: the folders Science and Arts,
// Biology with one file inside Science, and History in no folder. What the view hands to its host
// lands in openedSubjects and openedFiles, so a test can tell opening a row from merely unfolding
// it.
class LibraryListViewTest : public LibraryFixture {
protected:
    // The order matters: the clock, the stores and the announcer are in place before show(), which
    // sets off the first load. A fatal failure in here makes GoogleTest skip the test body but
    // still run TearDown.
    void SetUp() override
    {
        LibraryFixture::SetUp();
        announcer = std::make_shared<RecordingAnnouncer>();
        Announcer::setShared(announcer);
        // Noon on 10 March, in the same zone as Biology's learning plan, so the day a bury ends
        // can be worked out exactly: three days on is 2026-03-13.
        clock->setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone("Europe/Berlin")));
        FlashcardSet bio = subjectNamed("bio", "Biology", "sci");
        LibraryFileEntry file;
        file.hash = "cells";
        file.fileName = "Cells.pdf";
        file.contentType = "application/pdf";
        bio.libraryFiles = QList<LibraryFileEntry>{file};
        LearningPlanConfig config;
        config.timeZone = QStringLiteral("Europe/Berlin");
        bio.learningPlanConfig = config;
        library->state.folders = {folderNamed("sci", "Science", std::nullopt, 1), folderNamed("arts", "Arts", std::nullopt, 2)};
        subjects->sets = {bio, subjectNamed("h", "History")};
        SetFileSchedule schedule;
        schedule.sourceId = "src";
        // Keyed by subject id, then by file hash; "cells" has to match the hash of the file above
        // for the schedule to belong to it.
        documents->schedules.insert("bio", {{"cells", schedule}});
        // The callbacks write to members of this fixture, so the view must not outlive it. A file
        // is noted as subject and hash, "bio:cells"; a payload without a hash would leave "bio:".
        view = std::make_unique<LibraryListView>(model, LibraryListView::Actions{
                                                            .onOpenSubject = [this](const QString& id) { openedSubjects << id; },
                                                            .onOpenFile = [this](const QString& id, const SubjectTabPayload& payload) {
                                                                openedFiles << id + ":" + payload.fileHash.value_or("");
                                                            }},
                                                 road);
        view->resize(320, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // History has no folder and needs no unfolding, so its row serves as the sign that the
        // first load has reached the screen.
        ASSERT_TRUE(processEventsUntil([&] { return row("subject:h") != nullptr; })) << "loads on its first showing";
    }

    // The view goes while the recording announcer is still installed; the shared announcer is
    // cleared after it, so no recorder is left over for the next test.
    void TearDown() override
    {
        view.reset();
        Announcer::setShared(nullptr);
    }

    // Returns the first visible widget with that row's name, or null. Hidden widgets of the same
    // name are passed over, so null means "not on screen", which is how the tests check that a row
    // is folded away or filtered out. With the view itself hidden, no row is found.
    QWidget* row(const QString& key) const
    {
        for (QWidget* widget : view->findChildren<QWidget*>(QStringLiteral("library.row.") + key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // Sends a real click to the middle of a named button in the row. A failed assertion in this
    // helper leaves the helper, not the test that called it.
    void clickIn(const QString& key, const QString& child)
    {
        QWidget* found = row(key);
        ASSERT_NE(found, nullptr) << key.toStdString();
        auto* button = found->findChild<SorvelButton*>(child);
        ASSERT_NE(button, nullptr) << child.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Opens the row's menu and triggers the action of that name (in a submenu too).
    void choose(const QString& key, const QString& action)
    {
        QMenu* menu = view->openMenu(key);
        ASSERT_NE(menu, nullptr) << key.toStdString();
        // findChild searches through all levels, which is how entries of a submenu, such as
        // "bury.3" or "moveTo.c", are found from the top menu.
        auto* found = menu->findChild<QAction*>(QStringLiteral("library.menu.") + action);
        ASSERT_NE(found, nullptr) << action.toStdString();
        // A disabled entry fails the test here, so no test passes by triggering something the
        // learner could not press.
        ASSERT_TRUE(found->isEnabled()) << action.toStdString();
        found->trigger();
        menu->close();
        settleOrFail();
    }

    // The question of that name on a sheet of the view's window, while it is up.
    QWidget* shownQuestion(const QString& name) const
    {
        // Searches from the window because a sheet need not be a child of the view. In this
        // fixture the view has no parent, so its window is the view itself. A question that exists
        // but is hidden counts as absent.
        for (QWidget* each : view->window()->findChildren<QWidget*>(name))
            if (each->isVisible())
                return each;
        return nullptr;
    }

    QLineEdit* field(const QString& name) const
    {
        // Waits for an editor to become visible, since it opens some time after the menu action.
        // The outcome of the wait is not reported: when it runs out the result is null, and
        // callers check for that before typing.
        QLineEdit* found = nullptr;
        processEventsUntil([&] {
            for (QLineEdit* each : view->findChildren<QLineEdit*>(name))
                if (each->isVisible())
                    found = each;
            return found != nullptr;
        });
        return found;
    }

    std::shared_ptr<RecordingAnnouncer> announcer;
    // The same event center is given to the view and kept here, so a test can post to it and see
    // the view react.
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    std::unique_ptr<LibraryListView> view;
    QStringList openedSubjects;
    QStringList openedFiles;
};

} // namespace

TEST_F(LibraryListViewTest, RowsOpenSubjectsAndFilesAndTheSearchFilters)
{
    // The title opens the subject and the toggle unfolds it. The file's row is still missing after
    // the first click, which shows that opening does not unfold.
    clickIn("subject:h", "library.title");
    EXPECT_EQ(openedSubjects, QStringList{"h"});
    EXPECT_EQ(row("file:bio:cells"), nullptr) << "subjects start closed";
    clickIn("subject:bio", "library.toggle");
    ASSERT_TRUE(processEventsUntil([&] { return row("file:bio:cells") != nullptr; }));
    EXPECT_EQ(row("file:bio:cells")->findChild<SorvelButton*>("library.title")->text(), "Cells.pdf");
    clickIn("file:bio:cells", "library.title");
    EXPECT_EQ(openedFiles, QStringList{"bio:cells"});

    QTest::keyClicks(view->findChild<QLineEdit*>("library.search"), "hist");
    // History was on screen before the search, so its row proves nothing alone; the missing
    // Science folder is the sign that the filter has been applied.
    EXPECT_TRUE(processEventsUntil([&] { return row("folder:sci") == nullptr && row("subject:h") != nullptr; }));
    EXPECT_EQ(model.query(), "hist");
}

// Goes through the bury submenu twice: once to read what it offers, once through choose() to
// trigger an entry.
TEST_F(LibraryListViewTest, AFilesMenuBuriesItForTheChosenDays)
{
    clickIn("subject:bio", "library.toggle");
    ASSERT_TRUE(processEventsUntil([&] { return model.schedules().contains("bio"); })) << "opening a subject reads its files' plan";
    QMenu* menu = view->openMenu("file:bio:cells");
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    // The closing note is an action of the same submenu, but disabled; keeping the enabled ones
    // leaves just the choices in days.
    for (QAction* action : menu->findChild<QMenu*>("library.menu.bury")->actions())
        if (action->isEnabled())
            offered << action->text();
    EXPECT_EQ(offered, (QStringList{"1 day", "3 days", "7 days"}));
    // Last, as every bury menu says it: when the file comes back.
    const QAction* note = menu->findChild<QMenu*>("library.menu.bury")->actions().last();
    EXPECT_EQ(note->text(), QStringLiteral("Comes back at 4:00 AM, the study-day start."));
    EXPECT_FALSE(note->isEnabled());
    EXPECT_NE(menu->findChild<QAction*>("library.menu.suspend"), nullptr);
    EXPECT_EQ(menu->findChild<QAction*>("library.menu.putBack"), nullptr) << "the file is in the plan";
    // Closed here because choose() opens the row's menu anew.
    menu->close();
    choose("file:bio:cells", "bury.3");
    ASSERT_TRUE(processEventsUntil([&] { return documents->patches.size() == 1; }));
    // Counted from the fixture's day: 10 March plus 3 gives 13 March, sent as a plain date without
    // a time.
    EXPECT_EQ(documents->patches.first().buriedUntil, SchedulePatch<QString>::set("2026-03-13"));
}

// One run through a folder's life: made, refused a name, moved, deleted. The steps share the
// library and the announcer, so the call counts further down rely on the earlier steps having made
// exactly the calls they check.
TEST_F(LibraryListViewTest, FolderMenusMakeRenameStepAndDeleteFolders)
{
    choose("folder:sci", "newFolder");
    QLineEdit* editor = field("library.folderEditor");
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Arts");
    QTest::keyClick(editor, Qt::Key_Return);
    // Waiting for the call and for the editor to close are two steps, as the editor may still be
    // open when the call is recorded.
    EXPECT_TRUE(processEventsUntil([&] { return library->count("createFolder") == 1; }));

    // The name is free inside Science: the editor closes and the creation is spoken.
    ASSERT_TRUE(processEventsUntil([&] { return !model.editing(); }));
    // The call reads as name, then parent: "Arts" inside "sci". A top-level Arts exists already,
    // so names have to be unique among the folders of one parent, not in the whole library.
    EXPECT_EQ(library->calls().filter("createFolder"), QStringList{"createFolder Arts sci"});
    ASSERT_TRUE(processEventsUntil([&] { return announcer->announcements.contains("Folder Arts created."); }));
    // The notice widget exists even when there is nothing to tell, so the tests look at its
    // visibility, not at whether it can be found.
    EXPECT_FALSE(view->findChild<QWidget*>("library.notice")->isVisible()) << "spoken, not shown";

    // A taken name keeps the editor open with the sentence under it.
    choose("folder:arts", "rename");
    editor = field("library.folderEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "Arts");
    // The name is selected after the field has come up, so the selection is checked once things
    // have settled. The typing below relies on it to replace "Arts".
    settleOrFail();
    EXPECT_EQ(editor->selectedText(), "Arts");
    // Typed in lower case against the sibling "Science": the comparison ignores case, so the name
    // counts as taken.
    QTest::keyClicks(editor, "science");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<ThemedText*>("library.folderEditor.error") != nullptr; }));
    EXPECT_EQ(view->findChild<ThemedText*>("library.folderEditor.error")->text(), LibraryFolderRules::nameTakenText("science"));
    // The refusal comes before the library is asked, so no rename call is recorded.
    EXPECT_EQ(library->count("renameFolder"), 0);
    QTest::keyClick(field("library.folderEditor"), Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !model.editing(); }));

    // Arts steps up above Science.
    choose("folder:arts", "moveUp");
    ASSERT_TRUE(processEventsUntil([&] { return library->count("place") == 1; }));
    // Reads as kind, id, parent and position: the dash is the missing parent of a top-level
    // folder, and 0 is the first place, above Science.
    EXPECT_EQ(library->calls().filter("place"), QStringList{"place folder arts - 0"});

    // No notice, no room kept for one: an empty band would stand between the library and what
    // its host lays after it.
    EXPECT_FALSE(view->noticeRoom()->isVisible());
    // A delete asks first.
    choose("folder:sci", "delete");
    QWidget* ask = nullptr;
    // The wait also stores the sheet in ask, so the click below goes to the one that was found
    // visible.
    ASSERT_TRUE(processEventsUntil([&] { return (ask = shownQuestion("library.deleteFolder")) != nullptr; }));
    QTest::mouseClick(ask->findChild<QAbstractButton*>("library.deleteFolder.confirm"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return library->count("deleteFolder") == 1; }));
    QWidget* notice = view->findChild<QWidget*>("library.notice");
    ASSERT_TRUE(processEventsUntil([&] { return notice->isVisible(); })) << "a delete is shown";
    // Shown where the sidebar may be scrolled past it: spoken as it comes too, once.
    EXPECT_EQ(announcer->announcements.count(noticeText()), 1) << noticeText().toStdString();
    // Reading the library again redraws the view with the same notice still in the model. The
    // count must stay at 1: a notice is spoken when it arrives, not each time it is drawn.
    view->reload();
    QCoreApplication::processEvents();
    EXPECT_EQ(announcer->announcements.count(noticeText()), 1) << "a refresh speaks the same notice again";
    auto* dismiss = notice->findChild<SorvelButton*>("library.notice.dismiss");
    QTest::mouseClick(dismiss, Qt::LeftButton, {}, dismiss->rect().center());
    EXPECT_TRUE(processEventsUntil([&] { return !notice->isVisible(); }));
    // Dismissing clears the notice in the model as well as hiding the widget; otherwise the next
    // refresh could bring it back.
    EXPECT_EQ(model.notice(), std::nullopt);
    EXPECT_FALSE(view->noticeRoom()->isVisible()) << "a gone notice leaves no room behind";
}

// A folder the editor makes or renames, wherever it then sorts, has the keyboard on its name once
// the editor goes, as the editor had it; Escape out of a rename gives it back to the folder.
TEST_F(LibraryListViewTest, AFolderTheEditorMadeOrRenamedTakesTheKeyboardFromIt)
{
    // The cases look for the folder's row after the write, under its new name or id, so what is
    // written has to show up when the library is read again.
    library->keepsWrites = true;
    struct Case {
        const char* what;
        const char* row;      // the row whose menu opens the editor
        const char* action;   // "newFolder" or "rename"
        const char* typed;    // typed over what the editor holds, then Return; empty: Escape
        const char* expected; // the row that has the keyboard then
    };
    // All cases run on one library in this order. The ids rise with each folder made, made-2 and
    // then made-3, so adding or reordering a case that makes a folder changes the expected rows.
    // "Zoology" and "Anatomy" sort to opposite ends, so the keyboard has to find the new row
    // wherever it lands.
    const Case cases[] = {
        {"a new subfolder", "folder:sci", "newFolder", "Zoology", "folder:made-2"},
        {"a new folder sorted before its place", "folder:sci", "newFolder", "Anatomy", "folder:made-3"},
        {"a folder renamed to sort elsewhere", "folder:arts", "rename", "Zen", "folder:arts"},
        {"a rename left by Escape", "folder:sci", "rename", "", "folder:sci"},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        choose(step.row, step.action);
        QLineEdit* editor = field("library.folderEditor");
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return view->focusWidget() == editor; }));
        if (qstrlen(step.typed) == 0) {
            QTest::keyClick(editor, Qt::Key_Escape);
        } else {
            // A rename opens with the old name in the field; selecting all of it lets "Zen"
            // replace "Arts" instead of being added to it.
            editor->selectAll();
            QTest::keyClicks(editor, step.typed);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // Waits for both, because the title checked next can be looked up only once the editor has
        // gone and the expected row is on screen.
        ASSERT_TRUE(processEventsUntil([&] { return !model.editing() && row(step.expected) != nullptr; }));
        const QWidget* name = row(step.expected)->findChild<SorvelButton*>("library.title");
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(processEventsUntil([&] { return view->focusWidget() == name; }))
            << "the keyboard is on " << (view->focusWidget() ? qPrintable(view->focusWidget()->objectName() + QStringLiteral(" in ") + view->focusWidget()->parentWidget()->objectName()) : "nothing");
    }
}

// Covers the refused blank name, the rename, a cancelled delete and a failing delete, in that
// order on the same subject, which therefore has to survive each step.
TEST_F(LibraryListViewTest, ASubjectIsRenamedInPlaceAndDeletedAfterAsking)
{
    choose("subject:h", "rename");
    QLineEdit* editor = field("library.subjectEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "History");
    // It opens with the name selected, so typing replaces it.
    settleOrFail();
    EXPECT_EQ(editor->selectedText(), "History");
    // The blanks replace the selected name, so the field holds nothing but spaces, and that is
    // refused like an empty name.
    QTest::keyClicks(editor, "  ");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<ThemedText*>("library.subjectEditor.error") != nullptr; }));
    EXPECT_EQ(view->findChild<ThemedText*>("library.subjectEditor.error")->text(), "Enter a subject name.");
    // The field is looked up again, so the test does not depend on the same widget staying in
    // place after the refusal.
    editor = field("library.subjectEditor");
    editor->selectAll();
    QTest::keyClicks(editor, "World history");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor stands in for the row while it is open, so the row coming back is part of the
    // rename being finished, and the next step needs it to open a menu.
    ASSERT_TRUE(processEventsUntil([&] { return subjects->count("rename") == 1 && row("subject:h") != nullptr; }));
    EXPECT_EQ(subjects->calls().filter("rename"), QStringList{"rename h World history"});

    choose("subject:h", "delete");
    QWidget* ask = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (ask = shownQuestion("library.deleteSubject")) != nullptr; }));
    QTest::mouseClick(ask->findChild<QAbstractButton*>("library.deleteSubject.cancel"), Qt::LeftButton);
    // Gives a delete that was wrongly sent time to be recorded; a count of 0 taken right after the
    // click would prove little.
    settleOrFail();
    EXPECT_EQ(subjects->count("delete"), 0);
    // Set after the cancelled round, so the failure is met by the confirmed delete below, whose
    // error must then show in the view.
    subjects->fail("delete", offline());
    choose("subject:h", "delete");
    ASSERT_TRUE(processEventsUntil([&] { return (ask = shownQuestion("library.deleteSubject")) != nullptr; }));
    QTest::mouseClick(ask->findChild<QAbstractButton*>("library.deleteSubject.confirm"), Qt::LeftButton);
    auto* error = view->findChild<ThemedText*>("library.error");
    ASSERT_TRUE(processEventsUntil([&] { return error->isVisible(); }));
    EXPECT_EQ(error->text(), FeatureLog::userMessage(SorvelError::network()));
}

// A subject or a file that cannot be deleted says so at once, in place of the question, and nothing
// is sent.
TEST_F(LibraryListViewTest, WhatCannotGoIsRefusedBeforeAnyQuestion)
{
    // Refusals are keyed by subject id here and by file hash on the next line.
    subjects->refusals.insert("h", "Not this subject.");
    documents->refusals.insert("cells", "Not this file.");
    // The file's row exists only while its subject is unfolded, and the second case opens its menu
    // from that row.
    clickIn("subject:bio", "library.toggle");
    ASSERT_TRUE(processEventsUntil([&] { return row("file:bio:cells") != nullptr; }));
    const struct {
        const char* row;
        const char* question;
        const char* said;
    } cases[] = {{"subject:h", "library.deleteSubject", "Not this subject."}, {"file:bio:cells", "library.deleteFile", "Not this file."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        choose(c.row, "delete");
        QWidget* told = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (told = shownQuestion("library.deleteRefusal")) != nullptr; }));
        // The refusal takes the place of the question, so the two must not be up together.
        EXPECT_EQ(shownQuestion(c.question), nullptr);
        auto* title = told->findChild<ThemedText*>("library.deleteRefusal.title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), c.said);
        QTest::mouseClick(told->findChild<QAbstractButton*>("library.deleteRefusal.ok"), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return shownQuestion("library.deleteRefusal") == nullptr; }));
        EXPECT_NE(row(c.row), nullptr);
    }
    // Both counts are checked after settling, so a delete sent late would still be seen.
    settleOrFail();
    EXPECT_EQ(subjects->count("delete"), 0);
    EXPECT_EQ(documents->count("deleteFile"), 0);
}

TEST_F(LibraryListViewTest, AFolderCannotGoWhereItWouldBeTooDeep)
{
    // A, B and C lie one inside the other and fill the three levels; X stands beside A. Moving X
    // into C would put it on a fourth level, while moving it into B puts it on the third, which is
    // allowed.
    library->state.folders = {folderNamed("a", "A", std::nullopt, 1), folderNamed("b", "B", "a"), folderNamed("c", "C", "b"),
                              folderNamed("x", "X", std::nullopt, 2)};
    view->reload();
    ASSERT_TRUE(processEventsUntil([&] { return row("folder:c") != nullptr && row("folder:x") != nullptr; }));
    library->clear();
    choose("folder:x", "moveTo.c");
    QWidget* notice = view->findChild<QWidget*>("library.notice");
    ASSERT_TRUE(processEventsUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(noticeText(), "Folders go 3 levels deep.");
    // The move is refused without asking the library, although the menu did offer it: the depth is
    // judged after the choice.
    EXPECT_EQ(library->count("place"), 0);

    // Into itself or below itself is not offered at all.
    QMenu* menu = view->openMenu("folder:a");
    ASSERT_NE(menu, nullptr);
    // The entries are in the menu but disabled, so they can be looked up. B lies inside A, and A
    // is the folder being moved.
    EXPECT_FALSE(menu->findChild<QAction*>("library.menu.moveTo.b")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("library.menu.moveTo.a")->isEnabled());
    menu->close();
    choose("folder:x", "moveTo.b");
    ASSERT_TRUE(processEventsUntil([&] { return library->count("place") == 1; }));
    // Here the parent is given and the position is not: X goes into B, and the dash at the end
    // stands for no chosen place.
    EXPECT_EQ(library->calls().filter("place"), QStringList{"place folder x b -"});
}

// A subject's bare count says what it counts: today's tasks here, as the pointer and a screen reader
// are told.
TEST_F(LibraryListViewTest, ASubjectsCountNamesWhatItCounts)
{
    PlannerTodayResponse today;
    for (const char* task : {"t1", "t2"}) {
        PlannerTodayItem item;
        item.subjectId = QStringLiteral("bio");
        item.taskId = QString::fromLatin1(task);
        item.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
        today.items.append(item);
    }
    planner->today = today;
    // The first load ran in SetUp, before the planner had these tasks, so the library has to be
    // read once more for the badge to appear.
    load(true);
    ThemedText* badge = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* found = row("subject:bio");
        badge = found ? found->findChild<ThemedText*>("library.badge") : nullptr;
        return badge != nullptr;
    }));
    EXPECT_EQ(badge->text(), "2");
    // The two unfinished tasks above give "2" on the badge and the plural in the full sentence.
    EXPECT_EQ(badge->toolTip(), "2 tasks left in today's plan");
    EXPECT_EQ(badge->accessibleName(), badge->toolTip());
}

// Rename from a subject's menu opens the name field with the keyboard in it: typing and Return go
// to the field, not to the page behind.
TEST_F(LibraryListViewTest, RenameFromTheMenuPutsTheKeyboardInTheField)
{
    clickIn("subject:h", "library.title");
    // The click on the title opened the subject. Clearing the list makes an empty list at the end
    // mean that Return in the field opened nothing.
    openedSubjects.clear();
    choose("subject:h", "rename");
    QLineEdit* editor = field("library.subjectEditor");
    ASSERT_NE(editor, nullptr);
    // Where the window's keyboard is (the window need not be the active one here).
    ASSERT_TRUE(processEventsUntil([&] { return view->focusWidget() == editor; }));
    // Handed the keyboard by the row it replaced, it still opens with the name selected.
    settleOrFail();
    EXPECT_EQ(editor->selectedText(), "History") << "typing would not replace the name";
    // End drops the selection and puts the cursor behind the name, so the typing adds to it:
    // "History" becomes "History II". Without it the whole name would be replaced.
    QTest::keyClick(view->focusWidget(), Qt::Key_End);
    QTest::keyClicks(view->focusWidget(), " II");
    QTest::keyClick(view->focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return subjects->count("rename") == 1 && row("subject:h") != nullptr; }));
    EXPECT_EQ(subjects->calls().filter("rename"), QStringList{"rename h History II"});
    EXPECT_TRUE(openedSubjects.isEmpty()) << "Return opened nothing behind";
    // The editor went while it held the keyboard: the row it stood for has it now.
    EXPECT_TRUE(processEventsUntil([&] { return view->focusWidget() == row("subject:h")->findChild<SorvelButton*>("library.title"); }));
}

// The rows stay the rows they were as the library is read again: the keyboard on one keeps it, and
// a subject's badge follows the road (today's tasks left 3, 1, then none).
TEST_F(LibraryListViewTest, RowsStayAsTheyAreReadAgainAndTheBadgeFollowsTheRoad)
{
    // Builds a plan of three tasks, of which the first `left` are unfinished: today(1) leaves t0
    // to do and marks t1 and t2 done. It changes just the planner's answer; the view learns of it
    // through a load or an event.
    const auto today = [&](int left) {
        PlannerTodayResponse response;
        for (int i = 0; i < 3; ++i) {
            PlannerTodayItem item;
            item.subjectId = QStringLiteral("bio");
            item.taskId = QStringLiteral("t%1").arg(i);
            item.status = PlanTaskStatus::of(i < left ? PlanTaskStatusCase::todo : PlanTaskStatusCase::done);
            response.items.append(item);
        }
        planner->today = response;
    };
    today(3);
    load(true);
    // Gives null both when the subject has no badge and when the badge is hidden, since either
    // looks the same to the learner.
    const auto badge = [&]() -> ThemedText* {
        QWidget* found = row("subject:bio");
        auto* shown = found ? found->findChild<ThemedText*>("library.badge") : nullptr;
        return shown && shown->isVisible() ? shown : nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return badge() && badge()->text() == "3"; }));
    // The row is kept as a pointer so that the end of the test can tell the same widget from a new
    // one with the same name.
    QWidget* history = row("subject:h");
    auto* title = history->findChild<SorvelButton*>("library.title");
    title->setFocus(Qt::TabFocusReason);
    // The number is both the count of tasks left and the index of a task that is now done: with 1
    // left the event names t1, with 0 left it names t0. An empty text stands for no badge at all.
    for (const auto& [left, shown] : {std::pair{1, "1"}, std::pair{0, ""}}) {
        // The planner's answer changes before the event is posted, so a read set off by the event
        // finds the new count.
        today(left);
        road->post(SorvelDomainEvent::outcome(QStringLiteral("bio"), QStringLiteral("t%1").arg(left), false));
        ASSERT_TRUE(processEventsUntil([&] { return QString(shown).isEmpty() ? badge() == nullptr : badge() && badge()->text() == shown; }))
            << left;
        // With one task left the sentence takes the singular; with none there is no badge to ask.
        if (left)
            EXPECT_EQ(badge()->toolTip(), "1 task left in today's plan");
    }
    EXPECT_EQ(row("subject:h"), history) << "the same row, changed in place";
    EXPECT_EQ(view->focusWidget(), title);
}

// The library walks as a tree view does: one Tab stop (no chevron of its own), Down and Up by rows,
// Right unfolds then goes in, Left folds then goes out.
TEST_F(LibraryListViewTest, TheTreeIsOneTabStopThatTheArrowsWalkAndFold)
{
    // QApplication::focusWidget() is null unless one of the application's windows is active, and
    // this test sends its keys there.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto title = [&](const QString& key) -> QWidget* {
        QWidget* found = row(key);
        return found ? found->findChild<SorvelButton*>("library.title") : nullptr;
    };
    const auto on = [&](const QString& key) {
        return processEventsUntil([&] { return title(key) && QApplication::focusWidget() == title(key); });
    };
    // Keys go to whatever holds the keyboard at that moment, as the learner's would, so a step
    // that loses the focus spoils the ones after it. Settling lets rows fold or appear before the
    // next key.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settleOrFail();
    };
    auto* search = view->findChild<QLineEdit*>("library.search");
    search->setFocus(Qt::TabFocusReason);
    // Other controls may stand between the search and the tree, so Tab is pressed until a row's
    // title is reached, but at most six times, so that a lost tree fails below instead of looping.
    for (int tab = 0; tab < 6 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "library.title"; ++tab)
        press(Qt::Key_Tab);
    ASSERT_TRUE(on("folder:sci")) << "Tab comes into the tree on its first row, not "
                                  << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() + " in " + QApplication::focusWidget()->parentWidget()->objectName() : "nothing");
    press(Qt::Key_Tab);
    EXPECT_FALSE(view->findChild<QWidget*>("library.rows")->isAncestorOf(QApplication::focusWidget()))
        << "a second Tab leaves the tree, on " << qPrintable(QApplication::focusWidget()->objectName());
    // The second Tab left the tree, so the walk is started again from its first row.
    title("folder:sci")->setFocus(Qt::TabFocusReason);

    // One key press, the row that should have the keyboard after it, and whether Biology's file is
    // on screen then. Each step starts where the one before it ended.
    struct Step {
        Qt::Key key;
        const char* on;
        bool filesShown;
    };
    const Step steps[] = {
        {Qt::Key_Down, "subject:bio", false}, // past the folder's chevron and the subject's
        {Qt::Key_Right, "subject:bio", true},  // unfolds
        {Qt::Key_Right, "file:bio:cells", true}, // goes in
        {Qt::Key_Left, "subject:bio", true},   // out to the row it lies in
        {Qt::Key_Left, "subject:bio", false},  // folds
        {Qt::Key_Left, "folder:sci", false},   // out again
        {Qt::Key_Down, "subject:bio", false},
        {Qt::Key_Up, "folder:sci", false},
    };
    // The same key does two things depending on the state: the first Right unfolds Biology and
    // leaves the keyboard there, the second moves to the file. Left undoes this in reverse: out,
    // fold, then out to the folder.
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        SCOPED_TRACE(step.on);
        press(step.key);
        EXPECT_TRUE(on(step.on)) << "on " << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget()->objectName() : "nothing");
        EXPECT_TRUE(processEventsUntil([&] { return (row("file:bio:cells") != nullptr) == step.filesShown; }));
    }
}

// A row folded by its chevron (pressed by a screen reader, which moves no keyboard) with the keyboard on a row
// under it takes the keyboard, ringed, as a tree view's does; unfolded, and read again, it keeps it
// on the same row. A row under a row under it goes the same way.
TEST_F(LibraryListViewTest, FoldingARowOverTheKeyboardGivesItToThatRow)
{
    // Both the application-wide focus and the keyboard ring are checked here, so the window has to
    // be the active one.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto title = [&](const QString& key) -> QWidget* {
        QWidget* found = row(key);
        return found ? found->findChild<SorvelButton*>("library.title") : nullptr;
    };
    // Pressed as a screen reader presses its "Collapse" and "Expand": no keyboard moves to it.
    const auto chevron = [&](const QString& key) {
        QWidget* found = row(key);
        ASSERT_NE(found, nullptr) << key.toStdString();
        auto* toggle = found->findChild<SorvelButton*>("library.toggle");
        ASSERT_NE(toggle, nullptr) << key.toStdString();
        toggle->click();
        settleOrFail();
    };
    const auto ringedOn = [&](const QString& key) {
        return processEventsUntil([&] {
            return title(key) && QApplication::focusWidget() == title(key) && KeyboardConventions::hasRing(title(key));
        });
    };
    // The row named by `on` has the keyboard first; the row named by `folded` is then folded over
    // it and must take the keyboard.
    struct Fold {
        const char* name;
        const char* folded;
        const char* on;
    };
    for (const Fold& fold : {Fold{"its subject", "subject:bio", "file:bio:cells"}, Fold{"its subject's folder", "folder:sci", "file:bio:cells"},
                             Fold{"its folder", "folder:sci", "subject:bio"}}) {
        SCOPED_TRACE(fold.name);
        // Each case starts with the rows unfolded, whatever the last one left behind. The folder
        // comes first, because Biology's row, and so its chevron, exists only while Science is
        // unfolded.
        if (!row("subject:bio"))
            chevron("folder:sci");
        if (!row("file:bio:cells"))
            chevron("subject:bio");
        ASSERT_TRUE(processEventsUntil([&] { return title(fold.on) != nullptr; }));
        KeyboardConventions::giveKeyboardWithRing(title(fold.on));
        ASSERT_TRUE(ringedOn(fold.on));
        chevron(fold.folded);
        ASSERT_TRUE(processEventsUntil([&] { return row(fold.on) == nullptr; }));
        EXPECT_TRUE(ringedOn(fold.folded)) << "on " << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "nothing");
        // A guarded pointer becomes null if the title is destroyed, so a row that is made again
        // while the library is read shows up as a different focus widget.
        const QPointer<QWidget> folded = title(fold.folded);
        chevron(fold.folded);
        load(true);
        EXPECT_EQ(QApplication::focusWidget(), folded.data()) << "unfolded and read again, the row keeps it";
    }
}

// A shown notice comes under the rows, moving none of them, and goes by itself after its time; with
// the keyboard on its dismiss it stays until the keyboard leaves.
TEST_F(LibraryListViewTest, ANoticeMovesNoRowAndGoesByItselfUnlessTheKeyboardIsOnIt)
{
    // Moving X into C would be too deep, so it is refused with a notice and changes nothing. That
    // lets both passes below raise the same notice from the same library.
    library->state.folders = {folderNamed("a", "A", std::nullopt, 1), folderNamed("b", "B", "a"), folderNamed("c", "C", "b"),
                              folderNamed("x", "X", std::nullopt, 2)};
    view->reload();
    ASSERT_TRUE(processEventsUntil([&] { return row("folder:c") != nullptr && row("folder:x") != nullptr; }));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QWidget* notice = view->findChild<QWidget*>("library.notice");
    auto* dismiss = notice->findChild<SorvelButton*>("library.notice.dismiss");
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "the keyboard on its dismiss" : "the keyboard elsewhere");
        view->findChild<QWidget*>("library.search")->setFocus(Qt::TabFocusReason);
        // Measures a row in the view's own coordinates, position and size, so that a shift of any
        // kind shows. A row that is not on screen gives an empty rectangle.
        const auto placeOf = [&](const char* key) {
            QWidget* at = row(QString::fromLatin1(key));
            return at ? QRect(at->mapTo(view.get(), QPoint()), at->size()) : QRect();
        };
        const QRect first = placeOf("folder:a");
        const QRect last = placeOf("subject:h");
        // The second pass starts with the first pass's wait already in the list, so a new wait is
        // recognised by the count going up, not by there being one.
        const qsizetype waits = clock->requestedSleeps().count(std::chrono::nanoseconds(LibraryViewModel::noticeLifetime));
        choose("folder:x", "moveTo.c");
        ASSERT_TRUE(processEventsUntil([&] { return notice->isVisible(); }));
        // Carries out the pending layout now; otherwise the rows could be measured before the
        // notice has had a chance to push them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(placeOf("folder:a"), first) << "the notice moved the rows";
        EXPECT_EQ(placeOf("subject:h"), last) << "the notice moved the rows";
        // QRect::bottom() is the last pixel row inside the rectangle: a row at 100 that is 30 high
        // ends at 129, so a notice starting at 130 lies directly under it.
        EXPECT_GE(notice->mapTo(view.get(), QPoint()).y(), last.bottom()) << "it lies under the rows";
        if (held) {
            // The menu gave the window back: the learner's Tab reaches the notice.
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            view->activateWindow();
            QApplication::setActiveWindow(view.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
            dismiss->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(dismiss->hasFocus()) << dismiss->focusPolicy() << " "
                                             << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        }
        // The clock moves only when told to, so the notice must have asked for its wait before the
        // time is advanced; otherwise the step forward would come too early to end it.
        ASSERT_TRUE(processEventsUntil([&] {
            return clock->requestedSleeps().count(std::chrono::nanoseconds(LibraryViewModel::noticeLifetime)) > waits;
        }));
        clock->advance(LibraryViewModel::noticeLifetime);
        if (held) {
            // The time has run out, yet the notice stays: the model marks it overdue and it goes
            // once the keyboard leaves, which the move to the search below brings about.
            ASSERT_TRUE(processEventsUntil([&] { return model.noticeOverdue(); }));
            EXPECT_TRUE(dismiss->hasFocus()) << "the keyboard left the notice by itself";
            EXPECT_TRUE(notice->isVisible()) << "it went with the keyboard on it";
            view->findChild<QWidget*>("library.search")->setFocus(Qt::TabFocusReason);
        }
        EXPECT_TRUE(processEventsUntil([&] { return !notice->isVisible(); })) << "it stayed past its time";
        EXPECT_EQ(model.notice(), std::nullopt);
    }
}

// A notice's time runs from when it comes on screen: one posted while the library is hidden waits
// there, whole, for the learner to see it.
TEST_F(LibraryListViewTest, ANoticesTimeRunsFromWhenItComesOnScreen)
{
    library->state.folders = {folderNamed("x", "X")};
    view->reload();
    ASSERT_TRUE(processEventsUntil([&] { return row("folder:x") != nullptr; }));
    const auto waits = [&] { return clock->requestedSleeps().count(std::chrono::nanoseconds(LibraryViewModel::noticeLifetime)); };
    const qsizetype before = waits();
    view->hide();
    bool deleted = false;
    // Called on the model directly, as no row can be used while the view is hidden. The callback
    // marks the end of the delete.
    model.deleteFolder("x", [&] { deleted = true; });
    ASSERT_TRUE(processEventsUntil([&] { return deleted && model.notice().has_value(); }));
    settleOrFail();
    // No new wait has been asked for, although the model already holds the notice; the count has
    // to rise after the view is shown again.
    EXPECT_EQ(waits(), before) << "its time ran while no one could see it";
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(processEventsUntil([&] { return waits() > before; })) << "its time did not start as it showed";
    clock->advance(LibraryViewModel::noticeLifetime);
    EXPECT_TRUE(processEventsUntil([&] { return !model.notice().has_value(); })) << "it stayed past its time";
}

namespace {

// The library of a learner with 500 subjects, in a sidebar as tall as the smallest window.
class LibraryInASidebarTest : public LibraryFixture {
protected:
    // Far more subjects than the sidebar can show, so a view that made a row for each of them
    // would go well past the limits checked below.
    static constexpr int subjectCount = 500;

    void SetUp() override
    {
        LibraryFixture::SetUp();
        QList<FlashcardSet> sets;
        // The numbers are padded to three digits, so number 7 becomes "s007" and "Subject 007".
        // Names then sort in the order of their numbers, and a search for "Subject 250" fits a
        // single subject.
        for (int i = 0; i < subjectCount; ++i)
            sets << subjectNamed(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')),
                                 QStringLiteral("Subject %1").arg(i, 3, 10, QLatin1Char('0')));
        subjects->sets = sets;
        // The window owns everything in it: the layout takes the scroll area, and the area takes
        // the view. The plain pointers below just refer to them and are not deleted by hand.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        area = new QScrollArea;
        area->setWidgetResizable(true);
        // No callbacks are needed here, as these checks are about rows being made and reached, not
        // about opening them.
        view = new LibraryListView(model, {});
        area->setWidget(view);
        layout->addWidget(area);
        window.resize(smallestWindow);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        rows = view->findChild<SorvelLazyColumn*>("library.rows");
        ASSERT_NE(rows, nullptr);
        // More keys than subjects, because the column lists at least one row that is not a
        // subject.
        ASSERT_TRUE(processEventsUntil([&] { return rows->keys().size() > subjectCount; })) << "loads on its first showing";
        settleOrFail();
    }

    // The rows that can stand in the view and in the margin the column makes past its edges.
    int rowsNear(int bands) const
    {
        // Divides by the shortest row made so far, which gives the largest number of rows that
        // could fit, so the result is an upper limit. One band is the margin past one edge: with a
        // viewport 600 high and a margin of half that, rowsNear(1) covers 900 pixels and
        // rowsNear(2) covers 1200.
        const int shortest = shortestOf(rows->madeRows());
        const int view = area->viewport()->height();
        return rowsReaching(view + bands * columnMargin(view), shortest);
    }

    // Climbs from the widget with the keyboard to the direct child of the column, which is the
    // row. The name is empty when nothing has the keyboard or it lies outside the rows.
    QString focusedRow() const
    {
        for (QWidget* at = QApplication::focusWidget(); at; at = at->parentWidget())
            if (at->parentWidget() == rows)
                return at->objectName();
        return {};
    }

    QWidget window;
    QScrollArea* area = nullptr;
    LibraryListView* view = nullptr;
    SorvelLazyColumn* rows = nullptr;
};

} // namespace

// Only the rows near the sidebar's view are made: at the first paint, after a scroll to the end,
// and after the library is read again (no row made again); Home, End and the search reach the
// rows not made.
TEST_F(LibraryInASidebarTest, MakesOnlyTheRowsNearItsViewAndTheKeyboardAndTheSearchReachTheRest)
{
    // madeCount() adds up over the whole test, so each later limit is built on the count before
    // it.
    const qsizetype first = rows->madeCount();
    RecordProperty("rowsMadeOnceShownAndSettled", int(first));
    RecordProperty("rowsNearTheView", rowsNear(1));
    EXPECT_GT(first, 0);
    // At the top of the list there is a margin below the view but none above, hence a single band.
    EXPECT_LE(first, rowsNear(1)) << "the view and half a viewport below it, of " << rows->keys().size();

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settleOrFail();
    ASSERT_NE(rows->rowWidget(rows->keys().last()), nullptr) << "the end is in view";
    const qsizetype scrolled = rows->madeCount();
    RecordProperty("rowsMadeAfterTheEnd", int(scrolled));
    EXPECT_LE(scrolled, first + rowsNear(1)) << "the end's view and half a viewport above it";

    // Guarded pointers, so that a row destroyed by the coming read is noticed even if the number
    // of rows made stays the same.
    QList<QPointer<QWidget>> made;
    for (QWidget* row : rows->madeRows())
        made << row;
    const qsizetype reads = subjects->count("fetch");
    view->reload();
    // Waits until the store has been read again; without this the count below would be compared
    // before the reload had done anything.
    ASSERT_TRUE(processEventsUntil([&] { return subjects->count("fetch") > reads; }));
    settleOrFail();
    RecordProperty("rowsMadeAfterReadingAgain", int(rows->madeCount()));
    EXPECT_EQ(rows->madeCount(), scrolled) << "read again, no row is made again";
    for (const QPointer<QWidget>& row : std::as_const(made))
        EXPECT_FALSE(row.isNull());

    // The keyboard from the last row to the first and back, then the search for a subject whose
    // row is not made.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The last row takes the keyboard and is then scrolled far out of view. Home has to work from
    // there, so a row that holds the keyboard must stay usable off screen.
    rows->rowWidget(rows->keys().last())->findChild<SorvelButton*>("library.title")->setFocus(Qt::TabFocusReason);
    area->verticalScrollBar()->setValue(0);
    settleOrFail();
    const QString middle = QStringLiteral("subject:s250");
    ASSERT_EQ(rows->rowWidget(middle), nullptr) << "the middle of the library is not made";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    // Checked without waiting: the first and last rows must be reachable as soon as the key is
    // handled, made on the spot if need be.
    EXPECT_EQ(focusedRow(), "library.row." + rows->keys().first());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    EXPECT_EQ(focusedRow(), "library.row." + rows->keys().last());
    settleOrFail();
    auto* search = view->findChild<QLineEdit*>("library.search");
    search->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(search, "Subject 250");
    // Fewer than five keys leaves room for rows that are not subjects beside the one match, and
    // shows that the filter has taken effect.
    ASSERT_TRUE(processEventsUntil([&] { return rows->keys().contains(middle) && rows->keys().size() < 5; }));
    settleOrFail();
    QWidget* found = rows->rowWidget(middle);
    ASSERT_NE(found, nullptr) << "the row the search found is made";
    EXPECT_TRUE(found->isVisible());
    // Allows for the rows made around the places visited since the scroll, with a margin at both
    // edges, which is still far below the 500 subjects.
    EXPECT_LE(rows->madeCount(), scrolled + rowsNear(2)) << "every row is never made";
}
