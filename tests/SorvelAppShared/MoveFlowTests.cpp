// Cards moved between subjects from the card list, through the app's move sheet and notice, against
// the demo's move book (the server's part played in memory), on a manual clock.
#include "SorvelAppShared/Moves/MoveNoticeToast.h"
#include "SorvelAppShared/Moves/MoveSheetContent.h"
#include "SorvelAppShared/ShownWidgets.h"
#include "SorvelData/APIs/DemoSubjectMoves.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/LibraryRepositories.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Names the demo set's two cards by id, so a test can open the sheet through presentMoveSheet
// without going through the list's menu.
SubjectMoveRequest cardsRequest()
{
    return {SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds({"demo-set-1-c1", "demo-set-1-c2"})), "demo-set-1",
            "All Cards"};
}

class MoveFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker->setSheetContent(
            [](MoveTracker& tracker, const SubjectMoveRequest& request) -> QWidget* { return new MoveSheetContent(tracker, request); });
        // The toast gets the fixture's manual clock, so its lifetime passes only when a test
        // advances that clock. The capture copies the shared pointer, so the factory holds the
        // clock itself and does not depend on the fixture.
        tracker->setNoticeContent([clock = clock](MoveTracker& tracker, const MoveNotice& notice) -> QWidget* {
            return new MoveNoticeToast(tracker, notice, clock);
        });
        // Enabling reports back through a callback, so events are processed until it has run,
        // before the list is built on the tracker.
        bool on = false;
        tracker->setEnabled(true, [&] { on = true; });
        ASSERT_TRUE(processEventsUntil([&] { return on; }));
        // The list reads from the same cards repository and tracker that the move services use, so
        // both sides work on one set of demo cards.
        list = std::make_unique<FlashcardListView>(FlashcardListView::Inputs{
            .dependencies = {.flashcardsRepository = cards, .moveTracker = tracker},
            .setId = "demo-set-1",
            .onStartReview = [](const FlashcardShelfTile&) {},
            .moveTracker = tracker,
            .clock = clock,
            .random = random,
            .timeZone = QTimeZone::utc(),
        });
        list->resize(560, 800);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        // Both rows must be in and loading over before a test starts: the menu entry checked later
        // counts the cards, "Move 2 cards".
        ASSERT_TRUE(processEventsUntil([&] { return list->rows()->keys().size() == 2 && !list->viewModel()->isLoading(); }));
    }

    // Callers take null to mean that nothing of that name is on screen, which lets them poll for a
    // widget's coming or going.
    template <class T = QWidget>
    T* shown(const QString& name = {}) const
    {
        return shownWidget<T>(name);
    }

    // Waits until the button is both shown and enabled. The lookup is repeated on each pass, so
    // the pointer clicked is the one found last. A failed assertion leaves only this helper, and
    // the calling test goes on.
    void click(const QString& name)
    {
        SorvelButton* button = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (button = shown<SorvelButton>(name)) && button->isEnabled(); }))
            << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Time passes on the manual clock, a quarter second at a time, until the condition holds (the
    // move's status reads come every 2 seconds).
    bool advanceUntil(const std::function<bool()>& condition)
    {
        // At most 40 steps of 250 ms make 10 seconds on the manual clock, room for several status
        // reads 2 seconds apart. The condition is tried before each advance, so no time passes
        // when it already holds.
        for (int step = 0; step < 40; ++step) {
            if (processEventsUntil(condition, std::chrono::milliseconds(10)))
                return true;
            clock->advance(std::chrono::milliseconds(250));
        }
        // The fortieth advance has had no check after it, so the condition is read once more.
        return condition();
    }

    // Gives an empty string while no notice is on screen, so a polled comparison with the expected
    // text simply stays false until it comes.
    QString noticeText() const
    {
        auto* text = shown<ThemedText>("moveTo.notice.text");
        return text ? text->text() : QString();
    }

    // The list's two cards moved to Biology 2 through the sheet, up to the notice that can undo it.
    void moveBothCards()
    {
        // The assertions below return from this helper alone, so a caller has to look at
        // HasFatalFailure() before it relies on the notice being there.
        click("flashcards.browse.options");
        QMenu* menu = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (menu = shown<QMenu>("flashcards.browse.optionsMenu")) != nullptr; }));
        auto* move = menu->findChild<QAction*>("flashcards.list.moveCards");
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->text(), QString::fromUtf16(u"Move 2 cards to\u2026"));
        // Triggering the action directly, rather than clicking it, does not close the popup, so
        // the menu is closed by hand on the next line.
        move->trigger();
        menu->close();

        // The picker lists the other subjects, the source left out.
        ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.target.demo-set-4") != nullptr; }));
        EXPECT_NE(shown<QWidget>("moveTo.sheet"), nullptr);
        EXPECT_EQ(shown("moveTo.target.demo-set-1"), nullptr);
        click("moveTo.target.demo-set-4");
        ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.confirm") != nullptr; }));
        EXPECT_TRUE(shown<ThemedText>("moveTo.card.title")->text().contains("Biology 2"));
        click("moveTo.confirm");
        // Nothing up to here advances the clock, so the running status can be seen before
        // advanceUntil lets the time for status reads pass.
        ASSERT_TRUE(processEventsUntil([&] {
            auto* status = shown<ThemedText>("moveTo.status");
            return status && status->text() == QString::fromUtf16(u"Moving\u2026 You can keep working.");
        }));
        ASSERT_TRUE(advanceUntil([&] { return noticeText() == "Moved to Biology 2."; }));
    }

    const QStringList arguments{"-ui-testing-card-moves"};
    // Members are initialised in the order they are declared: the arguments, clock and random
    // source come first because the book, repositories and tracker below are built from them.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(21);
    // Shared with the library repository inside the tracker, so a test can read a proposal's state
    // straight from the book instead of from the sheet.
    std::shared_ptr<DemoSubjectMoves> book = std::make_shared<DemoSubjectMoves>(clock);
    std::shared_ptr<DemoFlashcardsRepository> cards = std::make_shared<DemoFlashcardsRepository>([this] { return arguments; }, clock);
    std::shared_ptr<SorvelDomainEventCenter> centre = SorvelDomainEventCenter::make();
    std::shared_ptr<MoveTracker> tracker = std::make_shared<MoveTracker>(MoveTracker::Services{
        .library = std::make_shared<DemoLibraryRepository>(arguments, std::make_shared<DemoLibraryStore>(), book, clock),
        .sets = std::make_shared<DemoFlashcardSetsRepository>([this] { return arguments; }, clock, random),
        .cards = cards,
        .events = centre,
        .clock = clock,
        .random = random,
    });
    // Declared last and so destroyed first, while the tracker, clock and repositories it was given
    // are still held by the fixture.
    std::unique_ptr<FlashcardListView> list;
};

} // namespace

