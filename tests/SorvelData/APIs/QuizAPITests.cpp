/*
 * Runs the quiz API against loopback servers and checks both sides of the exchange: the method,
 * target and body that leave, and the value or error type that comes back. A test first sets the
 * replies on the shared harness, then makes a blocking call through the API object, then reads the
 * recorded request; the reply has to be set first because the call is answered while it runs.
 * Ordinary calls go to the harness's main server and image answers to a separate uploads server.
 * Calls that wait between sends run under a helper that advances the harness's clock, so the waits
 * can be read back as numbers.
 */
#include "ApiTestSupport.h"

#include "SorvelData/APIs/QuizAPI.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <set>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Shared by the quiz read and the answer-key remake; both rows compare the decoded id with "q1".
const std::string quizReply = R"({"quiz":{"id":"q1","settings":{"questionCount":2}}})";
// The image test reads the question id "x" back from this reply to show that the upload's answer
// was decoded.
const std::string answerReply = R"({"answer":{"questionId":"x","status":"graded"}})";
// Resets, cursor writes and import retries wait this refusal out and send again. A 502 with an
// empty object ends resets and cursor writes at once.
const LoopbackServer::Reply readinessGate(503, R"({"code":"publication_cutover_not_ready"})");

// GoogleTest builds a new fixture for each test, so replies, recorded requests and clock do not
// carry over from one test to the next.
class QuizApi : public ::testing::Test {
protected:
    // Has to stay declared before the API object: members are initialised in declaration order,
    // and the next one is built from this harness's service.
    ApiServer h;
    QuizAPI api{h.service()};
};

} // namespace

