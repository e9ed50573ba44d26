/*
 * Checks how a chat message with an applied or undone proposal card becomes a domain event, and
 * how the last change to a subject's cards is remembered. Messages built by carrying go through
 * announceAppliedActions, which publishes on a centre where Heard collects the events. If the card
 * names the cards area, the clock's instant is also stored per subject, and hasChangeSince reads
 * it back. On the GUI thread the event arrives within the call; from a worker it waits for the GUI
 * event loop.
 */
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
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
    // The comparison is inclusive: a change recorded at 09:00:00 counts as since 09:00:00 and
    // since 08:59:59, but not since 09:00:01. A subject with no recorded change answers false.
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-a", at));
    EXPECT_TRUE(ChatActionRefresh::hasChangeSince("refresh-b", at.addSecs(-1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-a", at.addSecs(1)));
    EXPECT_FALSE(ChatActionRefresh::hasChangeSince("refresh-c", at));
}

TEST(ChatActionRefresh, AProposalsAreasReachTheRoadsAreasOfItsSubjects)
{
    using Area = SorvelDomainEvent::Area;
    struct Case {
        QList<QString> areas;
        SorvelDomainEvent::Areas expected;
    };
    // Several area words join their flags, so cards plus plan gives both. An unknown word adds
    // nothing instead of failing, so an event with no areas can come out.
    const QList<Case> cases{
        {{"library"}, Area::subjects | Area::documents},
        {{"subjects"}, Area::subjects | Area::documents},
        {{"structure"}, Area::subjects | Area::documents | Area::planProgress | Area::planSettings | Area::sections},
        {{"plan"}, Area::planProgress},
        {{"settings"}, Area::planSettings},
        {{"cards"}, Area::cards},
        {{"cards", "plan"}, Area::cards | Area::planProgress},
        {{"something new"}, {}},
    };
    for (const Case& c : cases) {
        const SorvelDomainEvent event = ChatActionRefresh::eventOf(QStringLiteral("p"), c.areas, {QStringLiteral("a")});
        EXPECT_EQ(event.areas, c.expected) << c.areas.join(",").toStdString();
        EXPECT_EQ(event.author, SorvelDomainEvent::Author::tutor);
        EXPECT_EQ(event.proposalId, QStringLiteral("p"));
        EXPECT_EQ(event.subjectIds, QList<QString>{QStringLiteral("a")});
    }
    const SorvelDomainEvent cards = ChatActionRefresh::eventOf(QStringLiteral("p"), {QStringLiteral("cards")}, {QStringLiteral("a")});
    // With a subject given, both the area and the subject must match: cards with a does, cards
    // with b does not. Areas that don't overlap fail even without a subject.
    EXPECT_TRUE(cards.touches(Area::cards, QStringLiteral("a")));
    EXPECT_FALSE(cards.touches(Area::cards, QStringLiteral("b")));
    EXPECT_FALSE(cards.touches(Area::subjects | Area::planProgress));
}

namespace {

// A message whose payload is a proposal card; subjects and proposal ids are unique per test, since
// what was announced stays for the process.
ChatMessage carrying(const QString& proposalId, const char* state, int rev, const char* areas, const char* setIds)
{
    // The arg calls fill the lowest placeholders still open, so their order must follow %1 to %5.
    // areas and setIds go in as raw JSON, so callers pass whole arrays; proposalId and state get
    // their quotes from the template.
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
    QList<SorvelDomainEvent> changes;
    QList<bool> onGuiThread;

    explicit Heard(SorvelDomainEventCenter& road)
    {
        // The lambda holds this, so a Heard must stay where it was built; its QObject member
        // already rules out copying and moving.
        road.subscribe(&context, [this](const SorvelDomainEvent& event) {
            changes << event;
            onGuiThread << (QThread::currentThread() == qApp->thread());
        });
    }
};

} // namespace

TEST(ChatActionRefresh, AnnouncesEachRenderingOnce)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    SorvelDomainEventCenter& centre = *road;
    Heard heard(centre);
    const ManualClock clock;
    const QDateTime t = clock.now();

    const ChatMessage applied = carrying("once", "applied", 4, R"(["cards","library"])", R"(["once-a","once-b"])");
    EXPECT_TRUE(ChatActionRefresh::announceAppliedActions(applied, centre, clock));
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(applied, centre, clock));
    // A repeat is recognised by the card, not the message: a new message id with the same proposal
    // at rev 4 stays silent, while that proposal undone at rev 5 is announced again.
    ChatMessage echo = applied;
    echo.id = "another message";
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(echo, centre, clock));
    EXPECT_TRUE(ChatActionRefresh::announceAppliedActions(carrying("once", "undone", 5, "[]", "[]"), centre, clock));
    // Areas compare as flags, so their order here doesn't matter. The undone card has empty lists
    // and still yields an event.
    EXPECT_EQ(heard.changes, (QList<SorvelDomainEvent>{ChatActionRefresh::eventOf("once", {"library", "cards"}, {"once-a", "once-b"}),
                                                       ChatActionRefresh::eventOf("once", {}, {})}));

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
    // One wrong element makes the card unreadable; the call then answers false and throws nothing,
    // as it does with no payload.
    ChatMessage unreadable = carrying("unreadable", "applied", 1, R"(["cards",2])", "[]");
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(unreadable, centre, clock));
    unreadable.ui = std::nullopt;
    EXPECT_FALSE(ChatActionRefresh::announceAppliedActions(unreadable, centre, clock));
    EXPECT_EQ(heard.changes.size(), 3);
}

TEST(ChatActionRefresh, FromAWorkerTheNoticeIsQueuedToTheGuiThread)
{
    ensureCoreApplication();
    const auto road = SorvelDomainEventCenter::make();
    SorvelDomainEventCenter& centre = *road;
    Heard heard(centre);
    const ManualClock clock;
    bool announced = false;
    bool changedBeforeReturn = false;
    std::thread worker([&] {
        announced = ChatActionRefresh::announceAppliedActions(
            carrying("worker", "applied", 1, R"(["cards"])", R"(["worker-a"])"), centre, clock);
        changedBeforeReturn = ChatActionRefresh::hasChangeSince("worker-a", clock.now());
    });
    // The join orders the worker's writes to both flags before the reads below. No GUI events are
    // processed until processEventsUntil runs, so the empty list doesn't depend on timing.
    worker.join();
    EXPECT_TRUE(announced);
    EXPECT_TRUE(changedBeforeReturn);
    EXPECT_TRUE(heard.changes.isEmpty()) << "observers wait for the GUI thread's events";
    EXPECT_TRUE(processEventsUntil([&] { return !heard.changes.isEmpty(); }));
    EXPECT_EQ(heard.onGuiThread, QList<bool>{true});
}
