/*
 * Runs the card gateway against an in-memory document database: tests put raw documents, call the
 * gateway, then compare the stored fields, the log lines and the number of reads. GoogleTest
 * builds a new fixture for each test, and its constructor stores the subject document that saves
 * and state changes update. Failures are injected in two ways, by path with refuse or by operation
 * with the database's fault hook. A hook stays in place until another is set, so a test that goes
 * on after a failure clears it first. Card fields are looked up by dotted path through one helper,
 * whose result lasts only until its next call.
 */
#include "SorvelData/DocumentStores/CardsFirestoreGateway.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "StoreTestSupport.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A card document as the scheduler leaves it.
DocumentFields cardDocument(const QDateTime& due, qint64 reps, std::optional<QDateTime> createdAt = std::nullopt)
{
    FSRSCard card;
    card.due = due;
    card.reps = reps;
    // Reps and state are kept in agreement: reps of 0 gives a new card, anything else a card in
    // review.
    card.state = reps == 0 ? FSRSState::new_ : FSRSState::review;
    // The scheduler state sits two maps deep, so its due time is found at reviewDetails.card.due.
    // A field of the same name at the top of the document is a different field.
    DocumentFields fields{{"reviewDetails", map({{"type", str("fsrs")}, {"card", map(firestoreFields(card))}})}};
    if (createdAt)
        fields.insert("createdAt", stamp(*createdAt));
    return fields;
}

// Always 2 reps, so a card stored with 1 rep shows by its count whether the save reached it.
FSRSCard reviewed(const QDateTime& due)
{
    FSRSCard card;
    card.due = due;
    card.reps = 2;
    card.state = FSRSState::review;
    return card;
}

// State and due are copied from the card passed in. The tests pass the card as it is after the
// review, so the entry holds the new due time.
FSRSReviewLog logOf(const FSRSCard& card, FSRSRating rating, const QDateTime& review)
{
    FSRSReviewLog log;
    log.rating = rating;
    log.state = card.state;
    log.due = card.due;
    log.review = review;
    return log;
}

// A scheduler that writes the same state and log whatever the transaction read.
CardsFirestoreGateway::ReviewScheduler writing(DocumentFields state, DocumentFields entry)
{
    // Both maps are captured by value, because the parameters are gone by the time the gateway
    // calls the returned function.
    return [state, entry](const std::optional<DocumentFields>&) { return CardsFirestoreGateway::ReviewWrite{state, entry}; };
}

// Members are initialised in the order they are declared, so subject has to stay above the three
// collections built from it. The constructor body runs after all of them and can already use the
// path.
class CardsFirestoreGatewayTest : public DocumentStoreTest {
protected:
    CardsFirestoreGatewayTest() { put(subject, {{"name", str("Biology")}}); }

    // The text form of a card's path, as refuse and the logged path attribute use it.
    QString cardPath(const QString& id) const { return QStringLiteral("/userFlashcardSets/u1/flashcardSets/s1/cards/") + id; }
    // Reads the card afresh on each call and returns a pointer into cardFields. The next call
    // overwrites that copy, so dereference the result before calling again and never hold two
    // results at once. A missing card and a missing field both give nullptr.
    const DocumentValue* stateOf(const QString& cardId, const QString& dotted) const
    {
        cardFields = stored(cards.document(cardId));
        return cardFields ? fieldValue(*cardFields, FieldPath::fromDotted(dotted)) : nullptr;
    }

    CardsFirestoreGateway gateway{QStringLiteral("u1"), app, clock};
    DocumentPath subject = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1"));
    CollectionPath cards = subject.collection(QStringLiteral("cards"));
    CollectionPath contents = subject.collection(QStringLiteral("cardContent"));
    CollectionPath logs = subject.collection(QStringLiteral("reviewLogs"));
    // Keeps the last card read alive for the pointer stateOf returns. It is mutable because
    // stateOf is const.
    mutable std::optional<DocumentFields> cardFields;
};

