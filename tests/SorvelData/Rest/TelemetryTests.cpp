/*
 * Checks what the client reports about itself: slow requests, failed actions, the app launch and
 * narration highlights. The SlowRequestBeacon tests hand invented timings and headers to the
 * parsing and event rules. The Telemetry tests feed finished exchanges to the beacon, or reports
 * to the installed sinks, and read the JSON that reaches the loopback server. Posts from the
 * beacon and the sinks are detached, so the tests wait for them to arrive. The sinks belong to the
 * process and not to a fixture, hence the clearing after each test.
 */
#include "RestTestSupport.h"

#include "SorvelData/Telemetry/ClientTelemetry.h"
#include "SorvelData/Telemetry/SlowRequestBeacon.h"
#include "SorvelData/Telemetry/TelemetrySinks.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

using Ms = FractionalMilliseconds;

HttpReply responseWith(std::optional<QString> serverTiming, std::optional<QString> ray = std::nullopt)
{
    HttpReply reply;
    reply.statusCode = 200;
    // An absent value adds no header at all, which is a different case from a header with empty
    // text.
    if (serverTiming)
        reply.headers.append("server-timing", serverTiming->toUtf8());
    if (ray)
        reply.headers.append("CF-Ray", ray->toUtf8());
    return reply;
}

// Values are in milliseconds. An unmeasured part stays nullopt rather than 0, because the event
// rules fall back to unattributed time when the parts are unknown.
RequestTiming timing(double total, std::optional<double> queued, std::optional<double> ttfb,
                     std::optional<double> download, bool cached = false)
{
    const auto ms = [](std::optional<double> value) { return value ? std::optional<Ms>(Ms(*value)) : std::nullopt; };
    return {Ms(total), ms(queued), ms(ttfb), ms(download), cached};
}

QJsonObject bodyOf(const LoopbackRequest& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

// Waits until the server has `count` requests, then a little longer to see that no more come.
std::size_t settledCount(const LoopbackServer& server, std::size_t count)
{
    EXPECT_TRUE(server.waitForRequests(count));
    // The result is ignored because running into the 150 ms timeout is the good outcome here. The
    // count returned may exceed the one asked for, so callers must compare it.
    server.waitForRequests(count + 1, std::chrono::milliseconds(150));
    return server.requestCount();
}

} // namespace

TEST(SlowRequestBeacon, ParseServerTiming)
{
    // The first app entry with a dur gives the server time in milliseconds; entries with other
    // names are ignored. Text, negative, infinite and very large values give no result at all.
    struct Case {
        std::optional<QString> header;
        std::optional<double> expected;
    } cases[] = {
        {"cache;desc=hit, app;dur=123.4", 123.4},
        {"app;desc=x;dur=abc", std::nullopt},
        {"total;dur=50", std::nullopt},
        {"app, app;dur=7", 7},        // an "app" entry without dur is passed over
        {"app;desc=a, app;dur=8", 8},
        {"\tapp\t; dur=9", 9}, // pieces are trimmed of tabs and spaces
        {"app;dur=-1", std::nullopt},
        {"app;dur=90000000", std::nullopt},
        {"app;dur=inf", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.value_or("<none>").toStdString());
        const auto parsed = SlowRequestBeacon::parseServerTiming(c.header);
        EXPECT_EQ(parsed.has_value(), c.expected.has_value());
        if (parsed && c.expected) {
            EXPECT_DOUBLE_EQ(parsed->count(), *c.expected);
        }
    }
}

