/*
 * Checks how the quizzes repository divides its work between two back ends. Lists and counts are
 * read from the document database, while answers go to the HTTP API and its errors come back
 * unchanged. Figure URLs are looked up in the signer's cache first and requested from the API when
 * the cached one is missing or expires too soon. Repository, signer and test server share one
 * clock, which decides how long a URL is still valid.
 */
#include "../APIs/ApiTestSupport.h"
#include "../DocumentStores/StoreTestSupport.h"

#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/Repositories/LiveQuizzesRepository.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Upper case on purpose of the checks: the cache path uses the lower-case form while a request
// carries the id as given, so the two can be told apart.
const QString hash = QString(64, u'A');

class LiveQuizzesRepositoryTest : public DocumentStoreTest {
protected:
    // The parameter hides the member of the same name: a call without an argument gets no signer
    // at all, not the fixture's. Each call builds a new repository, so what lasts between calls
    // lives in the signer.
    LiveQuizzesRepository repository(std::shared_ptr<const AssetUrlSigner> signer = nullptr)
    {
        return LiveQuizzesRepository(QuizAPI{h.service()}, QuizzesStore(QStringLiteral("u1"), app), std::move(signer), h.clock);
    }
    qint64 nowMs() const { return h.clock->now().toMSecsSinceEpoch(); }

    ApiServer h;
    // Has to stay declared after h, because members are initialized in that order and this one
    // uses its clock.
    std::shared_ptr<AssetUrlSigner> signer = std::make_shared<AssetUrlSigner>(QStringLiteral("u1"), h.clock);
};

} // namespace

TEST_F(LiveQuizzesRepositoryTest, ListsAndCountsComeFromTheDocumentDatabase)
{
    const CollectionPath quizzes = StorePaths::subject("u1", "s1").collection("quizzes");
    put(quizzes.document("old"), {{"createdAt", stamp(utc(2024, 1, 1))}, {"settings", map({{"intent", str("import")}})}});
    // Has no settings, so it is listed and counted but is not an import.
    put(quizzes.document("new"), {{"createdAt", stamp(utc(2024, 3, 1))}});
    put(quizzes.document("mid"), {{"createdAt", stamp(utc(2024, 2, 1))}, {"settings", map({{"intent", str("generate")}})}});
    auto live = repository();

    QStringList ids;
    for (const Quiz& quiz : live.listQuizzes("s1"))
        ids.append(quiz.id);
    // Newest first, whatever the order in which the documents were put.
    EXPECT_EQ(ids, (QStringList{"new", "mid", "old"}));
    const QList<Quiz> imported = live.listImportQuizzes("s1");
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported.first().id, "old");
    EXPECT_EQ(live.countQuizzes("s1"), 3);
    EXPECT_TRUE(h.api.requests().empty());

    refuse("/userFlashcardSets/u1", DocumentDatabaseError::Code::unavailable);
    // An unavailable database is reported to the caller and does not pass for an empty list.
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { live.listQuizzes("s1"); });
}

TEST_F(LiveQuizzesRepositoryTest, AttemptWritesPassThroughAndErrorsStayHttpErrors)
{
    auto live = repository();
    // An empty cursor argument is no cursor.
    h.reply(200, R"({"answer":{"questionId":"x"},"attempt":{"revision":4}})");
    const auto submitted = live.submitAnswer("s1", "q1", "x", QuizAttemptUserAnswer::text("t"), {1, std::nullopt}, {}, {});
    ASSERT_TRUE(submitted && submitted->attempt);
    EXPECT_EQ(submitted->attempt->revision, 4);
    // The key has to be absent from the body, not merely empty.
    EXPECT_FALSE(json::parseOrThrow(QByteArray::fromStdString(h.last().body)).toObject().contains("cursor"));

    // The durable repository reads the conflict from the error as the server sent it.
    h.reply(409, R"({"state":"conflict","currentRevision":7})");
    const auto conflict =
        expectThrow<HTTPError>([&] { live.submitAnswer("s1", "q1", "x", QuizAttemptUserAnswer::text("t"), {}, {}, {}); });
    ASSERT_TRUE(conflict.quizAttemptConflict());
    EXPECT_EQ(conflict.quizAttemptConflict()->currentRevision, 7);

    // An earlier read is reused without a request.
    h.api.clearRequests();
    const QuizAttemptReadResult earlier{std::nullopt, {}, 3, true};
    // The result passed in comes back as it is, with its revision of 3.
    EXPECT_EQ(live.readQuizAttempt("s1", "q1", {}, earlier), earlier);
    EXPECT_EQ(h.api.requestCount(), 0u);
}

