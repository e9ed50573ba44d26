/*
 * Runs the plan calls for tasks, artifacts, schedules and resets against a loopback planner,
 * checking the request each one sends and the value or error each reply becomes. SetUp seeds
 * subject "s" with the tasks, source and pages that the tables name. answerAll puts a fixed answer
 * in front of the planner, and it stays until setFaultHook({}) clears it, so the order of steps
 * within a test matters. Errors are compared as text: outcome runs a call and gives "ok" or the
 * error's type, status and message.
 */
#include "PlanApiTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The two units split file h1 into pages 1 to 4 and 5 to 9 without a gap, so a page number decides
// which unit an activity touches.
const QJsonObject coverage{
    {"files", QJsonArray{QJsonObject{{"fileHash", "h1"},
                                     {"units", QJsonArray{QJsonObject{{"id", "u1"}, {"pageStart", 1}, {"pageEnd", 4}},
                                                          QJsonObject{{"id", "u2"}, {"pageStart", 5}, {"pageEnd", 9}}}}}}}};

// The ids seeded here (s, t1, t2, src, h1, h/1) are the ones the tables below use. Renaming one
// breaks the rows that expect "ok".
struct PlanEndpoints : PlanApiTest {
    void SetUp() override
    {
        planner.putPlan("s", LoopbackPlannerServer::snapshot(
                                 "s", QJsonArray{LoopbackPlannerServer::task("t1"), LoopbackPlannerServer::task("t2")}));
        planner.putSources("s", QJsonArray{LoopbackPlannerServer::source("src", "h1", 300)});
        planner.putCoverageUnits("s", coverage);
        // The slash in the file hash is deliberate input for the by-page row, which checks that it
        // reaches the query unescaped.
        planner.putNarrationPage("s", "h/1", 0, QJsonObject{{"status", "ready"}});
        planner.putPlannerToday(QJsonObject{{"date", "2026-01-05"}});
    }
};

// Only the page varies. The state is not set here, yet the sent body is expected to hold
// "state":"started".
CoverageActivityRequest pageView(qint64 page)
{
    return {CoverageActivityPageView{.fileHash = "h1", .pageNumber = page, .occurredAt = "2026-01-05T12:00:00.000Z"}};
}

// The activity id is derived from the unit, so two reports for one unit carry the same id. Without
// an observed generation the member is left out of the body; 0 is a real value and not the same as
// none.
PlanActivityRequest sectionRead(const QString& unitId, std::optional<qint64> observedGeneration = std::nullopt)
{
    return {PlanSectionRead{.activityId = "a-" + unitId,
                            .fileHash = "h1",
                            .unitId = unitId,
                            .observedProgressResetGeneration = observedGeneration}};
}

} // namespace

