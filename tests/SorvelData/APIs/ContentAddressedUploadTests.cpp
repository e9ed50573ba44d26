/*
 * Checks that a deck import sends a file's bytes only when the server doesn't hold them yet. The
 * fixture plays both servers: import() asks the API for the content hash, then either reuses the
 * stored path or gets a signed URL, uploads there and records the new asset; the deck is
 * registered in both cases. Tests set the fixture's reply fields before calling import(), then
 * read the recorded requests and progress. Where a test compares the whole list of API paths, the
 * order of calls counts as well.
 */
#include "ChunkedUploadServer.h"

#include "SorvelData/APIs/AnkiUploadAPI.h"
#include "SorvelData/APIs/ContentAddressedUpload.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/ChildProcess.h"

#include <QStandardPaths>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The asset store and deck endpoints on the API server; signed uploads go to "/bucket/deck" on the
// uploads server (or to `signedURL` when set).
struct DeckImport : ::testing::Test {
    RestHarness h;
    QTemporaryDir dir;
    // Guards the reply fields and progress between the handlers and the progress callback. Test
    // bodies write the fields without it, which works because they do so before import() starts a
    // request.
    std::mutex mutex;
    // Empty leaves the deck bucket without a match, which leads to a signed upload.
    QString storedHash;                // what the existence check reports, as written
    std::optional<QString> signedURL;  // replaces the bucket URL
    std::string registrationReply = R"({"fileName":null})";
    std::vector<std::pair<qint64, qint64>> progress;

    DeckImport()
    {
        // Handlers copy this lambda because they run after the constructor has returned.
        auto json = [](LoopbackResponse& response, const QJsonObject& object) {
            response.setContent(QJsonDocument(object).toJson().toStdString(), "application/json");
        };
        h.api.handle("POST", "/api/assets/existence:batch", [=, this](const LoopbackRequest&, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            QJsonArray found{QJsonObject{{"storagePath", "decks/elsewhere"}}}; // no hash: skipped
            if (!storedHash.isEmpty())
                found.append(QJsonObject{{"hash", storedHash}, {"storagePath", "decks/stored"}});
            // The other kind's bucket lists the hash too; a deck upload must not take it.
            const QJsonObject image{{"found", QJsonArray{QJsonObject{{"hash", storedHash}, {"storagePath", "img"}}}}};
            json(response, {{"image", image}, {"deck", QJsonObject{{"found", found}}}});
        });
        // Two uploads are offered, and the upsert check expects up-1 with decks/new, so the first
        // entry is the one that has to be used.
        h.api.handle("POST", "/api/assets/signed-uploads", [=, this](const LoopbackRequest&, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            const QString url = signedURL.value_or(QString::fromStdString(h.uploads.url("/bucket/deck")));
            json(response, {{"urls", QJsonArray{QJsonObject{{"uploadId", "up-1"},
                                                            {"storagePath", "decks/new"},
                                                            {"url", url},
                                                            {"method", "POST"},
                                                            {"headers", QJsonObject{{"x-goog-meta-a", "1"},
                                                                                    {"Content-Type", "application/x-apkg"}}}},
                                                QJsonObject{{"uploadId", "up-2"}, {"storagePath", "decks/second"},
                                                            {"url", url}, {"method", "PUT"}, {"headers", QJsonObject{}}}}}});
        });
        h.api.respond("POST", "/api/assets/upsert", 204);
        h.uploads.respond("POST", "/bucket/deck", 200);
        h.api.handle("POST", "/api/anki/register-deck", [this](const LoopbackRequest&, LoopbackResponse& response) {
            std::lock_guard lock(mutex);
            response.setContent(registrationReply, "application/json");
        });
        h.api.respond("POST", "/api/anki/import-from-hash", 200);
    }

    UploadedPdf import(const QString& path)
    {
        return AnkiUploadAPI{h.service()}.importDeck("set-1", path, [this](qint64 sent, qint64 total) {
            std::lock_guard lock(mutex);
            progress.push_back({sent, total});
        });
    }

    // Lists the paths in the order the server recorded them, so a comparison fails on a missing,
    // extra or misplaced call.
    std::vector<std::string> apiPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : h.api.requests())
            paths.push_back(request.path);
        return paths;
    }
};

TEST(ContentHash, MatchesSha256sumAndStreamsLargeFiles)
{
    QTemporaryDir dir;
    // Zero covers an empty file. 1'048'577 is 1 MiB plus one byte, so reading in blocks of 1 MiB,
    // or of a smaller power of two, leaves a last block of a single byte.
    for (qint64 size : {qint64(0), qint64(1'048'577)}) {
        const QString path = writePatternFile(dir, QString::number(size), size);
        const auto digest = ContentAddressedUpload::contentHash(path);
        ChildProcess sum(QStandardPaths::findExecutable("sha256sum"), {path}, {});
        ASSERT_TRUE(sum.communicate({}, std::chrono::seconds(30)));
        // sha256sum prints 64 hex digits and then the file name; left(64) keeps the digits.
        EXPECT_EQ(digest.hash, QString::fromLatin1(sum.output().left(64))) << size;
        EXPECT_EQ(digest.size, size);
    }
    EXPECT_THROW(ContentAddressedUpload::contentHash(dir.filePath("missing")), PosixError);
}

