/*
 * Drives the focus editor sheet, the focus bar and the map's focus actions as real widgets on one
 * FocusesViewModel. The fake repository supplies what is read and records what is written.
 * loadWith() scripts a read and waits for the model to take it, and widgets already made on the
 * model follow, so a second call plays a change made elsewhere. Saves run asynchronously, so tests
 * that expect a write wait for the saved signal, an error or a message before they look at it.
 * Controls are found by object name, which makes those names part of what is checked.
 */
#include "BookMapFixtures.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeaturePlan/Focus/FocusEditorSheet.h"
#include "SorvelFeaturePlan/Focus/FocusViews.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <future>

namespace sorvel {
namespace {

using namespace sorvel::testing;

StudyFocus focusOf(const QString& id, QList<StudyFocusMember> members, std::optional<QString> finishBy = std::nullopt)
{
    return StudyFocus{id, QStringLiteral("Focus ") + id, finishBy, StudyFocusOrder::book, members, StudyFocusOrigin::user, {}};
}

class FocusViewsTest : public ::testing::Test {
protected:
    std::shared_ptr<BookMapPlanRepository> repository = std::make_shared<BookMapPlanRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FocusesRouteGate> gate = std::make_shared<FocusesRouteGate>();
    // Must stay below the repository, the clock and the gate: members are initialized in the order
    // they are declared, and the model is given all three.
    FocusesViewModel model{QStringLiteral("set-1"), repository, clock, gate};
    const FocusCalendar calendar{QStringLiteral("2026-03-02"), QStringLiteral("2026-04-01"), QTimeZone::utc()};
    // a has two sections and b just one, which decides whether a file can be partly selected and
    // whether it offers its sections.
    const QList<CoverageUnitsFile> files{fileOf("a", {unitOf("a1", 0, 4), unitOf("a2", 5, 9)}, "src-a"),
                                         fileOf("b", {unitOf("b1", 0, 3)}, "src-b")};