TEST(SlowRequestBeacon, WhichPartWasSlow)
{
    // Queue (3200.4 ms), wire (9000 - 100 = 8900 ms) and download (5000 ms) are all long here, and
    // the message names the queue, which takes precedence. Values are written as whole
    // milliseconds.
    auto event = SlowRequestBeacon::makeEvent("quiz/read", HTTPMethod::post, responseWith("app;dur=100", "ray-1"),
                                              timing(20'000, 3200.4, 9000, 5000));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->message, "slow before the request was sent");
    EXPECT_EQ(event->extra.queued, 3200);
    EXPECT_EQ(event->url, "/api/quiz/read");
    EXPECT_EQ(event->extra.ray, "ray-1");
    EXPECT_EQ(event->toJson().toObject().value("method"), "POST");

    // Wire time is ttfb minus the server's own time: 6000 - 500 = 5500. As the wire is known,
    // nothing is left unattributed.
    event = SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith("app;dur=500"), timing(7000, 1, 6000, 10));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->message, "slow on the wire between device and origin");
    EXPECT_EQ(event->extra.serverDur, 500);
    EXPECT_EQ(event->extra.wire, 5500);
    EXPECT_FALSE(event->extra.unattributed);

    event = SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith("app;dur=1000"),
                                         timing(9000, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->message, "slow outside the origin's measured work, unattributed");
    EXPECT_EQ(event->extra.unattributed, 8000);
    const QJsonObject extra = event->extra.toJson().toObject();
    // Absent values are left out of the JSON rather than written as null. QJsonObject returns its
    // keys sorted, so the order is fixed.
    EXPECT_EQ(QStringList(extra.keys()), QStringList({"cached", "serverDur", "total", "unattributed"}));
    EXPECT_FALSE(SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith(std::nullopt),
                                              timing(9000, std::nullopt, std::nullopt, std::nullopt)));

    // A slow ttfb, total or server time alone reports nothing.
    EXPECT_FALSE(SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith("app;dur=5000"),
                                              timing(9000, 10, 6000, 10)));
    // A cached reply never has server-derived values.
    event = SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith("app;dur=5"), timing(9000, 10, 10, 4000, true));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->message, "slow receiving the body after the first byte");
    // This tests presence, not value: an optional that holds 0 would fail it too.
    EXPECT_FALSE(event->extra.serverDur || event->extra.wire || event->extra.unattributed);
    EXPECT_TRUE(event->extra.cached);
    // Wire below zero is written as 0 when another part is slow.
    event = SlowRequestBeacon::makeEvent("e", HTTPMethod::get, responseWith("app;dur=3000"), timing(9000, 3500, 2900, 1));
    ASSERT_TRUE(event);
    // 2900 - 3000 gives -100, which is raised to 0; the report itself comes from the 3500 ms in
    // the queue.
    EXPECT_EQ(event->extra.wire, 0);
    EXPECT_EQ(event->message, "slow before the request was sent");
}

TEST(SlowRequestBeacon, RepeatedServerTimingLinesAreReadAsOne)
{
    // A proxy adds its own line before the origin's; HTTP reads repeated lines as one list.
    RestHarness h;
    h.api.respond("GET", "/api/t", 200, "{}", "application/json",
                  {{"Server-Timing", "cdn;dur=2"}, {"Server-Timing", "app;dur=5"}, {"cf-ray", "r1"}});
    const HttpReply reply = h.service().performRequest("t", HTTPMethod::get, {}, {}, {});
    // The lines are joined in the order received. Reading only the first, cdn, would find no app
    // entry and so no server time to subtract from ttfb, which below gives 6000 - 5 = 5995.
    EXPECT_EQ(reply.headers.combinedValue("server-timing"), QByteArray("cdn;dur=2, app;dur=5"));
    const auto event = SlowRequestBeacon::makeEvent("t", HTTPMethod::get, reply, timing(9000, 1, 6000, 1));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->extra.serverDur, 5);
    EXPECT_EQ(event->extra.wire, 5995);
    EXPECT_EQ(event->extra.ray, "r1");
}

