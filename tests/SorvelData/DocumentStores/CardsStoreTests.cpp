/*
 * Tests the store that turns card metadata, card content and the subject document into flashcards,
 * statistics and review sessions. Documents go into the in-memory database, and the results are
 * checked together with the number of reads, because several answers must come from the stored
 * summary or from no read at all. The summary holds figures that match no stored cards, so a
 * result shows which source it came from. Where the summary is unusable or cannot be read, the
 * tests expect the store to fall back on the cards or to leave the value unknown.
 */
#include "SorvelData/DocumentStores/CardsStore.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "StoreTestSupport.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// With reps of 0 this builds a new card in spite of its name. A dueTs, if given, is stored beside
// due and takes precedence when the store sorts flashcards.
DocumentFields reviewedCard(const QDateTime& due, qint64 reps = 2, std::optional<QDateTime> dueTs = std::nullopt)
{
    FSRSCard card;
    card.due = due;
    card.reps = reps;
    card.state = reps == 0 ? FSRSState::new_ : FSRSState::review;
    card.dueTs = dueTs;
    return {{"reviewDetails", map({{"type", str("fsrs")}, {"card", map(firestoreFields(card))}})}};
}

// New by its reps, but it still has a due time, so a card built with a past due time is found by
// both the due and the new-card reads.
DocumentFields newCard(const QDateTime& due, const QDateTime& createdAt)
{
    DocumentFields fields = reviewedCard(due, 0);
    fields.insert("createdAt", stamp(createdAt));
    return fields;
}

// Front and back go into the markup as they are, unescaped, and are expected back in the same
// form. The back is "A" unless the test gives another.
DocumentFields content(const QString& front, const QString& back = QStringLiteral("A"))
{
    return {{"docHtml", str(R"(<div data-section="front">)" + front + R"(</div><div data-section="back">)" + back + "</div>")}};
}

Flashcard flashcard(const QString& id, std::optional<CardMeta> meta = std::nullopt, const QString& setId = QString())
{
    Flashcard card;
    card.id = id;
    card.setId = setId;
    card.meta = std::move(meta);
    return card;
}

// The store is built from zone, so zone has to stay declared above it.
class CardsStoreTest : public DocumentStoreTest {
protected:
    CardsStoreTest() { put(subject, {{"name", str("Biology")}}); }

    // A usable stored summary: 25 learned today, 10 good cards due later.
    void storeSummary(qint64 schemaVersion = 1, std::optional<qint64> target = std::nullopt)
    {
        // Whole hours since the epoch, five hours ahead: at 7,200,000 ms the hour is 2 and the key
        // "7". The ten cards in that bucket are therefore not due yet and count as good.
        const QString laterHour = QString::number(clock->now().toMSecsSinceEpoch() / 3'600'000 + 5);
        DocumentFields fields{
            {"cardsManifest",
             map({{"reviewSummaryV1",
                   map({{"schemaVersion", integer(schemaVersion)}, {"total", integer(99)}, {"unseen", integer(40)},
                        {"queued", integer(3)}, {"buried", integer(4)}, {"suspended", integer(5)},
                        {"reviewDueByEpochHour", map({{laterHour, integer(10)}})},
                        {"firstReviewByAnkiDay", map({{ReviewSummaryQuickStatsDeriver::ankiDayKey(clock->now()), integer(25)}})}})}})}};
        if (target)
            fields.insert("targetNewCardsPerDay", integer(*target));
        put(subject, fields);
    }

    QTimeZone zone = QTimeZone::utc();
    CardsStore store{QStringLiteral("u1"), app, clock, zone};
    DocumentPath subject = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1"));
    CollectionPath cards = subject.collection(QStringLiteral("cards"));
    CollectionPath contents = subject.collection(QStringLiteral("cardContent"));
};