TEST_F(PlanEndpoints, EveryEndpointSendsItsPathQueryAndBody)
{
    const CompletePlanTaskInput done{{.status = "done", .completedAt = "2026-01-05T11:00:00Z"}};
    // Must equal the instant the fixture's clock shows, because the two start calls stamp their
    // bodies with it as clientStartedAt.
    const std::string now = "2026-01-05T12:00:00Z";
    const struct {
        const char* name;
        // Takes the subject id as an argument so that the same row can run with "s" and again with
        // "..". Rows for the planner home and today ignore it.
        std::function<void(const QString&)> call;
        std::string method;
        // Escapes are compared literally. The done-today call sends the zone as Etc%2FGMT%2B5,
        // while the home and today calls leave the slash as it is; the plus sign is escaped in all
        // of them.
        std::string target; // "{id}" stands for the subject
        std::string body;
    } cases[] = {
        {"planner home", [&](const QString&) { api.fetchPlannerHome("2026-01-05", "Etc/GMT+5"); }, "GET",
         "/api/planner/home?date=2026-01-05&timeZone=Etc/GMT%2B5", "<none>"},
        {"planner home, no values", [&](const QString&) { api.fetchPlannerHome({}, {}); }, "GET",
         "/api/planner/home?date=&timeZone=", "<none>"},
        {"planner today", [&](const QString&) { api.fetchPlannerToday("Etc/GMT+5"); }, "GET",
         "/api/planner/today?timeZone=Etc/GMT%2B5", "<none>"},
        {"done today", [&](const QString& id) { api.fetchDoneToday(id); }, "GET",
         "/api/flashcard-set/{id}/plan/done-today?timeZone=Etc%2FGMT%2B5", "<none>"},
        {"complete", [&](const QString& id) { api.tasks().completeTask(id, "t1", done); }, "POST",
         "/api/flashcard-set/{id}/plan/tasks/t1/complete", R"({"completedAt":"2026-01-05T11:00:00Z","status":"done"})"},
        {"skip", [&](const QString& id) { api.tasks().skipTask(id, "t2", 0); }, "POST", "/api/flashcard-set/{id}/plan/tasks/t2/skip",
         R"({"evidence":{},"observedProgressResetGeneration":0,"status":"skipped"})"},
        {"start", [&](const QString& id) { api.tasks().startTask(id, "t1", std::nullopt); }, "POST",
         "/api/flashcard-set/{id}/plan/tasks/t1/start", R"({"clientSource":"iosPlanAPI","clientStartedAt":")" + now + "\"}"},
        {"start next", [&](const QString& id) { api.tasks().startNext(id, std::nullopt); }, "POST",
         "/api/flashcard-set/{id}/plan/start-next", R"({"clientSource":"iosPlanAPI","clientStartedAt":")" + now + "\"}"},
        {"coverage units", [&](const QString& id) { api.artifacts().fetchCoverageUnits(id); }, "GET",
         "/api/flashcard-set/{id}/coverage/units", "<none>"},
        {"coverage activity", [&](const QString& id) { api.artifacts().reportCoverageActivity(id, pageView(2)); }, "POST",
         "/api/flashcard-set/{id}/coverage/activity",
         R"({"fileHash":"h1","occurredAt":"2026-01-05T12:00:00.000Z","pageNumber":2,"state":"started","type":"page_view"})"},
        {"plan activity", [&](const QString& id) { api.artifacts().reportPlanActivity(id, sectionRead("u2")); }, "POST",
         "/api/flashcard-set/{id}/plan/activity", R"({"activityId":"a-u2","fileHash":"h1","type":"section_read","unitId":"u2"})"},
        {"plan structure", [&](const QString& id) { api.schedules().fetchPlanStructure(id); }, "GET",
         "/api/flashcard-set/{id}/plan/structure", "<none>"},
        {"section structure", [&](const QString& id) { api.schedules().fetchSectionStructure(id); }, "GET",
         "/api/flashcard-set/{id}/plan/structure", "<none>"},
        {"focus save", [&](const QString& id) { api.schedules().saveStudyFocuses(id, {}); }, "PUT", "/api/flashcard-set/{id}/plan/focuses",
         R"({"focuses":[]})"},
        {"section save",
         [&](const QString& id) {
             // A cleared patch is sent as an explicit null, here "suspended":null, whereas a patch
             // that was never set is left out, as the empty one in the source row below shows.
             api.schedules().saveSectionSchedule(id, {sectionPatch(1, 3, "2026-02-01", SchedulePatch<bool>::clear())});
         },
         "PUT", "/api/flashcard-set/{id}/plan/section-schedule",
         R"({"sections":[{"end":3,"finishBy":"2026-02-01","sourceId":"src","start":1,"suspended":null}]})"},
        {"source save",
         [&](const QString& id) { api.schedules().saveSourceSchedule(id, filePatch("src", {}, SchedulePatch<QString>::set("2026-03-01"))); },
         "PUT", "/api/flashcard-set/{id}/plan/source-schedule", R"({"sources":[{"buriedUntil":"2026-03-01","sourceId":"src"}]})"},
        {"quiz artifact", [&](const QString& id) { api.artifacts().fetchTaskQuizArtifact(id, "t1"); }, "GET",
         "/api/flashcard-set/{id}/plan/tasks/t1/artifacts/quiz", "<none>"},
        {"quiz prepare", [&](const QString& id) { api.artifacts().prepareTaskQuizArtifact(id, "t1", {.reason = "launch"}); }, "POST",
         "/api/flashcard-set/{id}/plan/tasks/t1/artifacts/quiz/prepare", R"({"reason":"launch"})"},
        {"narration artifact", [&](const QString& id) { api.artifacts().fetchTaskNarrationArtifact(id, "t1"); }, "GET",
         "/api/flashcard-set/{id}/plan/tasks/t1/artifacts/narration", "<none>"},
        {"narration prepare", [&](const QString& id) { api.artifacts().prepareTaskNarrationArtifact(id, "t1", {}); }, "POST",
         "/api/flashcard-set/{id}/plan/tasks/t1/artifacts/narration/prepare", "{}"},
        {"narration prepare, no force", [&](const QString& id) { api.artifacts().prepareTaskNarrationArtifact(id, "t1", {.force = false}); },
         "POST", "/api/flashcard-set/{id}/plan/tasks/t1/artifacts/narration/prepare", R"({"force":false})"},
        {"narration by page", [&](const QString& id) { api.artifacts().fetchNarrationByPage(id, "h/1", 0); }, "GET",
         "/api/flashcard-set/{id}/plan/narration/by-page?fileHash=h/1&pageIndex=0", "<none>"},
        {"recompute", [&](const QString& id) { api.recomputePlan(id, false, false); }, "POST",
         "/api/flashcard-set/{id}/plan/recompute", R"({"force":false,"preserveTodayTasks":false})"},
        {"reset", [&](const QString& id) { api.resetProgress(id, "op-1"); }, "POST",
         "/api/flashcard-set/{id}/plan/reset-progress", R"({"clientOperationId":"op-1"})"},
        {"more", [&](const QString& id) { api.requestMoreTasks(id); }, "POST", "/api/flashcard-set/{id}/plan/more", "<none>"},
        {"settings",
         [&](const QString& id) {
             // The subject travels in the body rather than the path. The revision 0 is still sent,
             // and the call adds "version":1 by itself.
             api.schedules().updateLearningPlanSettings({.setId = id, .expectedPlannerInputRevision = 0, .targetNewCardsPerDay = 20});
         },
         "POST", "/api/learning-plan-config",
         R"({"expectedPlannerInputRevision":0,"setId":"{id}","targetNewCardsPerDay":20,"version":1})"},
        {"schedule", [&](const QString& id) { api.schedules().updateLearningPlanSchedule(id, "2026-06-01", std::nullopt, "Etc/GMT+5"); },
         "POST", "/api/learning-plan-config", R"({"examDate":"2026-06-01","setId":"{id}","timeZone":"Etc/GMT+5"})"},
        {"anchor",
         [&](const QString& id) {
             // The basis is spread into plain members of the body, and its absent middle value
             // leaves no trace there.
             api.schedules().anchorLearningPlanBasis(id, LearningPlanBasis::exam("2026-06-01", std::nullopt, "c"), "Etc/GMT+5");
         },
         "POST", "/api/learning-plan-config",
         R"({"curriculumInput":"c","examDate":"2026-06-01","setId":"{id}","timeZone":"Etc/GMT+5"})"},
    };
    const auto withId = [](std::string text) {
        // Searches from the start each time until no placeholder is left. This ends because the
        // inserted "s" cannot form a new "{id}"; the 4 is the length of the placeholder.
        for (std::size_t at; (at = text.find("{id}")) != std::string::npos;)
            text.replace(at, 4, "s");
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the requests of the previous row, so that the count of one below belongs to this
        // call alone.
        h.api.clearRequests();
        EXPECT_EQ(outcome([&] { c.call("s"); }), "ok");
        EXPECT_EQ(h.api.requestCount(), 1u);
        EXPECT_EQ(last().method, c.method);
        EXPECT_EQ(last().target, withId(c.target));
        EXPECT_EQ(lastBody(), withId(c.body));
        // The header has to be present exactly when there is a body, so the POST for more tasks,
        // which has none, must go out without it.
        EXPECT_EQ(last().hasHeader("Content-Type"), c.body != "<none>");
        EXPECT_EQ(last().header("X-Planner-Protocol"), "5");
    }
    // A dot segment would name another route: refused before anything is sent.
    for (const auto& c : cases) {
        // Rows without the placeholder in their target put the id in the body or do not use it, so
        // a dot segment cannot change their route.
        if (c.target.find("{id}") == std::string::npos)
            continue;
        SCOPED_TRACE(c.name);
        h.api.clearRequests();
        // rfind with position 0 tests for a prefix; the rest of the message is left open.
        EXPECT_EQ(outcome([&] { c.call(".."); }).rfind("HTTPError - Path parameter", 0), 0u);
        EXPECT_EQ(h.api.requestCount(), 0u);
    }
}