    // The script keeps its own copy of the read, so later loads get the same one until the next
    // call. The wait ends in the model's callback, after which widgets on the model can be
    // checked. A failed assertion here leaves this helper, not the test.
    void loadWith(StudyFocuses read)
    {
        repository->readFocuses = [read] { return read; };
        bool done = false;
        model.load([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
    // Without a phase the sheet gets both files, already loaded. Only a has a file name here,
    // "Anatomy.pdf", which the sheet shows as "Anatomy". The last argument is an empty function,
    // so there is no action for choosing files.
    std::unique_ptr<FocusEditorSheet> sheet(FocusEditorTarget target,
                                            std::optional<SectionMapViewModel::Phase> phase = std::nullopt)
    {
        return std::make_unique<FocusEditorSheet>(&model, std::move(target),
                                                  phase.value_or(SectionMapViewModel::Phase::loaded(files)), calendar,
                                                  QHash<QString, QString>{{"a", "Anatomy.pdf"}}, std::function<void()>());
    }
};

TEST_F(FocusViewsTest, ANewFocusFromASectionIsNamedAfterItsFileAndSaved)
{
    // The saved focus f1 is there to show that creating another one sends it along unchanged.
    loadWith(StudyFocuses{{focusOf("f1", {StudyFocusMember{"src-b", {}, {}}})}, "d1", true, {}});
    repository->writeFocuses = [](const StudyFocusesWrite&) { return StudyFocuses{{}, "d2", true, {}}; };
    QWidget window;
    window.resize(900, 600);
    window.show();
    // The sheet is handed over because presenting it puts it among the window's own widgets. The
    // QPointers become null if the sheet or its host is deleted, so the wait below can ask about
    // them without touching a dead widget.
    QPointer<FocusEditorSheet> editor = sheet(FocusEditorTarget{std::nullopt, {"a2"}}).release();
    const QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, editor);
    bool saved = false;
    QObject::connect(editor, &FocusEditorSheet::saved, [&] { saved = true; });
    EXPECT_EQ(editor->sheetTitle(), "New focus");
    // The window is already shown, so not being visible means the button itself is hidden; in a
    // window that isn't shown, no child is visible.
    EXPECT_FALSE(editor->findChild<QWidget*>("focus.editor.remove")->isVisible());
    // a2 is one of a's two sections, hence partly.
    EXPECT_EQ(editor->findChild<QAbstractButton*>("focus.editor.file.a")->accessibleDescription(), "Partly selected");
    EXPECT_EQ(editor->findChild<QAbstractButton*>("focus.editor.file.b")->accessibleDescription(), "Not selected");
    EXPECT_TRUE(editor->findChild<QAbstractButton*>("focus.editor.sections.a"));
    EXPECT_FALSE(editor->findChild<QAbstractButton*>("focus.editor.sections.b")); // one tile: no section picking
    // The button's rectangle is mapped into the sheet's coordinates first, since a widget's own
    // position is relative to its direct parent.
    const QAbstractButton* save = editor->findChild<QAbstractButton*>("focus.editor.save");
    EXPECT_TRUE(editor->rect().contains(QRect(save->mapTo(editor, QPoint(0, 0)), save->size())))
        << "Save is drawn inside its sheet";

    editor->findChild<QAbstractButton*>("focus.editor.save")->click();
    ASSERT_TRUE(processEventsUntil([&] { return saved && (!host || !host->isVisible()); })) << "the sheet and its scrim go once saved";
    ASSERT_EQ(repository->focusWriteList().size(), 1);
    const StudyFocusesWrite write = repository->focusWriteList().first();
    // The write names the digest of the read it was based on.
    EXPECT_EQ(write.expectedFocusesDigest, "d1");
    ASSERT_EQ(write.focuses.size(), 2);
    EXPECT_EQ(write.focuses[0].id, "f1");
    EXPECT_EQ(write.focuses[1].title, "Anatomy");
    // Just one of a's two sections was picked, so the member carries that section's pages, 5 to 9,
    // and not the whole file.
    EXPECT_EQ(write.focuses[1].members, (QList<StudyFocusMember>{StudyFocusMember{"src-a", 5, 9}}));
}

TEST_F(FocusViewsTest, LocalChecksAndServerRefusalsStayInTheSheet)
{
    // Eight is the limit, so the new focus below would be the ninth.
    QList<StudyFocus> eight;
    for (int i = 0; i < 8; ++i)
        eight.append(focusOf(QString::number(i), {StudyFocusMember{"src-a", {}, {}}}));
    loadWith(StudyFocuses{eight, "d1", true, {}});
    auto ninth = sheet(FocusEditorTarget{std::nullopt, {"a1"}});
    ninth->findChild<QAbstractButton*>("focus.editor.save")->click();
    // Checked straight after the click, with no wait: the local check answers at once and nothing
    // is sent.
    EXPECT_EQ(ninth->error(), "You can have up to 8 focuses.");
    EXPECT_TRUE(repository->focusWriteList().isEmpty());

    // The saved member covers page 0 alone while section a1 runs from 0 to 4. If the save built
    // the members again from the ticked sections, the write would show 0–4.
    loadWith(StudyFocuses{{focusOf("f1", {StudyFocusMember{"src-a", 0, 0}})}, "d1", true, {}});
    repository->writeFocuses = [](const StudyFocusesWrite&) -> StudyFocuses {
        // The refusal carries a code, and the sheet shows the sentence for it. An error without
        // codes gets a general message instead, as in the map actions test.
        throw StudyFocusesSaveError::rejected({"member_duplicate"});
    };
    auto edit = sheet(FocusEditorTarget{QStringLiteral("f1"), {}});
    EXPECT_EQ(edit->sheetTitle(), "Edit focus");
    edit->setTitle(QStringLiteral("Renamed"));
    edit->findChild<QAbstractButton*>("focus.editor.save")->click();
    ASSERT_TRUE(processEventsUntil([&] { return edit->error().has_value(); }));
    EXPECT_EQ(edit->error(), "The same pages are in this focus twice.");
    EXPECT_EQ(edit->findChild<QLabel*>("focus.editor.error")->text(), "The same pages are in this focus twice.");
    // Only the name changed, so the saved members went out unchanged.
    EXPECT_EQ(repository->focusWriteList().last().focuses.first().members,
              (QList<StudyFocusMember>{StudyFocusMember{"src-a", 0, 0}}));
}

TEST_F(FocusViewsTest, ANewerDigestReplacesUnsavedEditsAndRemovingTheOnlyFocusWritesNone)
{
    loadWith(StudyFocuses{{focusOf("f1", {StudyFocusMember{"src-a", {}, {}}})}, "d1", true, {}});
    auto edit = sheet(FocusEditorTarget{QStringLiteral("f1"), {}});
    edit->setTitle(QStringLiteral("Typed"));
    EXPECT_EQ(edit->workingDraft().title, "Typed");
    StudyFocus changed = focusOf("f1", {StudyFocusMember{"src-a", {}, {}}});
    changed.title = QStringLiteral("Stored elsewhere");
    // The digest is new, so the stored focus replaces the typed title. The draft and the text
    // field are checked separately, because either could keep the old text.
    loadWith(StudyFocuses{{changed}, "d2", true, {}});
    EXPECT_EQ(edit->workingDraft().title, "Stored elsewhere");
    EXPECT_EQ(edit->findChild<QLineEdit*>("focus.editor.title")->text(), "Stored elsewhere");

    repository->writeFocuses = [](const StudyFocusesWrite&) { return StudyFocuses{{}, "d3", true, {}}; };
    bool removed = false;
    QObject::connect(edit.get(), &FocusEditorSheet::saved, [&] { removed = true; });
    // Removing takes two clicks: this one asks, and the confirming button below does the write.
    edit->findChild<QAbstractButton*>("focus.editor.remove")->click();
    edit->findChild<QAbstractButton*>("focus.editor.confirmRemove.remove")->click();
    ASSERT_TRUE(processEventsUntil([&] { return removed; }));
    // A write holds all the focuses, so removing the only one sends an empty list.
    EXPECT_TRUE(repository->focusWriteList().last().focuses.isEmpty());
}

TEST_F(FocusViewsTest, SaveWaitsForTheSectionsAndForARunningSave)
{
    loadWith(StudyFocuses{{focusOf("f1", {})}, "d1", true, {}});
    // Until the sections are loaded the sheet can't tell what is picked, so Save is off even
    // though the focus itself is known.
    auto loading = sheet(FocusEditorTarget{QStringLiteral("f1"), {}}, SectionMapViewModel::Phase::loading());
    EXPECT_FALSE(loading->findChild<QAbstractButton*>("focus.editor.save")->isEnabled());
    EXPECT_TRUE(loading->findChild<QWidget*>("focus.editor.loading"));

    // Holds the write open so the state during a save can be looked at. This works because the
    // write runs off the test's thread; on it, the wait would never end. The future is shared
    // because a std::function needs a callable it can copy. If an assertion ends the test early,
    // destroying the promise still makes the future ready, so the write isn't left waiting.
    std::promise<void> release;
    std::shared_future<void> gateFuture = release.get_future().share();
    repository->writeFocuses = [gateFuture](const StudyFocusesWrite&) {
        gateFuture.wait();
        return StudyFocuses{{}, "d2", true, {}};
    };
    auto edit = sheet(FocusEditorTarget{QStringLiteral("f1"), {}});
    // The save starts in the model and not in this sheet, so the sheet has to follow the model's
    // state to turn its buttons off.
    model.save({});
    ASSERT_TRUE(model.saving());
    EXPECT_FALSE(edit->findChild<QAbstractButton*>("focus.editor.save")->isEnabled());
    EXPECT_FALSE(edit->findChild<QAbstractButton*>("focus.editor.remove")->isEnabled());
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return !model.saving(); }));
}

TEST_F(FocusViewsTest, TheBarShowsChipsInOrderAndOnlyWhenFocusesAreOffered)
{
    FocusBar bar(&model, std::nullopt, calendar);
    EXPECT_FALSE(bar.isShown()); // no read yet
    // The third value of the read decides: false keeps the bar away although the read succeeded,
    // and true brings it even without any focus.
    loadWith(StudyFocuses{{}, "d1", false, {}});
    EXPECT_FALSE(bar.isShown());
    loadWith(StudyFocuses{{}, "d1", true, {}});
    ASSERT_TRUE(bar.isShown());
    EXPECT_EQ(bar.findChild<QLabel*>("plan.focus.everything")->text(), "Everything, in order");
    EXPECT_FALSE(bar.findChild<QLabel*>("plan.focus.pace"));

    // A bar made once focuses are read is no window of its own before its column takes it.
    QWidget column;
    auto* columnLayout = new QVBoxLayout(&column);
    column.show();
    auto* placed = new FocusBar(&model, std::nullopt, calendar);
    EXPECT_FALSE(placed->isVisible());
    columnLayout->addWidget(placed);
    // A layout shows a widget added to a visible parent from a queued call, so the bar appears
    // once events have run.
    EXPECT_TRUE(processEventsUntil([&] { return placed->isVisible(); }));

    loadWith(StudyFocuses{{focusOf("f1", {}), focusOf("f2", {})}, "d2", true, {}});
    QStringList names;
    for (QAbstractButton* button : bar.findChildren<QAbstractButton*>())
        names.append(button->objectName());
    // The comparison covers the order and also that there are no other buttons: chips in the order
    // of the read, then the add chip.
    EXPECT_EQ(names, (QStringList{"plan.focus.chip.f1", "plan.focus.chip.f2", "plan.focus.add"}));
    bar.findChild<QAbstractButton*>("plan.focus.chip.f2")->click();
    EXPECT_EQ(model.editor(), (FocusEditorTarget{QStringLiteral("f2"), {}}));
    bar.findChild<QAbstractButton*>("plan.focus.add")->click();
    // The add chip opens a target with neither an id nor sections, which is a new, empty focus.
    EXPECT_EQ(model.editor(), FocusEditorTarget{});

    // A missing route outweighs the focuses the model has already read. The bar is checked after
    // setProjection() has given it a reason to update.
    gate->markMissing();
    bar.setProjection(std::nullopt);
    EXPECT_FALSE(bar.isShown());
}

// Gives a readable name when nothing has the keyboard, so a failed comparison says so instead of
// reading a null pointer.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("(nothing)");
}