TEST_F(CardsFirestoreGatewayTest, EveryCallIsRefusedSilentlyWhenNotConfigured)
{
    const CardsFirestoreGateway refused(QStringLiteral("u1"), unconfigured, clock);
    // The empty id lists and the empty scheduler are refused too, so the configuration check has
    // to come before the shortcut for empty lists and before the scheduler is called.
    const QList<std::function<void()>> calls = {
        [&] { refused.listCardMetaForFile("s1", "h"); },
        [&] { refused.fetchCardMeta("s1", "c1"); },
        [&] { refused.fetchReviewSettings("s1"); },
        [&] { refused.fetchTargetNewCardsPerDay("s1"); },
        [&] { refused.fetchCachedTargetNewCardsPerDay("s1"); },
        [&] { refused.fetchReviewSummary("s1"); },
        [&] { refused.listAllCardMeta("s1"); },
        [&] { refused.listDueCardMeta("s1", clock->now(), 10); },
        [&] { refused.listNewCardMeta("s1", 10); },
        [&] { refused.listCardContent("s1"); },
        [&] { refused.fetchCardContent("s1", {}); },
        [&] { refused.saveReview("s1", "c1", {}); },
        [&] { refused.applyStateChanges("s1", {}, FlashcardStateChange::bury()); },
        [&] { refused.deleteCard("s1", "c1"); },
    };
    for (const auto& call : calls)
        expectNotConfigured(call);
    // A refusal for missing configuration leaves no log line, unlike a database failure.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(CardsFirestoreGatewayTest, DueCardsComeEarliestFirstWithinTheLimit)
{
    const QDateTime now = clock->now();
    // Stored out of due order, so the order of the result has to come from the query.
    put(cards.document("late"), cardDocument(now.addSecs(-60), 3));
    put(cards.document("early"), cardDocument(now.addDays(-2), 3));
    // Due exactly now still counts, while one second later does not: the bound is inclusive.
    put(cards.document("now"), cardDocument(now, 1));
    put(cards.document("future"), cardDocument(now.addSecs(1), 3));
    // This due time is nine days past but lies at the top of the document, outside
    // reviewDetails.card, so the card is not listed.
    put(cards.document("plain"), {{"due", stamp(now.addDays(-9))}});
    // Only the stored "due" counts: a "dueTs" in the past does not make a card due.
    DocumentFields dueTsOnly = cardDocument(now.addDays(1), 2);
    (*dueTsOnly["reviewDetails"].asMap())["card"].asMap()->insert("dueTs", stamp(now.addDays(-1)));
    put(cards.document("dueTs"), dueTsOnly);

    EXPECT_EQ(idsOf(gateway.listDueCardMeta("s1", now, 10)), (QStringList{"early", "late", "now"}));
    EXPECT_EQ(idsOf(gateway.listDueCardMeta("s1", now, 2)), (QStringList{"early", "late"}));
    // A limit of 0 or less is raised to 1, so the earliest card still comes back. A caller that
    // wants no cards must not call at all.
    EXPECT_EQ(idsOf(gateway.listDueCardMeta("s1", now, 0)), QStringList{"early"});
    EXPECT_EQ(idsOf(gateway.listDueCardMeta("s1", now, -5)), QStringList{"early"});

    // The refused reads also make the upper limits visible, because the failure line logs the
    // limit after clamping: 5000 becomes 1000 for due cards and 750 becomes 500 for new ones.
    refuse("/userFlashcardSets/u1/flashcardSets/s1/cards", DocumentDatabaseError::Code::unavailable);
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { gateway.listDueCardMeta("s1", now, 5000); });
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { gateway.listNewCardMeta("s1", 750); });
    const auto due = log.lines("firestore.cards.meta.dueList.failed");
    ASSERT_EQ(due.size(), 1);
    EXPECT_EQ(due[0].attributes.value("limit"), "1000");
    EXPECT_EQ(due[0].attributes.value("setId"), "s1");
    EXPECT_EQ(due[0].attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/s1/cards");
    const auto fresh = log.lines("firestore.cards.meta.newList.failed");
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].attributes.value("limit"), "500");
}

