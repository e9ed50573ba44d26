/*
 * Runs the tracker against real widgets to check where its sheet and notice appear. A view becomes
 * a host while it is shown, and the host registered last displays both; hiding a view takes it off
 * the list. Tests start a move with track, step a manual clock past the follower's two-second
 * sleep so that it reads a scripted card, and then pump events until the widget appears. Lookups
 * go by object name and skip hidden widgets.
 */
#include "MoveFakes.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "SorvelFeatureContracts/Moves/MoveTrackerHost.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class MoveTrackerHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tracker->setSheetContent([](MoveTracker&, const SubjectMoveRequest& request) -> QWidget* {
            auto* label = new QLabel(request.label);
            label->setObjectName("sheet.content");
            return label;
        });
        tracker->setNoticeContent([](MoveTracker&, const MoveNotice& notice) -> QWidget* {
            auto* label = new QLabel(notice.text);
            label->setObjectName("notice.content");
            return label;
        });
        bool done = false;
        tracker->setEnabled(true, [&] { done = true; });
        // Turning on finishes through the event loop, so no test starts before it is done.
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }

    std::unique_ptr<QWidget> host(const QString& name)
    {
        auto view = std::make_unique<QWidget>();
        view->setObjectName(name);
        view->resize(400, 300);
        installMoveTrackerHost(view.get(), tracker);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // The move sheet over the window of `view`, if one is open.
    static QWidget* sheetOver(QWidget* view)
    {
        for (QWidget* sheet : view->window()->findChildren<QWidget*>("moveTo.sheet"))
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }

    static QWidget* noticeOn(QWidget* view)
    {
        for (QWidget* notice : view->findChildren<QWidget*>("notice.content"))
            if (notice->isVisible())
                return notice;
        return nullptr;
    }

    std::shared_ptr<FakeMoveLibrary> library = std::make_shared<FakeMoveLibrary>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared last because its initializer uses the library and the clock. The two nulls take the
    // places of the cards repository and the event centre, which these tests do without.
    std::shared_ptr<MoveTracker> tracker = std::make_shared<MoveTracker>(
        MoveTracker::Services{library, std::make_shared<MockFlashcardSetsRepository>(), nullptr, nullptr, clock,
                              std::make_shared<SeededRandom>(5)});
};

} // namespace

TEST_F(MoveTrackerHostTest, HostsRegisterAsTheyShowAndTheLastOneShowsTheSheetAndNotice)
{
    auto a = host("A");
    auto b = host("B");
    ASSERT_EQ(tracker->hosts().size(), 2);
    const QString idOfB = tracker->hosts().last();
    tracker->presentMoveSheet(cardsRequest("bio", "Two cards"));
    ASSERT_TRUE(processEventsUntil([&] { return sheetOver(b.get()) != nullptr; }));
    EXPECT_EQ(sheetOver(a.get()), nullptr);
    EXPECT_EQ(sheetOver(b.get())->findChild<QLabel*>("sheet.content")->text(), "Two cards");

    // A notice goes to the last host; it follows when that host leaves, and the sheet goes with it.
    library->queueReads({[] { return moveCard("n", "failed", 2); }});
    tracker->track(moveCard("n", "applying"), std::nullopt);
    // The follower sleeps before it reads; the clock moves once that sleep has begun, so the step
    // is sure to wake it.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(processEventsUntil([&] { return noticeOn(b.get()) != nullptr; }));
    EXPECT_EQ(noticeOn(a.get()), nullptr);
    // Hiding B ends its sheet at once and with it the cards seen there, while the notice is not
    // tied to B and moves to A.
    b->hide();
    EXPECT_EQ(tracker->sheet(), std::nullopt);
    EXPECT_TRUE(tracker->latest().isEmpty());
    EXPECT_TRUE(processEventsUntil([&] { return noticeOn(a.get()) != nullptr; }));
    b->show();
    EXPECT_EQ(tracker->hosts().last(), idOfB) << "back at the end";
    a->hide();
    a->show();
    EXPECT_NE(tracker->hosts().last(), idOfB);
    EXPECT_EQ(tracker->hosts().size(), 2);

    // A new notice is a new view; no notice, no view anywhere.
    QWidget* before = noticeOn(a.get());
    ASSERT_NE(before, nullptr);
    // Becomes null when the old widget is deleted, which tells a replaced view from one that had
    // its text changed.
    const QPointer<QWidget> old(before);
    library->queueReads({[] { return moveCard("m", "failed", 2); }});
    tracker->track(moveCard("m", "applying"), std::nullopt);
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(processEventsUntil([&] { return old.isNull() && noticeOn(a.get()) != nullptr; }));
    tracker->dismissNotice(tracker->notice()->id);
    EXPECT_TRUE(processEventsUntil([&] { return noticeOn(a.get()) == nullptr && noticeOn(b.get()) == nullptr; }));
}

TEST_F(MoveTrackerHostTest, TheNoticeStaysOverABottomBarTheViewMakesAfterIt)
{
    auto a = host("A");
    library->queueReads({[] { return moveCard("n", "failed", 2); }});
    tracker->track(moveCard("n", "applying"), std::nullopt);
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::seconds(2));
    QWidget* notice = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (notice = noticeOn(a.get())) != nullptr; }));
    // The view builds its bottom bar again, over the area the notice rests on.
    auto* bar = new QWidget(a.get());
    // In a view 300 high the bar covers y 220 to 299, and as the newest child it starts out on top
    // of the notice.
    bar->setGeometry(0, a->height() - 80, a->width(), 80);
    bar->show();
    // childAt returns the topmost child at a point, so the notice must have come back to the front
    // with no event loop run in between.
    EXPECT_EQ(a->childAt(notice->geometry().center()), notice) << "its Undo within reach";
}

TEST_F(MoveTrackerHostTest, ClosingTheSheetByEscapeDismissesTheMove)
{
    auto a = host("A");
    tracker->presentMoveSheet(cardsRequest());
    QWidget* dialog = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (dialog = sheetOver(a.get())) != nullptr; }));
    // An open card makes the sheet hold something, so that the empty list below shows it was
    // dropped.
    tracker->updateSheetCard(moveCard("p", "open"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !tracker->sheet(); }));
    EXPECT_TRUE(tracker->latest().isEmpty());

    // A sheet of another host shows nothing here; a host without a tracker adds nothing.
    tracker->registerHost("elsewhere");
    // The host registered by hand is now last, so the sheet belongs to it and A must stay empty.
    tracker->presentMoveSheet(cardsRequest());
    settleOrFail();
    EXPECT_EQ(sheetOver(a.get()), nullptr);
    QWidget plain;
    installMoveTrackerHost(&plain, nullptr);
    EXPECT_TRUE(plain.children().isEmpty());
}

TEST_F(MoveTrackerHostTest, AHostTornDownLeavesNoHoldOnTheTracker)
{
    // What a host posts on its way out must not keep the tracker: if it outlived its owners in an
    // event that never ran, it would end inside the application's own teardown.
    auto a = host("A");
    a.reset();
    // No events run between the two resets, so a posted call still holding the tracker would keep
    // the pointer alive and fail the check.
    const std::weak_ptr<MoveTracker> watched = tracker;
    tracker.reset();
    EXPECT_TRUE(watched.expired());
}