class Telemetry : public ::testing::Test {
protected:
    RestHarness h;
    // Each test gets its own budget, so slow reports from one do not use up another's. It is built
    // from h, which must therefore be declared first.
    std::shared_ptr<ClientTelemetry> telemetry = ClientTelemetry::make(h.service(), std::make_shared<SlowReportBudget>());
    void TearDown() override
    {
        TelemetrySinks::clearAll();
        // Posts run detached and hold the telemetry; one still running when the process exits would
        // meet torn-down statics, so the test ends only after they have.
        const std::weak_ptr<ClientTelemetry> weak = telemetry;
        // The fixture's own reference has to go first, or the weak pointer could never expire. The
        // loop then waits up to 500 x 10 ms = 5 s for the posts.
        telemetry.reset();
        for (int i = 0; i < 500 && !weak.expired(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(weak.expired()) << "a detached post outlived the test";
    }

    void finished(const QString& endpoint, HTTPMethod method, std::optional<APIHost> host, const HttpReply& reply,
                  const RequestTiming& timing)
    {
        // Hands the beacon an exchange that never took place, so a test can claim seconds of delay
        // without spending them.
        telemetry->slowRequestBeacon()->exchangeFinished({endpoint, method, host, reply, timing});
    }
};

TEST_F(Telemetry, SlowReportsGoToClientLogWithinTheBudget)
{
    h.api.respond("POST", "/api/client-log", 204, "", "");
    const RequestTiming slow = timing(4000, 3500, 1, 1);
    const HttpReply response = responseWith(std::nullopt);
    // Four of the five slow exchanges must be passed over: the upload-files endpoint, the two with
    // an explicit host, and client-log itself, whose reports would otherwise produce reports of
    // their own. The last one, with no host, is posted.
    finished("upload-files", HTTPMethod::post, std::nullopt, response, slow);
    finished("plan", HTTPMethod::get, APIHost::same, response, slow);
    finished("x", HTTPMethod::get, APIHost::uploads, response, slow);
    finished("client-log", HTTPMethod::post, std::nullopt, response, slow);
    finished("plan/${id}", HTTPMethod::get, std::nullopt, response, slow);
    ASSERT_EQ(settledCount(h.api, 1), 1u);

    const auto posted = *h.api.lastRequest();
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.path, "/api/client-log");
    const QJsonObject payload = bodyOf(posted);
    EXPECT_EQ(payload.value("sessionId").toString(), clientLogSessionId());
    EXPECT_EQ(payload.value("appVersion").toString(), "test-1.0");
    const QJsonArray events = payload.value("events").toArray();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]["kind"], "slow");
    EXPECT_EQ(events[0]["endpoint"], "plan/${id}");
    EXPECT_EQ(events[0]["url"], "/api/plan/${id}");

    // One report is already spent, so these 11 bring the slow exchanges to 12, of which 10 are
    // posted in all. The server's count is not cleared in between.
    for (int i = 0; i < 11; ++i)
        finished("plan", HTTPMethod::get, std::nullopt, response, slow);
    EXPECT_EQ(settledCount(h.api, 10), 10u);
    EXPECT_EQ(telemetry->slowReportBudget()->reported(), SlowReportBudget::limit);
}

