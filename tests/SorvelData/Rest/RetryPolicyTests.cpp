/*
 * Checks when RestService repeats a failed request, how long it waits in between and when it gives
 * up. The RetryLoop tests script replies on a loopback server and run the blocking call on another
 * thread while the manual clock is advanced past its sleeps; they then check the server's request
 * count and the sleeps the clock recorded. The RetryPolicy tests call the classification,
 * idempotency, jitter and plan-read rules directly, with no server.
 */
#include "RestTestSupport.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Rest/PlanReadRetryPolicy.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {
const char* gate = R"({"code":"worker_role_no_api"})";

// The delays the manual clock recorded must lie within 10 % of `nominal`.
void expectJittered(const QList<std::chrono::nanoseconds>& slept, const QList<std::chrono::nanoseconds>& nominal)
{
    ASSERT_EQ(slept.size(), nominal.size());
    for (qsizetype i = 0; i < slept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(slept[i], nominal[i] - nominal[i] / 10);
        EXPECT_LE(slept[i], nominal[i] + nominal[i] / 10);
    }
}
} // namespace

class RetryLoop : public ::testing::Test {
protected:
    RestHarness h;
    // Declared after h because members are initialised in that order: h.service() reads the
    // servers' URLs and hands over h.clock, so the service's sleeps show up in the clock the tests
    // read.
    RestService service = h.service();
};

TEST_F(RetryLoop, GetRetriesTransientFailuresTwice)
{
    h.api.respondInSequence("GET", "/api/g", {{502}, {504}, {200, "{}"}});
    runAdvancingClock(*h.clock, [&] { return service.get<EmptyResponse>("g"); });
    EXPECT_EQ(h.api.requestCount(), 3u);
    expectJittered(h.clock->requestedSleeps(), {500ms, 1500ms});

    h.api.clearRequests();
    h.api.respond("GET", "/api/g", 503);
    auto exhaust = [&] { return runAdvancingClock(*h.clock, [&] { return service.get<EmptyResponse>("g"); }); };
    EXPECT_THROW(exhaust(), HTTPError);
    EXPECT_EQ(h.api.requestCount(), 3u);
}

TEST_F(RetryLoop, PutRetriesOnlyGateRefusals)
{
    // Three gate delays make four attempts, and the error finally thrown still carries the code
    // from the reply body.
    h.api.respond("PUT", "/api/p", 503, gate);
    try {
        runAdvancingClock(*h.clock, [&] { return service.put<EmptyResponse, EmptyResponse>("p", EmptyResponse{}); });
        FAIL();
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.code, "worker_role_no_api");
    }
    EXPECT_EQ(h.api.requestCount(), 4u);
    expectJittered(h.clock->requestedSleeps(), {1s, 2500ms, 5s});

    h.api.clearRequests();
    h.api.respond("PUT", "/api/p", 502);
    // Called without runAdvancingClock because no back-off is expected for a 502 on PUT. The inner
    // parentheses keep the comma between the template arguments from splitting the macro's
    // argument.
    EXPECT_THROW((service.put<EmptyResponse, EmptyResponse>("p", EmptyResponse{})), HTTPError);
    EXPECT_EQ(h.api.requestCount(), 1u);
}

TEST_F(RetryLoop, AttemptIndexIsSharedByBothLists)
{
    // If each list kept its own counter, the gate refusal would wait 1 s, its list's first entry,
    // instead of 2500 ms.
    h.api.respondInSequence("GET", "/api/s", {{502}, {503, gate}, {200, "{}"}});
    runAdvancingClock(*h.clock, [&] { return service.get<EmptyResponse>("s"); });
    // First wait from the transient list (index 0), the second from the gate list (index 1).
    expectJittered(h.clock->requestedSleeps(), {500ms, 2500ms});
}

