/*
 * Tests what changes flashcards: state changes, deletes and reviews go to an in-memory document
 * database, while saving, sharing and exporting go to a loopback HTTP server. The thread running
 * through it is the cache of quick statistics, which a successful write must drop and a failed one
 * must leave. The tests show this by counting card queries: a higher count means the cards were
 * read again, an unchanged one that the cache answered. The clock is moved by hand, so the age of
 * a cached entry is exact.
 */
#include "RepositoryTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class LiveFlashcardEditTest : public LiveFlashcardsTest {
protected:
    // Seeds `count` card documents; answers their ids.
    QStringList seedCards(int count) const
    {
        QList<std::pair<QString, DocumentFields>> documents;
        // Ids are padded to four digits, c0000, c0001 and so on, so their text order is also their
        // numeric order.
        for (int i = 0; i < count; ++i)
            documents.append({QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')), {{"tags", array({})}}});
        putCards(documents);
        QStringList ids;
        for (const auto& document : documents)
            ids.append(document.first);
        return ids;
    }
    // The pointer leads into subjectFields, which the next call overwrites, so use the value
    // before asking for another field. The subject document must exist, because it is dereferenced
    // unchecked.
    const DocumentValue* summaryField(const char* name) const
    {
        subjectFields = stored(subject);
        return fieldValue(*subjectFields, FieldPath::fromDotted(QStringLiteral("cardsManifest.reviewSummaryV1.") + name));
    }
    // Keeps the last document read alive for the pointer that summaryField returns; mutable
    // because that method is const.
    mutable std::optional<DocumentFields> subjectFields;
};

TEST_F(LiveFlashcardEditTest, QuickStatsAreReadOnceAMinuteAndDroppedByEveryWrite)
{
    seedCards(3);
    countCardQueries();
    EXPECT_EQ(repository.fetchCachedQuickStats("s1").total, 3);
    // At exactly 60 seconds the entry still counts as fresh. The further 500 milliseconds make it
    // too old, and the cards are read a second time.
    clock->advance(std::chrono::seconds(60));
    EXPECT_EQ(repository.fetchCachedQuickStats("s1").total, 3);
    EXPECT_EQ(cardQueries, 1);
    clock->advance(std::chrono::milliseconds(500));
    repository.fetchCachedQuickStats("s1");
    EXPECT_EQ(cardQueries, 2);

    // Each write drops the subject's statistics: the next ask reads again.
    const std::function<void()> writes[] = {
        [&] { repository.changeCardState("s1", {}, FlashcardStateChange::bury()); },
        [&] { repository.changeCardState("s1", {"c0000"}, FlashcardStateChange::unbury()); },
        [&] { repository.deleteCard("s1", "c0002"); },
        [&] { repository.submitReview("s1", "c0000", FlashcardReviewRating::hard, std::nullopt); },
        [&] { repository.dropCachedCardMetas("s1"); },
    };
    // Two reads so far. Each of the five writes must add exactly one, including the first, which
    // names no cards at all.
    int expected = 2;
    for (const auto& write : writes) {
        // Moving the clock before and after the write gives the cached load, the write and the
        // next load distinct times.
        clock->advance(std::chrono::seconds(1));
        write();
        clock->advance(std::chrono::seconds(1));
        repository.fetchCachedQuickStats("s1");
        EXPECT_EQ(cardQueries, ++expected);
    }
    // One of the three cards was deleted, and burying or reviewing a card does not change the
    // total. This ask comes from the cache, so the count stays.
    EXPECT_EQ(repository.fetchCachedQuickStats("s1").total, 2);
    EXPECT_EQ(cardQueries, expected);
}

TEST_F(LiveFlashcardEditTest, AnInvalidationDuringALoadThrowsItsResultAway)
{
    seedCards(2);
    // A write of another task lands while the cards are being read.
    const auto invalidatingOnce = [this] {
        // Held by a shared pointer because the hook runs after this lambda has returned, when a
        // plain local would be gone. The flag limits the invalidation to the first query;
        // otherwise no load could ever be kept.
        auto dropped = std::make_shared<bool>(false);
        countCardQueries([this, dropped] {
            if (!*dropped) {
                *dropped = true;
                // Puts the invalidation later than the start of the load it interrupts.
                clock->advance(std::chrono::milliseconds(1));
                cache->invalidate("s1");
            }
        });
    };
    const std::function<qsizetype()> loads[] = {[&] { return qsizetype(repository.fetchCachedQuickStats("s1").total); },
                                                [&] { return repository.listCardMetas("s1").size(); }};
    for (const auto& load : loads) {
        // Sets a fresh hook for each kind of load, and the count starts again: both passes expect
        // two queries.
        invalidatingOnce();
        EXPECT_EQ(load(), 2); // the caller still gets its result
        clock->advance(std::chrono::milliseconds(1));
        EXPECT_EQ(load(), 2); // read again, and kept
        EXPECT_EQ(load(), 2);
        // The first load was read but not kept, the second was read and kept, and the third came
        // from the cache.
        EXPECT_EQ(cardQueries, 2);
    }
}

TEST_F(LiveFlashcardEditTest, StateChangesGoInBatchesOfAtMost450)
{
    // One more than a batch holds: ids[449] is the last card of the first batch and ids[450] is
    // alone in the second.
    const QStringList ids = seedCards(451);
    int commits = 0;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        // The comparison adds 1 for a commit and 0 for any other operation.
        commits += operation == InMemoryDocumentDatabase::Operation::commit;
    });
    repository.changeCardState("s1", ids, FlashcardStateChange::bury());
    EXPECT_EQ(commits, 2); // 450 + 1, each with the subject marked stale
    for (const QString& id : {ids.first(), ids[449], ids.last()})
        EXPECT_EQ(stored(cards.document(id))->value("isBuried"), boolean(true)) << id.toStdString();
    EXPECT_EQ(*summaryField("needsRecompute"), boolean(true));
    EXPECT_EQ(*summaryField("dirtyReason"), str("card.bury"));

    const QDateTime until = utc(2026, 2, 1);
    commits = 0;
    // Exactly 450 cards still fit in one commit. The card after them must stay without the field.
    repository.changeCardState("s1", ids.mid(0, 450), FlashcardStateChange::suspend(until));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(stored(cards.document(ids[449]))->value("suspendedUntil"), stamp(until));
    EXPECT_FALSE(stored(cards.document(ids[450]))->contains("suspendedUntil"));
    EXPECT_EQ(*summaryField("dirtyReason"), str("card.suspend"));

    // A failing batch leaves the statistics cached: nothing was written by it.
    clock->advance(std::chrono::seconds(1));
    // The state changes above dropped the statistics, so they are loaded once more here to have
    // something cached when the commit fails.
    repository.fetchCachedQuickStats("s1");
    // Replaces the counting hook: from here on every commit fails as if the database were offline.
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        if (operation == InMemoryDocumentDatabase::Operation::commit)
            throw DocumentDatabaseError(DocumentDatabaseError::Code::unavailable, QStringLiteral("offline"));
    });
    expectDatabaseError(DocumentDatabaseError::Code::unavailable,
                        [&] { repository.changeCardState("s1", {ids.first()}, FlashcardStateChange::unsuspend()); });
    // Counting starts only after the failed write, so zero means that the cached entry survived
    // it.
    countCardQueries();
    repository.fetchCachedQuickStats("s1");
    EXPECT_EQ(cardQueries, 0);
}