// Table of calls with the exact request expected of them. Bodies are compared as whole texts, so
// an extra field fails a row, and so does a null sent where the field should be left out.
TEST_F(QuizApi, RequestsAndTheirBodies)
{
    // These values differ on purpose from the command's. In the "answer with everything" row the
    // cursor travels as it is, with revision 9 and generation 4, beside a top-level generation of
    // 5 taken from the authority.
    QuizAttemptCursor cursor;
    cursor.currentQuestionId = "q2";
    cursor.baseRevision = 9;
    cursor.observedProgressResetGeneration = 4;
    // The 0 goes out as the cursor's baseRevision in place of 9, and the 3 as the top-level
    // attemptResetEpoch. The empty generation means that observedProgressResetGeneration appears
    // nowhere in the body, not even as the cursor's 4.
    const QuizAttemptCursorCommand command{cursor, 0, "cmd", "session", {3, std::nullopt}};

    struct Case {
        const char* name;
        // Runs later, inside the loop, once the row's reply is in place. It captures the test's
        // locals by reference, and some rows also check the decoded value here.
        std::function<void()> call;
        std::string reply;
        std::string method;
        std::string target;
        // Written compactly with sorted keys, since the comparison is on text: "elapsedMs" has to
        // come before "flashcardSetId" even where the code fills them in another order.
        std::string body;
    } cases[] = {
        {"quiz read", [&] { EXPECT_EQ(api.readQuiz("s1", "q1").id, "q1"); }, quizReply, "POST", "/api/quiz/read",
         R"({"flashcardSetId":"s1","quizId":"q1"})"},
        // The reset epoch of the authority never travels with a read.
        {"attempt read without a generation", [&] { api.readAttempt("s1", "q1", {7, std::nullopt}); },
         R"({"answers":[],"migratedLegacyProgress":false})", "POST", "/api/quiz/attempt/read",
         R"({"flashcardSetId":"s1","quizId":"q1"})"},
        {"attempt read with generation 0", [&] { api.readAttempt("s1", "q1", {7, 0}); },
         R"({"answers":[],"migratedLegacyProgress":false})", "POST", "/api/quiz/attempt/read",
         R"({"flashcardSetId":"s1","observedProgressResetGeneration":0,"quizId":"q1"})"},
        {"answer-key remake", [&] { EXPECT_EQ(api.remakeAnswerKey("s1", "q1", "x").id, "q1"); }, quizReply, "POST",
         "/api/quiz/question-answer-key/remake", R"({"flashcardSetId":"s1","questionId":"x","quizId":"q1"})"},
        {"answer without cursor, confidence or generation",
         [&] { api.submitAnswer("s1", "q1", "x", QuizAttemptUserAnswer::options({"a", "c"}), {2, std::nullopt}, {1, std::nullopt, 900}, std::nullopt); },
         answerReply, "POST", "/api/quiz/attempt/answer",
         R"({"attemptResetEpoch":2,"elapsedMs":900,"flashcardSetId":"s1","hintsUsed":1,"questionId":"x","quizId":"q1","userAnswer":["a","c"]})"},
        {"answer with everything",
         [&] { api.submitAnswer("s1", "q1", "x", QuizAttemptUserAnswer::text("t"), {2, 5}, {0, QuizAnswerConfidence::unsure, 1}, cursor); },
         answerReply, "POST", "/api/quiz/attempt/answer",
         R"({"attemptResetEpoch":2,"confidence":"unsure","cursor":{"baseRevision":9,"currentQuestionId":"q2","observedProgressResetGeneration":4},)"
         R"("elapsedMs":1,"flashcardSetId":"s1","hintsUsed":0,"observedProgressResetGeneration":5,"questionId":"x","quizId":"q1","userAnswer":"t"})"},
        {"long answer without rubric, model answer or score",
         [&] { api.submitLongAnswer("s1", "q1", "x", "Why?", "Because", std::nullopt, std::nullopt, std::nullopt, {0, std::nullopt}, {}, std::nullopt); },
         answerReply, "POST", "/api/quiz/attempt/long-answer",
         R"({"attemptResetEpoch":0,"elapsedMs":0,"flashcardSetId":"s1","hintsUsed":0,"question":"Why?","questionId":"x","quizId":"q1","userAnswer":"Because"})"},
        // The command's own values replace the cursor's; its generation travels only at the top.
        {"cursor write", [&] { api.writeCursor("s1", "q1", command); },
         R"({"state":"written","attempt":{},"currentRevision":1,"attemptResetEpoch":3})", "PUT", "/api/quiz/attempt/cursor",
         R"({"attemptResetEpoch":3,"cursor":{"baseRevision":0,"clientSessionId":"session","commandId":"cmd","currentQuestionId":"q2"},"flashcardSetId":"s1","quizId":"q1"})"},
        {"grading", [&] { EXPECT_EQ(api.gradeLongAnswer("Why?", "Because", std::nullopt, std::nullopt, std::nullopt).maxScore, 1.0); },
         R"({"score":0.5})", "POST", "/api/quiz/grade-long-answer", R"({"question":"Why?","userAnswer":"Because"})"},
    };
    for (const Case& c : cases) {
        // The checks below share their lines between the rows, so a failure could not be placed
        // without the row's name.
        SCOPED_TRACE(c.name);
        h.reply(200, c.reply);
        c.call();
        EXPECT_EQ(h.last().method, c.method);
        EXPECT_EQ(h.last().target, c.target);
        EXPECT_EQ(compactBody(h.last()), c.body);
    }

    // Answers carry no idempotency key: a readiness-gate refusal is not sent again.
    h.replyInTurn({readinessGate, {200, answerReply}});
    // A second send would receive the 200 queued behind the refusal and the call would return
    // normally, so the expected exception already fails if the answer is repeated.
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.submitAnswer("s1", "q1", "x", QuizAttemptUserAnswer::text("t"), {}, {}, std::nullopt); }).statusCode,
              503);
    // Relies on replyInTurn starting the count again, because the rows above have already sent
    // requests to the same server.
    EXPECT_EQ(h.api.requestCount(), 1u);
}

