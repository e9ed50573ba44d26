/*
 * Drives DurableUploadAPI over HTTP against canned replies and checks both directions: the JSON
 * and path a call sends, and the value or exception a reply turns into. A test registers a reply
 * on h.uploads, calls the api object, then reads the captured request back through lastRequest.
 * Registering the same method and path again changes what the next call gets, so the order of
 * respond and call matters within a test. The harness also owns the clock, which supplies missing
 * receipt times and records the waits between retries without real sleeping.
 */
#include "SorvelData/Uploads/DurableUploadAPI.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelData/Rest/RestTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <atomic>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace durable_upload_a_p_i_tests {

namespace {

// The same UUID is held here in lower case and below in upper case. The tests compare ids as text,
// so a request that sent the id in lower case would fail although the UUID is equal.
const QUuid uploadId("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}");
const std::string upperId = "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8";

// The record's own hash is "abc123" while the init tests pass "hash-1" or "h", so a body that took
// the hash from the record instead of the argument would be noticed.
DurableUploadRecord recordWith(const UploadIntent& intent = {})
{
    DurableUploadRecord r = DurableUploadRecord::make(uploadId, "u", "set-9", "Book.pdf", intent, QDateTime::currentDateTimeUtc());
    r.fileSize = 2'000'000;
    r.fileHash = "abc123";
    return r;
}

// A body that is not valid JSON gives an empty object rather than an error, so a malformed request
// shows up as missing keys in the comparisons that follow.
QJsonObject bodyOf(const LoopbackRequest& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// The api member is initialised from h.service(), so h has to stay declared first: members are
// built in declaration order and destroyed in reverse.
struct DurableUploadApiTest : ::testing::Test {
    RestHarness h;
    DurableUploadAPI api{h.service()};
};

} // namespace

TEST_F(DurableUploadApiTest, InitSendsTheIntentsKeysOnTheUploadsHost)
{
    struct Case {
        const char* name;
        UploadIntent intent;
        // Names every optional key the intent must add. The full case lists seven here but gives
        // values for five in expected, so postUploadPlan and documentKind are checked for presence
        // only.
        QStringList extraKeys;
        QJsonObject expected; // values checked among the extra keys
    };
    UploadIntent full;
    full.postUploadPlan = "{\"quiz\":true}";
    full.requestId = "req-1";
    full.subjectSetup = UploadIntent::SubjectSetup{"setup-1", "token-1"};
    full.plannerParticipation = UploadIntent::PlannerParticipation::excluded;
    full.documentKind = "syllabus";
    full.sourceKind = UploadIntent::SourceKind::deck;
    UploadIntent included;
    included.plannerParticipation = UploadIntent::PlannerParticipation::included;
    const Case cases[] = {
        {"bare", {}, {}, {}},
        {"included", included, {"plannerParticipation"}, {{"plannerParticipation", "included"}}},
        {"full",
         full,
         {"postUploadPlan", "requestId", "subjectSetupRequestId", "subjectSetupFileToken", "plannerParticipation",
          "documentKind", "sourceKind"},
         {{"subjectSetupRequestId", "setup-1"},
          {"subjectSetupFileToken", "token-1"},
          {"plannerParticipation", "excluded"},
          {"sourceKind", "deck"},
          {"requestId", "req-1"}}},
    };
    // One registered reply serves all three cases. Clearing the captured requests before each call
    // makes lastRequest belong to the current case, so a call that sent nothing stops at the
    // assertion instead of passing on an older request.
    h.uploads.respond("POST", "/api/upload-files/chunked/init", 200, R"({"alreadyAvailable":false})");
    for (const Case& c : cases) {
        h.uploads.clearRequests();
        // A reply holding just alreadyAvailable false must decode to a default admission, so
        // absent fields are left unset and do not raise errors.
        EXPECT_EQ(api.initUpload(recordWith(c.intent), "hash-1"), DurableUploadAdmission{}) << c.name;
        const auto request = h.uploads.lastRequest();
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->method, "POST");
        EXPECT_EQ(request->header("Authorization"), "Bearer cached");
        const QJsonObject body = bodyOf(*request);
        QStringList keys = {"fileHash", "fileSize", "fileName", "flashcardSetId", "uploadId", "directParts"};
        keys += c.extraKeys;
        // QJsonObject::keys() returns its keys sorted, so the expected list is sorted too.
        // Comparing whole lists also catches a key that should have been left out, such as
        // plannerParticipation in the bare case.
        keys.sort();
        EXPECT_EQ(body.keys(), keys) << c.name;
        EXPECT_EQ(body["uploadId"].toString().toStdString(), upperId);
        EXPECT_EQ(body["fileHash"].toString(), "hash-1");
        EXPECT_EQ(body["fileSize"].toInteger(), 2'000'000);
        EXPECT_EQ(body["flashcardSetId"].toString(), "set-9");
        EXPECT_EQ(body["directParts"], QJsonValue(true));
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(body[it.key()], it.value()) << c.name << " " << it.key().toStdString();
    }
}

