/*
 * Checks which cards a review session holds, in what order, and which counts it reports. A session
 * takes due cards first, earliest due in front, and then new cards, oldest first, up to the day's
 * allowance, which is the target less the cards learned today. The tests put card documents, use
 * storeSummary to set the learned count and stored target on the subject, and then load sessions
 * for the whole subject or for a scope. Scoped sessions choose from their own cards but share the
 * subject's allowance.
 */
#include "RepositoryTestSupport.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Pads to three digits, so 7 becomes "d007" and ids sort as text in the order of their numbers up
// to 999.
QString numbered(const char* prefix, int i) { return QLatin1String(prefix) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }

class LiveFlashcardSessionTest : public LiveFlashcardsTest {};

TEST_F(LiveFlashcardSessionTest, WholeSubjectSessionTakesThe500EarliestDueAndAtMost500NewCards)
{
    const QDateTime now = clock->now();
    // d000 fell due 600 minutes ago and d599 one minute ago, so all 600 are due and 100 exceed the
    // limit. Of the 550 new cards, 50 do.
    QList<std::pair<QString, DocumentFields>> documents;
    // d000 is the earliest due card; n000 the oldest new one.
    for (int i = 0; i < 600; ++i)
        documents.append({numbered("d", i), reviewedCardDocument(now.addSecs(-60 * (600 - i)))});
    for (int i = 0; i < 550; ++i)
        documents.append({numbered("n", i), newCardDocument(now.addDays(-30).addSecs(i))});
    putCards(documents);
    // The question is taken from the section marked "front", without its div.
    put(contents.document("d000"), {{"docHtml", str(R"(<div data-section="front">Q</div>)")}});
    storeSummary(0, 800);

    // The true asks for the stored target, which then replaces the 20 passed in; nullopt as the
    // scope means the whole subject.
    const FlashcardReviewSession session = repository.loadReviewSession("s1", 20, true, std::nullopt);
    ASSERT_EQ(session.cards.size(), 1000);
    EXPECT_EQ(session.cards.first().id, "d000");
    EXPECT_EQ(session.cards.first().questionHTML, "Q");
    EXPECT_EQ(session.cards[499].id, "d499");
    EXPECT_EQ(session.cards[500].id, "n000");
    EXPECT_EQ(session.cards.last().id, "n499");
    EXPECT_EQ(session.dueCardCount, 500);
    EXPECT_EQ(session.newCardCount, 500);
    // The allowance is reported whole although one read brings at most 500.
    EXPECT_EQ(session.dailyNewCardsRemaining, 800);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, 800);
    // Comes from the stored summary, not from counting the 1000 loaded cards.
    EXPECT_EQ(session.totalCardCount, 99);
    // 3 + 40 - 500 is negative and is held at zero, so only the 10 remains.
    EXPECT_EQ(session.futureCardCount, 10); // good 10 + max(0, 3 + 40 - 500)
}

TEST_F(LiveFlashcardSessionTest, TheAllowanceIsTheTargetLessTodaysLearnedCards)
{
    const QDateTime now = clock->now();
    for (int i = 0; i < 6; ++i)
        put(cards.document(numbered("n", i)), newCardDocument(now.addDays(-1).addSecs(i)));

    // No summary: the whole target, counts from the loaded cards only.
    FlashcardReviewSession session = repository.loadReviewSession("s1", 4);
    EXPECT_EQ(idsOf(session.cards), (QStringList{"n000", "n001", "n002", "n003"}));
    EXPECT_EQ(session.dailyNewCardsRemaining, 4);
    // Six cards are stored, but without a summary just the four loaded ones are counted.
    EXPECT_EQ(session.totalCardCount, 4);
    EXPECT_EQ(session.futureCardCount, 0);
    EXPECT_EQ(session.buriedCount, 0);
    EXPECT_EQ(session.learnedTodayCount, 0);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);
    // A negative target gives no allowance, not a negative one.
    EXPECT_EQ(repository.loadReviewSession("s1", -3).dailyNewCardsRemaining, 0);

    // 2 learned today of a target of 5 leaves 3; the stored target is read only when asked for.
    storeSummary(2, 0);
    session = repository.loadReviewSession("s1", 5, std::nullopt);
    EXPECT_EQ(session.dailyNewCardsRemaining, 3);
    EXPECT_EQ(session.newCardCount, 3);
    EXPECT_EQ(session.learnedTodayCount, 2);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);
    session = repository.loadReviewSession("s1", 5, true, std::nullopt);
    // A stored zero is a real target, unlike a missing one: it replaces the 5 passed in. 0 less 2
    // learned is held at zero, and since no card is due, the session stays empty.
    EXPECT_EQ(session.storedTargetNewCardsPerDay, 0);
    EXPECT_EQ(session.dailyNewCardsRemaining, 0);
    EXPECT_TRUE(session.cards.isEmpty());
}

