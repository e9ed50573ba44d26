/*
 * Drives the chunked PDF upload against a loopback server that keeps the parts it gets, so the
 * assembled bytes can be compared with the file on disk. An upload starts with an init request
 * that carries the hash and size, sends the missing parts either to signed URLs or through the
 * uploads service, and ends with a finalize request. Tests script the server's replies beforehand
 * and read its records afterwards; its state is shared with the handlers, so changes between
 * uploads that may overlap with them are made under its mutex. Retry waits run on a manual clock.
 * The last two tests call the failure rules and the reply decoders directly, without a server.
 */
#include "ChunkedUploadServer.h"

#include "SorvelData/APIs/ChunkedUploadAPI.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelStorage/PosixFiles.h"

#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

struct ChunkedUpload : ::testing::Test {
    RestHarness h;
    // Built on the uploads server of h, so it has to be declared after it.
    ChunkedUploadServer server{h.uploads};
    QTemporaryDir dir;

    // uploaded stays empty when the server offers no chunked upload, which is a normal result and
    // not an error.
    struct Outcome {
        std::optional<UploadedPdf> uploaded;
        QList<std::pair<qint64, qint64>> progress;
        bool progressOnCallingThread = true;
    };

    // Without a service argument the harness makes one for this call, so changes to h made before
    // it, such as a new clock, take effect.
    Outcome upload(const QString& path, std::optional<RestService> service = std::nullopt)
    {
        Outcome outcome;
        const auto caller = std::this_thread::get_id();
        const ChunkedUploadAPI api{service.value_or(h.service())};
        outcome.uploaded = api.uploadFile("set 1", path, "Book.pdf", QStringLiteral(R"({"quiz":true})"),
                                          [&](qint64 done, qint64 total) {
                                              // Appends without a lock, which is sound only while
                                              // the callback runs on the calling thread; the flag
                                              // records whether it did.
                                              outcome.progress.append({done, total});
                                              if (std::this_thread::get_id() != caller)
                                                  outcome.progressOnCallingThread = false;
                                          });
        return outcome;
    }

    // The upload on a worker, with the manual clock moved past every part retry wait.
    std::exception_ptr failingUpload(const QString& path)
    {
        // An exception cannot leave the worker thread by itself, so it is caught there and handed
        // back as a pointer, null when the upload succeeds.
        return runAdvancingClock(*h.clock, [&]() -> std::exception_ptr {
            try {
                upload(path);
            } catch (...) {
                return std::current_exception();
            }
            return nullptr;
        });
    }

    // A set, so a part that was sent twice counts once. It reads the records without the mutex and
    // belongs after the upload has returned.
    std::set<qint64> partsSent() const
    {
        std::set<qint64> parts;
        for (const auto& put : server.puts)
            parts.insert(put.part);
        return parts;
    }
};