TEST_F(DurableUploadApiTest, InitRepliesAreConvertedAsTheServerSentThem)
{
    // A receipt without acceptedAt is stamped with the harness clock, so the expected time is read
    // from that clock and not from the system.
    const QDateTime now = h.clock->now();
    struct Case {
        const char* name;
        std::string reply;
        std::optional<DurableUploadAdmission> expected; // nothing: the decode fails
        std::string error = {};
    };
    DurableUploadAdmission full;
    full.uploadId = uploadId;
    full.state = "uploading";
    full.partSize = 4'194'304;
    full.partCount = 3;
    // The full reply lists parts as [3,1,3]; the result holds each part once, giving {1, 3}.
    full.receivedParts = {1, 3};
    full.alreadyAvailable = true;
    full.expiresAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0, 0, 250), QTimeZone::utc());
    full.credential = "cred";
    full.partUrls = QMap<qint64, QUrl>{{1, QUrl("https://s.example/1")}, {2, QUrl("https://s.example/2")}};
    // The reply's receipt carries nothing but the hash "h". The time comes from the clock and the
    // file name from the record passed to initUpload.
    full.receipt = DurableUploadReceipt{now, "h", "Book.pdf"};
    full.sourceKind = "deck";
    // Only the expiry survives in this case: "upload-7" is not a UUID, so uploadId stays unset,
    // and a receipt without fileHash is dropped as a whole. Neither makes the decode fail.
    DurableUploadAdmission odd;
    odd.expiresAt = QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc());
    const Case cases[] = {
        {"full",
         R"({"alreadyAvailable":true,"uploadId":"6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8","state":"uploading","partSize":4194304,
             "partCount":3,"receivedParts":[3,1,3],"expiresAt":"2025-03-01T10:00:00.250Z","uploadCredential":"cred",
             "partUrls":{"1":"https://s.example/1","2":"https://s.example/2"},"receipt":{"fileHash":"h"},"sourceKind":"deck","more":1})",
         full},
        {"foreign id, receipt without hash",
         R"({"alreadyAvailable":false,"uploadId":"upload-7","expiresAt":"2025-03-01T10:00:00Z","receipt":{"fileName":"x"}})", odd},
        {"no alreadyAvailable", R"({"state":"uploading"})", std::nullopt, "Decode failed: "},
        {"date without time", R"({"alreadyAvailable":false,"expiresAt":"2025-03-01"})", std::nullopt,
         "unreadable date 2025-03-01"},
        {"part key not decimal", R"({"alreadyAvailable":false,"partUrls":{"one":"https://s.example/1"}})", std::nullopt,
         "Decode failed: "},
        {"empty body", "", std::nullopt, "Empty response body for POST upload-files/chunked/init"},
    };
    for (const Case& c : cases) {
        h.uploads.respond("POST", "/api/upload-files/chunked/init", 200, c.reply);
        if (c.expected) {
            EXPECT_EQ(api.initUpload(recordWith(), "h"), *c.expected) << c.name;
        } else {
            // Undecodable replies surface as HTTPError and keep the reply's status, hence 200 on
            // an error. The message is matched with contains, which leaves any text around the
            // expected part free to change.
            const HTTPError error = expectThrow<HTTPError>([&] { api.initUpload(recordWith(), "h"); });
            EXPECT_TRUE(error.message.contains(QString::fromStdString(c.error))) << c.name << ": " << error.message.toStdString();
            EXPECT_EQ(error.statusCode, 200);
        }
    }
}