// A chip or a file of the checklist that goes while it holds the keyboard hands it to the one now in
// its place, else the one before, else the add chip or the order above the list, its ring as it was.
TEST_F(FocusViewsTest, TheKeyboardOfAChipOrAFileThatGoesLandsOnTheOneInItsPlace)
{
    // Both tables share one statement because their type has no name to use in a second. Among the
    // chips the last one hands over to the add chip, which moves into its place, and not to f2. In
    // the checklist nothing follows c, so b takes over. The arrow of a goes to b's file box, as b
    // has a single section and no arrow.
    const struct {
        const char* what;
        QString focused;
        QList<QString> after; // the focuses or files left
        QString expected;
    } chips[] = {
        {"the middle focus removed", "plan.focus.chip.f2", {"f1", "f3"}, "plan.focus.chip.f3"},
        {"the last focus removed", "plan.focus.chip.f3", {"f1", "f2"}, "plan.focus.add"},
        {"the focuses come in another order", "plan.focus.chip.f1", {"f3", "f1", "f2"}, "plan.focus.chip.f1"},
    },
      checklist[] = {
          {"the middle file goes", "focus.editor.file.b", {"a", "c"}, "focus.editor.file.c"},
          {"the last file goes", "focus.editor.file.c", {"a", "b"}, "focus.editor.file.b"},
          {"the file of the sections' arrow goes", "focus.editor.sections.a", {"b", "c"}, "focus.editor.file.b"},
          {"every file goes", "focus.editor.file.a", {}, "focus.editor.order.0"},
      };
    // Gives the keyboard in one of two ways: through the helper that also shows the ring, or by a
    // mouse click, which leaves none. It returns a bool because ASSERT macros need a function
    // returning void, so the caller asserts on the result.
    const auto hold = [](QWidget& window, const QString& name, bool ringed) {
        QWidget* control = window.findChild<QWidget*>(name);
        EXPECT_TRUE(control);
        if (!control)
            return false;
        if (ringed)
            KeyboardConventions::giveKeyboardWithRing(control);
        else
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        return QApplication::focusWidget() == control;
    };
    // Looks twice, the second time after events have run, so a hand-over that a queued event
    // undoes is caught too.
    const auto check = [](const QString& expected, bool ringed) {
        EXPECT_EQ(focusName(), expected);
        EXPECT_EQ(KeyboardConventions::hasRing(QApplication::focusWidget()), ringed) << "ringed as it was";
        QApplication::processEvents();
        EXPECT_EQ(focusName(), expected) << "and nothing later moves it";
    };
    for (const bool ringed : {true, false}) {
        for (const auto& step : chips) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            // The model is shared by all the steps and the last one left it with fewer focuses, so
            // each step begins by loading the three again.
            loadWith(StudyFocuses{{focusOf("f1", {}), focusOf("f2", {}), focusOf("f3", {})}, "d1", true, {}});
            QWidget window;
            auto* column = new QVBoxLayout(&window);
            column->addWidget(new FocusBar(&model, std::nullopt, calendar));
            column->addStretch(1);
            window.resize(900, 300);
            window.show();
            window.activateWindow();
            // The keyboard can only be followed in an active window.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            ASSERT_TRUE(hold(window, step.focused, ringed));
            QList<StudyFocus> left;
            for (const QString& id : step.after)
                left.append(focusOf(id, {}));
            loadWith(StudyFocuses{left, "d2", true, {}});
            check(step.expected, ringed);
        }
        for (const auto& step : checklist) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            // The third file gives the checklist a middle one. b and c have one section each, so a
            // alone has an arrow.
            const QList<CoverageUnitsFile> three = files + QList{fileOf("c", {unitOf("c1", 0, 1)}, "src-c")};
            loadWith(StudyFocuses{{}, "d1", true, {}});
            QWidget window;
            window.resize(900, 700);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QPointer<FocusEditorSheet> editor = sheet(FocusEditorTarget{}, SectionMapViewModel::Phase::loaded(three)).release();
            SorvelSheetHost::present(&window, editor);
            ASSERT_TRUE(processEventsUntil([&] { return editor->isVisible(); }));
            ASSERT_TRUE(hold(window, step.focused, ringed));
            QList<CoverageUnitsFile> left;
            // Goes through the files in their own order, so for the checklist the order of the
            // names in the table doesn't matter, unlike for the chips.
            for (const CoverageUnitsFile& file : three)
                if (step.after.contains(file.fileHash))
                    left.append(file);
            // The same sheet takes the shorter list, so its rows change under the keyboard.
            editor->setPhase(SectionMapViewModel::Phase::loaded(left));
            check(step.expected, ringed);
        }
    }
}

