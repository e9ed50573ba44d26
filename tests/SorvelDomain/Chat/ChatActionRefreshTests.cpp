#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Foundation/NotificationCentre.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

TEST(ChatActionRefresh, RemembersTheLastCardsChangePerSubject)
{
    const QDateTime at(QDate(2026, 2, 1), QTime(9, 0), QTimeZone::utc());
    ChatActionRefresh::recordCardsChange({"refresh-a", "refresh-b"}, at);
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-a", at));
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-b", at.addSecs(-1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-a", at.addSecs(1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-c", at));
}

TEST(ChatActionRefresh, ANoticeCarriesItsChangeOnlyUnderItsOwnName)
{
    const ChatActionRefresh::Change change{QStringLiteral("p1"), {QStringLiteral("subjects")}, {QStringLiteral("s1")}};
    const QString name = ChatActionRefresh::notificationName();
    EXPECT_EQ(name, QStringLiteral("sorvel.chatActions.applied"));
    struct Case {
        Notification notification;
        std::optional<ChatActionRefresh::Change> expected;
    };
    const QList<Case> cases{
        {{name, QVariant::fromValue(change)}, change},
        {{QStringLiteral("sorvel.chatActions.other"), QVariant::fromValue(change)}, std::nullopt},
        {{name, QVariant()}, std::nullopt},
        {{name, QVariant(QStringLiteral("subjects"))}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChatActionRefresh::changeFromNotification(c.notification), c.expected) << c.notification.name.toStdString();
}

TEST(ChatActionRefresh, AnAnnouncementReachesObserversOfTheNameWhileTheyLive)
{
    ensureCoreApplication();
    QList<ChatActionRefresh::Change> heard;
    auto context = std::make_unique<QObject>();
    ChatActionRefresh::observeAppliedActions(context.get(), [&](const ChatActionRefresh::Change& change) { heard << change; });
    int others = 0;
    QObject otherContext;
    NotificationCentre::defaultCentre().observe(QStringLiteral("sorvel.other"), &otherContext, [&](const Notification&) { ++others; });

    const ChatActionRefresh::Change change{QStringLiteral("p2"), {QStringLiteral("plan")}, {}};
    ChatActionRefresh::announceAppliedActions(change);
    EXPECT_EQ(heard, QList<ChatActionRefresh::Change>{change}) << "delivered at once on the posting thread";
    EXPECT_EQ(others, 0);
    context.reset();
    ChatActionRefresh::announceAppliedActions(change);
    EXPECT_EQ(heard.size(), 1);
}