TEST_F(MoveFlowTest, CardsMoveToAnotherSubjectAndBack)
{
    moveBothCards();
    // A fatal failure inside the helper does not end the test by itself; without this check the
    // steps below would run with no notice to undo.
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(processEventsUntil([&] { return shown<QWidget>("moveTo.sheet") == nullptr; })) << "the sheet's work is done";
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->undoable().isEmpty(); })) << "the move can be taken back";

    click("moveTo.notice.undo");
    // The first notice must be gone before time moves on, so the text awaited next belongs to a
    // new notice.
    ASSERT_TRUE(processEventsUntil([&] { return !tracker->notice(); }));
    ASSERT_TRUE(advanceUntil([&] { return noticeText() == "Moved back."; }));
    // Moving back cannot itself be undone from its notice.
    EXPECT_EQ(shown("moveTo.notice.undo"), nullptr);

    // The notice goes by itself after six seconds, counted from when its toast starts waiting
    // (one toast for each of the two notices).
    ASSERT_TRUE(processEventsUntil([&] {
        return clock->requestedSleeps().count(std::chrono::nanoseconds(MoveNoticeToast::lifetime)) == 2;
    }));
    // Advancing before the second sleep was requested would spend the time too early: the toast
    // would start its six seconds afterwards and never reach their end.
    clock->advance(MoveNoticeToast::lifetime);
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->notice(); }));
}

// The notice's Undo reached by the keyboard stays past its six seconds, and the notice goes as the
// keyboard leaves it.
TEST_F(MoveFlowTest, TheMoveNoticeStaysWhileTheKeyboardIsOnItsUndo)
{
    moveBothCards();
    if (HasFatalFailure())
        return;
    // A widget has keyboard focus only in the active window, so the window is activated before the
    // focus is set and checked.
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    auto* undo = shown<SorvelButton>("moveTo.notice.undo");
    ASSERT_NE(undo, nullptr);
    undo->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(undo->hasFocus());
    ASSERT_TRUE(processEventsUntil([&] {
        return clock->requestedSleeps().count(std::chrono::nanoseconds(MoveNoticeToast::lifetime)) == 1;
    }));
    clock->advance(MoveNoticeToast::lifetime);
    auto* toast = shown<MoveNoticeToast>("moveTo.notice");
    ASSERT_NE(toast, nullptr);
    // Waiting for overdue() shows that the toast has handled the end of its time. Without it, the
    // text check below could pass merely because the expiry had not been processed yet.
    ASSERT_TRUE(processEventsUntil([&] { return toast->overdue(); }));
    EXPECT_EQ(noticeText(), "Moved to Biology 2.") << "the keyboard holds the notice";
    list->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->notice(); })) << "it goes as the keyboard leaves";
}

