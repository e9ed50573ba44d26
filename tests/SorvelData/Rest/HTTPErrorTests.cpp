/*
 * Builds HTTP errors from a status, a JSON body and a message, then checks what is derived from
 * them: metadata, replacement messages, predicates and server text. Most tests go through make(),
 * which hands all three parts to the constructor; one uses HTTPError::fromResponse, where the
 * message comes from the reply itself. The metadata is read as one unit, so a key of the wrong
 * type also changes the messages and predicates that depend on it, while the attempt conflict is
 * read separately. The last test reaches the errors through std::exception and the domain ports,
 * as a handler that doesn't know the concrete type would.
 */
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {
// A null body becomes an empty optional, which is not the same as a body of no bytes. The text is
// copied up to its first NUL, so a temporary's constData() may be passed.
HTTPError make(std::optional<qint64> status, const char* body, QString message = QStringLiteral("made"))
{
    return HTTPError(std::move(message), status, body ? std::optional<QByteArray>(QByteArray(body)) : std::nullopt);
}
} // namespace

TEST(HTTPError, NoBodyLeavesOnlyMessageAndStatus)
{
    const HTTPError error = make(500, nullptr);
    EXPECT_EQ(error.message, "made");
    EXPECT_EQ(error.description(), "made");
    EXPECT_EQ(error.statusCode, 500);
    EXPECT_FALSE(error.code || error.retryable || error.state || error.attemptConflict);
    EXPECT_FALSE(error.serverMessage());
    // Binding to the base reference checks that the port gives the same answers as the concrete
    // error: the status is there and the body stays absent.
    const HTTPResponseProviding& port = error;
    EXPECT_EQ(port.httpStatusCode(), 500);
    EXPECT_FALSE(port.httpResponseBody());
}

TEST(HTTPError, MetadataIsReadAllOrNothing)
{
    // Unknown keys don't spoil the read, and the "code" nested under "error" doesn't displace the
    // top-level one.
    const HTTPError full = make(409, R"({"code":"c","retryable":true,"state":"s","planState":"p","preserveAttempt":false,
        "requestedRunId":"r1","authoritativeRunId":"r2","attemptId":"a","quizId":"q","reason":"why",
        "currentRevision":3,"currentCommandId":"cc","attemptResetEpoch":4,"suppliedAttemptResetEpoch":5,
        "restartsRemaining":-2,"retryAfterMs":1500,"retryAfterSeconds":1.5,"progressResetGeneration":6,
        "vertical":"v","attempt":{"revision":9,"value":"completed"},"unknown":{"x":1},"error":{"code":"nested"}})");
    EXPECT_EQ(full.code, "c");
    EXPECT_EQ(full.retryable, true);
    EXPECT_EQ(full.planState, "p");
    EXPECT_EQ(full.preserveAttempt, false);
    EXPECT_EQ(full.currentRevision, 3);
    EXPECT_EQ(full.suppliedAttemptResetEpoch, 5);
    // The body says -2: a negative count is raised to zero, not rejected as a wrong type.
    EXPECT_EQ(full.restartsRemaining, 0);
    EXPECT_EQ(full.retryAfterMs, 1500.0);
    EXPECT_EQ(full.retryAfterSeconds, 1.5);
    EXPECT_EQ(full.vertical, "v");
    ASSERT_TRUE(full.canonicalAttempt);
    EXPECT_EQ(full.canonicalAttempt->revision, 9);
    EXPECT_EQ(full.canonicalAttempt->cursor.value, "completed");

    // One wrongly typed key drops every metadata field; message, status and body stay.
    const char* spoilers[] = {
        R"({"code":"c","retryable":"yes"})",     R"({"code":"c","currentRevision":1.5})",
        R"({"code":"c","attempt":{"revision":"x"}})", R"({"code":"c","attempt":[]})",
        R"({"code":"c","restartsRemaining":"2"})", R"(["code"])",
        "not json",
    };
    // The fault may be a fraction where an integer belongs, a bad value inside the nested attempt,
    // or a root that is no object. In the first five bodies "code" itself is well formed, yet it
    // is lost too.
    for (const char* body : spoilers) {
        SCOPED_TRACE(body);
        const HTTPError spoiled = make(503, body);
        EXPECT_FALSE(spoiled.code.has_value());
        EXPECT_FALSE(spoiled.state.has_value());
        EXPECT_EQ(spoiled.message, "made");
        EXPECT_EQ(spoiled.body, QByteArray(body));
    }
}

