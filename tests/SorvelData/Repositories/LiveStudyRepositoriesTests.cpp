/*
 * Exercises the repositories for subjects, their files and card media against an in-memory
 * document database and test servers. Subjects are listed and renamed in the database, but
 * created, deleted and given a corpus through the API, whose request bodies are compared as text.
 * Files and plan settings come from one read, so they share its failure. Media links are rewritten
 * with signed URLs that a shared signer keeps between calls.
 */
#include "../Caches/SigningServer.h"
#include "RepositoryTestSupport.h"
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "support/TestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class LiveStudyRepositoriesTest : public DocumentStoreTest {
protected:
    // Uses the same user id as the stores built in the tests; with another one they would not find
    // these documents.
    DocumentPath subject(const QString& id) const { return StorePaths::subject(QStringLiteral("u1"), id); }
};

TEST_F(LiveStudyRepositoriesTest, SubjectsAreReadAndRenamedInTheDatabaseAndMadeOverTheAPI)
{
    ApiServer server;
    LiveFlashcardSetsRepository repository(FlashcardSetsStore(QStringLiteral("u1"), app), FlashcardSetsAPI{server.service()});
    put(subject("s1"), {{"name", str("Biology")}, {"updatedAt", stamp(utc(2026, 1, 2))}});
    put(subject("s2"), {{"name", str("Chemistry")}, {"updatedAt", stamp(utc(2026, 1, 3))}});
    // s2 was updated a day later and so comes first.
    EXPECT_EQ(idsOf(repository.fetchFlashcardSets()), (QStringList{"s2", "s1"}));
    EXPECT_EQ(repository.fetchFlashcardSet("s1")->name, "Biology");
    EXPECT_EQ(repository.fetchFlashcardSet("none"), std::nullopt);

    repository.renameFlashcardSet("s1", "  Cell   biology ");
    // Spaces at the ends are dropped and runs of spaces inside become one.
    EXPECT_EQ(stored(subject("s1"))->value("name"), str("Cell biology"));
    try {
        repository.renameFlashcardSet("s1", "   ");
        // Reached if the blank name was accepted, since no exception would have left the call
        // above.
        ADD_FAILURE() << "no error";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.text(), "Enter a subject name.");
    }
    // The blank name was refused before anything was written, so the earlier rename still stands.
    EXPECT_EQ(stored(subject("s1"))->value("name"), str("Cell biology"));

    server.reply(200, R"({"setId":"s3","reused":true})");
    // The reply's reused flag is passed on, which lets a caller tell an existing subject from a
    // new one.
    EXPECT_EQ(repository.createFlashcardSet("Physics"), (CreatedFlashcardSet{"s3", true}));
    // Just the name was given; the other fields are sent with empty or false values instead of
    // being left out.
    EXPECT_EQ(compactBody(server.last()), R"({"description":"","isPublic":false,"name":"Physics","path":"","tags":[]})");
    server.reply(409, R"({"message":"A subject with that name exists."})");
    try {
        repository.createFlashcardSet("Physics");
        ADD_FAILURE() << "no error";
    } catch (const ServerRejectionError& error) {
        EXPECT_EQ(error.statusCode(), 409);
        // The server's own message and status survive in the error.
        EXPECT_EQ(error.message(), "A subject with that name exists.");
    }
    server.reply(200, "{}");
    repository.deleteFlashcardSet("s2");
    EXPECT_EQ(compactBody(server.last()), R"({"setId":"s2"})");
    repository.attachCorpus("s1", "law");
    EXPECT_EQ(server.last().path, "/api/corpus/attach");
    EXPECT_EQ(compactBody(server.last()), R"({"setId":"s1","vertical":"law"})");
}