TEST_F(PlanEndpoints, ReadsPassTheirRepliesOnOrMapA404)
{
    EXPECT_EQ(api.fetchPlannerToday(std::nullopt)->date, "2026-01-05");
    // With nothing stored for today the fetch gives no value instead of an error. The home call
    // has no such mapping, and its 404 in the table below is thrown.
    planner.putPlannerToday(std::nullopt);
    EXPECT_EQ(api.fetchPlannerToday(std::nullopt), std::nullopt);
    EXPECT_EQ(api.fetchPlannerHome({}, "Etc/GMT+5").timeZone, "Etc/GMT+5");

    // Has to come before the done-today read, which lists what this completion recorded.
    api.tasks().completeTask("s", "t1", {{.status = "done"}});
    const auto done = api.fetchDoneToday("s");
    // Guards the calls to first() below, which are not allowed on an empty list.
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().taskId, "t1");
    // The input left completedAt out, and the entry still has a stamp: the same noon instant that
    // the start calls send.
    EXPECT_EQ(done.first().completedAt, "2026-01-05T12:00:00Z");

    // The outcome column holds only the beginning of the expected text. One bad item fails the
    // whole done list rather than being skipped, and an empty body is told apart from a null one.
    // The empty-body message shows the route template with its placeholders, not the real ids.
    const struct {
        const char* name;
        std::function<void()> call;
        int status;
        std::string body;
        std::string outcome;
    } cases[] = {
        {"home 404", [&] { api.fetchPlannerHome({}, {}); }, 404, "{}", "HTTPError 404 HTTP 404"},
        {"artifact 404", [&] { api.artifacts().fetchTaskQuizArtifact("s", "t1"); }, 404, "{}", "HTTPError 404 HTTP 404"},
        {"by page 404", [&] { api.artifacts().fetchNarrationByPage("s", "h", 1); }, 404, R"({"error":"x"})", "HTTPError 404 HTTP 404"},
        {"narration null", [&] { api.artifacts().prepareTaskNarrationArtifact("s", "t1", {}); }, 200, "null", "HTTPError 200 Decode failed: "},
        {"one bad done item", [&] { api.fetchDoneToday("s"); }, 200, R"({"items":[{"taskId":"t"}]})", "HTTPError 200 Decode failed: "},
        {"empty quiz artifact", [&] { api.artifacts().fetchTaskQuizArtifact("s", "t1"); }, 200, "",
         "HTTPError 200 Empty response body for GET flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/quiz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(c.status, c.body);
        // Moves the manual clock while the call runs, so that waits between retries end without
        // real time passing.
        const std::string got = runAdvancingClock(*h.clock, [&] { return outcome(c.call); });
        EXPECT_EQ(got.substr(0, c.outcome.size()), c.outcome);
    }
}

