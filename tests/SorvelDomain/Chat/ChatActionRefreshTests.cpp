#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/NotificationCentre.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <thread>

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
    ChatActionRefresh::postChange(change, NotificationCentre::defaultCentre());
    EXPECT_EQ(heard, QList<ChatActionRefresh::Change>{change}) << "delivered at once on the posting thread";
    EXPECT_EQ(others, 0);
    context.reset();
    ChatActionRefresh::postChange(change, NotificationCentre::defaultCentre());
    EXPECT_EQ(heard.size(), 1);
}

namespace {

// A message whose payload is a proposal card; subjects and proposal ids are unique per test, since
// what was announced stays for the process.
ChatMessage carrying(const QString& proposalId, const char* state, int rev, const char* areas, const char* setIds)
{
    const QByteArray card = QStringLiteral(
        R"({"kind":"action_proposal","v":1,"proposalId":"%1","state":"%2","rev":%3,"revision":1,"family":"f",)"
        R"("op":"o","title":{"id":"t","text":"T"},"expiresAt":"x","lines":[],"affects":{"areas":%4,"setIds":%5}})")
                                .arg(proposalId, state)
                                .arg(rev)
                                .arg(areas, setIds)
                                .toUtf8();
    return {.id = "m", .role = ChatRole::assistant, .text = "", .ui = json::decodeBytes<ChatMessagePayload>(card)};
}

struct Heard {
    QObject context;
    QList<ChatActionRefresh::Change> changes;
    QList<bool> onGuiThread;

    explicit Heard(NotificationCentre& centre)
    {
        centre.observe(ChatActionRefresh::notificationName(), &context, [this](const Notification& notice) {
            changes << *ChatActionRefresh::changeFromNotification(notice);
            onGuiThread << (QThread::currentThread() == qApp->thread());
        });
    }
};

} // namespace

TEST(ChatActionRefresh, AnnouncesEachRenderingOnce)
{
    ensureCoreApplication();
    NotificationCentre centre;
    Heard heard(centre);
    const ManualClock clock;
    const QDateTime t = clock.now();

    const ChatMessage applied = carrying("once", "applied", 4, R"(["cards","library"])", R"(["once-a","once-b"])");
    EXPECT_TRUE(ChatActionRefresh::announceAppliedActions(applied, centre, clock));
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(applied, centre, clock));
    ChatMessage echo = applied;
    echo.id = "another message";
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(echo, centre, clock));
    EXPECT_TRUE(ChatActionRefresh::announceAppliedActions(carrying("once", "undone", 5, "[]", "[]"), centre, clock));
    EXPECT_EQ(heard.changes, (QList<ChatActionRefresh::Change>{{"once", {"library", "cards"}, {"once-a", "once-b"}},
                                                              {"once", {}, {}}}));

    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("once-a", t));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("once-a", t.addSecs(1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("once-c", t));

    // Only cards record an instant.
    EXPECT_TRUE(ChatActionRefresh::announceAppliedActions(carrying("plan-only", "applied", 1, R"(["plan"])", R"(["plan-a"])"),
                                                          centre, clock));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("plan-a", t.addYears(-1)));

    for (const char* state : {"applying", "open", "failed", "undoing"})
        EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(carrying("other", state, 1, "[]", "[]"), centre, clock))
            << state;
    ChatMessage unreadable = carrying("unreadable", "applied", 1, R"(["cards",2])", "[]");
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(unreadable, centre, clock));
    unreadable.ui = std::nullopt;
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(unreadable, centre, clock));
    EXPECT_EQ(heard.changes.size(), 3);
}

TEST(ChatActionRefresh, FromAWorkerTheNoticeIsQueuedToTheGuiThread)
{
    ensureCoreApplication();
    NotificationCentre centre;
    Heard heard(centre);
    const ManualClock clock;
    bool announced = false;
    bool changedBeforeReturn = false;
    std::thread worker([&] {
        announced = ChatActionRefresh::announceAppliedActions(
            carrying("worker", "applied", 1, R"(["cards"])", R"(["worker-a"])"), centre, clock);
        changedBeforeReturn = ChatActionRefresh::hasChangeSince("worker-a", clock.now());
    });
    worker.join();
    EXPECT_TRUE(announced);
    EXPECT_TRUE(changedBeforeReturn);
    EXPECT_TRUE(heard.changes.isEmpty()) << "observers wait for the GUI thread's events";
    EXPECT_TRUE(processEventsUntil([&] { return !heard.changes.isEmpty(); }));
    EXPECT_EQ(heard.onGuiThread, QList<bool>{true});
}

TEST(ChatActionRefresh, ChangeTests)
{
    const ChatActionRefresh::Change structure{"p", {"structure"}, {"a"}};
    EXPECT_TRUE(structure.touchesPlan());
    EXPECT_TRUE(structure.touchesSubjects());
    EXPECT_TRUE(structure.touchesSubject("a"));
    EXPECT_FALSE(structure.touchesSubject("b"));
    const ChatActionRefresh::Change cards{"p", {"cards"}, {"a"}};
    EXPECT_TRUE(cards.touchesCards("a"));
    EXPECT_FALSE(cards.touchesCards("b"));
    EXPECT_FALSE(cards.touchesSubject("a"));
    EXPECT_FALSE(cards.touchesPlan());
}