TEST(HTTPError, KnownCodesReplaceTheMessage)
{
    EXPECT_EQ(make(426, R"({"code":"planner_protocol_retired"})").message,
              "Update Sorvel to continue studying. Your saved answers remain on this device.");
    // Whatever the status: an undecodable 200 reply carrying the code still says so.
    EXPECT_EQ(make(200, R"({"code":"planner_protocol_retired"})", "Decode failed: x").message,
              "Update Sorvel to continue studying. Your saved answers remain on this device.");
    // This replacement needs both the code and status 503. With 500 the caller's message stays; so
    // it does with 503 when "retryable" is a string, because the code is then dropped with the
    // rest of the metadata.
    EXPECT_EQ(make(503, R"({"code":"upload_processing"})").message, "Chat and generation open when your file is ready.");
    EXPECT_EQ(make(500, R"({"code":"upload_processing"})").message, "made");
    EXPECT_EQ(make(503, R"({"code":"upload_processing","retryable":"yes"})").message, "made");
}

TEST(HTTPError, DerivedPredicates)
{
    // With status 409 and this state there is always a count: -2 gives 0, 3 gives 3, and a missing
    // key gives 0. Status 400 gives no value at all, even with a count in the body.
    EXPECT_EQ(make(409, R"({"state":"restart_limit","restartsRemaining":-2})").restartLimitRemaining(), QuizAttemptRestartLimit(0));
    EXPECT_EQ(make(409, R"({"state":"restart_limit","restartsRemaining":3})").restartLimitRemaining(), QuizAttemptRestartLimit(3));
    EXPECT_EQ(make(409, R"({"state":"restart_limit"})").restartLimitRemaining(), QuizAttemptRestartLimit(0));
    EXPECT_FALSE(make(400, R"({"state":"restart_limit","restartsRemaining":3})").restartLimitRemaining());

    // The answer has three states. When status and code both match, "retryable" is passed on, and
    // stays empty if the server left it out; when either differs, the answer is a definite false.
    // An empty optional doesn't equal false, so the two can't be confused here.
    EXPECT_EQ(make(503, R"({"code":"planner_mutation_in_progress","retryable":true})").plannerMutationInProgressRetryable(), true);
    EXPECT_FALSE(make(503, R"({"code":"planner_mutation_in_progress"})").plannerMutationInProgressRetryable().has_value());
    EXPECT_EQ(make(500, R"({"code":"planner_mutation_in_progress"})").plannerMutationInProgressRetryable(), false);
    EXPECT_EQ(make(503, R"({"code":"other"})").plannerMutationInProgressRetryable(), false);

    const QString superseded = R"({"code":"quiz_spec_superseded","state":"restart_required","retryable":false,
        "preserveAttempt":true,"requestedRunId":"r1","authoritativeRunId":"r2","attemptId":"a","quizId":"q"})";
    EXPECT_TRUE(make(410, superseded.toUtf8().constData()).isQuizSpecSupersededRestart());
    EXPECT_FALSE(make(409, superseded.toUtf8().constData()).isQuizSpecSupersededRestart());
    // Each change breaks one condition while leaving valid JSON; hence the removed pairs take
    // their comma along. The last one leaves quizId present but holding only a space and a
    // newline, which counts as missing.
    for (const auto& [from, to] : {std::pair{"\"retryable\":false,", ""}, std::pair{"\"preserveAttempt\":true,", ""},
                                   std::pair{"\"quizId\":\"q\"", "\"quizId\":\" \\n\""}}) {
        QString changed = superseded;
        changed.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        EXPECT_FALSE(make(410, changed.toUtf8().constData()).isQuizSpecSupersededRestart()) << from;
    }
}