TEST_F(CardsStoreTest, FlashcardsJoinMetadataAndContentInDueOrder)
{
    const QDateTime now = clock->now();
    // b is stored before a with the same due time, so the order a, b in the result shows that the
    // id breaks ties.
    put(cards.document("b"), reviewedCard(now.addDays(1)));
    put(cards.document("a"), reviewedCard(now.addDays(1)));
    // "dueTs" is the effective due time.
    put(cards.document("early"), reviewedCard(now.addDays(5), 2, now.addDays(-1)));
    put(cards.document("undated"), {{"tags", array({str("t")})}});
    put(contents.document("a"), content("QA"));
    // Content that is not text gives no front at all, though the card itself is still listed.
    put(contents.document("early"), {{"docHtml", integer(3)}});
    put(contents.document("orphan-b"), content("QB"));
    put(contents.document("orphan-a"), {{"docHtml", str(R"(<div data-section="extras">E</div>)")}});
    put(contents.document("empty"), {{"docHtml", str("")}});

    const QList<Flashcard> loaded = store.loadFlashcards("s1");
    // The card early leads because its dueTs is yesterday, although its due is five days ahead.
    // Cards without a due time follow the dated ones, ordered by id, whether or not they have
    // metadata. The content document named empty has no card and is left out.
    EXPECT_EQ(idsOf(loaded), (QStringList{"early", "a", "b", "orphan-a", "orphan-b", "undated"}));
    EXPECT_EQ(loaded[0].questionHTML, std::nullopt);
    EXPECT_EQ(loaded[1].questionHTML, "QA");
    EXPECT_EQ(loaded[1].answerHTML, "A");
    EXPECT_EQ(loaded[1].extrasHTML, std::nullopt);
    EXPECT_EQ(loaded[1].setId, "s1");
    EXPECT_EQ(loaded[1].docJSON, std::nullopt);
    EXPECT_EQ(loaded[2].meta->reviewDetails->card.due, now.addDays(1));
    // A card without content keeps its metadata and is not dropped.
    EXPECT_EQ(loaded[2].questionHTML, std::nullopt);
    // Content without a card document: no metadata, a present empty front, no back.
    EXPECT_EQ(loaded[3].meta, std::nullopt);
    EXPECT_EQ(loaded[3].questionHTML, "");
    EXPECT_EQ(loaded[3].answerHTML, std::nullopt);
    EXPECT_EQ(loaded[3].extrasHTML, "E");
    EXPECT_EQ(loaded[5].meta->tags, QList<QString>{"t"});
    EXPECT_EQ(loaded[5].questionHTML, std::nullopt);
}

TEST_F(CardsStoreTest, AFailingReadFailsTheWholeLoad)
{
    put(cards.document("a"), reviewedCard(clock->now()));
    refuse("/userFlashcardSets/u1/flashcardSets/s1/cards", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.loadFlashcards("s1"); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.listCardMeta("s1"); });
    // The content read is as necessary as the metadata read: the load fails rather than return
    // cards without their text.
    refuse("/userFlashcardSets/u1/flashcardSets/s1/cardContent", DocumentDatabaseError::Code::unavailable);
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { store.loadFlashcards("s1"); });
    EXPECT_EQ(log.lines("firestore.cards.content.list.failed").size(), 1);

    const CardsStore refused(QStringLiteral("u1"), unconfigured, clock, zone);
    expectNotConfigured([&] { refused.loadFlashcards("s1"); });
    expectNotConfigured([&] { refused.loadReviewSession("s1", 20, true, clock->now(), 500); });
    expectNotConfigured([&] { refused.loadQuickStats("s1"); });
    // The one call here that does not throw when unconfigured: it returns neither statistics nor
    // target.
    const auto nothing = refused.loadSummaryStatsAndTarget("s1", clock->now(), true);
    EXPECT_EQ(nothing.stats, std::nullopt);
    EXPECT_EQ(nothing.storedTarget, std::nullopt);
}