TEST_F(CardsFirestoreGatewayTest, NewCardsAreTheUnreviewedOldestFirst)
{
    // Every card has the same due time, so only createdAt can order them: a is three days old, c
    // two and b one. The card named seen is the oldest of all and would lead the list if reviewed
    // cards were let through.
    const QDateTime now = clock->now();
    put(cards.document("b"), cardDocument(now, 0, now.addDays(-1)));
    put(cards.document("a"), cardDocument(now, 0, now.addDays(-3)));
    put(cards.document("seen"), cardDocument(now, 2, now.addDays(-5)));
    put(cards.document("c"), cardDocument(now, 0, now.addDays(-2)));
    EXPECT_EQ(idsOf(gateway.listNewCardMeta("s1", 10)), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(idsOf(gateway.listNewCardMeta("s1", 2)), (QStringList{"a", "c"}));
    // The lower bound of 1 holds here as well.
    EXPECT_EQ(idsOf(gateway.listNewCardMeta("s1", 0)), QStringList{"a"});
}

TEST_F(CardsFirestoreGatewayTest, ContentIsReadByIdInChunksOfTen)
{
    QStringList many;
    for (int i = 0; i < 25; ++i) {
        // Two padded digits, c00 to c24, make text order equal to creation order, so the sorted
        // result can be compared with the list directly.
        many.append(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')));
        put(contents.document(many.last()), {{"docHtml", str("x")}});
    }
    reads = 0;
    EXPECT_TRUE(gateway.fetchCardContent("s1", {}).isEmpty());
    // An empty id list is answered without touching the database.
    EXPECT_EQ(reads, 0);
    // 27 ids are asked for, 26 of them distinct: chunks of 10, 10 and 6 make the three reads
    // expected below. The id without a document is left out of the result and is no error.
    QStringList found = idsOf(gateway.fetchCardContent("s1", many + QStringList{"missing", "c00"}));
    found.sort();
    EXPECT_EQ(found, many);
    EXPECT_EQ(reads, 3);

    reads = 0;
    // A repeated id is fetched and returned once.
    EXPECT_EQ(idsOf(gateway.fetchCardContent("s1", {"c01", "c01", "c02"})).size(), 2);
    EXPECT_EQ(reads, 1);

    refuse("/userFlashcardSets/u1/flashcardSets/s1/cardContent", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { gateway.fetchCardContent("s1", {"a", "a", "b"}); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { gateway.fetchCardContent("s1", many); });
    const auto lines = log.lines("firestore.cards.content.byIds.failed");
    // One line per failed call, although the second call spans three chunks: the first failing
    // chunk ends it. The logged idCount is that of the distinct ids in the whole call, so a, a, b
    // counts as 2.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].attributes.value("idCount"), "2");
    EXPECT_EQ(lines[1].attributes.value("idCount"), "25");
}

TEST_F(CardsFirestoreGatewayTest, SubjectFieldsAreReadWhenTheyHaveTheirForm)
{
    // A subject without the field and a subject that does not exist give the same answer, no value
    // rather than an error.
    EXPECT_EQ(gateway.fetchReviewSettings("s1"), std::nullopt);
    EXPECT_EQ(gateway.fetchReviewSummary("s1"), std::nullopt);
    EXPECT_EQ(gateway.fetchTargetNewCardsPerDay("s1"), std::nullopt);
    EXPECT_EQ(gateway.fetchTargetNewCardsPerDay("missing"), std::nullopt);
    EXPECT_EQ(gateway.fetchCardMeta("s1", "missing"), std::nullopt);

    // Numbers may be stored as text: "0.85" and "20" must come out as 0.85 and 20.
    put(subject, {{"reviewSettings", map({{"type", str("fsrs")}, {"maximumInterval", integer(365)}, {"requestRetention", str("0.85")},
                                          {"w", array({number(0.5), integer(1)})}})},
                  {"targetNewCardsPerDay", str("20")},
                  {"cardsManifest", map({{"reviewSummaryV1", map({{"schemaVersion", integer(1)}, {"total", integer(12)}})}})}});
    const auto settings = gateway.fetchReviewSettings("s1");
    ASSERT_TRUE(settings);
    const FSRSParameters parameters = FSRSParameters::fromDictionary(*settings);
    EXPECT_EQ(parameters.maximumInterval, 365);
    EXPECT_EQ(parameters.requestRetention, 0.85);
    EXPECT_EQ(gateway.fetchTargetNewCardsPerDay("s1"), 20);
    const auto summary = gateway.fetchReviewSummary("s1");
    ASSERT_TRUE(summary);
    EXPECT_EQ(ReviewSummaryQuickStatsDeriver::derive(*summary, clock->now())->total, 12);

    // A value of the wrong kind counts as absent: text where the settings map belongs, an integer
    // where the summary map belongs. A fractional target is cut rather than rounded, so 7.9 gives
    // 7.
    put(subject, {{"reviewSettings", str("fsrs")}, {"targetNewCardsPerDay", number(7.9)}, {"cardsManifest", map({{"reviewSummaryV1", integer(1)}})}});
    EXPECT_EQ(gateway.fetchReviewSettings("s1"), std::nullopt);
    EXPECT_EQ(gateway.fetchReviewSummary("s1"), std::nullopt);
    EXPECT_EQ(gateway.fetchTargetNewCardsPerDay("s1"), 7);

    // The stored id differs from the document id on purpose. The single read returns the raw
    // fields, while the read by file pairs the document id with decoded metadata that keeps the
    // stored id.
    put(cards.document("c1"), {{"fileHash", str("h1")}, {"id", str("other")}});
    put(cards.document("c2"), {{"fileHash", str("h2")}});
    EXPECT_EQ(gateway.fetchCardMeta("s1", "c1"), (DocumentFields{{"fileHash", str("h1")}, {"id", str("other")}}));
    const auto forFile = gateway.listCardMetaForFile("s1", "h1");
    ASSERT_EQ(forFile.size(), 1);
    EXPECT_EQ(forFile[0].first, "c1");
    EXPECT_EQ(forFile[0].second.id, "other");
    EXPECT_EQ(forFile[0].second.fileHash, "h1");
}

TEST_F(CardsFirestoreGatewayTest, CachedTargetComesOnlyFromTheLocalCopyAndFailsWithoutALog)
{
    put(subject, {{"targetNewCardsPerDay", integer(15)}});
    // The document is on the server, but nothing has read it yet, so there is no local copy to
    // answer from. The error reaches the caller without a log line.
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { gateway.fetchCachedTargetNewCardsPerDay("s1"); });
    EXPECT_TRUE(log.lines().isEmpty());
    // This server read leaves the local copy that the cached read below depends on, so it has to
    // come before the refusal.
    EXPECT_EQ(gateway.fetchTargetNewCardsPerDay("s1"), 15);

    // The server refuses; the local copy of the earlier read still answers.
    refuse("/userFlashcardSets/u1/flashcardSets/s1", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { gateway.fetchTargetNewCardsPerDay("s1"); });
    EXPECT_EQ(gateway.fetchCachedTargetNewCardsPerDay("s1"), 15);
    const auto lines = log.lines("firestore.flashcardSets.targetNewCardsPerDay.get.failed");
    // Only the refused server read is logged; the earlier miss of the local copy adds nothing.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/s1");
    EXPECT_EQ(lines[0].attributes.value("expectedUid"), "u1");
    // The error code is logged as a number in text form, 7 for permissionDenied.
    EXPECT_EQ(lines[0].attributes.value("firestoreCode"), "7");
}

TEST_F(CardsFirestoreGatewayTest, ReviewMergesTheStateAndAppendsTheLogTogether)
{
    DocumentFields before = cardDocument(utc(2026, 1, 1), 1);
    // A reference into before, so edits through it change the document itself. They have to be
    // made before the put.
    DocumentFields& details = *before["reviewDetails"].asMap();
    // This field, lastLog and tags sit at three different depths, and the test's scheduler is not
    // meant to set them. Their survival shows that the save merges into the card and replaces
    // neither the document nor one of its maps.
    details["card"].asMap()->insert("first_review", stamp(utc(2025, 12, 1)));
    details.insert("lastLog", str("kept"));
    before.insert("tags", array({str("t")}));
    put(cards.document("c1"), before);

    FSRSCard next = reviewed(utc(2026, 1, 9));
    next.stability = 4;
    next.difficulty = 5;
    next.scheduledDays = 4;
    next.lastReview = clock->now();
    const FSRSReviewLog entry = logOf(next, FSRSRating::good, clock->now());
    gateway.saveReview("s1", "c1", writing(firestoreFields(next), firestoreFields(entry)));
    // The same save again, on purpose: the card ends up the same and the log must still hold a
    // single entry.
    gateway.saveReview("s1", "c1", writing(firestoreFields(next), firestoreFields(entry)));

    // The scheduler's values win where both sides have the field: due moves from 1 to 9 January
    // and reps from 1 to 2.
    EXPECT_EQ(*stateOf("c1", "reviewDetails.card.due"), stamp(utc(2026, 1, 9)));
    EXPECT_EQ(*stateOf("c1", "reviewDetails.card.reps"), integer(2));
    EXPECT_EQ(*stateOf("c1", "reviewDetails.card.first_review"), stamp(utc(2025, 12, 1)));
    EXPECT_EQ(*stateOf("c1", "reviewDetails.lastLog"), str("kept"));
    EXPECT_EQ(*stateOf("c1", "reviewDetails.type"), str("fsrs"));
    EXPECT_EQ(*stateOf("c1", "tags"), array({str("t")}));
    EXPECT_EQ(*stateOf("c1", "updatedAt"), stamp(clock->now()));
    // An equal entry is not appended twice; another one is.
    EXPECT_EQ(stored(logs.document("c1"))->value("logs"), array({map(firestoreFields(entry))}));
    // The time of review is a minute later and secondsSpent is added, so this entry equals no
    // stored one and the log grows to two.
    FSRSReviewLog later = entry;
    later.review = clock->now().addSecs(60);
    DocumentFields withTime = firestoreFields(later);
    withTime.insert("secondsSpent", integer(12));
    gateway.saveReview("s1", "c1", writing(firestoreFields(next), withTime));
    EXPECT_EQ(stored(logs.document("c1"))->value("logs").asArray()->size(), 2);
    // The save stamps the subject as well, in the same transaction, which is why a missing subject
    // makes it fail.
    EXPECT_EQ(stored(subject)->value("updatedAt"), stamp(clock->now()));
}

TEST_F(CardsFirestoreGatewayTest, AFailedReviewSaveChangesNeitherTheCardNorItsLog)
{
    const DocumentFields before = cardDocument(utc(2026, 1, 1), 1);
    put(cards.document("c1"), before);
    const FSRSCard next = reviewed(utc(2026, 1, 9));
    const FSRSReviewLog entry = logOf(next, FSRSRating::again, clock->now());

    // The commit fails as the server would.
    database->setFaultHook([](InMemoryDocumentDatabase::Operation operation, const QString&) {
        if (operation == InMemoryDocumentDatabase::Operation::commit)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::unavailable, QStringLiteral("offline"));
    });
    expectDatabaseError(DocumentDatabaseError::Code::unavailable,
                        [&] { gateway.saveReview("s1", "c1", writing(firestoreFields(next), firestoreFields(entry))); });
    // Cleared so that the next save fails for its own reason and not because of this hook.
    database->setFaultHook({});
    EXPECT_EQ(stored(cards.document("c1")), before);
    EXPECT_EQ(stored(logs.document("c1")), std::nullopt);
    const auto lines = log.lines("firestore.cards.review.save.failed");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].attributes.value("path"), cardPath("c1"));
    EXPECT_EQ(lines[0].attributes.value("cardId"), "c1");
    EXPECT_EQ(lines[0].attributes.value("setId"), "s1");

    // Without the subject document the update fails, and with it the whole save.
    const CardsFirestoreGateway orphan(QStringLiteral("u1"), app, clock);
    // The missing subject is what fails here, not the missing card: a save for a card without a
    // document goes through as long as its subject exists.
    expectDatabaseError(DocumentDatabaseError::Code::notFound,
                        [&] { orphan.saveReview("gone", "c1", writing(firestoreFields(next), firestoreFields(entry))); });
    const DocumentPath gone = StorePaths::subject("u1", "gone");
    EXPECT_EQ(stored(gone.collection("cards").document("c1")), std::nullopt);
    EXPECT_EQ(stored(gone.collection("reviewLogs").document("c1")), std::nullopt);
}