TEST_F(LiveQuizzesRepositoryTest, FigureUrlsComeFromTheSignersCacheWhenFreshEnough)
{
    h.reply(200, R"({"results":[{"storagePath":"x","url":"https://cdn.example.test/fetched","expiresAt":0}]})");
    const QString path = "media/images/" + hash.toLower();
    // 3,600,000 ms are one hour, more than the 30 minutes that a cached URL must still be valid.
    // The queued reply carries another URL, so a needless request would show in the result.
    signer->storeSignedURLs("s1", {{path, "https://cdn.example.test/cached", nowMs() + 3'600'000, std::nullopt}},
                            h.clock->now());
    auto live = repository(signer);
    // Looked up in lower case; the cached URL is valid for an hour.
    EXPECT_EQ(live.figureImageURL("s1", hash), "https://cdn.example.test/cached");
    EXPECT_EQ(h.api.requestCount(), 0u);

    // Valid for less than 30 minutes: fetched, for the id as given, and not cached.
    signer->storeSignedURLs("s1", {{path, "https://cdn.example.test/cached", nowMs() + 1'700'000, std::nullopt}},
                            h.clock->now());
    // 1,700,000 ms are 28 minutes and 20 seconds, just short of the limit.
    EXPECT_EQ(live.figureImageURL("s1", hash), "https://cdn.example.test/fetched");
    EXPECT_EQ(h.last().target, "/api/flashcard-sets/s1/assets/urls:batch");
    EXPECT_EQ(compactBody(h.last()), R"({"items":[{"hash":")" + hash.toStdString() + R"(","kind":"image"}],"ttlSeconds":3600})");
    EXPECT_EQ(signer->cachedURL("s1", path, h.clock->now(), 0s), std::nullopt);

    h.reply(200, R"({"results":[]})");
    // Without a signer the API is asked directly, and an answer without results means no URL.
    EXPECT_EQ(repository().figureImageURL("s1", hash), std::nullopt);
    h.reply(500, "{}");
    // A failed lookup throws, unlike the prefetch tested below.
    EXPECT_THROW(repository().figureImageURL("s1", hash), HTTPError);
}

TEST_F(LiveQuizzesRepositoryTest, PrefetchSignsThroughTheCacheAndNeverFails)
{
    // Without a signer there is no cache to fill, and without ids nothing to sign, so neither call
    // sends a request.
    repository().prewarmFigureImages("s1", {hash});
    repository(signer).prewarmFigureImages("s1", {});
    EXPECT_EQ(h.api.requestCount(), 0u);

    h.reply(500, "{}");
    EXPECT_NO_THROW(repository(signer).prewarmFigureImages("s1", {hash}));
    // The request was sent and its failure swallowed, so the call did not merely skip the work.
    EXPECT_EQ(h.api.requestCount(), 1u);

    const QString path = "media/images/" + hash.toLower();
    // The reply names the lower-case path, under which the URL is looked up afterwards, and
    // expires in an hour.
    h.reply(200, R"({"results":[{"storagePath":")" + path.toStdString() + R"(","url":"https://cdn.example.test/f","expiresAt":)"
                     + std::to_string(nowMs() + 3'600'000) + "}]}");
    repository(signer).prewarmFigureImages("s1", {hash});
    // The repository that fetched the URL is already gone; the URL is kept in the shared signer.
    EXPECT_EQ(signer->cachedURL("s1", path, h.clock->now()), "https://cdn.example.test/f");
}