TEST_F(CardsStoreTest, CardsByIdKeepTheirOrderAndOnlyTheirIdAndMetadata)
{
    put(contents.document("x"), content("QX"));
    reads = 0;
    EXPECT_TRUE(store.loadFlashcardsByIds("s1", {}).isEmpty());
    EXPECT_EQ(reads, 0);

    CardMeta meta;
    meta.id = "x";
    meta.isBuried = true;
    // The set id, docJSON and question given here must all disappear: the store takes only the id
    // and the metadata from its input and fills in the rest itself.
    Flashcard given = flashcard("x", meta, "other");
    given.docJSON = "{}";
    given.questionHTML = "old";
    // x is given twice and comes back twice, in its places, but its content is fetched once: one
    // read for the whole call.
    const QList<Flashcard> loaded = store.loadFlashcardsByIds("s1", {given, flashcard("y"), given});
    EXPECT_EQ(idsOf(loaded), (QStringList{"x", "y", "x"}));
    Flashcard expected = flashcard("x", meta, "s1");
    expected.questionHTML = "QX";
    expected.answerHTML = "A";
    EXPECT_EQ(loaded[0], expected);
    // y has no content document, so it returns with only its id and the set asked for.
    EXPECT_EQ(loaded[1], flashcard("y", std::nullopt, "s1"));
    EXPECT_EQ(reads, 1);

    const QDateTime now = clock->now();
    // Runs a stored-form document through the decoder, so the due time reaches the sort as it
    // would from the database.
    const auto dated = [&](const QString& id, const QDateTime& due) {
        return flashcard(id, CardMetaDecoder::decode(reviewedCard(due), id));
    };
    // u has no metadata and therefore no due time, which puts it last.
    EXPECT_EQ(idsOf(store.loadFlashcardsByIdsSorted("s1", {flashcard("u"), dated("late", now.addDays(2)), dated("soon", now)})),
              (QStringList{"soon", "late", "u"}));
}

TEST_F(CardsStoreTest, CardMetadataAlwaysCarriesTheDocumentId)
{
    put(cards.document("c1"), {{"id", str("stored-id")}, {"fileHash", str("h")}});
    const QList<CardMeta> metas = store.listCardMeta("s1");
    ASSERT_EQ(metas.size(), 1);
    // The document id replaces the stored one. The gateway's read by file keeps the stored id in
    // the metadata, so the two must not be mixed up.
    EXPECT_EQ(metas[0].id, "c1");
    EXPECT_EQ(metas[0].fileHash, "h");
}

TEST_F(CardsStoreTest, QuickStatsComeFromAUsableSummaryWithoutReadingCards)
{
    storeSummary();
    reads = 0;
    const QuickStats fromSummary = store.loadQuickStats("s1");
    // There are no card documents at this point, so 99 can only come from the summary. The single
    // read is that of the subject.
    EXPECT_EQ(fromSummary.total, 99);
    EXPECT_EQ(fromSummary.good, 10);
    EXPECT_EQ(fromSummary.learnedToday, 25);
    EXPECT_EQ(reads, 1);

    // Suspension ends strictly after now; buried is a Boolean or a number, never text.
    const QDateTime now = clock->now();
    // Five cards, one for each count. The suspension ending exactly now is over, and with 1 rep
    // and a due time three days ahead that card is good. The one ending a second later is
    // suspended, the number 1 buries, and the text "true" does not, which leaves that card queued.
    // The last one is due.
    put(cards.document("suspended-now"), {{"suspendedUntil", stamp(now)}, {"reps", integer(1)}, {"due", stamp(now.addDays(3))}});
    put(cards.document("suspended"), {{"suspendedUntil", stamp(now.addSecs(1))}});
    put(cards.document("buried-number"), {{"isBuried", integer(1)}});
    put(cards.document("buried-text"), {{"isBuried", str("true")}});
    put(cards.document("due"), reviewedCard(now.addSecs(-5)));
    const auto expectCounted = [&](const char* why) {
        const QuickStats counted = store.loadQuickStats("s1");
        EXPECT_EQ(counted.total, 5) << why;
        EXPECT_EQ(counted.suspended, 1) << why;
        EXPECT_EQ(counted.buried, 1) << why;
        EXPECT_EQ(counted.good, 1) << why;
        EXPECT_EQ(counted.queued, 1) << why;
        EXPECT_EQ(counted.due, 1) << why;
    };
    // The store accepts version 1 but not 2, so it counts the cards: the total is 5 and not 99.
    storeSummary(2);
    expectCounted("another schema version");
    // Only the subject read fails; the gateway has logged it and the cards are counted.
    storeSummary(1);
    database->setFaultHook([](InMemoryDocumentDatabase::Operation operation, const QString& path) {
        // Matches the subject by the end of its path and only for single-document reads, so the
        // query over the cards still runs.
        if (operation == InMemoryDocumentDatabase::Operation::get && path.endsWith("/s1"))
            throw DocumentDatabaseError(DocumentDatabaseError::Code::permissionDenied, QStringLiteral("refused"));
    });
    expectCounted("failing summary read");
    EXPECT_EQ(log.lines("firestore.flashcardSets.reviewSummary.get.failed").size(), 1);
}