// The event id in an available reply is held against the id asked for; an unavailable reply is
// accepted without that comparison.
TEST_F(QuizApi, CompletionReadsMustMatchTheirReceipt)
{
    // Leaves out the state and the event id so that two rows can share it and differ in the id
    // alone: "e1" matches the request, "e2" does not.
    const std::string complete =
        R"("completedAt":"2026-01-02T03:04:05Z","quiz":{"id":"q1","settings":{"questionCount":1}},"attempt":{"revision":2},"answers":[])";
    const QString resultsMismatch = "The completion results did not match this receipt.";
    // The first row passes although its id is "other", because it is unavailable. The last row has
    // the right id, but its completedAt is "x" and it brings no answers; it too ends in the
    // mismatch error and not in a decoding one.
    struct Case {
        std::string reply;
        std::optional<QString> failure; // nothing: available
    } cases[] = {
        {R"({"state":"unavailable","completionEventId":"other"})", std::nullopt},
        {R"({"state":"available","completionEventId":"e1",)" + complete + "}", std::nullopt},
        {R"({"state":"available","completionEventId":"e2",)" + complete + "}", resultsMismatch},
        {R"({"state":"available","completionEventId":"e1","completedAt":"x","quiz":{"id":"q","settings":{"questionCount":1}},"attempt":{}})",
         resultsMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        h.reply(200, c.reply);
        // Failing rows have no result to look at, so they skip the checks below.
        if (c.failure) {
            EXPECT_EQ(expectThrow<SorvelError>([&] { api.fetchCompletionResults("s1", "e1"); }).text(), *c.failure);
            continue;
        }
        const QuizCompletionReadResult result = api.fetchCompletionResults("s1", "e1");
        EXPECT_EQ(h.last().target, "/api/flashcard-set/s1/quiz-results/e1");
        // The row is recognised by its reply text. The longer word has to be searched for, because
        // "available" is also contained in "unavailable" and would match both kinds.
        if (c.reply.find("unavailable") != std::string::npos) {
            EXPECT_EQ(result, QuizCompletionReadResult::unavailable());
        } else {
            // Asserts and does not merely expect, because the pointer is dereferenced on the next
            // line.
            ASSERT_NE(result.content(), nullptr);
            const QuizCompletionResults& results = *result.content();
            EXPECT_EQ(results.completionEventId, "e1");
            EXPECT_EQ(results.completedAt, "2026-01-02T03:04:05Z");
            // The reply has no duration, and that stays an empty value; it does not become 0.
            EXPECT_FALSE(results.durationMs);
            EXPECT_EQ(results.quiz.id, "q1");
            EXPECT_EQ(results.attempt.revision, 2);
            EXPECT_TRUE(results.answers.isEmpty());
        }
    }

    // The id matches, but an available reply without its objectives still counts as not belonging
    // to the receipt.
    h.reply(200, R"({"state":"available","completionEventId":"e1"})");
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.fetchCompletionObjectives("s1", "e1"); }).text(),
              "The objective results did not match this receipt.");
    EXPECT_EQ(h.last().target, "/api/flashcard-set/s1/quiz-results/e1?view=objectives");
    h.reply(200, R"({"state":"available","completionEventId":"e1","objectives":{"status":"settled","assessed":[{"loId":"lo1","text":"T"}]}})");
    const QuizCompletionObjectivesResult objectives = api.fetchCompletionObjectives("s1", "e1");
    ASSERT_NE(objectives.content(), nullptr);
    EXPECT_EQ(objectives.content()->status, QuizCompletionObjectives::Status::settled);
    EXPECT_EQ(objectives.content()->assessed.value(0).loId, "lo1");
    // An unknown state is a failure to decode, so it surfaces as an HTTPError with the decoder's
    // prefix and not as a receipt mismatch.
    h.reply(200, R"({"state":"done"})");
    EXPECT_TRUE(expectThrow<HTTPError>([&] { api.fetchCompletionObjectives("s1", "e1"); }).message.startsWith("Decode failed: "));

    // This reply carries neither state nor event id, so there is no receipt to match. The slash in
    // "q/1" becomes %2F; left as it is, it would split the id into two path segments.
    h.reply(200, R"({"objectives":{"status":"pending","assessed":[]}})");
    EXPECT_EQ(api.fetchAttemptObjectives("s1", "q/1").status, QuizCompletionObjectives::Status::pending);
    EXPECT_EQ(h.last().target, "/api/flashcard-set/s1/quiz-results/attempt/q%2F1/objectives");
}