TEST_F(ChunkedUpload, SendsTheMissingPartsAndAssemblesTheFile)
{
    struct Case {
        const char* name;
        qint64 size;
        std::set<qint64> received;
        std::vector<std::pair<qint64, std::size_t>> expectedPuts; // part, bytes, in part order
        // The bytes the server already holds, reported before a part is sent.
        qint64 firstProgress;
    };
    // In the resuming case, 3073 bytes make parts 0 to 3, the last of one byte. Parts 1 and 3 are
    // there, which gives 1024 + 1 = 1025 bytes at the start; part 9 lies beyond the end and must
    // not count. Parts 0 and 2 remain to be sent.
    const Case cases[] = {
        {"three full parts", 3072, {}, {{0, 1024}, {1, 1024}, {2, 1024}}, 0},
        {"a fourth part of one byte", 3073, {}, {{0, 1024}, {1, 1024}, {2, 1024}, {3, 1}}, 0},
        {"smaller than a part", 700, {}, {{0, 700}}, 0},
        {"resumes from the received parts", 3073, {1, 3, 9}, {{0, 1024}, {2, 1024}}, 1025},
        {"every part received", 2048, {0, 1}, {}, 2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_lock lock(server.mutex);
        server.puts.clear();
        server.stored.clear();
        server.received = c.received;
        const QString path = writePatternFile(dir, QString::fromLatin1(c.name), c.size);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (qint64 part : c.received) {
            // Part 9 would begin at byte 9216 of a 3073-byte file, so it is reported as received
            // but has no bytes to store. For part 3, mid returns just the one byte that is left.
            if (part * 1024 < c.size)
                server.stored[part] = bytes.mid(part * 1024, 1024).toStdString();
        }
        // Released before the upload, because the server's handlers need the same mutex and would
        // otherwise wait for this thread while it waits for them.
        lock.unlock();

        const Outcome outcome = upload(path);

        std::vector<std::pair<qint64, std::size_t>> puts;
        for (const auto& put : server.puts)
            puts.push_back({put.part, put.bytes});
        // Parts travel in parallel and may arrive in any order.
        std::sort(puts.begin(), puts.end());
        EXPECT_EQ(puts, c.expectedPuts);
        EXPECT_EQ(server.assembled(), bytes);
        ASSERT_FALSE(outcome.progress.isEmpty());
        EXPECT_EQ(outcome.progress.first(), std::make_pair(c.firstProgress, c.size));
        EXPECT_EQ(outcome.progress.last(), std::make_pair(c.size, c.size));
        // One call at the start and one for each part sent: three parts give four calls. With
        // nothing to send, the single call is both first and last.
        EXPECT_EQ(outcome.progress.size(), qsizetype(c.expectedPuts.size() + 1));
        EXPECT_TRUE(outcome.progressOnCallingThread);
        ASSERT_TRUE(outcome.uploaded);
        EXPECT_EQ(outcome.uploaded->fileHash, sha256Hex(bytes));
        EXPECT_EQ(outcome.uploaded->fileName, "Book.pdf"); // the reply's blank name falls back
        // The plan travels as a string inside the JSON, so its own quotes are escaped. The source
        // is "parts" here and "canonical" when the server already had the file.
        EXPECT_EQ(server.finalizeBody, R"({"fileName":"Book.pdf","flashcardSetId":"set 1","postUploadPlan":"{\"quiz\":true}","source":"parts"})");
    }
}

TEST_F(ChunkedUpload, InitCarriesTheFileAndAnAvailableFileIsOnlyFinalized)
{
    server.alreadyAvailable = true;
    const QString path = writePatternFile(dir, "whole.pdf", 5000);
    const Outcome outcome = upload(path);
    EXPECT_TRUE(server.puts.empty());
    // No part is sent, so progress is a single call that reports the full size at once.
    EXPECT_EQ(outcome.progress, (QList<std::pair<qint64, qint64>>{{5000, 5000}}));
    EXPECT_NE(server.finalizeBody.find(R"("source":"canonical")"), std::string::npos);
    const auto init = h.uploads.requests().front();
    EXPECT_EQ(init.header("Authorization"), "Bearer cached");
    EXPECT_EQ(compactBody(init), R"({"directParts":true,"fileHash":")" +
                                     sha256Hex(*posix::readFile(path)).toStdString() +
                                     R"(","fileName":"Book.pdf","fileSize":5000,"flashcardSetId":"set 1"})");
}

TEST_F(ChunkedUpload, NeverMoreThanThreePartsInFlight)
{
    // The delay makes parts overlap. Without it they could finish so fast that three are never in
    // flight together, and the exact comparison with 3 below would fail.
    server.partDelay = 40ms;
    // Even parts get a signed URL and odd ones go through the uploads service, so the limit is
    // checked across both routes together.
    server.signedParts = [](qint64 part) { return part % 2 == 0; };
    const QString path = writePatternFile(dir, "ten.pdf", 10 * 1024);
    upload(path);
    EXPECT_EQ(server.maxInFlight, 3);
    EXPECT_EQ(partsSent().size(), 10u);
    for (const auto& put : server.puts)
        EXPECT_EQ(put.direct, put.part % 2 == 0) << put.part;
    EXPECT_EQ(server.assembled(), *posix::readFile(path));
}

TEST_F(ChunkedUpload, SignedPartsCarryOnlyTheirLengthRange)
{
    server.signedParts = [](qint64) { return true; };
    const QString path = writePatternFile(dir, "two.pdf", 1500);
    upload(path);
    for (const auto& request : server.requestsSeen) {
        SCOPED_TRACE(request.path);
        const std::string length = std::to_string(request.body.size());
        // Lower and upper bound are the same number: 1500 bytes give parts with "1024,1024" and
        // "476,476".
        EXPECT_EQ(request.header("x-goog-content-length-range"), length + "," + length);
        EXPECT_EQ(request.header("Content-Type"), "application/octet-stream");
        // The signed URL carries its own permission, so the headers meant for the service must
        // stay off these requests.
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_FALSE(request.hasHeader("X-Client-Version"));
    }
}

