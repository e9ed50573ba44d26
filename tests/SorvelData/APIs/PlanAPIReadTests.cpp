/*
 * Exercises the plan read from request to result: its two forms, the cache behind If-None-Match,
 * the availability replies, and the retries with their waits. Most tests let the loopback planner
 * answer from its stored plan and script single replies where a fault is needed. Waits go to a
 * manual clock that records them, so the back-off can be compared exactly. The last two tests
 * leave the server out and check the retry rounding and the cache alone.
 */
#include "PlanApiTestSupport.h"

#include "SorvelData/APIs/PlanReadCache.h"

#include <cmath>
#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Keeps the given order, and an empty list gives an empty array.
QJsonArray tasks(std::initializer_list<const char*> ids)
{
    QJsonArray out;
    for (const char* id : ids)
        out.append(LoopbackPlannerServer::task(id));
    return out;
}

// Lists the waits that were asked for, in order, since this clock was made. A test that needs only
// its own waits has to install a new clock first.
QList<milliseconds> sleepsOf(const ManualClock& clock)
{
    QList<milliseconds> sleeps;
    for (const auto sleep : clock.requestedSleeps())
        sleeps.append(std::chrono::duration_cast<milliseconds>(sleep));
    return sleeps;
}

struct PlanRead : PlanApiTest {
    void SetUp() override { planner.putPlan("s", LoopbackPlannerServer::snapshot("s", tasks({"t1", "t2"}))); }

    // For reads that may wait: the clock is moved on while the fetch runs, and the result is
    // reduced to its outcome text. Tests that need the snapshot itself call fetchPlan directly,
    // which suits only replies that cause no wait.
    std::string read(bool projectionOnly = false)
    {
        return runAdvancingClock(*h.clock, [&] { return outcome([&] { api.fetchPlan("s", projectionOnly); }); });
    }
};

} // namespace

TEST_F(PlanRead, ReadsEitherFormInTheDeviceTimeZone)
{
    // The slash in the id must become %2F in the path, or it would split the segment, while the
    // slash of the time zone stays as it is in the query.
    planner.putPlan("s/1", LoopbackPlannerServer::snapshot("s/1", tasks({"t1", "t2"})));
    // The stored plan has two tasks in both rows; the projection comes back with none of them.
    const struct {
        bool projectionOnly;
        std::string target;
        qsizetype tasks;
    } cases[] = {
        {false, "/api/flashcard-set/s%2F1/plan?timeZone=Etc/GMT%2B5&hydrate=true", 2},
        {true, "/api/flashcard-set/s%2F1/plan?timeZone=Etc/GMT%2B5&projectionOnly=true", 0},
    };
    for (const auto& c : cases) {
        const PlanSnapshotReadResult result = api.fetchPlan("s/1", c.projectionOnly);
        EXPECT_EQ(last().method, "GET");
        EXPECT_EQ(last().target, c.target);
        EXPECT_EQ(last().header("X-Planner-Protocol"), "5");
        // Stops here if there is no snapshot, because the next line dereferences it.
        ASSERT_TRUE(result.snapshot);
        EXPECT_EQ(result.snapshot->tasks.size(), c.tasks);
        EXPECT_EQ(result.progressResetGeneration, 0);
        EXPECT_FALSE(result.availability);
    }

    // No plan at all: the empty result, at once.
    planner.removePlan("s/1");
    h.api.clearRequests();
    EXPECT_EQ(api.fetchPlan("s/1", false), PlanSnapshotReadResult{});
    // A missing plan is a final answer, so it is not retried.
    EXPECT_EQ(h.api.requestCount(), 1u);

    // A path id the road refuses fails before anything is sent, without waiting to retry.
    h.api.clearRequests();
    EXPECT_THROW(api.fetchPlan("..", false), HTTPError);
    EXPECT_EQ(h.api.requestCount(), 0u);
    EXPECT_TRUE(h.clock->requestedSleeps().isEmpty());
}