// The outcome depends on the body as well as the status: a 409 can be a success, a refusal with a
// message becomes a ServerRejectionError, and one without a usable message stays an HTTPError.
TEST_F(QuizApi, ImportRetryTakesAPendingRequestAndMapsRefusals)
{
    h.reply(200, R"({"requestId":"r1","quizId":"q1"})");
    EXPECT_EQ(api.retryQuizImport("s1", "q1", "r1"), "r1");
    EXPECT_EQ(h.last().target, "/api/create-quiz-from-hash");
    EXPECT_EQ(compactBody(h.last()), R"({"flashcardSetId":"s1","requestId":"r1","retryImportQuizId":"q1"})");

    // A retry already running answers with its own id.
    h.reply(409, R"({"requestId":"r0"})");
    EXPECT_EQ(api.retryQuizImport("s1", "q1", "r1"), "r0");
    // The same status as before, but without a request id there is no running retry to take over,
    // so the server's message is passed on as the reason.
    h.reply(409, R"({"message":"Busy"})");
    EXPECT_EQ(expectThrow<ServerRejectionError>([&] { api.retryQuizImport("s1", "q1", "r1"); }), ServerRejectionError(409, "Busy"));
    // A message of blanks counts as no message, which is why this is not a ServerRejectionError.
    h.reply(422, R"({"message":"   "})");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.retryQuizImport("s1", "q1", "r1"); }).statusCode, 422);
    h.reply(500, "");
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.retryQuizImport("s1", "q1", "r1"); }).statusCode, 500);
    // Unlike the first reply of this test it has no quizId. A matching request id alone is not
    // enough for success.
    h.reply(200, R"({"requestId":"r1"})");
    EXPECT_THROW(api.retryQuizImport("s1", "q1", "r1"), HTTPError);

    // The request id makes it idempotent: readiness-gate refusals are sent again.
    h.replyInTurn({readinessGate, {200, R"({"requestId":"r1","quizId":"q1"})"}});
    // The wait before the second send is taken on the harness's clock, which this helper moves on
    // while the call runs.
    EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return api.retryQuizImport("s1", "q1", "r1"); }), "r1");
    EXPECT_EQ(h.api.requestCount(), 2u);
}

TEST_F(QuizApi, ImportStatusIdsAreOnePathSegmentEach)
{
    // A failed import still arrives with status 200: the failure is data in the returned status,
    // not an exception. The ids hold a slash and a space to show both being encoded, as %2F and
    // %20.
    h.reply(200, R"({"status":"failed","error":"No questions","reason":"no_existing_questions"})");
    const QuizImportRequestStatus failed = api.fetchImportRetryStatus("s/1", "r 1");
    EXPECT_EQ(h.last().target, "/api/quiz-generation-requests/s%2F1/r%201");
    EXPECT_EQ(failed, (QuizImportRequestStatus{"failed", std::nullopt, "No questions", QuizImportFailureReason::noExistingQuestions}));

    // A reason the client does not know is dropped and leaves the field empty; the rest of the
    // status is still decoded.
    h.reply(200, R"({"status":"ready","quiz":{"id":"q1","settings":{"questionCount":2}},"reason":"other"})");
    const QuizImportRequestStatus ready = api.fetchImportRetryStatus("s1", "r1");
    ASSERT_TRUE(ready.quiz);
    EXPECT_EQ(ready.quiz->id, "q1");
    EXPECT_FALSE(ready.reason);

    // Passes the same id in both places, so the expected target has the encoded form twice and a
    // segment left unencoded would show.
    expectPathIdsEncoded(h, R"({"status":"running"})", [&](const QString& id) { api.fetchImportRetryStatus(id, id); },
                         [](const std::string& id) { return "/api/quiz-generation-requests/" + id + "/" + id; });
}