TEST_F(PlanEndpoints, CoverageAndPlanActivity)
{
    // The coverage map's retry hint is handed on: one request, no waiting.
    answerAll(200, R"({"files":[],"status":"pending","retryAfterMs":1500})");
    EXPECT_EQ(api.artifacts().fetchCoverageUnits("s").pendingRetryMs, 1500);
    EXPECT_EQ(h.api.requestCount(), 1u);
    answerAll(200, "null");
    // A null reply is a valid answer here and gives no value, while the same body fails the
    // decoding of a narration prepare.
    EXPECT_EQ(api.artifacts().reportCoverageActivity("s", pageView(1)), std::nullopt);
    // Takes the fixed answer away, so the checks that follow get replies from the planner's own
    // state.
    planner.setFaultHook({});

    // Page 6 lies in the range 5 to 9, so u2 is the unit reported as updated.
    EXPECT_EQ(api.artifacts().reportCoverageActivity("s", pageView(6))->updatedUnitIds, QList<QString>{"u2"});
    EXPECT_EQ(api.artifacts().reportPlanActivity("s", sectionRead("u1")).updatedUnitIds, QList<QString>{"u1"});
    // No seeded unit is called "gone", and the refusal arrives as its own error type instead of a
    // plain HTTP error.
    EXPECT_EQ(outcome([&] { api.artifacts().reportPlanActivity("s", sectionRead("gone")); }), "Error " + PlanSectionNotFound().description().toStdString());
    // Raises the reset generation from 0 to 1, which makes the observed 0 in the next report out
    // of date. Unit u2 does exist, so the generation is the only ground for refusal.
    api.resetProgress("s", "op-1");
    EXPECT_EQ(outcome([&] { api.artifacts().reportPlanActivity("s", sectionRead("u2", 0)); }),
              "Error " + PlanActivityEpochStale().description().toStdString());

    const std::string update = "Update Sorvel to continue studying. Your saved answers remain on this device.";
    // Two of the codes count only with their own status: section_not_found with 404 and
    // admission_epoch_stale with 409. Swapped, they fall back to a plain HTTP error. The retired
    // code gives the update message under 426, 410 and 409 alike.
    const struct {
        int status;
        std::string body;
        std::string outcome;
    } refusals[] = {
        {409, R"({"code":"admission_epoch_stale","message":"m"})", "Error " + PlanActivityEpochStale().description().toStdString()},
        {404, R"({"code":"section_not_found"})", "Error " + PlanSectionNotFound().description().toStdString()},
        {409, R"({"code":"section_not_found"})", "HTTPError 409 HTTP 409"},
        {404, R"({"code":"admission_epoch_stale"})", "HTTPError 404 HTTP 404"},
        {426, R"({"code":"planner_protocol_retired"})", "ServerRejectionError 426 " + update},
        {410, R"({"code":"planner_protocol_retired"})", "ServerRejectionError 410 " + update},
        {409, R"({"code":"planner_protocol_retired"})", "ServerRejectionError 409 " + update},
        {500, R"({"message":"down"})", "HTTPError 500 HTTP 500"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.body);
        answerAll(c.status, c.body);
        EXPECT_EQ(outcome([&] { api.artifacts().reportPlanActivity("s", sectionRead("u1")); }), c.outcome);
    }
}

