#include "SorvelDesignSystem/Support/ChangeFollower.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Area = SorvelDomainEvent::Area;

} // namespace

// A view follows the road for what it shows: a change of another area or subject leaves it be; a
// change while it is hidden waits for its next show (one refresh, told every area touched); one
// while it shows refreshes it at the end of the turn, once for all the changes of that turn.
TEST(ChangeFollower, AStaleViewRefreshesAtOnceWhileShownElseWhenItShows)
{
    const auto road = SorvelDomainEventCenter::make();
    QStackedWidget pages;
    auto* other = new QWidget;
    auto* view = new QWidget;
    pages.addWidget(other);
    pages.addWidget(view);
    pages.show();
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