TEST_F(ChunkedUpload, PartFailuresAreRetriedOnTheClockOrReported)
{
    using Reply = LoopbackServer::Reply;
    struct Case {
        const char* name;
        // The replies for part 1 in turn. Once they are used up, the server accepts the part.
        std::deque<Reply> script;
        QList<std::chrono::nanoseconds> waits;
        std::optional<QString> failure; // none: the upload succeeds
    };
    // Five waits allow six attempts, so six 503 replies are just enough to make the upload give
    // up.
    const QList<std::chrono::nanoseconds> allWaits{1s, 3s, 8s, 20s, 30s};
    const Case cases[] = {
        // libcurl itself re-sends once on a reused connection that died, so the part is dropped twice.
        {"dropped connections, then success", {Reply(0), Reply(0)}, {1s}, std::nullopt},
        {"503 six times", std::deque<Reply>(6, Reply(503)), allWaits, "Upload failed with status 503"},
        {"503 with a server sentence", std::deque<Reply>(6, Reply(503, R"({"error":"  ","message":"Busy now"})")), allWaits,
         "Busy now"},
        {"400 is not retried", {Reply(400, "<Error><Code>Bad</Code></Error>", "application/xml")}, {},
         "Upload failed with status 400"},
        {"413", {Reply(413, R"({"error":"nope"})")}, {}, "This file is too large to upload."},
        {"501 is not retried", {Reply(501)}, {}, "Upload failed with status 501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock starts with an empty list of waits, so the waits read below belong to this
        // case alone.
        h.clock = std::make_shared<ManualClock>();
        {
            // A part the last case gave up on may still be in the server's handler.
            std::lock_guard lock(server.mutex);
            server.received.clear();
            // The file has 2048 bytes, hence parts 0 and 1. Only part 1 is scripted, and part 0
            // gets through.
            server.scripts = {{1, c.script}};
        }
        const QString path = writePatternFile(dir, QString::fromLatin1(c.name), 2048);
        const std::exception_ptr error = failingUpload(path);
        const auto waits = h.clock->requestedSleeps();
        if (c.failure)
            EXPECT_EQ(waits, c.waits);
        else // none when libcurl re-sent after both drops, one retry, or two when the first drop was on a fresh connection
            EXPECT_TRUE(waits.isEmpty() || waits == c.waits || waits == (QList<std::chrono::nanoseconds>{1s, 3s}))
                << waits.size();
        if (!c.failure) {
            EXPECT_FALSE(error);
            EXPECT_EQ(server.assembled(), *posix::readFile(path));
            continue;
        }
        ASSERT_TRUE(error);
        try {
            std::rethrow_exception(error);
        } catch (const HTTPError& failure) {
            // The blank "error" text is skipped in favour of "message", and an XML body adds
            // nothing to the status sentence.
            EXPECT_EQ(failure.message, *c.failure);
        }
    }
}

TEST_F(ChunkedUpload, ARefusedSignatureGetsOneFreshSession)
{
    using Reply = LoopbackServer::Reply;
    // Only a signed URL can be refused in the way that leads to a new session, so every part gets
    // one.
    server.signedParts = [](qint64) { return true; };
    const QString path = writePatternFile(dir, "signed.pdf", 3000);

    // The first session's URL for part 2 is refused; the fresh one succeeds.
    server.scripts = {{2, {Reply(403, "<Error><Code>AccessDenied</Code></Error>", "application/xml")}}};
    const Outcome outcome = upload(path);
    // The refused part asks for a second init request instead of waiting and retrying the same
    // URL.
    EXPECT_EQ(server.sessions, 2);
    ASSERT_TRUE(outcome.uploaded);
    EXPECT_EQ(server.assembled(), *posix::readFile(path));

    // Refused in both sessions (an expired token the second time): the second refusal is reported.
    {
        std::lock_guard lock(server.mutex);
        server.sessions = 0;
        // A part listed as received is not sent again, so the list must be empty for part 0 to
        // meet its script.
        server.received.clear();
        // The 403 counts as a refusal whatever its body says, the 400 only because of its
        // ExpiredToken code. Expecting status 400 below shows that the second reply is the one
        // reported.
        server.scripts = {{0, {Reply(403), Reply(400, "<Error><Code>ExpiredToken</Code></Error>", "application/xml")}}};
        server.partDelay = 0ms;
    }
    try {
        upload(path);
        ADD_FAILURE() << "no failure";
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.message, "Upload failed with status 400");
    }
    EXPECT_EQ(server.sessions, 2);
}

