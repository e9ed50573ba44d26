/*
 * Takes the live uploads repository through uploads, downloads, OCR bundles, chapters and search
 * against loopback servers, and then the demo repository through the same calls with no server. An
 * upload tries the chunked route first and turns to a single multipart request when that route is
 * not offered. h.api answers the app's JSON calls and h.uploads the file traffic, each with its
 * own request log, so the tests can check how many requests a result cost. The OCR cache belongs
 * to the fixture, so a bundle stored there by a test is found by a repository built afterwards.
 */
#include "../APIs/ChunkedUploadServer.h"

#include "SorvelData/Caches/OcrBundleCache.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelData/Repositories/MasteryRepositories.h"
#include "SorvelData/Repositories/SetFilesRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

// The order of the members matters, since C++ initialises them as declared: the chunked server
// needs h.uploads, and the cache needs the path of its directory.
struct LiveUploads : ::testing::Test {
    RestHarness h;
    ChunkedUploadServer chunked{h.uploads};
    QTemporaryDir files;   // the learner's files
    QTemporaryDir scratch; // the repository's temporary directory
    QTemporaryDir ocrDir;
    std::shared_ptr<OcrBundleCache> cache = std::make_shared<OcrBundleCache>(ocrDir.path());

    // Returns a new repository on each call. The environment is set on a local copy of the
    // service, and the scratch directory and the cache are shared by all the repositories of one
    // test.
    LiveUploadsRepository repository(qint64 maxBytes = LiveUploadsRepository::defaultMaxPdfUploadBytes,
                                     BuildConfig::EnvironmentName environment = BuildConfig::EnvironmentName::development)
    {
        RestService service = h.service();
        service.config.environment = environment;
        return LiveUploadsRepository(UploadsAPI{service}, service, cache, maxBytes, scratch.path());
    }
};

TEST_F(LiveUploads, NamesAndSizesAreCheckedBeforeAnyRequest)
{
    struct Case {
        const char* name;
        qint64 size;
        qint64 limit;
        QString failure; // empty: uploaded
    };
    // The suffix is compared without regard to case and must come last, so "Notes.PDF" passes and
    // "notes.pdf.zip" does not. The limit itself is allowed: 2000 bytes pass a limit of 2000, and
    // one byte over the default fails.
    const Case cases[] = {
        {"Notes.PDF", 10, LiveUploadsRepository::defaultMaxPdfUploadBytes, {}},
        {"notes.pdf.zip", 10, LiveUploadsRepository::defaultMaxPdfUploadBytes, "Only PDF uploads are supported."},
        {"limit.pdf", 2000, 2000, {}},
        {"huge.pdf", LiveUploadsRepository::defaultMaxPdfUploadBytes + 1, LiveUploadsRepository::defaultMaxPdfUploadBytes,
         "This file is too large to upload."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the requests of earlier cases, so the zero expected below counts this case alone.
        h.uploads.clearRequests();
        const QString path = files.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(c.size)); // sparse: the check reads only the size
        file.close();
        auto repo = repository(c.limit);
        if (c.failure.isEmpty()) {
            EXPECT_EQ(repo.uploadPdf("s1", path, {}).fileName, QString::fromLatin1(c.name));
            continue;
        }
        const auto error = expectThrow<SorvelError>([&] { repo.uploadPdf("s1", path, {}); });
        EXPECT_EQ(error.text(), c.failure);
        EXPECT_EQ(h.uploads.requestCount(), 0u);
    }
}