TEST_F(LiveFlashcardEditTest, DeletingACardRemovesItsContentAndLogs)
{
    // The card, its content and its logs are three documents under the same id, and deleting the
    // card has to remove all of them.
    put(cards.document("c1"), reviewedCardDocument(clock->now()));
    put(contents.document("c1"), {{"docHtml", str("<p>Q</p>")}});
    put(logs.document("c1"), {{"logs", array({})}});
    repository.deleteCard("s1", "c1");
    EXPECT_EQ(stored(cards.document("c1")), std::nullopt);
    EXPECT_EQ(stored(contents.document("c1")), std::nullopt);
    EXPECT_EQ(stored(logs.document("c1")), std::nullopt);
    EXPECT_EQ(*summaryField("dirtyReason"), str("card.delete"));
}

// ---- REST: save, share, export ----

TEST_F(LiveFlashcardEditTest, SavingSendsTheDocumentAndRefusesOneThatIsNoObject)
{
    // Being valid JSON is not enough: an array and null are refused just like broken or empty
    // text. The check comes before sending, so the server sees no request.
    for (const QString bad : {"[1]", "null", "not json", ""}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            repository.saveCard("s1", "c1", bad, {});
            ADD_FAILURE() << "no error";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
            EXPECT_EQ(error.text(), "The flashcard document is invalid.");
        }
    }
    EXPECT_EQ(server.api.requestCount(), 0u);

    // Fills the cache first. Without this the read after the save would happen anyway and prove
    // nothing about the save.
    repository.fetchCachedQuickStats("s1");
    server.reply(200, R"({"ok":true})");
    // The number is too large for 32 bits and must arrive digit for digit. The tags keep the order
    // they were given in.
    const FlashcardSaveResult result = repository.saveCard("s1", "c 1", R"({"type":"doc","n":12345678901234})", {"b", "a"});
    EXPECT_EQ(result, (FlashcardSaveResult{.ok = true, .created = false, .warnings = {}}));
    const LoopbackRequest request = server.last();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/flashcard-set/s1/flashcard");
    EXPECT_EQ(compactBody(request), R"({"flashcard":{"doc":{"n":12345678901234,"type":"doc"},"id":"c 1","tags":["b","a"]}})");
    // A save is a write: the statistics are read again.
    countCardQueries();
    repository.fetchCachedQuickStats("s1");
    EXPECT_EQ(cardQueries, 1);

    server.reply(200, R"({"ok":true,"created":true,"warnings":["trimmed"]})");
    EXPECT_EQ(repository.saveCard("s1", "c2", "{}", {}), (FlashcardSaveResult{.ok = true, .created = true, .warnings = {"trimmed"}}));
    // "created" and "warnings" may be missing and then default to false and empty, but a reply
    // without "ok" is an error.
    server.reply(200, R"({"created":true})");
    EXPECT_THROW(repository.saveCard("s1", "c2", "{}", {}), HTTPError);
}