TEST_F(QuizApi, ResetIsADeleteWithABodyRetriedOnlyAtTheReadinessGate)
{
    // The 4 and 2 travel as the reset epoch and the generation. The reply's epoch is 5, so the
    // result cannot be mistaken for the value that was sent.
    const QuizAttemptResetCommand command{{4, 2}, "reset-1", QuizAttemptRestartReason::userRetake};
    const std::string reply = R"({"answers":[],"attemptResetEpoch":5,"restartsRemaining":1})";
    // Three refusals are the most that a call gets past: the fourth send is the last one, and here
    // it is accepted.
    h.replyInTurn({readinessGate, readinessGate, readinessGate, {200, reply}});
    const QuizAttemptResetResult result = runAdvancingClock(*h.clock, [&] { return api.resetAttempt("s1", "q1", command); });
    // The reply names no attempt, so the first member stays empty while the epoch and the
    // remaining restarts are filled.
    EXPECT_EQ(result, (QuizAttemptResetResult{std::nullopt, {}, 5, 1}));
    EXPECT_EQ(h.api.requestCount(), 4u);
    EXPECT_EQ(h.last().method, "DELETE");
    EXPECT_EQ(h.last().target, "/api/quiz/attempt");
    EXPECT_EQ(compactBody(h.last()),
              R"({"attemptResetEpoch":4,"flashcardSetId":"s1","observedProgressResetGeneration":2,"quizId":"q1","resetCommandId":"reset-1","restartReason":"user_retake"})");

    // The 200 behind the 502 has to stay unused. Were the reset sent again, it would succeed and
    // the expected exception would be missing.
    h.replyInTurn({{502, "{}"}, {200, reply}});
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.resetAttempt("s1", "q1", command); }).statusCode, 502);
    EXPECT_EQ(h.api.requestCount(), 1u);
    // An unreadable success is the decoder's own error.
    h.reply(200, "");
    EXPECT_THROW(api.resetAttempt("s1", "q1", command), DecodingError);
}

TEST_F(QuizApi, ImageAnswerIsAMultipartUploadToTheUploadsHost)
{
    QTemporaryDir tmp;
    const QByteArray previousTmp = qgetenv("TMPDIR");
    // Points the temporary folder at the test's own directory, so that a body file left behind can
    // be found there afterwards. The old value is kept above and put back at the end, because the
    // environment belongs to the whole process.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString image = tmp.filePath("page.jpg");
    {
        // The inner scope closes the file, which writes its buffered bytes to disk before the
        // upload reads it.
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The second escape ends at the "j", which is no hex digit, so this is six bytes. The
        // first two are not ASCII, and the comparison of the parts below shows that they arrive
        // unchanged.
        file.write("\xFF\xD8jpeg");
    }
    std::vector<std::string> tokens;
    int status = 401;
    // Holds references to the test's locals. It notes the token before it answers, so the refused
    // send is recorded too.
    h.uploads.handle("POST", "/api/quiz/attempt/long-answer-image", [&](const LoopbackRequest& request, LoopbackResponse& response) {
        tokens.push_back(request.header("Authorization"));
        // The first send takes 401 and leaves 200 behind for the next, which makes exactly one
        // refusal.
        response.status = std::exchange(status, 200);
        response.setContent(answerReply, "application/json");
    });
    QuizAttemptCursor cursor;
    // Sets the value alone; the part sent below is {"value":"question"}, without entries for the
    // members left unset.
    cursor.value = "question";
    QList<qint64> progress;
    const auto result = api.submitImageAnswer("s1", "q1", "x", image, {3, 1}, {2, QuizAnswerConfidence::sure, 40}, cursor,
                                              [&](qint64 sent, qint64) { progress.append(sent); });
    EXPECT_EQ(result.answer.questionId, "x");
    // Refused once for the token, then sent again with a fresh one.
    EXPECT_EQ(tokens, (std::vector<std::string>{"Bearer cached", "Bearer fresh"}));
    const LoopbackRequest request = *h.uploads.lastRequest();
    EXPECT_FALSE(request.hasHeader("X-Client-Version"));
    EXPECT_FALSE(request.hasHeader("X-Planner-Protocol"));
    EXPECT_TRUE(request.header("Content-Type").starts_with("multipart/form-data; boundary=Boundary-"));
    std::map<std::string, std::string> parts;
    // The server lists the text fields among the files, so this one map holds the image and the
    // fields together and the comparison also catches a part too many.
    for (const auto& [name, part] : request.files)
        parts[name] = part.content;
    EXPECT_EQ(parts, (std::map<std::string, std::string>{{"answerImage", "\xFF\xD8jpeg"},
                                                          {"attemptResetEpoch", "3"},
                                                          {"confidence", "sure"},
                                                          {"cursor", R"({"value":"question"})"},
                                                          {"elapsedMs", "40"},
                                                          {"flashcardSetId", "s1"},
                                                          {"hintsUsed", "2"},
                                                          {"observedProgressResetGeneration", "1"},
                                                          {"questionId", "x"},
                                                          {"quizId", "q1"}}));
    // The local path is cut down to its last component; the temporary folder's name does not reach
    // the server.
    EXPECT_EQ(request.files.find("answerImage")->second.filename, "page.jpg");
    EXPECT_EQ(request.files.find("answerImage")->second.contentType, "image/jpeg");
    // Checks merely that progress was reported, since the number and size of the steps depend on
    // how the transport sends the body.
    EXPECT_FALSE(progress.isEmpty());
    // The whole exchange, the repeated send included, went to the uploads server.
    EXPECT_TRUE(h.api.requests().empty());

    // Refused twice: not signed in. The body file is gone either way; the image stays.
    status = 401;
    // Replaces the handler that turned to 200 after one refusal: this one stays at 401, so the
    // fresh token is refused as well.
    h.uploads.handle("POST", "/api/quiz/attempt/long-answer-image",
                     [](const LoopbackRequest&, LoopbackResponse& response) { response.status = 401; });
    EXPECT_EQ(expectThrow<SorvelError>([&] { api.submitImageAnswer("s1", "q1", "x", image, {}, {}, std::nullopt, {}); }).errorCase(),
              SorvelError::Case::unauthorized);
    // The name pattern leaves out the image, which lies in the same folder. An empty list covers
    // this failed upload and the successful one before it.
    EXPECT_EQ(QDir(tmp.path()).entryList({"multipart-*"}, QDir::Files), QStringList());
    EXPECT_TRUE(QFile::exists(image));
    qputenv("TMPDIR", previousTmp);
}