TEST_F(FocusViewsTest, MapActionsAddTheSectionAndKeepTheirMessage)
{
    loadWith(StudyFocuses{{focusOf("holds", {StudyFocusMember{"src-a", 0, 10}}), focusOf("other", {})}, "d1", true, {}});
    FocusMapActions actions(&model, SectionMapSelection{unitOf("a2", 5, 9), "a", "Anatomy"}, "src-a", files, calendar, {});
    QMenu* menu = actions.menuButton()->menu();
    // Emitted by hand to bring the entries up to date without opening the menu. "holds" covers
    // pages 0 to 10, and a2 starts on 5, so that focus isn't offered.
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->findChild<QAction*>("map.action.focus.holds"));
    ASSERT_TRUE(menu->findChild<QAction*>("map.action.focus.other"));
    EXPECT_TRUE(menu->findChild<QAction*>("map.action.newFocus"));

    // The message's line is there before it comes: the map sheet rests on the window's bottom
    // edge, and a line that came would raise its actions from under the pointer.
    const auto heightAt400 = [&] { return actions.hasHeightForWidth() ? actions.heightForWidth(400) : actions.sizeHint().height(); };
    actions.resize(400, heightAt400());
    actions.show();
    // Taken before the failing save, together with the button's position, for comparison once the
    // message is there.
    const int height = heightAt400();
    const QPoint button = actions.menuButton()->mapTo(&actions, QPoint());
    repository->writeFocuses = [](const StudyFocusesWrite&) -> StudyFocuses { throw Error(QStringLiteral("boom")); };
    menu->findChild<QAction*>("map.action.focus.other")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return actions.message().has_value(); }));
    EXPECT_EQ(actions.message(), "Couldn't save your focuses. Try again.");
    EXPECT_EQ(heightAt400(), height) << "the message's line came in";
    EXPECT_EQ(actions.menuButton()->mapTo(&actions, QPoint()), button);
    // The fake records a write even when it fails, so what was sent can be checked: "other",
    // second in the list, gained a2's pages.
    EXPECT_EQ(repository->focusWriteList().last().focuses[1].members,
              (QList<StudyFocusMember>{StudyFocusMember{"src-a", 5, 9}}));

    menu->findChild<QAction*>("map.action.newFocus")->trigger();
    ASSERT_TRUE(actions.editorSheet());
    // The new focus starts with the map's section already picked.
    EXPECT_EQ(actions.editorSheet()->workingDraft().selected, QSet<QString>{"a2"});
}