// The notice's six seconds run from when it first comes on screen: none pass while it waits
// unseen, and showing it again gives it no more.
TEST_F(MoveFlowTest, TheMoveNoticesTimeRunsFromWhenItComesOnScreen)
{
    // Counts the requested sleeps that are exactly one notice lifetime long, leaving out waits of
    // other lengths on the shared clock.
    const auto timed = [&] { return clock->requestedSleeps().count(std::chrono::nanoseconds(MoveNoticeToast::lifetime)); };
    // Built by hand rather than presented by the tracker, so the test alone decides when it is
    // shown and hidden.
    MoveNoticeToast toast(*tracker, MoveNotice{.id = 77, .text = "Moved to Biology 2.", .undo = std::nullopt}, clock);
    settleOrFail();
    EXPECT_EQ(timed(), 0) << "no time runs while it is not on screen";

    toast.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast));
    ASSERT_TRUE(processEventsUntil([&] { return timed() == 1; }));
    toast.hide();
    toast.show();
    // Settling first gives a second, unwanted sleep the chance to be requested before the count is
    // read.
    settleOrFail();
    EXPECT_EQ(timed(), 1) << "one time for one notice";
}

// The picker is as tall as what it lists and can be left by its own Cancel.
TEST_F(MoveFlowTest, ThePickerFitsItsSubjectsAndItsCancelClosesIt)
{
    // Taken before the sheet opens, to be compared both while it is up and after it has closed.
    const QSize window = list->size();
    tracker->presentMoveSheet(cardsRequest());
    ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.target.demo-set-2") != nullptr; }, std::chrono::seconds(30)));
    settleOrFail();
    EXPECT_EQ(list->size(), window) << "the sheet fits itself inside the window, never the window to itself";
    auto* sheet = shown<QWidget>("moveTo.sheet");
    ASSERT_NE(sheet, nullptr);
    // Finds the lowest visible subject row by its position in the sheet, since the order of
    // findChildren says nothing about where rows stand.
    QWidget* last = nullptr;
    for (QWidget* row : sheet->findChildren<QWidget*>())
        if (row->isVisible() && row->objectName().startsWith(QLatin1String("moveTo.target.")))
            if (!last || row->mapTo(sheet, QPoint()).y() > last->mapTo(sheet, QPoint()).y())
                last = row;
    ASSERT_NE(last, nullptr);
    // The gap is the sheet's height less the last row's bottom edge. For example, in a sheet 400
    // high, a row at 330 that is 40 high leaves 30, which passes; 48 or more fails.
    EXPECT_LT(sheet->height() - (last->mapTo(sheet, QPoint()).y() + last->height()), 48) << "no empty band under the subjects";
    click("moveTo.close");
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->sheet(); }));
    EXPECT_TRUE(processEventsUntil([&] { return shown<QWidget>("moveTo.sheet") == nullptr; }));
    EXPECT_EQ(list->size(), window) << "nor after Cancel";
}

TEST_F(MoveFlowTest, ClosingTheSheetWithAProposalOpenCancelsIt)
{
    tracker->presentMoveSheet(cardsRequest());
    ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.target.demo-set-2") != nullptr; }));
    click("moveTo.target.demo-set-2");
    ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.confirm") != nullptr; }));
    // Checked before firstKey(), which needs a map that is not empty; a single entry also makes it
    // certain which proposal the id names.
    ASSERT_EQ(tracker->latest().size(), 1);
    const QString id = tracker->latest().firstKey();
    QTest::keyClick(shown<QWidget>("moveTo.sheet"), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->sheet(); }));
    // The book may not show the cancellation at once, so the card is looked up again on each pass,
    // and a missing card counts as not yet cancelled.
    EXPECT_TRUE(processEventsUntil([&] {
        const std::optional<ChatActionProposal> card = book->proposalCard(id);
        return card && card->state == QLatin1String("cancelled");
    }));
    EXPECT_EQ(tracker->notice(), std::nullopt);
}

// Each phase of the sheet offers one way out: the picker's Cancel beside its title, then the
// proposal's Cancel beside Confirm, then the title's again while the move runs.
TEST_F(MoveFlowTest, EachPhaseOfTheSheetShowsOneCancel)
{
    // Collects the names of the visible Cancel buttons, so one comparison checks both how many
    // there are and which. With no sheet the list is empty.
    const auto cancels = [&] {
        QStringList shownCancels;
        if (auto* sheet = shown<QWidget>("moveTo.sheet"))
            for (SorvelButton* button : sheet->findChildren<SorvelButton*>())
                if (button->isVisible() && button->text() == QLatin1String("Cancel"))
                    shownCancels << button->objectName();
        return shownCancels;
    };
    tracker->presentMoveSheet(cardsRequest());
    ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.target.demo-set-2") != nullptr; }));
    settleOrFail();
    EXPECT_EQ(cancels(), QStringList{"moveTo.close"}) << "the picker";
    click("moveTo.target.demo-set-2");
    ASSERT_TRUE(processEventsUntil([&] { return shown("moveTo.confirm") != nullptr; }));
    // The Confirm button shows that the proposal has come; settling lets the change of phase
    // finish before the buttons are listed.
    settleOrFail();
    EXPECT_EQ(cancels(), QStringList{"moveTo.cancel"}) << "the proposal";
    click("moveTo.confirm");
    // The clock is not advanced in this test, so the sheet is read while the move is still
    // running.
    ASSERT_TRUE(processEventsUntil([&] { return shown<ThemedText>("moveTo.status") != nullptr; }));
    settleOrFail();
    EXPECT_EQ(cancels(), QStringList{"moveTo.close"}) << "the move under way";
}