TEST_F(DurableUploadApiTest, FinalizeNamesTheHashInThePathAndTheSourceInTheBody)
{
    h.uploads.respond("POST", "/api/upload-files/chunked/abc123/finalize", 200,
                      R"({"state":"accepted","receipt":{"fileHash":"abc123","acceptedAt":"2025-03-01T10:00:00Z"},"receivedParts":[0]})");
    // The finalize reply has no file name in its receipt, so the "Book.pdf" expected below has to
    // come from this record.
    DurableUploadRecord record = recordWith();
    record.intent.postUploadPlan = "plan";
    for (bool canonical : {true, false}) {
        const DurableUploadFinalizeResult result = api.finalizeUpload(record, "abc123", canonical);
        EXPECT_EQ(result.state, "accepted");
        EXPECT_EQ(result.receipt,
                  (DurableUploadReceipt{QDateTime(QDate(2025, 3, 1), QTime(10, 0), QTimeZone::utc()), "abc123", "Book.pdf"}));
        const QJsonObject body = bodyOf(*h.uploads.lastRequest());
        EXPECT_EQ(body["source"].toString(), canonical ? "canonical" : "parts");
        EXPECT_EQ(body["uploadId"].toString().toStdString(), upperId);
        EXPECT_EQ(body["postUploadPlan"].toString(), "plan");
        // The list is already in sorted order, as keys() returns it. The hash is absent from it
        // because it travels in the path.
        EXPECT_EQ(body.keys(), (QStringList{"fileName", "flashcardSetId", "postUploadPlan", "source", "uploadId"}));
    }

    // A readiness gate is not waited out: the body makes no request idempotent.
    h.uploads.clearRequests();
    h.uploads.respond("POST", "/api/upload-files/chunked/abc123/finalize", 503,
                      R"({"error":{"code":"publication_cutover_not_ready","message":"not yet"}})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.finalizeUpload(record, "abc123", false); }).statusCode, 503);
    // One request and no requested sleep together show that the 503 was passed straight on. The
    // count relies on the requests having been cleared after the two successful calls above.
    EXPECT_EQ(h.uploads.requestCount(), 1u);
    EXPECT_TRUE(h.clock->requestedSleeps().isEmpty());

    // A 200 reply whose only content is a null receipt is expected as DecodingError, where the
    // init cases expect HTTPError; callers have to handle both types.
    h.uploads.respond("POST", "/api/upload-files/chunked/abc123/finalize", 200, R"({"receipt":null})");
    EXPECT_THROW(api.finalizeUpload(record, "abc123", false), DecodingError);
}

TEST_F(DurableUploadApiTest, CancelAndStatusUseTheUpperCaseOpsPath)
{
    const std::string path = "/api/upload-files/chunked/ops/" + upperId;
    // Cancelling succeeds both on 204 with no body and on 200 with an empty object, so
    // cancelUpload must not insist on a body.
    for (const auto& [status, body] : {std::pair(204, std::string()), std::pair(200, std::string("{}"))}) {
        h.uploads.respond("DELETE", path, status, body);
        EXPECT_NO_THROW(api.cancelUpload(uploadId));
        EXPECT_EQ(h.uploads.lastRequest()->path, path);
    }
    h.uploads.respond("DELETE", path, 404, R"({"error":"gone"})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.cancelUpload(uploadId); }).statusCode, 404);

    h.uploads.respond("GET", path, 200,
                      R"({"state":"uploading","partSize":786432,"receivedParts":[2,0],"receipt":{"fileHash":"f"},"error":"e"})");
    DurableUploadStatus expected;
    expected.state = "uploading";
    expected.partSize = 786'432;
    expected.receivedParts = {0, 2};
    // fetchStatus is given an id and no record, so there is no file name to fall back on and it
    // stays empty; the missing time again comes from the clock.
    expected.receipt = DurableUploadReceipt{h.clock->now(), "f", ""};
    expected.error = "e";
    EXPECT_EQ(api.fetchStatus(uploadId), expected);
    // The state is required in a status reply, so one with just a part size fails to decode.
    h.uploads.respond("GET", path, 200, R"({"partSize":1})");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { api.fetchStatus(uploadId); }).message.startsWith("Decode failed: "));
}

// A dropped connection, a 502, a dropped connection: waits of about 0.5 s and 1.5 s, then the third failure.
TEST_F(DurableUploadApiTest, StatusReadsRetryTransientFailures)
{
    // Atomic because the handler counts calls while the test thread reads the total, and the two
    // may run on different threads.
    std::atomic<int> calls = 0;
    h.uploads.handle("GET", "/api/upload-files/chunked/ops/" + upperId, [&](const LoopbackRequest&, LoopbackResponse& res) {
        const int call = ++calls;
        if (call == 2)
            res.status = 502;
        else
            res.dropConnection = true;
    });
    // The exception is caught inside the work and handed back as a pointer, so its type can be
    // checked after runAdvancingClock has returned; a null pointer would mean the status read
    // succeeded.
    const std::exception_ptr failure = runAdvancingClock(*h.clock, [&]() -> std::exception_ptr {
        try {
            api.fetchStatus(uploadId);
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    });
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), NetworkError);
    // libcurl itself sends again once when a kept-alive connection turns out dead.
    EXPECT_GE(calls.load(), 3);
    const auto sleeps = h.clock->requestedSleeps();
    // Two waits mean three attempts, with no wait after the last failure. The tolerances are a
    // tenth of each wait: 0.45 to 0.55 s, then 1.35 to 1.65 s.
    ASSERT_EQ(sleeps.size(), 2);
    EXPECT_NEAR(std::chrono::duration<double>(sleeps[0]).count(), 0.5, 0.05);
    EXPECT_NEAR(std::chrono::duration<double>(sleeps[1]).count(), 1.5, 0.15);
}

}  // namespace durable_upload_a_p_i_tests