TEST_F(QuizApi, ImageAnswerGoesToTheUploadsHostRootAndNeedsAUsableUrl)
{
    QTemporaryDir tmp;
    const QString image = tmp.filePath("a.jpg");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    // Closed by hand because the QFile stays in scope; otherwise the byte could still be in its
    // buffer when the upload reads the file.
    file.close();
    h.uploads.respond("POST", "/api/quiz/attempt/long-answer-image", 200, answerReply);

    QuizAPI withBasePath{h.service()};
    // The configured path is dropped and not extended: the request arrives at /api/... and not at
    // /base/path/api/....
    withBasePath.rest.config.uploadsBaseURL = QUrl(h.uploads.baseUrl().toString() + "/base/path/");
    withBasePath.submitImageAnswer("s1", "q1", "x", image, {}, {}, std::nullopt, {});
    EXPECT_EQ(h.uploads.lastRequest()->path, "/api/quiz/attempt/long-answer-image");
    // Without cursor, confidence and generation: six text parts and the image.
    EXPECT_EQ(h.uploads.lastRequest()->files.size(), 7u);

    // An empty base URL ends in a SorvelError with a text of its own, so a wrong configuration can
    // be told from a failed upload.
    QuizAPI nowhere{h.service()};
    nowhere.rest.config.uploadsBaseURL = QUrl();
    EXPECT_EQ(expectThrow<SorvelError>([&] { nowhere.submitImageAnswer("s1", "q1", "x", image, {}, {}, std::nullopt, {}); }).text(),
              "Invalid quiz answer upload URL.");
}

