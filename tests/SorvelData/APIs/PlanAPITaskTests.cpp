/*
 * Follows plan tasks through start, completion, skip and quiz attempts, checking both the requests
 * sent and the replies accepted. The fixture gives set "s" the tasks t1 and t2, and the loopback
 * server keeps their state during a test, so the order of calls matters: a quiz is admitted first,
 * and the run and attempt ids from that reply are what its finalize must quote. Other tests fix
 * the reply to show which mismatches the client refuses, and settlement builds the receipts they
 * share. The last test counts applied actions when replies are lost.
 */
#include "PlanApiTestSupport.h"

#include <atomic>
#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

const std::string noOccurrence = "SorvelError This quiz has no admitted occurrence. Reopen it from the plan.";
const std::string otherOccurrence = "SorvelError The completion receipt belongs to another occurrence.";
const std::string unconfirmed = "SorvelError The server did not confirm the quiz occurrence and attempt.";
const std::string invalidSkip = "SorvelError The server returned an invalid skip receipt.";
const std::string unsupported = "SorvelError Unsupported activity receipt version";

// Builds a receipt in one of two shapes: done carries proof and effort entry ids, and other
// statuses get the skip fields. An unknown status such as cancelled therefore looks like a skip
// apart from its terminalStatus, so that field alone makes it undecodable.
QJsonObject settlement(const char* status, double effortPoints, qint64 version = 1)
{
    QJsonObject receipt{{"version", version},          {"id", "r-1"},          {"runId", "run-1"},
                        {"activityId", "t1"},          {"completionSpecHash", "h"}, {"admittedResetEpoch", 2},
                        {"operationId", "op"},         {"terminalStatus", status}, {"effortPoints", effortPoints}};
    if (QLatin1String(status) == QLatin1String("done")) {
        receipt.insert("proofId", "p-1");
        receipt.insert("effortEntryId", "e-1");
        receipt.insert("completedAt", "t");
    } else {
        receipt.insert("settlementId", "s-1");
        receipt.insert("skippedAt", "t");
    }
    return receipt;
}

struct PlanTasks : PlanApiTest {
    void SetUp() override
    {
        planner.putPlan("s", LoopbackPlannerServer::snapshot(
                                 "s", QJsonArray{LoopbackPlannerServer::task("t1"), LoopbackPlannerServer::task("t2")}));
    }
    void reply(int status, const QJsonValue& body) { answerAll(status, json::toCompactJson(body).toStdString()); }
};

} // namespace

TEST_F(PlanTasks, StartBodiesAreNormalisedButStartNextIsNot)
{
    // startedAt is sent as given, while clientStartedAt is filled in when blank: from startedAt
    // with its spaces trimmed, or from the clock, 2026-01-05T12:00:00Z, when that is blank too. A
    // clientStartedAt with content keeps its spaces, as "  x  " shows. A blank clientSource
    // becomes iosPlanAPI. Generation 0 is a real value and must appear in the body.
    const struct {
        StartPlanTaskInput input;
        std::string body;
    } cases[] = {
        {{.startedAt = " 2026-01-05T09:00:00Z ", .clientStartedAt = " \n "},
         R"({"clientSource":"iosPlanAPI","clientStartedAt":"2026-01-05T09:00:00Z","startedAt":" 2026-01-05T09:00:00Z "})"},
        {{.clientStartedAt = "  x  "}, R"({"clientSource":"iosPlanAPI","clientStartedAt":"  x  "})"},
        {{.startedAt = "  ", .clientSource = " "},
         R"({"clientSource":"iosPlanAPI","clientStartedAt":"2026-01-05T12:00:00Z","startedAt":"  "})"},
        {{.clientSource = "home", .clientRequestId = "r", .observedProgressResetGeneration = 0},
         R"({"clientRequestId":"r","clientSource":"home","clientStartedAt":"2026-01-05T12:00:00Z","observedProgressResetGeneration":0})"},
    };
    for (const auto& c : cases) {
        const auto started = api.tasks().startTask("s", "t1", c.input);
        EXPECT_EQ(lastBody(), c.body);
        ASSERT_TRUE(started);
        EXPECT_EQ(started->launchState->value, PlanTaskLaunchStateCase::started);
    }
    // startNext adds neither a source nor a client time, so the body holds just what the caller
    // set.
    const auto next = api.tasks().startNext("s", StartNextPlanTaskInput{.startedAt = "x"});
    EXPECT_EQ(lastBody(), R"({"startedAt":"x"})");
    EXPECT_EQ(next->task->id, "t1");

    // Nothing left to start: the server answers null.
    api.tasks().completeTask("s", "t1", {{.status = "done"}});
    api.tasks().skipTask("s", "t2", std::nullopt);
    EXPECT_EQ(api.tasks().startNext("s", std::nullopt), std::nullopt);
}