TEST_F(PlanEndpoints, ResetsFallBackToTheSnapshotsOwnStamp)
{
    // Starts from the planner's stored plan so that the snapshot is sure to decode, then adds the
    // two stamps under test.
    const QJsonObject snapshot4 = [&] {
        QJsonObject snapshot = planner.subject("s")["plan"].toObject();
        snapshot.insert("progressResetGeneration", 4);
        snapshot.insert("progressResetAt", "t4");
        return snapshot;
    }();
    // The fallback works field by field. In the second row the reply's own generation 5 wins over
    // the snapshot's 4, while the time, missing from the reply, still comes from the snapshot as
    // "t4". Without a snapshot an absent field stays absent.
    const struct {
        QJsonObject reply;
        bool snapshot;
        std::optional<qint64> generation;
        std::optional<QString> at;
    } cases[] = {
        {{{"snapshot", snapshot4}}, true, 4, "t4"},
        {{{"snapshot", snapshot4}, {"progressResetGeneration", 5}}, true, 5, "t4"},
        {{{"progressResetGeneration", 2}}, false, 2, std::nullopt},
        {{}, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        answerAll(200, json::toCompactJson(c.reply).toStdString());
        const PlanProgressResetResult result = api.resetProgress("s", "op");
        EXPECT_EQ(result.snapshot.has_value(), c.snapshot);
        EXPECT_EQ(result.progressResetGeneration, c.generation);
        EXPECT_EQ(result.progressResetAt, c.at);
    }
    answerAll(200, "{}");
    // An empty object is a valid reply to both calls and means that no plan came back.
    EXPECT_EQ(api.recomputePlan("s", true, false), std::nullopt);
    EXPECT_EQ(api.requestMoreTasks("s"), std::nullopt);

    // The server applies one reset per operation id, however often it is delivered.
    planner.setFaultHook({});
    // The seeded plan is at generation 0, so this reset gives 1. The repeat must return an equal
    // result and leave the applied count at 1.
    const auto first = api.resetProgress("s", "op-7");
    EXPECT_EQ(first.progressResetGeneration, 1);
    EXPECT_EQ(api.resetProgress("s", "op-7"), first);
    EXPECT_EQ(planner.appliedCount("reset:s:op-7"), 1);
    // Two seeded tasks and one added make three; the resets before it removed none.
    EXPECT_EQ(api.requestMoreTasks("s")->tasks.size(), 3);
}

TEST_F(PlanEndpoints, OnlyIdempotentPostsWaitOutTheReadinessGate)
{
    const std::string gate = R"({"code":"publication_cutover_not_ready","message":"Warming up"})";
    // Four requests are the first attempt and three retries. The table grants them to the artifact
    // read and to the quiz prepare with a usable request id. A blank id counts as none, so that
    // call is sent once, like the remaining posts.
    const struct {
        const char* name;
        std::function<void()> call;
        std::size_t requests;
    } cases[] = {
        {"quiz prepare with a request id", [&] { api.artifacts().prepareTaskQuizArtifact("s", "t1", {.clientRequestId = "r1"}); }, 4},
        {"quiz prepare, blank request id", [&] { api.artifacts().prepareTaskQuizArtifact("s", "t1", {.clientRequestId = " "}); }, 1},
        {"narration prepare", [&] { api.artifacts().prepareTaskNarrationArtifact("s", "t1", {}); }, 1},
        {"recompute", [&] { api.recomputePlan("s", true, false); }, 1},
        {"reset", [&] { api.resetProgress("s", "op"); }, 1},
        {"more", [&] { api.requestMoreTasks("s"); }, 1},
        {"coverage activity", [&] { api.artifacts().reportCoverageActivity("s", pageView(1)); }, 1},
        {"artifact read", [&] { api.artifacts().fetchTaskQuizArtifact("s", "t1"); }, 4},
    };
    // The gate never opens in this test, so the calls that may retry use up all their attempts and
    // end with the same 503 as the others.
    answerAll(503, gate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.api.clearRequests();
        // The waits run on the manual clock, so it has to be moved on for a retrying call to
        // finish.
        EXPECT_EQ(runAdvancingClock(*h.clock, [&] { return outcome(c.call); }), "HTTPError 503 HTTP 503");
        EXPECT_EQ(h.api.requestCount(), c.requests);
    }
}