TEST_F(LiveFlashcardSessionTest, SetAsideCardsStayOutOfWholeAndScopedSessions)
{
    const QDateTime now = clock->now();
    // Gives the cards the same file hash besides the one field that differs, so that both scopes
    // below can find all of them.
    const auto with = [](DocumentFields fields, const char* key, const DocumentValue& value) {
        fields.insert(key, value);
        fields.insert("fileHash", str("h1"));
        return fields;
    };
    put(cards.document("due"), with(reviewedCardDocument(now.addDays(-1)), "tags", array({})));
    put(cards.document("due-buried"), with(reviewedCardDocument(now.addDays(-2)), "isBuried", boolean(true)));
    put(cards.document("due-suspended"), with(reviewedCardDocument(now.addDays(-3)), "suspendedUntil", stamp(now.addDays(1))));
    // A suspension that ends exactly now is over.
    put(cards.document("due-back"), with(reviewedCardDocument(now.addDays(-4)), "suspendedUntil", stamp(now)));
    put(cards.document("new-buried"), with(newCardDocument(now.addDays(-2)), "isBuried", boolean(true)));
    put(cards.document("new"), with(newCardDocument(now.addDays(-1)), "isBuried", boolean(false)));

    // due-back fell due four days ago and due one day ago, so they come in that order, with the
    // new card after them.
    const QStringList expected{"due-back", "due", "new"};
    const FlashcardReviewSession whole = repository.loadReviewSession("s1", 10);
    EXPECT_EQ(idsOf(whole.cards), expected);
    EXPECT_EQ(whole.dueCardCount, 2);
    EXPECT_EQ(whole.newCardCount, 1);
    // The unsourced scope takes cards whose file is not in its list. "h1" is not "other", so it
    // covers the same cards as the file scope.
    for (const auto& scope : {FlashcardFileScope::file("h1"), FlashcardFileScope::unsourced({"other"})}) {
        const FlashcardReviewSession scoped = repository.loadReviewSession("s1", 10, scope);
        EXPECT_EQ(idsOf(scoped.cards), expected);
        // A buried card counts whether it is due or new, which makes two. The suspension that
        // ended now is not counted, which leaves one.
        EXPECT_EQ(scoped.buriedCount, 2);
        EXPECT_EQ(scoped.suspendedCount, 1);
    }
}

