/*
 * Builds small card lists around one fixed instant and checks which cards a selection offers, in
 * what order, and how it counts them. The helpers build on each other: bareCard leaves meta unset,
 * newCard fills it in, and reviewed adds review details on top, so a test only has to change the
 * property it is about. The tests pass a list, the instant, a limit for new cards, a limit for due
 * cards and a zone, then read the lists, the stats or the session made from them.
 */
#include "SorvelDomain/Flashcards/FlashcardFileReviewSelection.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace review_selection_tests {

namespace {

// Must stay above now: objects at namespace scope in one file are constructed in the order they
// are written, and now reads zone.
const QTimeZone zone(QByteArrayLiteral("America/New_York"));
const QDateTime now(QDate(2026, 1, 6), QTime(12, 0), zone);

Flashcard bareCard(const QString& id)
{
    return {id, "set", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

Flashcard newCard(const QString& id, std::optional<QDateTime> createdAt = std::nullopt)
{
    Flashcard card = bareCard(id);
    card.meta = CardMeta();
    card.meta->createdAt = createdAt;
    return card;
}

// Goes through newCard because the write to card.meta needs meta to be set. With the default of 3
// reps the card counts as reviewed; passing 0 or less makes the selection take it as new.
Flashcard reviewed(const QString& id, const QDateTime& due, qint64 reps = 3)
{
    Flashcard card = newCard(id);
    FSRSCard fsrs;
    fsrs.due = due;
    fsrs.reps = reps;
    card.meta->reviewDetails = FSRSReviewDetails::make(fsrs);
    return card;
}

} // namespace

TEST(FlashcardReviewSelection, EmptyList)
{
    const FlashcardFileReviewSelection selection({}, now, 10, 500, zone);
    EXPECT_TRUE(selection.cards().isEmpty());
    EXPECT_EQ(selection.stats().learnedToday, 0);
    // The last two arguments come back unchanged in the session: learnedTodayCount is 3 even
    // though the stats of the empty list give 0.
    const FlashcardReviewSession session = selection.reviewSession({}, 3, 7);
    EXPECT_EQ(session.totalCardCount, 0);
    EXPECT_EQ(session.futureCardCount, 0);
    EXPECT_EQ(session.learnedTodayCount, 3);
    EXPECT_EQ(session.dailyNewCardsRemaining, 7);
    EXPECT_FALSE(session.storedTargetNewCardsPerDay);
}

TEST(FlashcardReviewSelection, WhichCardsAndWhere)
{
    // A suspension is over at its very instant: the card suspended until now is offered as new,
    // the one suspended a millisecond longer is not.
    Flashcard suspendedUntilNow = newCard("s-now");
    suspendedUntilNow.meta->suspendedUntil = now;
    Flashcard suspendedLater = newCard("s-later");
    suspendedLater.meta->suspendedUntil = now.addMSecs(1);
    Flashcard buriedAndSuspended = reviewed("buried-suspended", now.addDays(-1));
    buriedAndSuspended.meta->isBuried = true;
    buriedAndSuspended.meta->suspendedUntil = now.addDays(1);
    // The due date alone would put this card five days ahead. Its dueTs, a minute in the past,
    // decides instead, so it is due and sorts before "due-now".
    Flashcard timedByDueTs = reviewed("due-ts", now.addDays(5));
    timedByDueTs.meta->reviewDetails->card.dueTs = now.addSecs(-60);
    Flashcard noDetails = newCard("no-details", now.addDays(-1));

    const QList<Flashcard> cards = {
        suspendedUntilNow,
        suspendedLater,
        buriedAndSuspended,
        reviewed("due-now", now),
        reviewed("due-later", now.addSecs(1)),
        timedByDueTs,
        reviewed("reps-0", now.addDays(-9), 0),
        reviewed("reps-negative", now.addDays(-9), -1),
        bareCard("no-meta"),
        noDetails,
    };
    const FlashcardFileReviewSelection selection(cards, now, 10, 500, zone);
    EXPECT_EQ(idsOf(selection.due()), QStringList({"due-ts", "due-now"}));
    // Cards with a creation instant first, then by id.
    EXPECT_EQ(idsOf(selection.new_()), QStringList({"no-details", "no-meta", "reps-0", "reps-negative", "s-now"}));
    EXPECT_EQ(idsOf(selection.cards()), idsOf(selection.due()) + idsOf(selection.new_()));

    const QuickStats& stats = selection.stats();
    // Each card falls under one counter: 2 suspended, 0 buried, 1 good, 3 due and 4 queued make
    // 10. The card that is both buried and suspended counts as suspended only.
    EXPECT_EQ(stats.total, 10);
    EXPECT_EQ(stats.suspended, 2);
    EXPECT_EQ(stats.buried, 0);
    EXPECT_EQ(stats.good, 1);
    // The counters treat the negative-reps card as reviewed (and due), the selection as new.
    EXPECT_EQ(stats.due, 3);
    EXPECT_EQ(stats.queued, 4);
}

TEST(FlashcardReviewSelection, OrderAndLimits)
{
    const QDateTime due = now.addSecs(-3600);
    // Three cards share a due instant, so their ids decide the order; "early" is one second older
    // and leads despite its id. The limit is applied after sorting, and a negative limit gives an
    // empty list.
    const QList<Flashcard> sameDue = {reviewed("b", due), reviewed("a", due), reviewed("c", due),
                                      reviewed("early", due.addSecs(-1))};
    EXPECT_EQ(idsOf(FlashcardFileReviewSelection(sameDue, now, 0, 500, zone).due()),
              QStringList({"early", "a", "b", "c"}));
    EXPECT_EQ(idsOf(FlashcardFileReviewSelection(sameDue, now, 0, 2, zone).due()), QStringList({"early", "a"}));
    EXPECT_TRUE(FlashcardFileReviewSelection(sameDue, now, 0, -1, zone).due().isEmpty());

    // Ids compare by code point: U+FF21 (fullwidth A) comes before an astral letter, unlike UTF-16 order.
    const QList<Flashcard> astral = {newCard(QStringLiteral("\U0001D400")), newCard(QStringLiteral("\uFF21"))};
    EXPECT_EQ(idsOf(FlashcardFileReviewSelection(astral, now, 5, 0, zone).new_()),
              QStringList({QStringLiteral("\uFF21"), QStringLiteral("\U0001D400")}));

    const QList<Flashcard> byCreation = {newCard("late", now.addDays(-1)), newCard("none"),
                                         newCard("early", now.addDays(-2)), newCard("also-late", now.addDays(-1))};
    EXPECT_EQ(idsOf(FlashcardFileReviewSelection(byCreation, now, 10, 0, zone).new_()),
              QStringList({"early", "also-late", "late", "none"}));
    EXPECT_TRUE(FlashcardFileReviewSelection(byCreation, now, -3, 0, zone).new_().isEmpty());
}

TEST(FlashcardReviewSelection, SessionCounts)
{
    QList<Flashcard> cards;
    for (int i = 0; i < 30; ++i)
        cards.append(newCard(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0'))));
    for (int i = 0; i < 4; ++i)
        cards.append(reviewed(QStringLiteral("later%1").arg(i), now.addDays(2)));
    for (int i = 0; i < 3; ++i)
        cards.append(reviewed(QStringLiteral("due%1").arg(i), now.addDays(-2)));
    Flashcard buried = newCard("buried");
    buried.meta->isBuried = true;
    cards.append(buried);

    const FlashcardFileReviewSelection selection(cards, now, 10, 2, zone);
    // Of 38 cards, 10 new and 2 due fill the session. The 24 future cards are the 4 due later plus
    // the 20 new ones over the limit; one buried card and the third due card make up the rest.
    const FlashcardReviewSession session = selection.reviewSession(selection.cards(), 5, 10);
    EXPECT_EQ(session.cards.size(), 12);
    EXPECT_EQ(session.totalCardCount, 38);
    EXPECT_EQ(session.dueCardCount, 2);
    EXPECT_EQ(session.newCardCount, 10);
    // Due cards beyond the limit count nowhere in the session.
    EXPECT_EQ(session.futureCardCount, 24);
    EXPECT_EQ(session.buriedCount, 1);
    EXPECT_EQ(session.suspendedCount, 0);
}

}  // namespace review_selection_tests