TEST_F(DeckImport, AStoredDeckIsNotSentButStillRegisteredAndImported)
{
    const QString path = writePatternFile(dir, "Spanish.apkg", 4000);
    const QString hash = sha256Hex(*posix::readFile(path));
    // The server reports the hash in upper case while the client's is lower case; the match has to
    // ignore case, and the result and later requests keep the lower-case form.
    storedHash = hash.toUpper();

    const UploadedPdf result = import(path);

    // The registration reply has a null fileName here, so the name falls back to that of the local
    // file.
    EXPECT_EQ(result, (UploadedPdf{hash, "Spanish.apkg"}));
    EXPECT_EQ(apiPaths(), (std::vector<std::string>{"/api/assets/existence:batch", "/api/anki/register-deck",
                                                    "/api/anki/import-from-hash"}));
    EXPECT_EQ(h.uploads.requestCount(), 0u);
    // Nothing is transferred, yet progress still gets one report with the full size, so a caller
    // sees the import reach its end.
    EXPECT_EQ(progress, (std::vector<std::pair<qint64, qint64>>{{4000, 4000}}));
    const auto requests = h.api.requests();
    EXPECT_EQ(compactBody(requests[0]), R"({"deck":[")" + hash.toStdString() + R"("],"include":["storagePath","size"]})");
    EXPECT_EQ(compactBody(requests[1]), R"({"fileHash":")" + hash.toStdString() +
                                            R"(","fileName":"Spanish.apkg","flashcardSetId":"set-1","size":4000,"storagePath":"decks/stored"})");
    EXPECT_EQ(compactBody(requests[2]),
              R"({"chosenLanguage":"","fileHash":")" + hash.toStdString() +
                  R"(","flashcardSetId":"set-1","isMedicalDeck":false,"preserveOriginalTags":true,"preserveScheduling":false,"promptInjection":"","reasoningTier":"standard","testRun":false,"transformPrompt":"","useKeywordGen":false})");
}

TEST_F(DeckImport, ANewDeckGoesToTheSignedURLWithOnlyItsSignedHeaders)
{
    const QString path = writePatternFile(dir, "French.apkg", 70'000);
    registrationReply = R"({"fileName":"French deck.apkg"})";

    const UploadedPdf result = import(path);

    EXPECT_EQ(result.fileName, "French deck.apkg");
    ASSERT_EQ(h.uploads.requestCount(), 1u);
    const auto transfer = h.uploads.requests().front();
    EXPECT_EQ(transfer.method, "POST");
    EXPECT_EQ(transfer.body, posix::readFile(path)->toStdString());
    EXPECT_EQ(transfer.header("x-goog-meta-a"), "1");
    EXPECT_EQ(transfer.header("Content-Type"), "application/x-apkg");
    // Signed storage gets the headers that came with the URL; the API's credentials and client
    // headers must stay with the API server.
    for (const char* header : {"Authorization", "X-Client-Version", "X-Planner-Protocol"})
        EXPECT_FALSE(transfer.hasHeader(header)) << header;
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(qint64(70'000), qint64(70'000)));
    // Index 2 because the existence check and the signing request come first.
    const auto upsert = h.api.requests()[2];
    EXPECT_EQ(compactBody(upsert), R"({"items":[{"hash":")" + result.fileHash.toStdString() +
                                       R"(","size":70000,"storagePath":"decks/new","uploadId":"up-1"}],"kind":"deck"})");
}

TEST_F(DeckImport, UnusableSignedURLsAreRefusedBeforeAnyByteGoes)
{
    const QString path = writePatternFile(dir, "Deck.apkg", 10);
    struct Case {
        QString url;
        BuildConfig::EnvironmentName environment;
    };
    // The first URL is the one the previous test uploads to, so here it's the production
    // environment that rules it out. The others fail in development: plain http to a host that
    // isn't local, a scheme other than http, and text that is no URL.
    const Case cases[] = {
        {QString::fromStdString(h.uploads.url("/bucket/deck")), BuildConfig::EnvironmentName::production},
        {"http://storage.example/deck", BuildConfig::EnvironmentName::development},
        {"ftp://storage.example/deck", BuildConfig::EnvironmentName::development},
        {"not a url", BuildConfig::EnvironmentName::development},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        h.api.clearRequests();
        signedURL = c.url;
        RestService service = h.service();
        service.config.environment = c.environment;
        const auto error = expectThrow<SorvelError>([&] { AnkiUploadAPI{service}.importDeck("set-1", path); });
        EXPECT_EQ(error.text(), "Failed to sign deck upload");
        // The import stops after signing: no upsert, registration or import request follows a
        // refused URL.
        EXPECT_EQ(apiPaths(), (std::vector<std::string>{"/api/assets/existence:batch", "/api/assets/signed-uploads"}));
    }
    EXPECT_EQ(h.uploads.requestCount(), 0u);
    EXPECT_THROW(import(dir.filePath("missing.apkg")), PosixError);
}

} // namespace