TEST_F(CardsFirestoreGatewayTest, ReviewSchedulesFromTheCardTheTransactionRead)
{
    put(cards.document("c1"), cardDocument(utc(2026, 1, 1), 3));
    const FSRSCard next = reviewed(utc(2026, 1, 9));
    const FSRSReviewLog entry = logOf(next, FSRSRating::good, clock->now());
    // Gathers what the scheduler is handed on each call, so its size is also the number of calls.
    QList<std::optional<DocumentFields>> seen;
    const auto recording = [&](const std::optional<DocumentFields>& card) {
        seen.append(card);
        return CardsFirestoreGateway::ReviewWrite{firestoreFields(next), firestoreFields(entry)};
    };
    gateway.saveReview("s1", "c1", recording);
    // Without a card document the scheduler is still called, with no value, and the save succeeds.
    gateway.saveReview("s1", "absent", recording);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], cardDocument(utc(2026, 1, 1), 3));
    EXPECT_EQ(seen[1], std::nullopt);

    // The scheduler's own error leaves everything as it was and is no database failure.
    const auto before = stored(cards.document("c1"));
    const auto logsBefore = stored(logs.document("c1"));
    // The lambda needs its explicit return type: it only throws, so its type would be deduced as
    // void and it could not serve as a scheduler. The error must reach the caller as it is, with
    // nothing written and no failure logged.
    EXPECT_THROW(gateway.saveReview("s1", "c1",
                                    [](const std::optional<DocumentFields>&) -> CardsFirestoreGateway::ReviewWrite {
                                        throw SorvelError::validation("no grade");
                                    }),
                 SorvelError);
    EXPECT_EQ(stored(cards.document("c1")), before);
    EXPECT_EQ(stored(logs.document("c1")), logsBefore);
    EXPECT_TRUE(log.lines("firestore.cards.review.save.failed").isEmpty());

    // A failing read inside the transaction is one, logged once.
    refuse(cardPath("c1"), DocumentDatabaseError::Code::unavailable);
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { gateway.saveReview("s1", "c1", recording); });
    EXPECT_EQ(log.lines("firestore.cards.review.save.failed").size(), 1);
    // Still two entries: when the read fails, the scheduler is not called at all.
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(CardsFirestoreGatewayTest, StateChangesGoInBatchesOf450WithTheSubjectMarkedStale)
{
    QStringList all;
    WriteBatch seed;
    // 451 cards are one more than a batch takes, so the change needs a full batch of 450 and a
    // second one holding only c450.
    for (int i = 0; i < 451; ++i) {
        all.append(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')));
        // Seeding has to respect the batch limit too: a full batch is committed and a new one
        // begun, and the commit after the loop writes what is left.
        if (seed.size() == WriteBatch::maximumWrites) {
            database->commit(seed);
            seed = WriteBatch();
        }
        seed.set(cards.document(all.last()), {{"isBuried", DocumentValue::boolean(false)}});
    }
    database->commit(seed);

    // Only the length of this list matters. Each attempted commit appends -1, so the length is the
    // number of attempts, and the second attempt is made to fail.
    QList<qsizetype> batchSizes;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        if (operation != InMemoryDocumentDatabase::Operation::commit)
            return;
        batchSizes.append(-1);
        if (batchSizes.size() == 2)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::unavailable, QStringLiteral("offline"));
    });
    expectDatabaseError(DocumentDatabaseError::Code::unavailable,
                        [&] { gateway.applyStateChanges("s1", all, FlashcardStateChange::bury()); });
    EXPECT_EQ(batchSizes.size(), 2);
    // Batches are independent: the first stays written when the second fails, so an error can
    // leave a change partly applied. Here c000 to c449 are buried and c450 is not.
    EXPECT_EQ(*stateOf("c449", "isBuried"), boolean(true));
    EXPECT_EQ(*stateOf("c450", "isBuried"), boolean(false));
    const auto lines = log.lines("firestore.cards.state.failed");
    ASSERT_EQ(lines.size(), 1);
    // Counts the cards of the batch that failed, not the 451 of the call.
    EXPECT_EQ(lines[0].attributes.value("cardCount"), "1");
    EXPECT_EQ(lines[0].attributes.value("reason"), "card.bury");
    // A copy held for the rest of the test, because the lambda below returns pointers into it.
    const DocumentFields subjectFields = *stored(subject);
    const auto summaryField = [&](const QString& dotted) { return fieldValue(subjectFields, FieldPath::fromDotted(dotted)); };
    // The second commit failed, so this mark must have been written with the first. Even a partly
    // applied change therefore leaves the summary flagged for recomputing.
    EXPECT_EQ(*summaryField("cardsManifest.reviewSummaryV1.needsRecompute"), boolean(true));
    EXPECT_EQ(*summaryField("cardsManifest.reviewSummaryV1.dirtyReason"), str("card.bury"));
    EXPECT_EQ(*summaryField("cardsManifest.reviewSummaryV1.dirtyAtMs"), integer(clock->now().toMSecsSinceEpoch()));
    // A state change marks the summary but leaves the manifest's version and change time alone;
    // deleting a card sets both.
    EXPECT_EQ(summaryField("cardsManifest.version"), nullptr);
    EXPECT_EQ(summaryField("cardsManifest.lastChangedAt"), nullptr);
    EXPECT_EQ(*summaryField("name"), str("Biology"));

    // The failed batch written again on its own: 450 card updates and the subject's make 451 writes.
    database->setFaultHook({});
    // Only the cards of the failed batch need to be sent again.
    gateway.applyStateChanges("s1", {"c450"}, FlashcardStateChange::bury());
    EXPECT_EQ(*stateOf("c450", "isBuried"), boolean(true));
    EXPECT_EQ(gateway.reviewSummaryDirtyFields("card.bury", false).size(), 4);
}