TEST_F(CardsStoreTest, SessionTakesDueCardsThenTodaysNewCardsOnce)
{
    const QDateTime now = clock->now();
    put(cards.document("due-late"), reviewedCard(now.addSecs(-10)));
    put(cards.document("due-early"), reviewedCard(now.addDays(-1)));
    put(cards.document("due-beyond-limit"), reviewedCard(now.addSecs(-1)));
    put(cards.document("not-yet"), reviewedCard(now.addDays(1)));
    // New and already due: listed once, at its due place, counted by both reads.
    put(cards.document("new-due"), newCard(now.addDays(-2), now.addDays(-1)));
    put(cards.document("new-old"), newCard(now.addDays(3), now.addDays(-9)));
    put(cards.document("new-young"), newCard(now.addDays(3), now.addDays(-3)));
    put(contents.document("new-old"), content("Q"));

    // The due limit of 3 takes new-due, due-early and due-late and cuts off due-beyond-limit. The
    // target of 5 lets in all three new cards. That makes 3 + 3 cards with new-due in both, so
    // five are listed.
    const FlashcardReviewSession session = store.loadReviewSession("s1", 5, false, now, 3);
    EXPECT_EQ(idsOf(session.cards), (QStringList{"new-due", "due-early", "due-late", "new-old", "new-young"}));
    EXPECT_EQ(session.dueCardCount, 3);
    EXPECT_EQ(session.newCardCount, 3);
    EXPECT_EQ(session.totalCardCount, 5);
    // There is no summary here, so the total is the number of cards in the session and no future
    // cards are known.
    EXPECT_EQ(session.futureCardCount, 0);
    EXPECT_EQ(session.learnedTodayCount, 0);
    EXPECT_EQ(session.dailyNewCardsRemaining, 5);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);
    EXPECT_EQ(session.cards[3].questionHTML, "Q");
    EXPECT_TRUE(session.cards[3].meta->reviewDetails);

    // A target of 1 picks new-old, the oldest by creation date, while the high due limit now lets
    // in all four due cards.
    EXPECT_EQ(idsOf(store.loadReviewSession("s1", 1, false, now, 500).cards),
              (QStringList{"new-due", "due-early", "due-late", "due-beyond-limit", "new-old"}));
    // A negative target counts as 0. The gateway raises a limit of 0 to 1, so the store has to
    // skip the new-card read to get none.
    const FlashcardReviewSession noNew = store.loadReviewSession("s1", -4, false, now, 500);
    EXPECT_EQ(noNew.newCardCount, 0);
    EXPECT_EQ(noNew.dailyNewCardsRemaining, 0);
}