TEST_F(PlanRead, AnUnchangedPlanIsAnsweredFromTheCache)
{
    const auto first = api.fetchPlan("s", false);
    EXPECT_FALSE(last().hasHeader("If-None-Match"));
    // The quotes are part of the tag. The seeded plan stands at revision 2, and storing another
    // plan below moves it to 3.
    const std::string etag = "\"r" + std::to_string(2) + "\"";

    // The server matches the tag and answers 304 with no body.
    EXPECT_EQ(api.fetchPlan("s", false), first);
    EXPECT_EQ(last().header("If-None-Match"), etag);
    // The reply before this one was a 304 the planner chose itself by matching the tag. This one
    // is scripted, and the cached result has to come back just the same.
    planner.failNext("GET", ".*/plan", {Fault::answer(304)});
    EXPECT_EQ(api.fetchPlan("s", false), first);

    // A changed plan comes back whole and replaces the entry.
    planner.putPlan("s", LoopbackPlannerServer::snapshot("s", tasks({"t1"})));
    EXPECT_EQ(api.fetchPlan("s", false).snapshot->tasks.size(), 1);
    // The read that fetched the new plan still sent the old tag, since the cache learns of a
    // change only from the reply. The read after it sends the new one.
    EXPECT_EQ(last().header("If-None-Match"), etag);
    api.fetchPlan("s", false);
    EXPECT_EQ(last().header("If-None-Match"), "\"r3\"");

    // A reply without a tag removes the entry: the next read is unconditional.
    const auto envelope = QJsonObject{{"snapshot", planner.subject("s")["plan"].toObject()}};
    planner.failNext("GET", ".*/plan", {Fault::answer(200, json::toCompactJson(envelope).toStdString())});
    // This read gets the scripted reply without a tag and so drops the entry; the one after it
    // shows the effect.
    api.fetchPlan("s", false);
    api.fetchPlan("s", false);
    EXPECT_FALSE(last().hasHeader("If-None-Match"));
}

TEST_F(PlanRead, CachedReadsStayWithTheirSessionAndTheirForm)
{
    // A projection must never answer a hydrated read: the hydrated read is unconditional.
    api.fetchPlan("s", true);
    const auto hydrated = api.fetchPlan("s", false);
    EXPECT_FALSE(last().hasHeader("If-None-Match"));
    EXPECT_EQ(hydrated.snapshot->tasks.size(), 2);
    api.fetchPlan("s", false);
    EXPECT_TRUE(last().hasHeader("If-None-Match"));
    // The hydrated read has taken the place of the earlier projection, so going back to the
    // projection is unconditional as well. A subject keeps one entry at a time, in one form.
    EXPECT_TRUE(api.fetchPlan("s", true).snapshot->tasks.isEmpty());
    EXPECT_FALSE(last().hasHeader("If-None-Match"));

    // Another session (a new sign-in) never sends or sees the first one's entry.
    const PlanAPI nextUser = makeApi();
    nextUser.fetchPlan("s", true);
    EXPECT_FALSE(last().hasHeader("If-None-Match"));
    // The first session's projection entry must have outlived the other session's read of the same
    // subject and form.
    api.fetchPlan("s", true);
    EXPECT_TRUE(last().hasHeader("If-None-Match"));
}

TEST_F(PlanRead, A304WhoseEntryWentMeanwhileFailsWithoutRetry)
{
    api.fetchPlan("s", false);
    // The hook runs after the request has left with its tag and before the reply is handled.
    // Removing the entry at that moment leaves the 304 with nothing to stand for.
    planner.setFaultHook([this](const LoopbackRequest&) {
        PlanReadCache::shared().remove(api.rest.tokenProvider, "s");
        return Fault::answer(304);
    });
    h.api.clearRequests();
    EXPECT_EQ(read(), "HTTPError 304 HTTP 304");
    EXPECT_EQ(h.api.requestCount(), 1u);
}