TEST_F(Telemetry, TheBeaconWatchesTheUserServiceWithoutKeepingTheTelemetry)
{
    h.api.respond("POST", "/api/client-log", 204, "", "");
    h.api.respond("GET", "/api/plan", 200, "{}");
    RestService service = h.service();
    service.observer = telemetry->slowRequestBeacon();
    service.get<EmptyResponse>("plan"); // a quick exchange reports nothing
    ASSERT_EQ(settledCount(h.api, 1), 1u);

    // A slow exchange seen through the service's own observer is reported.
    service.observer->exchangeFinished({"plan", HTTPMethod::get, std::nullopt, responseWith(std::nullopt),
                                        timing(4000, 3500, 1, 1)});
    ASSERT_EQ(settledCount(h.api, 2), 2u);
    EXPECT_EQ(h.api.lastRequest()->path, "/api/client-log");

    // Once the telemetry is gone, the service still works and nothing more is reported.
    std::weak_ptr<ClientTelemetry> weak = telemetry;
    // The service still holds the beacon here, so the telemetry can expire only if the beacon does
    // not own it. TearDown copes with the empty pointer, since a weak_ptr made from it counts as
    // expired at once.
    telemetry.reset();
    for (int i = 0; i < 200 && !weak.expired(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(weak.expired());
    service.observer->exchangeFinished({"plan", HTTPMethod::get, std::nullopt, responseWith(std::nullopt),
                                        timing(4000, 3500, 1, 1)});
    service.get<EmptyResponse>("plan");
    // Two requests from before plus this GET make three; a fourth would be a report from the
    // beacon.
    EXPECT_EQ(settledCount(h.api, 3), 3u);
}

TEST_F(Telemetry, FailureReportsAndLaunchReports)
{
    h.api.respond("POST", "/api/debug/fe-error", 500, R"({"error":"down"})");
    h.api.respond("POST", "/api/client-log", 200, "{}");
    ClientFailureReport report;
    report.feature = "quiz-complete.save";
    report.route = "QuizAttemptView";
    report.message = "m";
    report.status = 503;
    // The server answers 500, yet the call returns normally. It returns after the exchange, which
    // is why the count below is read without waiting, unlike for the launch report.
    EXPECT_NO_THROW(telemetry->postFrontendError(report));
    ASSERT_EQ(h.api.requestCount(), 1u); // a POST without idempotency key is sent once
    EXPECT_EQ(bodyOf(*h.api.lastRequest()), report.toJson().toObject());

    h.api.clearRequests();
    telemetry->reportLaunchMeasure({{"init", 5}, {"firstResponse", 40}, {"home", 90}}, true);
    ASSERT_TRUE(h.api.waitForRequests(1));
    const QJsonObject event = bodyOf(*h.api.lastRequest()).value("events").toArray().at(0).toObject();
    EXPECT_EQ(event.value("kind"), "measure");
    EXPECT_EQ(event.value("message"), "ios launch");
    EXPECT_EQ(event.value("extra").toObject(),
              QJsonObject({{"init", 5}, {"firstResponse", 40}, {"home", 90}, {"prewarmed", true}}));

    // No token: the post ends silently.
    RestService signedOut = h.service();
    signedOut.tokenProvider.reset();
    h.api.clearRequests();
    EXPECT_NO_THROW(ClientTelemetry::make(signedOut)->postFrontendError(report));
    EXPECT_EQ(h.api.requestCount(), 0u);
}

TEST_F(Telemetry, APostedFailureReportHoldsNoSecret)
{
    h.api.respond("POST", "/api/debug/fe-error", 204, "", "");
    // The result is kept in a variable for the whole test, as destroying it clears the sinks it
    // installed.
    TelemetrySinks sinks = TelemetrySinks::install(telemetry);
    const QByteArray body = R"({"error":"bad_request","email":"ada@example.com","note":"see me"})";
    // The error text repeats the whole body between two spaces. The body is cut out as one piece,
    // which leaves the double space in the message expected at the end.
    const HTTPError failure(QStringLiteral("Refused for ada@example.com: ") + QString::fromUtf8(body)
                                + QStringLiteral(" Authorization: Bearer sk_live_51HxYz"),
                            400, body);
    ClientFailureReport::report("quiz-complete.save", "QuizAttemptView", std::make_exception_ptr(failure),
                                "We could not reach grace@example.org", "set-1", std::nullopt, "quiz-1",
                                QMap<QString, QString>{{"idToken", "plain"}, {"detail", "token=abc123 from bob@example.net"}});
    ASSERT_TRUE(h.api.waitForRequests(1));
    const std::string sent = h.api.lastRequest()->body;
    // These values were planted in the body, the error text, the separate message and the context
    // map. The word plain does not look like a secret and has to go because of its key, idToken.
    for (const char* secret : {"ada@example.com", "grace@example.org", "bob@example.net", "sk_live_51HxYz", "abc123",
                               "plain", "see me"})
        EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
    const QJsonObject posted = bodyOf(*h.api.lastRequest());
    EXPECT_EQ(posted.value("status"), 400);
    EXPECT_EQ(posted.value("quizId"), "quiz-1");
    EXPECT_EQ(posted.value("message"), "Refused for <redacted>:  Authorization: Bearer <redacted>");
}

namespace {
// Answers 250 ms at every call, so each milestone in the launch report has an exact expected
// value.
struct FixedUptime final : ProcessUptime {
    std::optional<std::chrono::milliseconds> sinceStart() const override { return std::chrono::milliseconds(250); }
};
} // namespace

// The only test of this program that starts the launch trace, which is one per process.
TEST_F(Telemetry, TheLaunchIsReportedOnceToTheClientLog)
{
    h.api.respond("POST", "/api/client-log", 204, "", "");
    h.api.respond("GET", "/api/plan", 200, "{}");
    TelemetrySinks sinks = TelemetrySinks::install(telemetry);
    LaunchTrace::setProcessUptime(std::make_shared<FixedUptime>());
    LaunchTrace::begin();
    RestService service = h.service();
    // The firstResponse milestone is not marked by hand: it comes from the GET that the beacon
    // observes.
    service.observer = telemetry->slowRequestBeacon();
    service.get<EmptyResponse>("plan"); // the first response from the API host
    LaunchTrace::mark(LaunchTrace::Milestone::homeCached);
    LaunchTrace::mark(LaunchTrace::Milestone::home);
    // A repeated milestone and a further response must not send a second report.
    LaunchTrace::mark(LaunchTrace::Milestone::home);
    service.get<EmptyResponse>("plan");
    // The uptime source is process-wide and is taken out before the first ASSERT, which could end
    // the test early.
    LaunchTrace::setProcessUptime(nullptr);

    std::vector<LoopbackRequest> posts;
    // Two GETs and one post make three. The post is detached, so its place among them is not fixed
    // and it is picked out by path.
    settledCount(h.api, 3);
    for (const LoopbackRequest& request : h.api.requests())
        if (request.path == "/api/client-log")
            posts.push_back(request);
    ASSERT_EQ(posts.size(), 1u);
    const QJsonObject event = bodyOf(posts[0]).value("events").toArray().at(0).toObject();
    EXPECT_EQ(event.value("message"), "ios launch");
    EXPECT_EQ(event.value("extra").toObject(), QJsonObject({{"init", 250}, {"firstResponse", 250}, {"homeCached", 250},
                                                            {"home", 250}, {"prewarmed", false}}));
}

TEST_F(Telemetry, SinksAreReplacedAndClearedWithTheSession)
{
    RestHarness second;
    h.api.respond("*", "/api/debug/fe-error", 200, "{}");
    h.api.respond("*", "/api/client-log", 200, "{}");
    second.api.respond("*", "/api/debug/fe-error", 200, "{}");
    second.api.respond("*", "/api/client-log", 200, "{}");
    ClientFailureReport report;
    report.feature = "f";

    // A script with one answer repeats it on every call, so each post of the first session carries
    // user-1.
    auto firstTokens = std::make_shared<ScriptedTokenProvider>(QList<std::optional<QString>>{"user-1"});
    std::weak_ptr<TokenProvider> firstWeak = firstTokens;
    // The provider is moved into the service and only the weak pointer stays here; the unique_ptr
    // lets the test end the first installation at a chosen moment.
    auto first = std::make_unique<TelemetrySinks>(
        TelemetrySinks::install(ClientTelemetry::make(h.service(std::move(firstTokens)))));
    EXPECT_TRUE(clientFailureReportSink().deliver(report));
    ASSERT_TRUE(h.api.waitForRequests(1));
    EXPECT_EQ(h.api.lastRequest()->header("Authorization"), "Bearer user-1");

    // A new user's installation replaces the first; the first session's late clear leaves it alone.
    TelemetrySinks secondSinks = TelemetrySinks::install(ClientTelemetry::make(second.service()));
    first.reset();
    // This would return false if the first session's clear had removed whatever was installed.
    EXPECT_TRUE(clientFailureReportSink().deliver(report));
    // The values are segments, captions, placed and missed; the fifth is absent and so has no key
    // in the posted extra.
    EXPECT_TRUE(NarrationHighlightSummary::sink().deliver({4, 1, 3, 1, std::nullopt}));
    ASSERT_TRUE(second.api.waitForRequests(2));
    EXPECT_EQ(settledCount(h.api, 1), 1u);
    // Guards against a loop that finds no client-log post and so checks nothing.
    bool sawNarration = false;
    for (const auto& request : second.api.requests()) {
        if (request.path != "/api/client-log")
            continue;
        const QJsonObject event = bodyOf(request).value("events").toArray().at(0).toObject();
        EXPECT_EQ(event.value("message"), "narration.highlight.summary");
        EXPECT_EQ(event.value("extra").toObject(), QJsonObject({{"segments", 4}, {"captions", 1}, {"placed", 3}, {"missed", 1}}));
        sawNarration = true;
    }
    EXPECT_TRUE(sawNarration);

    // Once the first user's work is done, nothing holds their service (and token provider).
    for (int i = 0; i < 200 && !firstWeak.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The provider expires only after the sinks, the telemetry, its service and the detached post
    // have all let go.
    EXPECT_TRUE(firstWeak.expired());

    // Clearing takes out all three sinks, and deliver then returns false instead of throwing.
    secondSinks.clear();
    EXPECT_FALSE(clientFailureReportSink().isInstalled());
    EXPECT_FALSE(NarrationHighlightSummary::sink().isInstalled());
    EXPECT_FALSE(LaunchTrace::sink().isInstalled());
    EXPECT_FALSE(clientFailureReportSink().deliver(report));

    TelemetrySinks third = TelemetrySinks::install(ClientTelemetry::make(second.service()));
    TelemetrySinks::clearAll();
    EXPECT_FALSE(clientFailureReportSink().isInstalled());
}