TEST_F(CardsFirestoreGatewayTest, SuspendAndBuryWriteTheirFieldsAndNoIdsWriteNothing)
{
    put(cards.document("c1"), {{"isBuried", boolean(true)}});
    gateway.applyStateChanges("s1", {"c1"}, FlashcardStateChange::suspend(utc(2026, 2, 1)));
    EXPECT_EQ(*stateOf("c1", "suspendedUntil"), stamp(utc(2026, 2, 1)));
    gateway.applyStateChanges("s1", {"c1"}, FlashcardStateChange::unsuspend());
    // Lifting a suspension removes the field; it does not store a past date.
    EXPECT_EQ(stateOf("c1", "suspendedUntil"), nullptr);
    gateway.applyStateChanges("s1", {"c1"}, FlashcardStateChange::unbury());
    EXPECT_EQ(*stateOf("c1", "isBuried"), boolean(false));
    EXPECT_EQ(*stateOf("c1", "updatedAt"), stamp(clock->now()));
    // The reason is overwritten by each change, so after suspend, unsuspend and unbury only the
    // last one remains.
    EXPECT_EQ(*fieldValue(*stored(subject), FieldPath::fromDotted("cardsManifest.reviewSummaryV1.dirtyReason")),
              str("card.unbury"));

    int commits = 0;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        // Adds 1 for a commit and 0 for any other operation.
        commits += operation == InMemoryDocumentDatabase::Operation::commit;
    });
    gateway.applyStateChanges("s1", {}, FlashcardStateChange::suspend(utc(2026, 2, 1)));
    // With no ids not even the subject is marked, since no commit is made.
    EXPECT_EQ(commits, 0);
    // A card that does not exist fails its batch: an update needs the document.
    expectDatabaseError(DocumentDatabaseError::Code::notFound,
                        [&] { gateway.applyStateChanges("s1", {"c1", "missing"}, FlashcardStateChange::bury()); });
    // c1 exists and comes first in the list, yet it stays unburied: one missing card undoes its
    // whole batch.
    EXPECT_EQ(*stateOf("c1", "isBuried"), boolean(false));
}