TEST(HTTPError, FromResponseAndServerMessage)
{
    // A blank "message" is passed over for "error", whose text is trimmed. Long text is cut, here
    // from 300 characters to 200, and a body that isn't JSON leaves just the status.
    EXPECT_EQ(HTTPError::fromResponse(429, QByteArray(R"({"message":"   ","error":"  Slow down.\n"})")).message, "Slow down.");
    const QString longText(300, QLatin1Char('x'));
    EXPECT_EQ(HTTPError::fromResponse(429, QByteArray(R"({"message":")") + longText.toUtf8() + "\"}").message,
              QString(200, QLatin1Char('x')));
    EXPECT_EQ(HTTPError::fromResponse(429, QByteArray("<html>")).message, "HTTP 429");

    // For a 500 the server's own text stays out of the message and is available only through
    // serverMessage(), paired with the status.
    const HTTPError server = HTTPError::fromResponse(500, QByteArray(R"({"message":"Database down","code":"db"})"));
    EXPECT_EQ(server.message, "HTTP 500");
    EXPECT_EQ(server.code, "db");
    ASSERT_TRUE(server.serverMessage());
    EXPECT_EQ(server.serverMessage()->first, 500);
    EXPECT_EQ(server.serverMessage()->second, "Database down");
}

TEST(HTTPError, AttemptConflictIsReadIndependently)
{
    const HTTPError error = make(409, R"({"state":"conflict","code":5,"currentRevision":7,"attempt":{"revision":7}})");
    EXPECT_FALSE(error.state.has_value()); // "code" of the wrong type spoils the metadata
    ASSERT_TRUE(error.attemptConflict);
    EXPECT_EQ(error.attemptConflict->state, QuizAttemptConflictState::conflict);
    EXPECT_EQ(error.attemptConflict->currentRevision, 7);
    const QuizAttemptConflictProviding& port = error;
    EXPECT_EQ(port.quizAttemptConflict(), error.attemptConflict);
    EXPECT_FALSE(make(409, R"({"state":"other"})").attemptConflict.has_value());
}

TEST(HTTPError, TransportAndExchangeFailuresAnswerThroughTheDomainPorts)
{
    const HTTPError error = make(503, R"({"code":"upload_processing"})");
    const std::exception& any = error;
    // The cast goes from std::exception across to the port, so it succeeds only while the error
    // publicly derives from both.
    const auto* failure = dynamic_cast<const HTTPExchangeFailure*>(&any);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->httpStatusCode(), 503);
    EXPECT_EQ(failure->httpResponseBody(), QByteArray(R"({"code":"upload_processing"})"));

    using Kind = TransportErrorCode;
    // Codes without a counterpart in the domain, such as secureConnectionFailed and badUrl, fall
    // together into other.
    const std::pair<NetworkError::Code, Kind> kinds[] = {
        {NetworkError::Code::notConnectedToInternet, Kind::notConnectedToInternet},
        {NetworkError::Code::networkConnectionLost, Kind::networkConnectionLost},
        {NetworkError::Code::timedOut, Kind::timedOut},
        {NetworkError::Code::cancelled, Kind::cancelled},
        {NetworkError::Code::cannotFindHost, Kind::cannotFindHost},
        {NetworkError::Code::cannotConnectToHost, Kind::cannotConnectToHost},
        {NetworkError::Code::secureConnectionFailed, Kind::other},
        {NetworkError::Code::badUrl, Kind::other},
    };
    for (const auto& [code, kind] : kinds) {
        const NetworkError transport(code);
        const std::exception& base = transport;
        const auto* port = dynamic_cast<const TransportErrorProviding*>(&base);
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(port->transportErrorCode(), kind) << toRaw(code).toStdString();
        // A transport failure must not pass for an HTTP exchange, or a handler that tests for that
        // port first would take the wrong branch.
        EXPECT_EQ(dynamic_cast<const HTTPExchangeFailure*>(&base), nullptr);
    }
}