TEST_F(LiveStudyRepositoriesTest, FilesAndPlanSettingsShareOneListingAndItsFailure)
{
    LiveSetFilesRepository repository(FlashcardSetFilesStore(QStringLiteral("u1"), app));
    // The file and its upload progress are separate documents joined by the key "h1": one entry in
    // the subject's fileMap, one document under uploads.
    put(subject("s1"), {{"fileMap", map({{"h1", map({{"fileName", str("a.pdf")}})}})}});
    put(subject("s1").collection("uploads").document("h1"), {{"stage", str("ocr")}});
    EXPECT_EQ(idsOf(repository.fetchSetFilesWithPlanConfig("s1")), QStringList{"h1"});
    const SetFilesAndPlanConfig both = repository.readFilesAndPlanConfig("s1");
    // Files and settings are held as outcomes, with either a value or an error, so the value is
    // checked before it is used.
    ASSERT_TRUE(both.files.value());
    EXPECT_EQ(idsOf(*both.files.value()), QStringList{"h1"});
    EXPECT_TRUE(both.learningPlanConfig.succeeded());
    EXPECT_TRUE(repository.fetchUploadIngestProgress("s1", "h1"));
    // A missing upload gives no value, unlike the missing plan request below.
    EXPECT_EQ(repository.fetchUploadIngestProgress("s1", "h2"), std::nullopt);
    // A request that was never written reads as an empty status.
    EXPECT_EQ(repository.fetchUploadPlanStatus("s1", "r1"), PdfUploadPlanStatus{});
    EXPECT_TRUE(repository.fetchSubjectBuildMetadata("s1"));
    EXPECT_EQ(repository.fetchSubjectBuildMetadata("none"), std::nullopt);

    // The back end out of reach: one failure, held by both outcomes, nothing thrown.
    refuse("/", DocumentDatabaseError::Code::unavailable);
    // This id was not read before, so no earlier result can answer in place of the refused read.
    const SetFilesAndPlanConfig failed = repository.readFilesAndPlanConfig("never-read");
    ASSERT_FALSE(failed.files.succeeded());
    ASSERT_FALSE(failed.learningPlanConfig.succeeded());
    // Two exception pointers are equal when they refer to the same exception object, so this shows
    // one shared failure and not two similar ones.
    EXPECT_EQ(failed.files.error(), failed.learningPlanConfig.error());
    // Rethrown because the type and code of an exception cannot be read through the pointer
    // itself.
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { std::rethrow_exception(failed.files.error()); });
}

TEST_F(LiveStudyRepositoriesTest, CardMediaIsSignedThroughTheSessionsSigner)
{
    const QString hash = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    SigningServer signing;
    // Builds the URL from the key, so the hydrated HTML shows which key was signed. The expiry a
    // day ahead keeps the URL usable for the whole test.
    signing.sign = [this](const QString& key) -> std::optional<SigningServer::Signed> {
        return SigningServer::Signed{key, clock->now().addDays(1).toMSecsSinceEpoch(), "https://cdn.test/" + key};
    };
    put(subject("s1"), {});
    auto signer = std::make_shared<const AssetUrlSigner>(QStringLiteral("u1"), clock);
    // The repository gets the signer as a shared pointer; the URLs signed by prewarm are found
    // there again by hydrateHTML.
    LiveFlashcardMediaRepository repository(
        signing.rest(),
        FlashcardSetManifestsStore(QStringLiteral("u1"), std::make_shared<FlashcardSetManifestsCache>(), clock, app), signer);

    // The image source is the bare hash with a file extension. The signed key has the
    // media/images/ prefix and no extension, as the hydrated link below shows.
    const QString html = "<img src=\"" + hash + ".png\">";
    repository.prewarm("s1", {html});
    EXPECT_EQ(signing.requests().size(), 1);
    // Served from the signer's cache, trimmed.
    EXPECT_EQ(repository.hydrateHTML("s1", "  " + html + "\n"), "<img src=\"https://cdn.test/media/images/" + hash + "\">");
    // Still the one request from prewarm, so hydrating signed nothing anew.
    EXPECT_EQ(signing.requests().size(), 1);
    // HTML of nothing but white space is trimmed down to an empty string.
    EXPECT_EQ(repository.hydrateHTML("s1", " \n  \n"), "");
}

} // namespace