TEST_F(CardsStoreTest, SessionCountsComeFromTheSummaryAndTheStoredTarget)
{
    const QDateTime now = clock->now();
    // All due tomorrow, so none enters as a due card, and 60 is more than either allowance below,
    // so the allowance decides how many are loaded.
    for (int i = 0; i < 60; ++i)
        put(cards.document(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0'))), newCard(now.addDays(1), now.addSecs(-i)));

    // Target 40 less 25 learned today leaves 15: 10 good + (3 queued + 40 unseen - 15 loaded).
    storeSummary(1, 20);
    FlashcardReviewSession session = store.loadReviewSession("s1", 40, false, now, 500);
    EXPECT_EQ(session.newCardCount, 15);
    EXPECT_EQ(session.dailyNewCardsRemaining, 15);
    EXPECT_EQ(session.futureCardCount, 38);
    EXPECT_EQ(session.totalCardCount, 99);
    EXPECT_EQ(session.buriedCount, 4);
    EXPECT_EQ(session.suspendedCount, 5);
    EXPECT_EQ(session.learnedTodayCount, 25);
    // The subject does hold a target of 20, but with the flag off it is neither used nor reported.
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);

    // 75 less 25 leaves 50 to load, more than the 3 queued and 40 unseen of the summary. The
    // remainder of -7 is held at 0, so only the 10 good cards count as future.
    session = store.loadReviewSession("s1", 75, false, now, 500);
    EXPECT_EQ(session.newCardCount, 50);
    EXPECT_EQ(session.futureCardCount, 10);

    // The stored target of 20 wins and leaves nothing after 25 learned: no new-card read.
    int newCardQueries = 0;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        // Counts every query, the due read included, so the value expected below is 1 and not 0.
        newCardQueries += operation == InMemoryDocumentDatabase::Operation::query;
    });
    session = store.loadReviewSession("s1", 40, true, now, 500);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, 20);
    // 20 less 25 would be -5; the remaining allowance stops at 0.
    EXPECT_EQ(session.dailyNewCardsRemaining, 0);
    EXPECT_EQ(session.newCardCount, 0);
    EXPECT_EQ(newCardQueries, 1); // the due read only
}

TEST_F(CardsStoreTest, StoredTargetIsReadOnlyWhenAskedForAndFailuresOnlyLeaveItUnknown)
{
    storeSummary(1, 12);
    // The summary read leaves a local copy of the subject, which answers the target.
    auto result = store.loadSummaryStatsAndTarget("s1", clock->now(), true);
    EXPECT_TRUE(result.stats);
    EXPECT_EQ(result.storedTarget, 12);
    // The same document has just been read for the summary, yet the target stays unknown unless it
    // is asked for.
    EXPECT_EQ(store.loadSummaryStatsAndTarget("s1", clock->now(), false).storedTarget, std::nullopt);

    // A failing summary read: no statistics, the target from the server; then that fails too.
    int gets = 0;
    int failing = 1;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        if (operation == InMemoryDocumentDatabase::Operation::get && ++gets <= failing)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::permissionDenied, QStringLiteral("refused"));
    });
    result = store.loadSummaryStatsAndTarget("s1", clock->now(), true);
    EXPECT_EQ(result.stats, std::nullopt);
    EXPECT_EQ(result.storedTarget, 12);
    // One refused read for the summary and one for the target. After a failed summary read the
    // store asks the server and does not rely on the local copy left by the calls above.
    EXPECT_EQ(gets, 2);
    // The counter stands at 2 by now and must start again, or neither read below would fail.
    gets = 0;
    failing = 2;
    result = store.loadSummaryStatsAndTarget("s1", clock->now(), true);
    // Both failures are swallowed: the caller gets a result with nothing in it, not an exception.
    EXPECT_EQ(result.stats, std::nullopt);
    EXPECT_EQ(result.storedTarget, std::nullopt);
}

} // namespace
