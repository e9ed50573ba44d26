#include "SorvelDesignSystem/Support/ChangeFollower.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Area = SorvelDomainEvent::Area;

// A view on the second page of a shown stack, behind another page until it is made current.
struct TwoPages {
    QStackedWidget pages;
    QWidget* other = new QWidget;
    QWidget* view = new QWidget;
    TwoPages()
    {
        pages.addWidget(other);
        pages.addWidget(view);
        pages.show();
    }
};

} // namespace

// A view follows the road for what it shows: a change of another area or subject leaves it be; a
// change while it is hidden waits for its next show (one refresh, told every area touched); one
// while it shows refreshes it at the end of the turn, once for all the changes of that turn.
TEST(ChangeFollower, AStaleViewRefreshesAtOnceWhileShownElseWhenItShows)
{
    const auto road = SorvelDomainEventCenter::make();
    TwoPages stack;
    QStackedWidget& pages = stack.pages;
    QWidget* other = stack.other;
    QWidget* view = stack.view;
    QList<SorvelDomainEvent::Areas> refreshes;
    auto* follower = new ChangeFollower(view, road, ChangeFollower::areasOf(Area::planProgress | Area::focuses, QStringLiteral("s")),
                                        [&](SorvelDomainEvent::Areas touched) { refreshes << touched; });

    road->post(SorvelDomainEvent::of(Area::cards, QStringLiteral("s")));
    road->post(SorvelDomainEvent::of(Area::planProgress, QStringLiteral("other")));
    road->post(SorvelDomainEvent::of(Area::planProgress, QStringLiteral("s")));
    road->post(SorvelDomainEvent::of(Area::focuses | Area::sections, QStringLiteral("s")));
    EXPECT_TRUE(refreshes.isEmpty()) << "hidden under another page";
    EXPECT_TRUE(follower->isStale());

    pages.setCurrentWidget(view);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_EQ(refreshes[0], Area::planProgress | Area::focuses | Area::sections);
    EXPECT_FALSE(follower->isStale());
    pages.setCurrentWidget(other);
    pages.setCurrentWidget(view);
    EXPECT_EQ(refreshes.size(), 1) << "a show with nothing new refreshes nothing";

    road->post(SorvelDomainEvent::outcome(QStringLiteral("s"), QStringLiteral("t"), true));
    road->post(SorvelDomainEvent::of(Area::focuses, QStringLiteral("s")));
    EXPECT_EQ(refreshes.size(), 1) << "not before the turn ends";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(refreshes.size(), 2) << "one refresh for the changes of one turn";
    EXPECT_EQ(refreshes[1], Area::planProgress | Area::focuses);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(refreshes.size(), 2);
}

// A view that reads through its follower alone starts it unread: the first showing is the first read,
// told every area, and only a change reads again; one made inside a screen already up reads at the
// end of the turn, and one without a road still reads once.
TEST(ChangeFollower, AnUnreadFollowerReadsWhenFirstShownAndThenOnlyForAChange)
{
    const auto road = SorvelDomainEventCenter::make();
    TwoPages stack;
    QStackedWidget& pages = stack.pages;
    QWidget* other = stack.other;
    QWidget* view = stack.view;
    QList<SorvelDomainEvent::Areas> reads;
    auto* follower = new ChangeFollower(view, road, ChangeFollower::areas(Area::chats),
                                        [&](SorvelDomainEvent::Areas touched) { reads << touched; }, ChangeFollower::Start::unread);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(reads.isEmpty()) << "not read while hidden";
    pages.setCurrentWidget(view);
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0], ChangeFollower::everyArea);
    pages.setCurrentWidget(other);
    pages.setCurrentWidget(view);
    EXPECT_EQ(follower->refreshes(), 1);
    road->post(SorvelDomainEvent::of(Area::chats, QStringLiteral("s")));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[1], SorvelDomainEvent::Areas(Area::chats));

    int lateReads = 0;
    new ChangeFollower(view, road, ChangeFollower::areas(Area::chats), [&] { ++lateReads; }, ChangeFollower::Start::unread);
    int roadlessReads = 0;
    new ChangeFollower(view, nullptr, ChangeFollower::areas(Area::chats), [&] { ++roadlessReads; }, ChangeFollower::Start::unread);
    EXPECT_EQ(lateReads, 0) << "not in the middle of what made it";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(lateReads, 1);
    EXPECT_EQ(roadlessReads, 1);
}