TEST_F(CardsFirestoreGatewayTest, DeletingACardRemovesItsDocumentsAndBumpsTheManifestVersion)
{
    // A starting version of 4, so that the increase to 5 can be told from a version set to a fixed
    // value.
    put(subject, {{"cardsManifest", map({{"version", integer(4)}})}});
    put(cards.document("c1"), cardDocument(utc(2026, 1, 1), 1));
    put(contents.document("c1"), {{"docHtml", str("x")}});
    put(logs.document("c1"), {{"logs", array({})}});
    // A second card that the deletion must leave alone.
    put(cards.document("c2"), cardDocument(utc(2026, 1, 1), 1));
    gateway.deleteCard("s1", "c1");
    EXPECT_EQ(stored(cards.document("c1")), std::nullopt);
    EXPECT_EQ(stored(contents.document("c1")), std::nullopt);
    EXPECT_EQ(stored(logs.document("c1")), std::nullopt);
    EXPECT_TRUE(stored(cards.document("c2")));
    const DocumentFields subjectFields = *stored(subject);
    const auto summaryField = [&](const QString& dotted) { return *fieldValue(subjectFields, FieldPath::fromDotted(dotted)); };
    EXPECT_EQ(summaryField("cardsManifest.version"), integer(5));
    // Both times come from the same moment and are stored in the same form, milliseconds since the
    // epoch.
    EXPECT_EQ(summaryField("cardsManifest.lastChangedAt"), summaryField("cardsManifest.reviewSummaryV1.dirtyAtMs"));
    EXPECT_EQ(summaryField("cardsManifest.reviewSummaryV1.dirtyReason"), str("card.delete"));

    refuse(cardPath("c2"), DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { gateway.deleteCard("s1", "c2"); });
    stopRefusing();
    // A refused deletion leaves the card in place and is logged once.
    EXPECT_TRUE(stored(cards.document("c2")));
    EXPECT_EQ(log.lines("firestore.cards.delete.failed").size(), 1);
}

} // namespace