TEST_F(PlanRead, AvailabilityRepliesFollowTheContractExactly)
{
    // Begins with a reply that keeps the contract for the given status and alters only the listed
    // members, so an invalid row fails for that reason alone.
    const auto plainFrom = [](const char* status, std::initializer_list<std::pair<const char*, QJsonValue>> changes) {
        return withChanges(LoopbackPlannerServer::availability(status), changes);
    };
    // Stands for taking the member out, which differs from setting it to null.
    const QJsonValue none = QJsonValue::Undefined;
    const std::string invalid = "DecodingError Invalid plan availability response";
    // A building reply needs a poll above zero, and an unplanned one must not carry any. A reply
    // whose status is not one of the four is not held to the contract: "paused" passes without an
    // availability, unless its planState is "not_configured", which ends the read.
    const struct {
        const char* name;
        QJsonObject reply;
        std::string outcome;
        std::optional<PlanReadAvailability> availability;
    } cases[] = {
        {"unplanned", plainFrom("unplanned", {}), "ok", PlanReadAvailability::unplanned},
        {"setup required", plainFrom("setup_required", {}), "ok", PlanReadAvailability::setupRequired},
        {"building", plainFrom("building", {}), "ok", PlanReadAvailability::building},
        {"material required", plainFrom("material_required", {}), "ok", PlanReadAvailability::materialRequired},
        {"another contract", plainFrom("building", {{"served", "v2"}}), invalid, {}},
        {"with a plan", plainFrom("building", {{"snapshot", LoopbackPlannerServer::snapshot("s", {})}}), invalid, {}},
        {"building without a poll", plainFrom("building", {{"nextPollAfterMs", 0}}), invalid, {}},
        {"building, poll absent", plainFrom("building", {{"nextPollAfterMs", none}}), invalid, {}},
        {"unplanned with a poll", plainFrom("unplanned", {{"nextPollAfterMs", 10}}), invalid, {}},
        {"retryable absent", plainFrom("unplanned", {{"retryable", none}}), invalid, {}},
        {"negative generation", plainFrom("unplanned", {{"progressResetGeneration", -1}}), invalid, {}},
        {"reset pending", plainFrom("unplanned", {{"resetProjectionPending", true}}), invalid, {}},
        {"reset wait", plainFrom("unplanned", {{"resetProjectionRetryAfterMs", 0}}), invalid, {}},
        {"wrong action", plainFrom("unplanned", {{"action", "wait"}}), invalid, {}},
        {"wrong plan state", plainFrom("setup_required", {{"planState", "building"}}), invalid, {}},
        {"not configured", QJsonObject{{"planState", "not_configured"}}, "notConfigured", {}},
        {"other status, not configured", QJsonObject{{"status", "paused"}, {"planState", "not_configured"}},
         "notConfigured", {}},
        {"other status", QJsonObject{{"status", "paused"}, {"nextPollAfterMs", 7}}, "ok", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        planner.putAvailability("s", c.reply);
        h.api.clearRequests();
        // Made anew for each row, so a fetch that throws leaves the availability empty, as the
        // invalid rows expect.
        PlanSnapshotReadResult result;
        EXPECT_EQ(outcome([&] { result = api.fetchPlan("s", false); }), c.outcome);
        EXPECT_EQ(result.availability, c.availability);
        // Neither a broken contract nor a plan still being built is retried within the call.
        EXPECT_EQ(h.api.requestCount(), 1u);
    }
    planner.putAvailability("s", plainFrom("building", {{"nextPollAfterMs", 5000}}));
    // The poll time is handed to the caller, and the read itself does not wait for it.
    EXPECT_EQ(api.fetchPlan("s", false).nextPollAfterMilliseconds, 5000);
    EXPECT_TRUE(h.clock->requestedSleeps().isEmpty());
}

TEST_F(PlanRead, RefusalsAndRefreshCodesMapToPlanReadErrors)
{
    // Fixes each wait at 5 ms, even where a reply asks for 2 seconds, as the check after the loop
    // confirms.
    api.planReadRetryDelayOverrideNanoseconds = milliseconds(5);
    const std::string retired = "HTTPError 426 Update Sorvel to continue studying. Your saved answers remain on this device.";
    // Ten requests are the first attempt and nine retries. A "refreshing" outcome names the wait
    // in milliseconds and then the reset generation, with a dash for none, so retryAfterSeconds 2
    // shows as 2000. In a 200 reply retryable false ends the read as "ok"; in a refusal it has no
    // effect. A 500 is retried, while 400, 426 and unreadable or empty bodies are not.
    const struct {
        const char* name;
        int status;
        std::string body;
        std::string outcome;
        std::size_t requests;
    } cases[] = {
        {"refreshing reply", 200, R"({"code":"plan_refreshing","retryAfterSeconds":2})", "refreshing 2000 -", 10},
        {"refresh not retryable", 200, R"({"state":"progress_reset_incomplete","retryable":false})", "ok", 1},
        {"refreshing refusal", 503, R"({"code":"planner_rebuilding","progressResetGeneration":3})", "refreshing - 3", 10},
        {"refusal's retryable ignored", 409, R"({"state":"plan_refreshing","retryable":false})", "refreshing - -", 10},
        {"not configured refusal", 503, R"({"planState":"not_configured"})", "notConfigured", 1},
        {"app retired", 426, R"({"code":"planner_protocol_retired"})", retired, 1},
        {"server failure", 500, "{}", "HTTPError 500 HTTP 500", 10},
        {"bad request", 400, "{}", "HTTPError 400 HTTP 400", 1},
        {"unreadable", 200, "[", "HTTPError 200 Decode failed: ", 1},
        {"empty", 200, "",
         "HTTPError 200 Empty response body for GET flashcard-set/${flashcardSetId}/plan?timeZone=${timeZone}&hydrate=${hydrate}",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(c.status, c.body);
        h.api.clearRequests();
        const std::string got = read();
        EXPECT_EQ(got.substr(0, c.outcome.size()), c.outcome);
        EXPECT_EQ(h.api.requestCount(), c.requests);
    }
    // The fixed wait replaces the back-off for every retry.
    for (const auto sleep : sleepsOf(*h.clock))
        EXPECT_EQ(sleep, milliseconds(5));
}

TEST_F(PlanRead, RetriesFollowTheBackOffCurve)
{
    // Waits start at one second, double, and stop at ten, with up to a tenth added or taken off.
    // The cap applies before and after the jitter: the fifth wait of 16 s becomes 10 s, then 9 s
    // at the lowest draw, while the highest would give 11 s and is cut to 10 s. A hint of 1500.5
    // ms rounds to 1501 and lifts only the first wait, since the second is 2000 already.
    const struct {
        double unit; // 0 draws jitter -1, 0.5 none, 1 draws +1
        const char* hint;
        QList<milliseconds> sleeps;
    } cases[] = {
        {0.5, "", {1000ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms}},
        {0.0, "", {900ms, 1800ms, 3600ms, 7200ms, 9000ms, 9000ms, 9000ms, 9000ms, 9000ms}},
        {1.0, "", {1100ms, 2200ms, 4400ms, 8800ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms}},
        // The server's hint raises a wait, never above ten seconds.
        {0.5, R"(,"retryAfterMs":1500.5)", {1501ms, 2000ms, 4000ms, 8000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms}},
        {0.5, R"(,"retryAfterMs":60000)", {10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms, 10000ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        api.rest.random = std::make_shared<FixedRandom>(c.unit);
        answerAll(200, std::string(R"({"code":"plan_refreshing")") + c.hint + "}");
        // A new clock gives each row an empty record of waits. The api must be handed the same
        // one, or it would go on waiting on the old clock.
        h.clock = std::make_shared<ManualClock>();
        api.rest.clock = h.clock;
        EXPECT_EQ(read().rfind("refreshing", 0), 0u);
        EXPECT_EQ(sleepsOf(*h.clock), c.sleeps);
    }

    // A refresh that ends in time gives the plan; the time zone is asked again for every request.
    int asked = 0;
    // Gives another zone from the second call on, so the first and last targets show whether the
    // zone is read once or per request.
    api.currentTimeZoneId = [&asked] { return ++asked == 1 ? QStringLiteral("Etc/GMT+5") : QStringLiteral("Europe/Berlin"); };
    planner.setFaultHook({});
    // Queues two failures of different kinds, after which the planner's own plan ends the read.
    // That makes three requests with two waits.
    planner.failNext("GET", ".*/plan", {Fault::answer(503, R"({"code":"planner_rebuilding"})"), Fault::answer(502)});
    h.clock = std::make_shared<ManualClock>();
    api.rest.clock = h.clock;
    h.api.clearRequests();
    EXPECT_EQ(read(), "ok");
    EXPECT_EQ(h.api.requestCount(), 3u);
    EXPECT_NE(h.api.requests().front().target.find("timeZone=Etc/GMT%2B5"), std::string::npos);
    EXPECT_NE(last().target.find("timeZone=Europe/Berlin"), std::string::npos);
    // The curve starts over at one second for a new read, and both kinds of failure advance it.
    // The waits are exact because the last table row left the random source at 0.5, which means no
    // jitter.
    EXPECT_EQ(sleepsOf(*h.clock), (QList<milliseconds>{1000ms, 2000ms}));
}

TEST(PlanReadRetryAfter, MillisecondsFirstRoundedHalfAwayFromZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Milliseconds win whenever they are given, even if unusable: -1 with 2 seconds gives no wait
    // rather than 2000, and a NaN hides the seconds likewise. The value 1e19 lies beyond the
    // largest qint64, about 9.2e18, and so gives none instead of overflowing.
    const struct {
        std::optional<double> ms;
        std::optional<double> seconds;
        std::optional<qint64> expected;
    } cases[] = {
        {1500.5, std::nullopt, 1501}, {std::nullopt, 2, 2000},  {-1, 2, std::nullopt},  {0.5, std::nullopt, 1},
        {2.4, 9, 2},                   {infinity, std::nullopt, std::nullopt},           {std::nan(""), 1, std::nullopt},
        {1e19, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlanAPI::retryAfter(c.ms, c.seconds), c.expected);
}

TEST(PlanReadCache, EntriesAreBoundedByReplyBytesAndEndWithTheirSession)
{
    // A cache of its own, so the entries here do not mix with the shared one that the reads use.
    PlanReadCache cache;
    auto session = FunctionTokenProvider::make({});
    // The division rounds down, so three such entries fit within the limit and a fourth forces one
    // out.
    const qsizetype third = PlanReadCache::totalCostLimit / 3;
    cache.store(session, "a", {"\"a\"", {}, false}, third);
    cache.store(session, "b", {"\"b\"", {}, false}, third);
    // The lookup itself changes the order of eviction. Without it a would be the oldest entry and
    // would go instead of b when d is stored.
    EXPECT_TRUE(cache.lookup(session, "a")); // a is now the most recently used
    cache.store(session, "c", {"\"c\"", {}, false}, third);
    cache.store(session, "d", {"\"d\"", {}, false}, third);
    EXPECT_TRUE(cache.lookup(session, "a"));
    EXPECT_FALSE(cache.lookup(session, "b"));
    EXPECT_LE(cache.totalCost(), PlanReadCache::totalCostLimit);

    // Too large to keep at all; the older entry of the subject goes too.
    cache.store(session, "a", {"\"big\"", {}, false}, PlanReadCache::totalCostLimit + 1);
    EXPECT_FALSE(cache.lookup(session, "a"));

    // Another session sees nothing; an ended session's entries are dropped at the next store.
    auto other = FunctionTokenProvider::make({});
    // Entry c is still held for the first session at this point, so the miss comes from the
    // session and not from eviction.
    EXPECT_FALSE(cache.lookup(other, "c"));
    // Gives up the test's reference to the provider. The cache must not keep the provider alive
    // itself, or the old entries would never count as ended.
    session.reset();
    cache.store(other, "x", {"\"x\"", {}, true}, 1);
    // The cost of 1 belongs to x alone, so what was left of the first session has been removed
    // from the total too.
    EXPECT_EQ(cache.totalCost(), 1);
}