TEST_F(RetryLoop, PostIsRepeatedOnlyWhenIdempotent)
{
    h.api.respondInSequence("POST", "/api/start", {{503, gate}, {200, "{}"}});
    const QByteArray repeatable(R"({"clientRequestId":"c-1","x":1})");
    runAdvancingClock(*h.clock, [&] { return service.send<EmptyResponse>("start", HTTPMethod::post, repeatable); });
    const auto sent = h.api.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].body, sent[1].body); // the same bytes on every attempt

    // A blank id, a body that is not an object and an object without an id: none of them makes the
    // POST repeatable, so even a gate refusal is final.
    for (const QByteArray& body : {QByteArray(R"({"clientRequestId":"   "})"), QByteArray(R"([1])"),
                                   QByteArray(R"({"x":1})")}) {
        h.api.clearRequests();
        h.api.respond("POST", "/api/start", 503, gate);
        EXPECT_THROW(service.send<EmptyResponse>("start", HTTPMethod::post, body), HTTPError);
        EXPECT_EQ(h.api.requestCount(), 1u) << body.constData();
    }
    // Per-call delays: an empty list switches every retry off, also for gate refusals.
    h.api.clearRequests();
    // The body is the repeatable one, so the single request comes from the empty list and not from
    // the idempotency check.
    EXPECT_THROW(service.send<EmptyResponse>("start", HTTPMethod::post, repeatable, {},
                                             RestOverride().withTransientRetryBackoff({})),
                 HTTPError);
    EXPECT_EQ(h.api.requestCount(), 1u);

    // [100]: one transient retry for any method, and gate refusals with the service's list.
    h.api.clearRequests();
    // The body {} carries no id, so the second request comes from the override's list, whose one
    // entry allows one retry.
    h.api.respondInSequence("POST", "/api/start", {{502}, {200, "{}"}});
    runAdvancingClock(*h.clock, [&] {
        return service.send<EmptyResponse>("start", HTTPMethod::post, QByteArray("{}"), {},
                                           RestOverride().withTransientRetryBackoff({100ns}));
    });
    EXPECT_EQ(h.api.requestCount(), 2u);
}

TEST_F(RetryLoop, CancellingABackOffEndsTheCall)
{
    h.api.respond("GET", "/api/c", 502);
    auto token = CancellationToken::make();
    auto future = std::async(std::launch::async, [&] {
        CancellationScope scope(token);
        service.get<EmptyResponse>("c");
    });
    // Waiting for the sleeper places the cancel inside the back-off, after the first attempt.
    // Nothing advances the clock here, so only the cancel can end the sleep.
    ASSERT_TRUE(h.clock->waitForSleepers(1));
    token->cancel();
    EXPECT_THROW(future.get(), CancellationError);
    EXPECT_EQ(h.api.requestCount(), 1u);
}

TEST(RetryPolicy, FailureClassification)
{
    const HTTPError gate503(QStringLiteral("HTTP 503"), 503, QByteArray(gate));
    const HTTPError cutover(QStringLiteral("HTTP 503"), 503, QByteArray(R"({"code":"publication_cutover_not_ready"})"));
    const HTTPError plain503(QStringLiteral("HTTP 503"), 503, QByteArray("{}"));
    const HTTPError gate500(QStringLiteral("HTTP 500"), 500, QByteArray(gate));
    // A gate failure needs both status 503 and a known code in the body; either one alone is not
    // enough.
    EXPECT_TRUE(RestService::isReadinessGateFailure(gate503));
    EXPECT_TRUE(RestService::isReadinessGateFailure(cutover));
    EXPECT_FALSE(RestService::isReadinessGateFailure(plain503));
    EXPECT_FALSE(RestService::isReadinessGateFailure(gate500));

    EXPECT_TRUE(RestService::isTransientFailure(NetworkError(NetworkError::Code::timedOut)));
    EXPECT_TRUE(RestService::isTransientFailure(NetworkError(NetworkError::Code::networkConnectionLost)));
    // Being offline is not transient for this loop, while planReadShouldRetry accepts the same
    // error.
    EXPECT_FALSE(RestService::isTransientFailure(NetworkError(NetworkError::Code::notConnectedToInternet)));
    EXPECT_TRUE(RestService::isTransientFailure(plain503));
    EXPECT_FALSE(RestService::isTransientFailure(gate500));
    EXPECT_FALSE(RestService::isTransientFailure(CancellationError()));
}