TEST_F(ChunkedUpload, NoChunkedUploadOfferedGivesNoResult)
{
    const QString path = writePatternFile(dir, "any.pdf", 100);
    // These two statuses on the init request mean that the server has no chunked upload, so the
    // caller gets an empty result to act on.
    for (int status : {404, 405}) {
        server.initStatus = status;
        EXPECT_FALSE(upload(path).uploaded) << status;
    }
    server.initStatus = 200;
    // A part size of zero could not divide the file and is taken as no offer too.
    server.partSize = 0;
    EXPECT_FALSE(upload(path).uploaded);
    EXPECT_TRUE(server.puts.empty());
    // Another failing status such as 403 is a real error and must not pass for a missing feature.
    server.initStatus = 403;
    EXPECT_THROW(upload(path), HTTPError);
}

TEST_F(ChunkedUpload, AFileShortenedWhileSendingFailsWithoutRetry)
{
    const QString path = writePatternFile(dir, "shrinking.pdf", 3000);
    // The init request already carries the hash and size of 3000 bytes, so the file shrinks after
    // it was measured and before its parts are sent. Part 1 should cover bytes 1024 to 2047, but
    // only 476 of them are left.
    server.onInit = [path](const LoopbackRequest&) { QFile::resize(path, 1500); };
    try {
        upload(path);
        ADD_FAILURE() << "no failure";
    } catch (const SorvelError& error) {
        EXPECT_EQ(error.text(), "The file changed while it was uploading. Add it again.");
    }
    // Sending again cannot bring the bytes back, so no retry wait may be requested.
    EXPECT_TRUE(h.clock->requestedSleeps().isEmpty());
}

TEST_F(ChunkedUpload, PlainHttpPartURLsOutsideDevelopmentGoThroughTheUploadsService)
{
    server.signedParts = [](qint64) { return true; };
    RestService service = h.service();
    // The server still hands out signed URLs, but they are plain http, which is accepted only in
    // development. The parts fall back to the service: 1024, 1024 and 452 bytes.
    service.config.environment = BuildConfig::EnvironmentName::production;
    const QString path = writePatternFile(dir, "prod.pdf", 2500);
    upload(path, service);
    ASSERT_EQ(server.puts.size(), 3u);
    for (const auto& put : server.puts)
        EXPECT_FALSE(put.direct) << put.part;
    EXPECT_EQ(server.assembled(), *posix::readFile(path));
}