TEST_F(LiveUploads, WithoutChunkedUploadsOneMultipartRequestGoesAndItsBodyFileIsRemoved)
{
    // A 404 on the first chunked call means that the route is not offered, which sends every case
    // of the table to the multipart request.
    chunked.initStatus = 404;
    const QString path = writePatternFile(files, "Book.pdf", 3000);
    const QByteArray bytes = *posix::readFile(path);
    struct Case {
        const char* name;
        std::vector<LoopbackServer::Reply> replies;
        std::optional<QString> failure; // none: uploaded
        std::size_t posts;
    };
    // A 401 earns exactly one resend: two refusals make two posts and then the failure. A 500
    // costs one post, and the server's message is passed on.
    const Case cases[] = {
        {"accepted", {{200, R"({"fileHash":"h9","fileName":"Stored.pdf"})"}}, std::nullopt, 1},
        {"401, then accepted", {{401}, {200, R"({"fileHash":"h9"})"}}, std::nullopt, 2},
        {"401 twice", {{401}, {401}}, "unauthorized", 2},
        {"500 is not resent", {{500, R"({"message":"Server down"})"}}, "Server down", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.uploads.clearRequests();
        h.uploads.respondInSequence("POST", "/api/upload-files", c.replies);
        auto repo = repository();
        std::optional<UploadedPdf> uploaded;
        QString failure;
        try {
            uploaded = repo.uploadOnboardingPdf("s1", path, "req-1", {});
        } catch (const SorvelError& error) {
            // The two kinds of failure have different types, so both are reduced to one string
            // that the table can name.
            failure = error.errorCase() == SorvelError::Case::unauthorized ? QStringLiteral("unauthorized") : error.text();
        } catch (const HTTPError& error) {
            failure = error.message;
        }
        // The chunked attempt reaches the same server first, so the posts to the multipart address
        // are picked out before counting.
        std::vector<LoopbackRequest> posts;
        for (const auto& request : h.uploads.requests())
            if (request.path == "/api/upload-files")
                posts.push_back(request);
        // Stops the test on a wrong count, because front() and back() must not be called on an
        // empty vector.
        ASSERT_EQ(posts.size(), c.posts);
        EXPECT_EQ(posts.front().header("Authorization"), "Bearer cached");
        const auto& post = posts.back();
        // The first post goes with the token at hand; a resend must carry the renewed one, even
        // when that is refused as well.
        EXPECT_EQ(post.header("Authorization"), c.posts == 1 ? "Bearer cached" : "Bearer fresh");
        ASSERT_EQ(post.files.count("study-file"), 1u);
        // Checked on the last post, so a resend must hold the whole file again and not the rest of
        // a body already read.
        EXPECT_EQ(post.files.find("study-file")->second.content, bytes.toStdString());
        EXPECT_EQ(post.files.find("study-file")->second.filename, "Book.pdf");
        EXPECT_EQ(post.files.find("flashcardSetId")->second.content, "s1");
        EXPECT_NE(post.files.find("postUploadPlan")->second.content.find("req-1"), std::string::npos);
        // Holds for the failed cases too: the body file must go whatever the outcome.
        EXPECT_TRUE(filesIn(scratch).isEmpty()) << filesIn(scratch).join(", ").toStdString();
        if (c.failure) {
            EXPECT_EQ(failure, *c.failure);
        } else {
            ASSERT_TRUE(uploaded) << failure.toStdString();
            EXPECT_EQ(uploaded->fileHash, "h9");
            // A name in the reply wins, so the first case gives "Stored.pdf"; the second reply has
            // none and the local name is kept.
            EXPECT_EQ(uploaded->fileName, QString::fromLatin1(c.name) == "accepted" ? "Stored.pdf" : "Book.pdf");
        }
    }
    // A chunked failure other than "not offered" is the upload's failure: no multipart request.
    chunked.initStatus = 500;
    h.uploads.clearRequests();
    EXPECT_THROW(repository().uploadPdf("s1", path, {}), HTTPError);
    for (const auto& request : h.uploads.requests())
        EXPECT_NE(request.path, "/api/upload-files");
}

TEST_F(LiveUploads, ChunkedUploadsGoFirst)
{
    const QString path = writePatternFile(files, "Chunked.pdf", 2500);
    QList<std::pair<qint64, qint64>> progress;
    const auto uploaded = repository().uploadPdf("s1", path, [&](qint64 done, qint64 total) { progress.append({done, total}); });
    // The returned hash is the SHA-256 of the file. Comparing the joined chunks as well catches a
    // lost or swapped chunk, which the progress figures would not show.
    EXPECT_EQ(uploaded.fileHash, sha256Hex(*posix::readFile(path)));
    EXPECT_EQ(progress.last(), std::make_pair(qint64(2500), qint64(2500)));
    EXPECT_EQ(chunked.assembled(), *posix::readFile(path));
}

TEST_F(LiveUploads, DownloadsCheckSchemeStatusAndType)
{
    // The type is matched without regard to case, and an empty one is let through. A type that
    // names something else, as the HTML page's does, is refused even with status 200.
    h.uploads.respond("GET", "/files/book.pdf", 200, "%PDF-1.4 bytes", "Application/PDF");
    h.uploads.respond("GET", "/files/bare", 200, "%PDF-1.4 bytes", "");
    h.uploads.respond("GET", "/files/page", 200, "<html></html>", "text/html; charset=utf-8");
    h.uploads.respond("GET", "/files/gone", 404, "missing", "text/plain");
    const QString port = QString::number(h.uploads.port());
    using Env = BuildConfig::EnvironmentName;
    struct Case {
        QString url;
        Env environment;
        QString failure; // empty: downloaded
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + port + "/files/book.pdf", Env::development, {}},
        {"http://LOCALHOST:" + port + "/files/book.pdf", Env::development, {}},
        {"http://127.0.0.1:" + port + "/files/bare", Env::development, {}},
        {"http://127.0.0.1:" + port + "/files/book.pdf", Env::production, "PDF URL must use HTTPS."},
        {"http://storage.example/files/book.pdf", Env::development, "PDF URL must use HTTPS."},
        {"ftp://127.0.0.1/files/book.pdf", Env::development, "PDF URL must use HTTPS."},
        {"::not a url", Env::development, "Invalid PDF URL"},
        {"http://127.0.0.1:" + port + "/files/page", Env::development, "Downloaded file is not a PDF."},
        {"http://127.0.0.1:" + port + "/files/gone", Env::development, "Failed to download PDF (status 404)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto repo = repository(LiveUploadsRepository::defaultMaxPdfUploadBytes, c.environment);
        if (c.failure.isEmpty()) {
            const QString path = repo.downloadPdf(c.url);
            EXPECT_EQ(*posix::readFile(path), "%PDF-1.4 bytes");
            // The file lies directly in the scratch directory and is left to the caller. The test
            // removes it, or the emptiness check of the failing cases further down would find it.
            EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(scratch.path()).absoluteFilePath());
            QFile::remove(path);
            continue;
        }
        const auto error = expectThrow<SorvelError>([&] { repo.downloadPdf(c.url); });
        // Some refusals are network errors that carry their sentence as the underlying
        // description, others carry it as their text; the table does not tell them apart.
        EXPECT_EQ(error.errorCase() == SorvelError::Case::network ? error.underlyingDescription().value_or("") : error.text(),
                  c.failure);
        EXPECT_TRUE(filesIn(scratch).isEmpty());
    }
}