TEST(RetryPolicy, IdempotencyDetection)
{
    // The header name matches in any letter case, but its value must not be empty. In a body only
    // a top-level string in an object counts, and a numeric requestId rules the request out even
    // beside a valid idempotencyKey.
    struct Case {
        std::optional<QByteArray> body;
        QMap<QString, QString> headers;
        bool expected;
    } cases[] = {
        {std::nullopt, {{"idempotency-KEY", "k"}}, true},
        {std::nullopt, {{"Idempotency-Key", ""}}, false},
        {std::nullopt, {}, false},
        {QByteArray(R"({"idempotencyKey":"k"})"), {}, true},
        {QByteArray(R"({"requestId":"r"})"), {}, true},
        {QByteArray(R"({"clientRequestId":" \n "})"), {}, false},
        {QByteArray(R"({"requestId":5})"), {}, false},
        {QByteArray(R"({"requestId":5,"idempotencyKey":"k"})"), {}, false},
        {QByteArray(R"({"nested":{"requestId":"r"}})"), {}, false},
        {QByteArray(R"([{"requestId":"r"}])"), {}, false},
        {QByteArray("garbage"), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.value_or("<none>").constData());
        EXPECT_EQ(RestService::isIdempotentRequest(c.body, c.headers), c.expected);
    }
}

TEST(RetryPolicy, JitterStaysWithinATenth)
{
    RestService service(BuildConfig{}, nullptr, "v", Clock::system());
    service.random = std::make_shared<SeededRandom>(42);
    // The tenth is taken in whole nanoseconds: 9 / 10 is 0, which leaves no room for jitter, while
    // 10 / 10 is 1 and gives 9, 10 or 11.
    EXPECT_EQ(service.jitteredDelay(9ns), 9ns);
    QSet<qint64> tens;
    for (int i = 0; i < 200; ++i) {
        tens.insert(service.jitteredDelay(10ns).count());
        const std::chrono::nanoseconds d = service.jitteredDelay(500ms);
        EXPECT_GE(d, 450ms);
        EXPECT_LE(d, 550ms);
    }
    EXPECT_EQ(tens, QSet<qint64>({9, 10, 11}));
}

TEST(RetryPolicy, PlanReadRule)
{
    const auto refreshing = SubjectPlanReadError::refreshing(12'000, std::nullopt);
    // Without a hint the delay doubles from 1 s and stops at 10 s, and jitter moves it by up to a
    // tenth. Attempt 2 gives 4 s, or 4400 ms at jitter 1; attempt 7 gives 10 s less 1 s; jitter -5
    // acts as -1, so 1 s becomes 900 ms.
    EXPECT_EQ(planReadRetryDelay(2, std::runtime_error("x"), 0), 4s);
    EXPECT_EQ(planReadRetryDelay(2, std::runtime_error("x"), 1), 4400ms);
    EXPECT_EQ(planReadRetryDelay(7, std::runtime_error("x"), -1), 9s);
    EXPECT_EQ(planReadRetryDelay(0, std::runtime_error("x"), -5), 900ms);
    // A refreshing error brings its own delay in milliseconds: 3000 gives 3 s on attempt 0 instead
    // of 1 s, and 12000 is cut to 10 s.
    EXPECT_EQ(planReadRetryDelay(1, refreshing, 0), 10s);
    EXPECT_EQ(planReadRetryDelay(0, SubjectPlanReadError::refreshing(3000, std::nullopt), 0), 3s);

    // Index 8 is the last that still gets a retry, even for an error that is retryable in itself.
    EXPECT_FALSE(planReadShouldRetry(refreshing, 9));
    EXPECT_TRUE(planReadShouldRetry(refreshing, 8));
    EXPECT_FALSE(planReadShouldRetry(SubjectPlanReadError::notConfigured(), 0));
    EXPECT_FALSE(planReadShouldRetry(CancellationError(), 0));
    EXPECT_TRUE(planReadShouldRetry(NetworkError(NetworkError::Code::notConnectedToInternet), 0));
    EXPECT_FALSE(planReadShouldRetry(NetworkError(NetworkError::Code::cancelled), 0));
    EXPECT_FALSE(planReadShouldRetry(HTTPError("HTTP 404", 404), 0));
    EXPECT_TRUE(planReadShouldRetry(HTTPError("HTTP 409", 409, QByteArray(R"({"retryable":true})")), 0));
    EXPECT_TRUE(planReadShouldRetry(HTTPError("no status"), 0));
    EXPECT_TRUE(planReadShouldRetry(HTTPError("HTTP 429", 429), 0));
    EXPECT_TRUE(planReadShouldRetry(SorvelError::network(), 0));
    EXPECT_FALSE(planReadShouldRetry(SorvelError::unauthorized(), 0));
}