TEST(ChunkedUploadRules, FailureMappingAndRetryChoice)
{
    const QString longText(300, u'x');
    // A character across the 200th unit is kept whole or left out, never split: an emoji (a
    // surrogate pair) and a letter with its combining mark.
    const QString emojiAcross = QString(199, u'x') + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    const QString markAcross = QString(199, u'x') + QStringLiteral("e\u0301") + QStringLiteral("tail");
    struct Case {
        std::exception_ptr error;
        QString mapped; // empty: passed on unchanged
        bool retryable;
    };
    // The message "raw" must not show up in a mapped error, since the text comes from the body or
    // the status.
    auto http = [](qint64 status, QByteArray body = {}) {
        return std::make_exception_ptr(HTTPError("raw", status, body));
    };
    // Server errors, 408 and 429 are worth another try, but 501 is not. An error without a status
    // passes through unchanged. A rejected signature is not retryable as a part, because the same
    // URL would be refused again; it is answered with a new session.
    const Case cases[] = {
        {http(413, R"({"error":"big"})"), "This file is too large to upload.", false},
        {http(500, R"({"error":"   ","message":"down"})"), "down", true},
        {http(502, QByteArray(R"({"error":")") + longText.toUtf8() + R"("})"), longText.left(200), true},
        {http(502, QByteArray(R"({"error":")") + emojiAcross.toUtf8() + R"("})"),
         QString(199, u'x') + QStringLiteral("\U0001F600"), true},
        {http(502, QByteArray(R"({"error":")") + markAcross.toUtf8() + R"("})"),
         QString(199, u'x') + QStringLiteral("e\u0301"), true},
        {http(403, "<Error/>"), "Upload failed with status 403", false},
        {http(408), "Upload failed with status 408", true},
        {http(429), "Upload failed with status 429", true},
        {http(504), "Upload failed with status 504", true},
        {http(501), "Upload failed with status 501", false},
        {std::make_exception_ptr(HTTPError("no status")), {}, false},
        {std::make_exception_ptr(NetworkError(NetworkError::Code::timedOut)), {}, true},
        {std::make_exception_ptr(NetworkError(NetworkError::Code::cannotConnectToHost)), {}, true},
        {std::make_exception_ptr(NetworkError(NetworkError::Code::badUrl)), {}, false},
        {std::make_exception_ptr(ChunkedUploadAPI::SignedPartRejected(HTTPError("x", 403))), {}, false},
        {std::make_exception_ptr(CancellationError()), {}, false},
    };
    for (const Case& c : cases) {
        try {
            // Thrown again to get a reference to the error for the retry rule, while the mapping
            // takes the pointer itself.
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            SCOPED_TRACE(error.what());
            EXPECT_EQ(ChunkedUploadAPI::isRetryablePartFailure(error), c.retryable);
            const std::exception_ptr mapped = ChunkedUploadAPI::mapUploadFailure(c.error);
            if (c.mapped.isEmpty()) {
                // Two exception pointers are equal only if they refer to the same exception
                // object, so this also rules out a copy with the same text.
                EXPECT_EQ(mapped, c.error);
                continue;
            }
            try {
                std::rethrow_exception(mapped);
            } catch (const HTTPError& out) {
                EXPECT_EQ(out.message, c.mapped);
                // Rows with a mapped text hold an HTTPError, so the cast succeeds; for another
                // type it would throw std::bad_cast.
                EXPECT_EQ(out.statusCode, dynamic_cast<const HTTPError&>(error).statusCode);
            }
        }
    }
    EXPECT_TRUE(isSignedPartRejection(403, {}));
    EXPECT_TRUE(isSignedPartRejection(400, "<Error><Code>ExpiredToken</Code></Error>"));
    EXPECT_FALSE(isSignedPartRejection(400, "<Error><Code>Other</Code></Error>"));
    EXPECT_FALSE(isSignedPartRejection(std::nullopt, {}));
}

TEST(ChunkedUploadRules, SessionAndUploadRepliesDecode)
{
    auto session = [](const char* text) { return json::decodeBytes<ChunkedUploadAPI::Session>(text); };
    // A null list reads as absent, the text key "2" becomes part number 2, and the unknown key is
    // ignored.
    const auto read = session(R"({"alreadyAvailable":false,"partSize":5,"receivedParts":null,"partUrls":{"2":"https://s.example/p?x=1"},"extra":1})");
    EXPECT_EQ(read.partSize, 5);
    EXPECT_FALSE(read.receivedParts);
    EXPECT_EQ(read.partUrls->value(2), QUrl("https://s.example/p?x=1"));
    // Both alreadyAvailable and partSize are required, and one bad part number or URL fails the
    // whole reply instead of being left out.
    for (const char* bad : {R"({"alreadyAvailable":false})", R"({"partSize":5})",
                            R"({"alreadyAvailable":false,"partSize":5,"partUrls":{"two":"https://s.example"}})",
                            R"({"alreadyAvailable":false,"partSize":5,"partUrls":{"2":"not a url"}})"}) {
        EXPECT_THROW(session(bad), DecodingError) << bad;
    }

    struct Case {
        QByteArray body;
        std::optional<UploadedPdf> expected;
        QString failure;
    };
    // The hash is trimmed, so " abc\n" gives "abc", and a blank name falls back to the one passed
    // in. A missing or blank hash has its own sentence, while a hash of the wrong type, such as 7,
    // is reported like a body that is not JSON.
    const Case cases[] = {
        {R"({"fileHash":" abc\n","fileName":" "})", UploadedPdf{"abc", "book.pdf"}, {}},
        {R"({"fileHash":"abc","fileName":"Mine.pdf","x":1})", UploadedPdf{"abc", "Mine.pdf"}, {}},
        {"{}", std::nullopt, "Upload completed but server did not return a fileHash."},
        {R"({"fileHash":"  "})", std::nullopt, "Upload completed but server did not return a fileHash."},
        {"not json", std::nullopt, "Upload finished but the server response could not be read."},
        {R"({"fileHash":7})", std::nullopt, "Upload finished but the server response could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        if (c.expected) {
            EXPECT_EQ(UploadedPdfResponseDecoder::decode(c.body, "book.pdf"), *c.expected);
            continue;
        }
        const auto error = expectThrow<SorvelError>([&] { UploadedPdfResponseDecoder::decode(c.body, "book.pdf"); });
        EXPECT_EQ(error.text(), c.failure);
    }
}

} // namespace