TEST_F(LiveFlashcardEditTest, ShareAndExportSendTheirBodiesAndReadTheirReplies)
{
    // One timestamp has milliseconds and the other has none; both forms must be read.
    server.reply(200, R"({"ok":true,"slug":"bio","url":"https://sorvel.test/d/bio","cardCount":12,)"
                      R"("createdAt":"2026-01-02T03:04:05.000Z","updatedAt":"2026-01-03T03:04:05Z","existing":true})");
    const FlashcardDeckShare share = repository.createOrRefreshShare("s1", false);
    // A refresh that is not wanted is left out of the body, not sent as false.
    EXPECT_EQ(compactBody(server.last()), "{}");
    EXPECT_EQ(server.last().path, "/api/flashcard-set/s1/share");
    EXPECT_EQ(share.slug, "bio");
    EXPECT_EQ(share.cardCount, 12);
    EXPECT_EQ(share.createdAt, utc(2026, 1, 2, 3, 4, 5));
    EXPECT_EQ(share.updatedAt, utc(2026, 1, 3, 3, 4, 5));
    EXPECT_TRUE(share.existing);
    repository.createOrRefreshShare("s1", true);
    EXPECT_EQ(compactBody(server.last()), R"({"refresh":true})");

    server.reply(200, R"({"ok":true,"url":"https://files.test/a.apkg","fileName":"a.apkg","skippedMediaCount":2})");
    FlashcardApkgExport package = repository.exportApkg("s1", std::nullopt);
    EXPECT_EQ(compactBody(server.last()), "{}");
    EXPECT_EQ(server.last().path, "/api/flashcard-set/s1/export/apkg");
    // A count missing from the reply stays empty and is not turned into 0.
    EXPECT_EQ(package, (FlashcardApkgExport{.url = "https://files.test/a.apkg", .fileName = "a.apkg", .cardCount = std::nullopt,
                                            .skippedMediaCount = 2}));
    // The chosen cards go out in the given order; with no choice, as above, the key is absent.
    repository.exportApkg("s1", QList<QString>{"b", "a"});
    EXPECT_EQ(compactBody(server.last()), R"({"cardIds":["b","a"]})");

    // Withdrawing reads nothing of the reply.
    server.reply(200, "not json");
    repository.revokeShare("s1");
    EXPECT_EQ(server.last().method, "DELETE");
    EXPECT_EQ(server.last().path, "/api/flashcard-set/s1/share");
    EXPECT_TRUE(server.last().body.empty());
}

TEST_F(LiveFlashcardEditTest, AForbiddenShareOrExportWithAReasonIsTheLearnersRefusal)
{
    struct Case {
        int status;
        const char* body;
        std::optional<QString> rejection; // nothing: the HTTPError itself
    };
    // The message is trimmed and used if anything is left, then the error field is tried. A 403
    // with neither stays an HTTPError, and so does a 404, even with a readable message.
    const Case cases[] = {
        {403, R"({"message":" Upgrade to share. "})", "Upgrade to share."},
        {403, R"({"message":"  ","error":"plan_required"})", "plan_required"},
        {403, R"({"message":"  "})", std::nullopt},
        {403, "not json", std::nullopt},
        {404, R"({"message":"Not here"})", std::nullopt},
    };
    const std::function<void()> calls[] = {[&] { repository.createOrRefreshShare("s1", false); },
                                           [&] { repository.exportApkg("s1", std::nullopt); }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The one reply serves both calls of the inner loop.
        server.reply(c.status, c.body);
        for (const auto& call : calls) {
            try {
                call();
                ADD_FAILURE() << "no error";
            } catch (const ServerRejectionError& error) {
                EXPECT_EQ(error.statusCode(), 403);
                // Also catches the wrong kind of error: a row that expects no rejection fails
                // here, and a row that expects one fails in the branch below.
                EXPECT_EQ(std::optional(error.message()), c.rejection);
            } catch (const HTTPError& error) {
                EXPECT_EQ(c.rejection, std::nullopt);
                EXPECT_EQ(error.statusCode, c.status);
            }
        }
    }
    // Saving and withdrawing pass every refusal on unchanged.
    server.reply(403, R"({"message":"No"})");
    // The same 403 with a message would be a rejection for sharing or exporting; here it must
    // remain an HTTPError.
    EXPECT_THROW(repository.saveCard("s1", "c1", "{}", {}), HTTPError);
    EXPECT_THROW(repository.revokeShare("s1"), HTTPError);
}

} // namespace