TEST_F(PlanTasks, CompletionAndSkipReplies)
{
    const auto completed = api.tasks().completeTask("s", "t1", {{.status = "done"}});
    ASSERT_TRUE(completed && completed->completionReceipt);
    EXPECT_EQ(completed->completionReceipt->id, "receipt-t1");
    EXPECT_EQ(completed->task->status.raw, "done");
    const auto skipped = api.tasks().skipTask("s", "t2", 0);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->tasks.at(1).status.raw, "skipped");

    // A refusal reaches the caller unchanged, code and all.
    api.resetProgress("s", "op-1");
    // The reset has moved the progress generation on, so a completion that observed generation 0
    // is stale. The error must stay an HTTPError with its code, because callers can tell this 409
    // from others by that code.
    try {
        api.tasks().completeTask("s", "t2", {{.status = "done", .observedProgressResetGeneration = 0}});
        ADD_FAILURE() << "a stale completion was accepted";
    } catch (const HTTPError& error) {
        EXPECT_EQ(error.statusCode, 409);
        EXPECT_EQ(error.code, "completion_predates_progress_reset");
    }

    // A JSON null is a valid answer meaning no result, and a skip reply without a plan gives none
    // as well. An empty body is different: it is not JSON, so the call throws.
    const struct {
        const char* name;
        std::string body;
        std::function<std::string()> call;
        std::string outcome;
    } cases[] = {
        {"complete null", "null", [&] { return api.tasks().completeTask("s", "t1", {}) ? "result" : "none"; }, "none"},
        {"start null", "null", [&] { return api.tasks().startTask("s", "t1", std::nullopt) ? "result" : "none"; }, "none"},
        {"skip without plan", "{}", [&] { return api.tasks().skipTask("s", "t1", std::nullopt) ? "plan" : "none"; }, "none"},
        {"complete empty", "", [&] { return outcome([&] { api.tasks().completeTask("s", "t1", {}); }); },
         "HTTPError 200 Empty response body for POST flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/complete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerAll(200, c.body);
        EXPECT_EQ(c.call(), c.outcome);
    }
}