TEST_F(LiveUploads, AReadingTasksPdfOpensFromTheServers)
{
    // The address in this reply points at the other loopback server, so the test follows both
    // steps: ask the API for the address, then download from it.
    h.api.handle("GET", "/api/uploads/s1/h1/pdf-url", [this](const LoopbackRequest&, LoopbackResponse& response) {
        response.setContent(R"({"url":")" + h.uploads.url("/files/h1.pdf") + R"(","fileName":"Biology.pdf","fingerprint":"f1","expiresAt":5})",
                            "application/json");
    });
    const QByteArray pdf = demoPdfBytes(3);
    h.uploads.respond("GET", "/files/h1.pdf", 200, pdf.toStdString(), "application/pdf");
    auto repo = repository();
    const PdfViewUrl info = repo.fetchPdfURL("s1", "h1");
    EXPECT_EQ(info.fileName, "Biology.pdf");
    EXPECT_EQ(info.expiresAt, 5);
    QPdfDocument document;
    EXPECT_EQ(document.load(repo.downloadPdf(info.url)), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), 3);
}

TEST_F(LiveUploads, OcrBundlesAreRenewedOnlyNearExpiry)
{
    const qint64 now = h.clock->now().toMSecsSinceEpoch();
    // Offers links good for two hours, 7,200,000 ms, and a new image address, so a renewal shows
    // in both fields.
    h.api.respond("GET", "/api/uploads/s1/h1/ocr-url", 200,
                  R"({"url":"https://x/o.json","expiresAt":)" + std::to_string(now + 7'200'000) +
                      R"(,"imageUrls":{"img":"https://x/new.png"}})");
    struct Case {
        const char* name;
        qint64 expiresIn; // ms from now
        bool withImages;
        int serverStatus;
        bool renewed;
        std::size_t requests;
    };
    // The turning point lies between 299 and 301 seconds left. A bundle without images is not
    // renewed even a day after it expired, and a refused renewal costs one request and still
    // returns the stored bundle.
    const Case cases[] = {
        {"expiring in 299 s", 299'000, true, 200, true, 1},
        {"expiring in 301 s", 301'000, true, 200, false, 0},
        {"long expired, no images", -86'400'000, false, 200, false, 0},
        {"renewal refused", 299'000, true, 500, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.api.clearRequests();
        // This replaces the good answer for the rest of the test, so the refused case has to stay
        // last in the table.
        if (c.serverStatus != 200)
            h.api.respond("GET", "/api/uploads/s1/h1/ocr-url", c.serverStatus, R"({"error":"down"})");
        const OcrBundle stored{.document = {.pages = {OcrPage{.index = 0, .markdown = "Cells"}}},
                               .imageUrls = c.withImages ? QMap<QString, QString>{{"img", "https://x/old.png"}}
                                                         : QMap<QString, QString>{},
                               .expiresAt = now + c.expiresIn,
                               .fingerprint = "f1"};
        // The key joins set and file hash with a colon, the form that fetchOcrBundle("s1", "h1")
        // looks up. Storing the bundle directly spares the test a first load, which would add
        // requests to the count.
        cache->storeBundle(stored, "s1:h1", h.clock->now());
        const OcrBundle bundle = repository().fetchOcrBundle("s1", "h1");
        EXPECT_EQ(h.api.requestCount(), c.requests);
        // A renewal changes the links and the expiry; text and fingerprint stay those of the
        // stored bundle.
        EXPECT_EQ(bundle.document, stored.document);
        EXPECT_EQ(bundle.fingerprint, "f1");
        if (c.renewed) {
            EXPECT_EQ(bundle.expiresAt, now + 7'200'000);
            EXPECT_EQ(bundle.imageUrls.value("img"), "https://x/new.png");
            // The renewed bundle must also go back into the cache, or the next read would find the
            // old expiry and ask again.
            EXPECT_EQ(cache->cachedBundle("s1:h1", h.clock->now()), bundle);
        } else {
            EXPECT_EQ(bundle, stored);
        }
    }
}

TEST_F(LiveUploads, ConcurrentOcrLoadsShareOneRequest)
{
    h.api.handle("GET", "/api/uploads/s1/h1/ocr-url", [this](const LoopbackRequest&, LoopbackResponse& response) {
        // Holds the first load open long enough for the second one to begin while it runs.
        h.api.sleepFor(200ms);
        response.setContent(R"({"url":")" + h.uploads.url("/ocr/h1.json") + R"(","expiresAt":"99"})", "application/json");
    });
    h.uploads.respond("GET", "/ocr/h1.json", 200, R"({"pages":[{"index":0,"markdown":"# Cells"}]})");
    auto repo = repository();
    auto first = std::async(std::launch::async, [&] { return repo.fetchOcrBundle("s1", "h1"); });
    // Waits until the first load has reached the server. Without this the second call might start
    // first, or both at once, and the test would not show one joining the other.
    ASSERT_TRUE(h.api.waitForRequests(1));
    auto second = std::async(std::launch::async, [&] { return repo.fetchOcrBundle("s1", "h1"); });
    const OcrBundle a = first.get();
    const OcrBundle b = second.get();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.document.pages.value(0).markdown, "# Cells");
    // The server sent the expiry as the string "99"; it is read as a number all the same.
    EXPECT_EQ(a.expiresAt, 99);
    EXPECT_EQ(h.api.requestCount(), 1u);
    // The link and the text behind it are each fetched once for the two callers.
    EXPECT_EQ(h.uploads.requestCount(), 1u);
    EXPECT_EQ(repo.cachedOcrBundle("s1", "h1"), a);
    EXPECT_TRUE(filesIn(scratch).isEmpty());
}

TEST_F(LiveUploads, ChaptersSearchAndRetryReadTheirReplies)
{
    h.api.respond("GET", "/api/uploads/s1/h1/chapters", 200,
                  R"({"outline":[{"id":"c1","title":"  ","pageRange":{"start":0,"end":4},"source":"toc","indexVersion":3}]})");
    h.api.respond("GET", "/api/uploads/s1/h1/outlines", 200, R"({"preferredOutline":"toc"})");
    h.api.respond("POST", "/api/uploads/s1/h1/semantic-search", 200,
                  R"({"hits":[{"id":"a","text":"t","score":0.5,"pageStart":0}],"status":"ready"})");
    auto repo = repository();
    const auto chapters = repo.fetchChapters("s1", "h1");
    ASSERT_EQ(chapters.size(), 1);
    // The title in the reply is made of blanks, which counts as no title.
    EXPECT_EQ(chapters[0].title, "Untitled");
    // The server counts pages from 0 and the repository from 1, so 0 to 4 becomes 1 to 5. The
    // search hit below shifts the same way, from 0 to 1, and its missing end page stays empty.
    EXPECT_EQ(std::make_pair(chapters[0].startPage, chapters[0].endPage), std::make_pair(qint64(1), qint64(5)));
    // A reply that names a preferred outline but lists none reads as an empty list, not as an
    // error.
    EXPECT_TRUE(repo.fetchOutlines("s1", "h1").isEmpty());
    const auto found = repo.searchFile("s1", "h1", "cells", std::nullopt);
    ASSERT_EQ(found.hits.size(), 1);
    EXPECT_EQ(found.hits[0].pageStart, 1);
    EXPECT_FALSE(found.hits[0].pageEnd);
    EXPECT_EQ(found.status, "ready");
    // The absent last argument is left out of the body rather than sent as null.
    EXPECT_EQ(compactBody(*h.api.lastRequest()), R"({"query":"cells"})");

    // Status 200 is not enough for a retry: the same call with the same body throws when
    // "accepted" is false.
    for (const auto& [reply, accepted] : {std::pair{R"({"accepted":true})", true}, std::pair{R"({"accepted":false})", false}}) {
        SCOPED_TRACE(reply);
        h.api.respond("POST", "/api/upload-preparation/s1/h1/retry", 200, reply);
        if (accepted)
            EXPECT_NO_THROW(repo.retryPreparation("s1", "h1", QStringLiteral("r1"), std::nullopt));
        else
            EXPECT_THROW(repo.retryPreparation("s1", "h1", QStringLiteral("r1"), std::nullopt), SorvelError);
        EXPECT_EQ(compactBody(*h.api.lastRequest()), R"({"requestId":"r1"})");
    }
}

TEST(DemoUploads, TheDemoPdfOpensWithEveryPageThePlanNames)
{
    QTemporaryDir dir;
    DemoUploadsRepository demo(Clock::system(), dir.path());
    const QString first = demo.downloadPdf("ignored");
    const QString second = demo.downloadPdf(demo.fetchPdfURL("s", "h").url);
    // Each download writes a file of its own with the same bytes, so removing one leaves the other
    // in place. The address passed in plays no part.
    EXPECT_NE(first, second);
    EXPECT_EQ(*posix::readFile(first), *posix::readFile(second));
    QPdfDocument document;
    ASSERT_EQ(document.load(first), QPdfDocument::Error::None);
    EXPECT_EQ(document.pageCount(), DemoUploadsRepository::demoPdfPageCount);
    // QPdfDocument counts pages from 0, so index 44 is the page labelled 45, where the first demo
    // section begins. The other two are the first and the last page.
    for (int page : {0, 44, 71})
        EXPECT_TRUE(document.getAllText(page).text().contains(QStringLiteral("Page %1 of 72").arg(page + 1))) << page;
}

TEST(DemoUploads, AnswersEverythingLocally)
{
    DemoUploadsRepository demo(Clock::system());
    QList<std::pair<qint64, qint64>> progress;
    // No file is made at this path, as the demo does not read it. It reports a single step, 1 of
    // 1, and takes the name from the end of the path, whatever its suffix.
    const auto uploaded = demo.uploadPdf("s", "/any/notes.txt", [&](qint64 a, qint64 b) { progress.append({a, b}); });
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{1, 1}}));
    EXPECT_EQ(uploaded.fileName, "notes.txt");
    // Every PDF sent is the demo's one listed file, so what waits for its record finds it.
    EXPECT_EQ(uploaded.fileHash, "demo-file-hash");
    EXPECT_EQ(demo.uploadOnboardingPdf("s", "/any/b.pdf", "r1", {}).fileHash, "demo-file-hash");
    EXPECT_EQ(demo.fetchPdfURL("s", "h").url, "https://example.com/demo.pdf");
    // My copy has the demo PDF's pages.
    const QList<OcrPage> pages = demo.fetchOcrBundle("s", "h").document.pages;
    ASSERT_EQ(pages.size(), DemoUploadsRepository::demoPdfPageCount);
    // The index counts from 0 and the text from 1, so entry 57 says "Page 58 of 72".
    EXPECT_EQ(pages.value(57).index, 57);
    EXPECT_EQ(pages.value(57).markdown, "# Demo copy\n\nPage 58 of 72\n\nThis is readable text in My copy. Cells are the basic "
                                        "units of life; this page is sample reading.");
    // Stays empty even after the fetch above: the demo makes its copy for the caller and does not
    // report it as cached.
    EXPECT_FALSE(demo.cachedOcrBundle("s", "h"));
    // Its sections are the Book map's.
    // Each read stamps its own time, so two reads are compared without it.
    const auto sectionsOf = [](const QList<PdfChapter>& chapters) {
        QStringList sections;
        for (const PdfChapter& chapter : chapters)
            sections << QStringLiteral("%1 (%2-%3)").arg(chapter.title).arg(chapter.startPage).arg(chapter.endPage);
        return sections;
    };
    EXPECT_EQ(sectionsOf(demo.fetchOutlines("s", "h")),
              (QStringList{"3.1 Cell structure (45-50)", "3.2 Membranes (51-56)", "3.3 Organelles (57-62)",
                           "3.4 Cell division (63-69)"}));
    EXPECT_EQ(sectionsOf(demo.fetchChapters("s", "h")), sectionsOf(demo.fetchOutlines("s", "h")));
    // The ids agree as well, so a section found in one list can be looked up in the other.
    EXPECT_EQ(demo.fetchChapters("s", "h").value(2).id, demo.fetchOutlines("s", "h").value(2).id);
    const auto error = expectThrow<SorvelError>([&] { demo.importAnki("s", "/deck.apkg", {}); });
    EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
}

// A PDF sent in the demo is its sample, read already: its preparation is ready at once, never
// queued for good, and the screens where PDFs are chosen say so before one is sent.
TEST(DemoUploads, APdfSentIsTheSampleReadyAtOnceAndSaidToBeSoBeforehand)
{
    const auto clock = Clock::system();
    DemoUploadsRepository demo(clock);
    const std::optional<QString> note = demo.pdfUploadNote();
    ASSERT_TRUE(note);
    EXPECT_EQ(*note, "The demo doesn't read the PDFs you add: each one stands for its sample, Demo.pdf, which is ready at once.");
    // The launch argument changes the sample's name, and the note has to use the same name as
    // demoPdfName().
    DemoUploadsRepository longName(clock, QDir::tempPath(), [] { return QStringList{"-ui-testing-long-file-name"}; });
    EXPECT_TRUE(longName.pdfUploadNote()->contains(DemoUploadsRepository::demoPdfName({"-ui-testing-long-file-name"})));

    // A separate repository that shares nothing with the uploads demo but the clock. The file hash
    // is the only link: the hash returned by the upload must be one that this repository lists.
    DemoSetFilesRepository files([] { return QStringList{}; }, clock,
                                 std::make_shared<DemoFlashcardSetsRepository>([] { return QStringList{}; }, clock));
    for (const QString& picked : {QStringLiteral("/any/chapter-1.pdf"), QStringLiteral("/any/Genetics.pdf")}) {
        const UploadedPdf sent = demo.uploadPdf("demo-set-1", picked, {});
        std::optional<SetFile> record;
        for (const SetFile& file : files.fetchSetFilesWithPlanConfig("demo-set-1"))
            if (file.id == sent.fileHash)
                record = file;
        // Stops here when no listed file has the hash, since the status below would then be built
        // without a record.
        ASSERT_TRUE(record) << picked.toStdString();
        OnboardingMaterialFile file;
        file.fileName = sent.fileName;
        file.byteCount = 2'000'000;
        file.fileHash = sent.fileHash;
        // The status comes from the domain's own builder, fed with the sent file and its listed
        // record, so "Ready" follows from what the two demo repositories return.
        const MaterialPreparationStatus status =
            MaterialPreparationStatus::build(file, std::nullopt, record, {}, std::nullopt, std::nullopt, clock->now());
        EXPECT_TRUE(status.fileReady) << picked.toStdString() << ": " << status.detail.toStdString();
        EXPECT_EQ(status.detail, "Ready");
        for (const MaterialPreparationStep& step : status.steps)
            EXPECT_NE(step.activity.value_or(QString()), "Queued · waiting for a reading slot") << picked.toStdString();
    }
}

// The objectives preview of a PDF sent in the demo is its sample's, written already: the Book map's
// sections, each with the demo's objectives about it, published under the hash asked for, so
// "See every step" shows them and never "Preview unavailable".
TEST(DemoUploads, TheObjectivesPreviewOfAPdfSentIsTheSamplesOwn)
{
    DemoUploadsRepository demo(Clock::system());
    // Two hashes, one of them unknown to the demo, show that the preview takes on the hash it was
    // asked for.
    for (const QString& hash : {QStringLiteral("demo-file-hash"), QStringLiteral("another-hash")}) {
        SCOPED_TRACE(hash.toStdString());
        const std::optional<UploadObjectivePreview> preview = demo.loadObjectivePreview("demo-set-1", hash);
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->fileHash, hash);
        EXPECT_TRUE(preview->isPublished());
        QStringList sections;
        for (const UploadObjectivePreview::Section& section : preview->sortedSections()) {
            QStringList objectives;
            for (const auto& objective : section.objectives)
                objectives << objective.text;
            // The last arg() call fills two places in one pass, so a percent sign in an
            // objective's text is not taken for another place marker.
            sections << QStringLiteral("%1 (%2-%3) %4: %5")
                            .arg(section.title)
                            .arg(section.startPage)
                            .arg(section.endPage)
                            .arg(section.status == UploadObjectivePreview::Section::Status::ready ? "ready" : "empty",
                                 objectives.join(QStringLiteral("; ")));
        }
        // A section without an objective is listed as empty and not dropped, so all four sections
        // appear and two of them are ready.
        EXPECT_EQ(sections, (QStringList{"3.1 Cell structure (45-50) empty: ", "3.2 Membranes (51-56) ready: Explain cell membrane function",
                                         "3.3 Organelles (57-62) empty: ", "3.4 Cell division (63-69) ready: Describe the phases of mitosis"}));
        // Ties the preview to the mastery demo. The lines above hold two objectives, so that list
        // must have two as well; an objective added there also needs a section here.
        EXPECT_EQ(preview->readyObjectiveCount(), qint64(DemoMasteryRepository::objectives().size()))
            << "every objective the demo has, once";
    }
}

} // namespace