// Cursor writes and resets wait out readiness-gate refusals on the service's delays (about 1, 2.5
// and 5 s); anything else, and a fourth refusal, reaches the caller.
TEST_F(QuizApi, AttemptWritesWaitOnlyAtTheReadinessGate)
{
    const QuizAttemptResetCommand reset{{4, 2}, "reset-1", std::nullopt};
    const QuizAttemptCursorCommand cursor{QuizAttemptCursor(), 3, "cmd", "session", {4, std::nullopt}};
    const std::string resetReply = R"({"answers":[],"attemptResetEpoch":5})";
    const std::string cursorReply = R"({"state":"written","attempt":{},"currentRevision":4,"attemptResetEpoch":4})";
    // Nominal waits before the second, third and fourth send; the real ones are jittered around
    // them.
    const std::vector<double> gateDelays{1.0, 2.5, 5.0};
    struct Case {
        const char* name;
        bool isReset;
        // The last reply is repeated once the list is used up: the "refused a fourth time" rows
        // name a single refusal and still expect four requests.
        std::vector<LoopbackServer::Reply> replies;
        std::size_t requests;
        // One entry fewer than there are requests, as the waits lie between sends; a call that is
        // sent once expects none.
        std::vector<double> sleeps; // seconds
        std::optional<int> thrownStatus;
    };
    const std::vector<Case> cases{
        {"reset accepted after three refusals", true, {readinessGate, readinessGate, readinessGate, {200, resetReply}}, 4, gateDelays, std::nullopt},
        {"reset refused a fourth time", true, {readinessGate}, 4, gateDelays, 503},
        {"reset answered 502", true, {{502, "{}"}, {200, resetReply}}, 1, {}, 502},
        {"cursor accepted after three refusals", false, {readinessGate, readinessGate, readinessGate, {200, cursorReply}}, 4, gateDelays, std::nullopt},
        {"cursor refused a fourth time", false, {readinessGate}, 4, gateDelays, 503},
        {"cursor answered 502", false, {{502, "{}"}, {200, cursorReply}}, 1, {}, 502},
        {"cursor in conflict", false, {{409, R"({"state":"conflict","currentRevision":9})"}}, 1, {}, 409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each row, so that request count and recorded sleeps start from zero and
        // rows cannot disturb one another.
        ApiServer server;
        const QuizAPI quiz{server.service()};
        server.replyInTurn(c.replies);
        const auto call = [&] {
            if (c.isReset)
                quiz.resetAttempt("s1", "q1", reset);
            else
                quiz.writeCursor("s1", "q1", cursor);
        };
        std::optional<HTTPError> thrown;
        // The exception is caught inside the callable and kept for the checks below. The returned
        // 0 has no meaning; the outcome is read from the stored error.
        runAdvancingClock(*server.clock, [&] {
            try {
                call();
            } catch (const HTTPError& error) {
                thrown = error;
            }
            return 0;
        });
        EXPECT_EQ(server.api.requestCount(), c.requests);
        EXPECT_EQ(thrown ? thrown->statusCode : std::nullopt, c.thrownStatus);
        const QList<std::chrono::nanoseconds> slept = server.clock->requestedSleeps();
        // Has to stop the test on a mismatch, because the loop below indexes the recorded sleeps
        // by the expected count.
        ASSERT_EQ(std::size_t(slept.size()), c.sleeps.size());
        for (std::size_t i = 0; i < c.sleeps.size(); ++i) {
            const double seconds = std::chrono::duration<double>(slept.at(qsizetype(i))).count();
            // Allows a tenth of the nominal delay to either side: 2.25 to 2.75 seconds for the 2.5
            // entry. The tiny constant absorbs floating-point rounding at the edges.
            EXPECT_NEAR(seconds, c.sleeps[i], c.sleeps[i] / 10 + 1e-6) << "jittered by a tenth at most";
        }
        // A conflict is not retried, but its error still gives the caller the server's current
        // revision, 9 here, from the reply body.
        if (thrown && thrown->statusCode == 409) {
            ASSERT_TRUE(thrown->quizAttemptConflict());
            EXPECT_EQ(thrown->quizAttemptConflict()->currentRevision, 9);
        }
    }

    // Only the reset reads its reply without the typed road's wrapping.
    h.reply(200, "");
    // The message names the path without the leading "/api/" that the request target has.
    EXPECT_EQ(expectThrow<HTTPError>([&] { api.writeCursor("s1", "q1", cursor); }).message,
              "Empty response body for PUT quiz/attempt/cursor");
}

// The body file is written beside the image's temporary folder and gone after every outcome; the
// image stays, and only a 401 brings a second send.
TEST_F(QuizApi, ImageAnswerLeavesNoBodyFileBehind)
{
    QTemporaryDir tmp;
    const QByteArray previousTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const QString image = tmp.filePath("photo.jpg");
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8jpeg");
    }
    struct Case {
        const char* name;
        std::vector<int> statuses; // one per send; 0 drops the connection
        // Counted from what the server recorded, so a dropped connection counts as a send although
        // no answer came back.
        std::size_t sends;
        std::optional<std::string> failure;
    };
    const std::vector<Case> cases{
        {"accepted", {200}, 1, std::nullopt},
        {"401 then accepted", {401, 200}, 2, std::nullopt},
        {"401 twice", {401, 401}, 2, "unauthorized"},
        {"readiness gate", {503}, 1, "HTTPError 503"},
        {"too large", {413}, 1, "HTTPError 413"},
        {"connection lost", {0}, 1, "transport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler runs on the server's thread; what it saw is read back from the server.
        const std::size_t earlier = h.uploads.requests().size();
        // Atomic because the handler increments it on the server's thread. It is declared inside
        // the loop, so the index into the statuses starts at 0 for each row.
        std::atomic<std::size_t> calls = 0;
        h.uploads.handle("POST", "/api/quiz/attempt/long-answer-image",
                         [&calls, statuses = c.statuses](const LoopbackRequest&, LoopbackResponse& response) {
            // With {401, 200} the first send gets 401, the second 200, and a further one would get
            // 200 again. Holding at the last entry keeps an unexpected send from running past the
            // vector, so it shows up in the send count instead.
            const int status = statuses.at(std::min(calls++, statuses.size() - 1));
            response.dropConnection = status == 0;
            response.status = status;
            if (status == 503)
                response.setContent(R"({"code":"publication_cutover_not_ready"})", "application/json");
            else
                response.setContent(answerReply, "application/json");
        });
        // Stays empty when the call returns normally, which is what an expected failure of nothing
        // is compared with.
        std::string failure;
        try {
            api.submitImageAnswer("s1", "q1", "x", image, {}, {}, std::nullopt, {});
        } catch (const SorvelError& error) {
            failure = error.errorCase() == SorvelError::Case::unauthorized ? "unauthorized" : "other";
        } catch (const HTTPError& error) {
            failure = "HTTPError " + std::to_string(error.statusCode.value_or(0));
        } catch (const std::exception&) {
            failure = "transport";
        }
        EXPECT_EQ(failure, c.failure.value_or(""));
        const std::vector<LoopbackRequest> all = h.uploads.requests();
        // The server keeps the requests of earlier rows too, so this row's are those after the
        // count taken at its start. The minimum keeps the start iterator within the vector.
        const std::vector<LoopbackRequest> sent(all.begin() + qsizetype(std::min(earlier, all.size())), all.end());
        EXPECT_EQ(sent.size(), c.sends);
        // Lists the files under whatever name, hidden ones included, so a leftover is noticed even
        // if it does not follow the multipart naming.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"photo.jpg"});
        // The last request is used below, and back() on an empty vector is undefined.
        ASSERT_FALSE(sent.empty());
        std::set<std::string> names;
        // Header names are case-insensitive, so they are lowered before being compared as a set.
        for (const auto& [name, value] : sent.back().headers)
            names.insert(QString::fromStdString(name).toLower().toStdString());
        // What the transport adds to every request, and what the test server notes of the peer.
        for (const char* own : {"host", "accept", "accept-encoding", "local_addr", "local_port", "remote_addr", "remote_port"})
            names.erase(own);
        // An exact set, so a header newly added to uploads fails here until it is listed.
        EXPECT_EQ(names, (std::set<std::string>{"accept-language", "authorization", "content-length", "content-type"}));
        // A second send follows a 401 and carries the renewed token. The rows after it expect the
        // cached token again, so a renewal in one row does not carry over to the next.
        EXPECT_EQ(sent.back().header("Authorization"), c.sends == 2 ? "Bearer fresh" : "Bearer cached");
    }
    qputenv("TMPDIR", previousTmp);
}
