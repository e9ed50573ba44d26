#include "SorvelDomain/Chat/ChatActionRefresh.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

TEST(ChatActionRefresh, RemembersTheLastCardsChangePerSubject)
{
    const QDateTime at(QDate(2026, 2, 1), QTime(9, 0), QTimeZone::utc());
    ChatActionRefresh::recordCardsChange({"refresh-a", "refresh-b"}, at);
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-a", at));
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-b", at.addSecs(-1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-a", at.addSecs(1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-c", at));
}