TEST_F(LiveFlashcardSessionTest, ScopedSessionsSelectFromTheScopeWithTheSubjectsAllowance)
{
    const QDateTime now = clock->now();
    const auto inFile = [](DocumentFields fields, const QString& hash) {
        fields.insert("fileHash", str(hash));
        return fields;
    };
    put(cards.document("f-due"), inFile(reviewedCardDocument(now.addDays(-1)), "h1"));
    put(cards.document("f-later"), inFile(reviewedCardDocument(now.addDays(2)), "h1"));
    put(cards.document("f-new-old"), inFile(newCardDocument(now.addDays(-9)), "h1"));
    put(cards.document("f-new-young"), inFile(newCardDocument(now.addDays(-1)), "h1"));
    // Due earlier than f-due, so it would lead the session if the file scope let it through.
    put(cards.document("x-due"), inFile(reviewedCardDocument(now.addDays(-5)), "h2"));
    put(cards.document("loose"), newCardDocument(now.addDays(-3)));
    put(contents.document("f-new-old"), {{"docHtml", str(R"(<div data-section="front">Old</div>)")}});
    // Target 3 less 2 learned today (subject-wide) leaves 1.
    storeSummary(2, 3);

    FlashcardReviewSession session = repository.loadReviewSession("s1", 50, true, FlashcardFileScope::file("h1"));
    // The allowance of one goes to the older of the two new cards.
    EXPECT_EQ(idsOf(session.cards), (QStringList{"f-due", "f-new-old"}));
    EXPECT_EQ(session.cards[1].questionHTML, "Old");
    // Counts the four cards of the file, including those the session leaves out.
    EXPECT_EQ(session.totalCardCount, 4);
    EXPECT_EQ(session.dueCardCount, 1);
    EXPECT_EQ(session.newCardCount, 1);
    EXPECT_EQ(session.futureCardCount, 2); // one more new card waits, one reviewed card is not due yet
    EXPECT_EQ(session.learnedTodayCount, 2);
    EXPECT_EQ(session.dailyNewCardsRemaining, 1);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, 3);

    // The card scope reads the subject's metadata once a minute, however often it is asked.
    countCardQueries();
    // An id without a card is left out of the results and causes no error.
    const auto chosen = FlashcardFileScope::cards({"x-due", "loose", "missing"});
    session = repository.loadReviewSession("s1", 50, false, chosen);
    // Without the stored target the 50 passed in counts, so the new card "loose" fits into 50 less
    // 2.
    EXPECT_EQ(idsOf(session.cards), (QStringList{"x-due", "loose"}));
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);
    EXPECT_EQ(idsOf(repository.listFlashcards("s1", chosen)), (QStringList{"x-due", "loose"}));
    EXPECT_EQ(idsOf(repository.listFlashcards("s1", FlashcardFileScope::unsourced({"h1"}))), (QStringList{"x-due", "loose"}));
    // The session and both listings share this single query, although their scopes differ.
    EXPECT_EQ(cardQueries, 1);

    // A file without cards reads no content.
    int contentReads = 0;
    // The hook throws nothing, so operations go through as usual. The comparison adds 1 for a
    // content query and 0 otherwise.
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString& path) {
        contentReads += operation == InMemoryDocumentDatabase::Operation::query && path.endsWith("/cardContent");
    });
    EXPECT_TRUE(repository.listFlashcards("s1", FlashcardFileScope::file("none")).isEmpty());
    EXPECT_TRUE(repository.loadReviewSession("s1", 5, FlashcardFileScope::file("none")).cards.isEmpty());
    EXPECT_EQ(contentReads, 0);
    // Scoped reads come in due order.
    EXPECT_EQ(idsOf(repository.listFlashcards("s1", FlashcardFileScope::file("h1"))),
              (QStringList{"f-due", "f-later", "f-new-old", "f-new-young"}));
}

TEST_F(LiveFlashcardSessionTest, TargetAndLearnedTodayComeFromTheSubjectDocument)
{
    EXPECT_EQ(repository.fetchTargetNewCardsPerDay("s1"), std::nullopt);
    EXPECT_EQ(repository.loadLearnedToday("s1"), 0);
    storeSummary(7, 12);
    EXPECT_EQ(repository.fetchTargetNewCardsPerDay("s1"), 12);
    EXPECT_EQ(repository.loadLearnedToday("s1"), 7);
    // With the flag set, the same stored 7 no longer counts as learned today.
    storeSummary(7, 12, true);
    EXPECT_EQ(repository.loadLearnedToday("s1"), 0);

    refuse("/userFlashcardSets/u1/flashcardSets/s1", DocumentDatabaseError::Code::permissionDenied);
    // A refused read counts as nothing learned here, while the target and the session below report
    // the error. Callers cannot tell this 0 from a real one.
    EXPECT_EQ(repository.loadLearnedToday("s1"), 0);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { repository.fetchTargetNewCardsPerDay("s1"); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { repository.loadReviewSession("s1", 5); });
}

} // namespace