// Needs no fixture, since the check is a static function on a decoded receipt. Despite its name it
// takes done receipts too. The status picks the error: version 2 is unsupported for done but an
// invalid skip for skipped, and a skip must carry zero effort.
TEST(PlanReceipts, SettlementReceiptsAreCheckedBeforeTheyAreKept)
{
    const struct {
        const char* name;
        QJsonObject receipt;
        std::string outcome;
        std::optional<QString> proofId;
    } cases[] = {
        {"done", settlement("done", 3), "ok", "p-1"},
        {"done, version 2", settlement("done", 3, 2), unsupported, {}},
        {"skipped", settlement("skipped", 0), "ok", std::nullopt},
        {"skipped with effort", settlement("skipped", 0.5), invalidSkip, {}},
        {"skipped, version 2", settlement("skipped", 0, 2), invalidSkip, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlannerCompletionReceipt receipt;
        EXPECT_EQ(outcome([&] { receipt = PlanTasksAPI::validateSkipReceipt(ActivitySettlementWire::fromJson(c.receipt), "t"); }),
                  c.outcome);
        // After a throw the receipt still has its default value, so there is nothing to compare.
        // The proofId of such rows is unused.
        if (c.outcome != "ok")
            continue;
        // completedTaskId comes from the argument "t", not from the receipt's activityId, which is
        // t1. The receipt's runId and admittedResetEpoch become completedRunId and
        // progressResetGeneration, here run-1 and 2.
        EXPECT_EQ(receipt, (PlannerCompletionReceipt{.version = 1,
                                                     .id = "r-1",
                                                     .completedTaskId = "t",
                                                     .completionSpecHash = "h",
                                                     .proofId = c.proofId,
                                                     .completedRunId = "run-1",
                                                     .progressResetGeneration = 2}));
    }
    auto skip = PlannerActivitySkipWire::fromJson(settlement("skipped", 0));
    // JSON has no NaN, so it is set on the decoded value. NaN compares false with every number, so
    // a check written as "greater than zero" would let it through.
    skip.effortPoints = std::nan("");
    EXPECT_EQ(outcome([&] { PlanTasksAPI::validateSkipReceipt({skip}, "t"); }), invalidSkip);
}

TEST_F(PlanTasks, AQuizIsAdmittedFinalizedAndThenSuperseded)
{
    const AssessmentActivityAdmissionInput input{.offer = "o", .operationId = "op-1", .quizId = "q1", .includeLaunch = true};
    const PlanTaskStartResult admitted = api.tasks().admitActivityAssessment("s", "t1", input);
    EXPECT_EQ(last().target, "/api/flashcard-set/s/plan/activities/t1/assessments/admit");
    EXPECT_EQ(lastBody(), R"({"includeLaunch":true,"offer":"o","operationId":"op-1","quizId":"q1"})");
    ASSERT_TRUE(admitted.attachment);
    EXPECT_EQ(admitted.attachment->runId, "run-1");
    EXPECT_EQ(admitted.launchState->value, PlanTaskLaunchStateCase::started);
    ASSERT_TRUE(admitted.launchQuiz && admitted.launchAttempt);
    EXPECT_EQ(admitted.launchQuiz->id, "q1");

    EXPECT_EQ(admitted.attachment->attemptId, "s:q1:session-1");
    FinalizePlanTaskAttemptInput evidence;
    evidence.quizId = "q1";
    evidence.runId = "run-1";
    // The attempt id is taken from the admission because the finalize path and the evidence must
    // name the same attempt.
    evidence.attemptId = admitted.attachment->attemptId;
    const auto finalized = api.tasks().finalizeRunAssessment("s", "t1", *evidence.attemptId, evidence);
    EXPECT_EQ(last().target, "/api/flashcard-set/s/plan/runs/run-1/assessments/s:q1:session-1/finalize");
    // The operation id is derived from the run, not made afresh per call. Sending the same
    // evidence again therefore repeats one operation, which the server applies once and answers
    // with an equal result.
    EXPECT_EQ(json::parseOrThrow(QByteArray::fromStdString(last().body))["operationId"].toString(), "ios-finalize:run-1");
    ASSERT_TRUE(finalized.completionReceipt);
    EXPECT_EQ(finalized.completionReceipt->proofId, "proof-run-1");
    EXPECT_EQ(finalized.completionReceipt->completedTaskId, "t1");

    // Every delivery of the run's finalize is one operation, settled once.
    EXPECT_EQ(api.tasks().finalizeRunAssessment("s", "t1", *evidence.attemptId, evidence), finalized);
    EXPECT_EQ(planner.appliedCount("finalize:s:ios-finalize:run-1"), 1);

    // A new operation id does not reopen a settled task. The reply brings the earlier receipt in
    // place of an attachment, and the launch state becomes not_requested.
    const PlanTaskStartResult again = api.tasks().admitActivityAssessment("s", "t1", {.offer = "o", .operationId = "op-2", .quizId = "q1"});
    EXPECT_EQ(again.launchState->value, PlanTaskLaunchStateCase::not_requested);
    EXPECT_FALSE(again.attachment);
    EXPECT_EQ(again.completionReceipt, finalized.completionReceipt);
}

TEST_F(PlanTasks, AnAdmissionMustConfirmTheOccurrenceAskedFor)
{
    const QJsonObject attachment{{"taskId", "t1"},           {"runId", "run-1"},          {"attemptId", "a1"},
                                 {"quizId", "q1"},           {"completionSpecHash", "h"}, {"quizSpecDigest", "d"},
                                 {"attemptSessionId", "ss"}, {"attemptResetEpoch", 0},    {"progressResetGeneration", 0}};
    const QJsonObject quiz{{"id", "q1"}, {"settings", QJsonObject{{"questionCount", 3}}}};
    const QJsonObject attempt{{"answers", QJsonArray()}, {"migratedLegacyProgress", false}};
    const QJsonObject base{{"operationId", "op"},
                           {"task", LoopbackPlannerServer::task("t1")},
                           {"run", QJsonObject{{"id", "run-1"}}},
                           {"completionSpecHash", "h"},
                           {"launchState", "started"},
                           {"attachment", attachment},
                           {"launch", QJsonObject{{"quiz", quiz}, {"attempt", attempt}}}};
    const auto with = [&](std::initializer_list<std::pair<const char*, QJsonValue>> changes) {
        return withChanges(base, changes);
    };
    const auto attachmentWith = [&](const char* key, const char* value) {
        QJsonObject changed = attachment;
        changed.insert(key, value);
        return changed;
    };
    // Inserting an Undefined value into a QJsonObject removes the key, so this stands for a field
    // left out of the reply, unlike null.
    const QJsonValue none = QJsonValue::Undefined;
    // Mismatches in operation, run, quiz or completion terms make the admission unconfirmed, since
    // the attachment must belong to what was asked for. A missing run id is tolerated, but a
    // different one is not. Launch data is optional: if it names another quiz or lacks the
    // attempt, the admission stands and both launch fields stay empty. A receipt is decoded even
    // when the state is started, so the unknown settlement fails there.
    const struct {
        const char* name;
        QJsonObject reply;
        std::string outcome;
        bool launch = false;
    } cases[] = {
        {"confirmed", base, "ok", true},
        {"no run id", with({{"run", QJsonObject{}}}), "ok", true},
        {"another quiz launched", with({{"launch", QJsonObject{{"quiz", QJsonObject{{"id", "q2"}, {"settings", quiz["settings"]}}}, {"attempt", attempt}}}}), "ok"},
        {"launch without attempt", with({{"launch", QJsonObject{{"quiz", quiz}}}}), "ok"},
        {"not started", with({{"launchState", "queued"}}), unconfirmed},
        {"superseded without receipt", with({{"launchState", "superseded"}}), unconfirmed},
        {"another operation", with({{"operationId", "other"}}), unconfirmed},
        {"no attachment", with({{"attachment", none}}), unconfirmed},
        {"another run", with({{"run", QJsonObject{{"id", "run-2"}}}}), unconfirmed},
        {"another quiz", with({{"attachment", attachmentWith("quizId", "q2")}}), unconfirmed},
        {"other completion terms", with({{"attachment", attachmentWith("completionSpecHash", "h2")}}), unconfirmed},
        {"superseded, bad skip", with({{"launchState", "superseded"}, {"completionReceipt", settlement("skipped", 0.5)}}),
         invalidSkip},
        {"unknown settlement", with({{"completionReceipt", settlement("cancelled", 0)}}),
         "HTTPError 200 Decode failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply(200, c.reply);
        // Made anew for each row and left empty when the call throws, so the launch checks below
        // hold for refused rows as well.
        PlanTaskStartResult result;
        const std::string got = outcome([&] { result = api.tasks().admitActivityAssessment("s", "t1", {"o", "op", "q1"}); });
        EXPECT_EQ(got.substr(0, c.outcome.size()), c.outcome);
        EXPECT_EQ(result.launchQuiz.has_value(), c.launch);
        EXPECT_EQ(result.launchAttempt.has_value(), c.launch);
    }

    // With a valid receipt, superseded is accepted without an attachment. The same state without a
    // receipt was unconfirmed above. A skip has no proof, hence the empty proofId.
    reply(200, with({{"launchState", "superseded"}, {"completionReceipt", settlement("skipped", 0)}, {"attachment", none}}));
    const PlanTaskStartResult settled = api.tasks().admitActivityAssessment("s", "t1", {"o", "op", "q1"});
    EXPECT_EQ(settled.launchState->value, PlanTaskLaunchStateCase::not_requested);
    EXPECT_EQ(settled.completionReceipt->completedTaskId, "t1");
    EXPECT_FALSE(settled.completionReceipt->proofId);
    EXPECT_FALSE(settled.attachment);
}

TEST_F(PlanTasks, AFinalizeMustCompleteTheRunAskedFor)
{
    FinalizePlanTaskAttemptInput evidence;
    evidence.quizId = "q1";
    evidence.attemptId = "a1";
    // The run id must be present and not blank, and the attempt id in the evidence must equal the
    // "a1" passed to the call. These are checked locally, so no request goes out.
    const struct {
        std::optional<QString> runId;
        std::optional<QString> attemptId;
    } unadmitted[] = {{std::nullopt, "a1"}, {"", "a1"}, {"run-1", "a2"}, {"run-1", std::nullopt}};
    for (const auto& c : unadmitted) {
        FinalizePlanTaskAttemptInput input = evidence;
        input.runId = c.runId;
        input.attemptId = c.attemptId;
        h.api.clearRequests();
        EXPECT_EQ(outcome([&] { api.tasks().finalizeRunAssessment("s", "t1", "a1", input); }), noOccurrence);
        EXPECT_EQ(h.api.requestCount(), 0u);
    }

    evidence.runId = "run-1";
    const QJsonObject good{{"status", "complete"}, {"run", QJsonObject{{"id", "run-1"}}}, {"completionReceipt", settlement("done", 3)}};
    const auto with = [&](const char* key, const QJsonValue& value) { return withChanges(good, {{key, value}}); };
    QJsonObject otherRunReceipt = settlement("done", 3);
    otherRunReceipt.insert("runId", "run-2");
    // The status must be exactly complete, and the run id must match in both the run and the
    // receipt. A missing run id is refused here, although an admission lets it pass. A version 2
    // receipt for the right run gets the version error, not the one about another occurrence.
    const struct {
        const char* name;
        QJsonObject reply;
        std::string outcome;
    } cases[] = {
        {"complete", good, "ok"},
        {"another status", with("status", "completed"), otherOccurrence},
        {"another run", with("run", QJsonObject{{"id", "run-2"}}), otherOccurrence},
        {"no run id", with("run", QJsonObject{}), otherOccurrence},
        {"receipt of another run", with("completionReceipt", otherRunReceipt), otherOccurrence},
        {"receipt version 2", with("completionReceipt", settlement("done", 3, 2)), unsupported},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reply(200, c.reply);
        EXPECT_EQ(outcome([&] { api.tasks().finalizeRunAssessment("s", "t1", "a1", evidence); }), c.outcome);
    }
}

TEST_F(PlanTasks, ALostAcknowledgementIsAppliedOnce)
{
    // Atomic, so the hook can read the flag from a different thread than the one that clears it.
    std::atomic<bool> failing = true;
    planner.setFaultHook([&failing](const LoopbackRequest& request) -> std::optional<Fault> {
        if (!failing)
            return std::nullopt;
        // The two faults look alike to the caller, a NetworkError, but differ on the server:
        // serveThenDrop applies the completion and loses the reply, while drop leaves the skip
        // unapplied.
        if (request.path.ends_with("/complete"))
            return Fault::serveThenDrop();
        if (request.path.ends_with("/skip"))
            return Fault::drop();
        return std::nullopt;
    });
    EXPECT_EQ(outcome([&] { api.tasks().completeTask("s", "t1", {{.status = "done"}}); }), "NetworkError");
    EXPECT_EQ(outcome([&] { api.tasks().skipTask("s", "t2", std::nullopt); }), "NetworkError");
    failing = false;
    const auto completed = api.tasks().completeTask("s", "t1", {{.status = "done"}});
    EXPECT_EQ(completed->completionReceipt->id, "receipt-t1");
    // Still 1 after the repeated completion, which returned the same receipt. The skip is at 0, so
    // it can be sent again without counting twice.
    EXPECT_EQ(planner.appliedCount("complete:s:t1"), 1);
    EXPECT_EQ(planner.appliedCount("skip:s:t2"), 0);

    // A reply that is merely late, by 30 ms, must succeed and not be treated as lost.
    planner.failNext("POST", ".*/skip", {Fault::delayed(30ms)});
    EXPECT_EQ(api.tasks().skipTask("s", "t2", std::nullopt)->tasks.at(1).status.raw, "skipped");
    // The full list, in order, shows that neither the repeated calls nor the delay left a
    // duplicate action.
    EXPECT_EQ(planner.appliedActions(), (QStringList{"complete:s:t1", "skip:s:t2"}));
}