TEST_F(FocusViewsTest, TheChecklistLeavesOutFilesOutOfThePlanAndNumbersFilesAsPicked)
{
    const CoverageUnitsFile c = fileOf("c", {unitOf("c1", 0, 1)}, "src-c");
    // A source without a mark counts as part of the plan, so a and c stay. b is marked "library"
    // and is the one file counted out.
    loadWith(StudyFocuses{{}, "d1", true,
                          {StudyFocusSource{"src-a", QStringLiteral("a"), std::nullopt, std::nullopt},
                           StudyFocusSource{"src-b", QStringLiteral("b"), std::nullopt, QStringLiteral("library")},
                           StudyFocusSource{"src-c", QStringLiteral("c"), std::nullopt, std::nullopt}}});
    FocusEditorSheet editor(&model, FocusEditorTarget{}, SectionMapViewModel::Phase::loaded(files + QList{c}), calendar,
                            {{"a", "Anatomy.pdf"}}, {});
    EXPECT_EQ(editor.outOfPlan(), 1);
    EXPECT_EQ(editor.findChild<QLabel*>("focus.editor.outOfPlan")->text(),
              "1 file isn't in your plan, so it can't be part of a focus.");
    EXPECT_FALSE(editor.findChild<QAbstractButton*>("focus.editor.chooseFiles")); // no action given
    EXPECT_FALSE(editor.findChild<QAbstractButton*>("focus.editor.file.b"));

    // Numbers are shown for the listed order only. c is picked before a, so it gets 1 although a
    // comes first in the checklist.
    editor.setOrder(StudyFocusOrder::listed);
    editor.toggleFile("c");
    editor.toggleFile("a");
    auto fileText = [&](const char* hash) {
        return editor.findChild<QAbstractButton*>(QStringLiteral("focus.editor.file.") + hash)->text();
    };
    EXPECT_TRUE(fileText("c").endsWith("1. File c"));
    EXPECT_TRUE(fileText("a").endsWith("2. Anatomy"));
    editor.toggleFile("c");
    // c was unpicked but keeps its place in the pick order, so a stays at 2 and doesn't move up.
    EXPECT_TRUE(fileText("a").endsWith("2. Anatomy"));
    EXPECT_FALSE(fileText("c").contains("1."));
    editor.setOrder(StudyFocusOrder::book);
    // Book order drops the number but keeps the pick.
    EXPECT_TRUE(fileText("a").endsWith("  Anatomy"));
}

TEST_F(FocusViewsTest, MapActionsAreOfferedOnlyForFilesInThePlan)
{
    const SectionMapSelection selection{unitOf("a1", 0, 4), "a", "Anatomy"};
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, true, selection, files), std::nullopt); // nothing read yet
    loadWith(StudyFocuses{{}, "d1", true, {}});
    // With no sources listed there is nothing to leave a file out by, so the section is offered.
    // Once sources are listed, a's mark decides: "library" takes the offer away and no mark brings
    // it back.
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, true, selection, files), "src-a"); // no sources listed
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, false, selection, files), std::nullopt);
    loadWith(StudyFocuses{{}, "d1", true, {StudyFocusSource{"src-a", QStringLiteral("a"), std::nullopt, QStringLiteral("library")}}});
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, true, selection, files), std::nullopt);
    loadWith(StudyFocuses{{}, "d1", true, {StudyFocusSource{"src-a", QStringLiteral("a"), std::nullopt, std::nullopt}}});
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, true, selection, files), "src-a");
    // The read still lists the file, but a missing route takes the offer away.
    gate->markMissing();
    EXPECT_EQ(FocusMapActions::offeredSourceId(model, true, selection, files), std::nullopt);
}

} // namespace
} // namespace sorvel
