#include "../Rest/RestTestSupport.h"
#include "PlannerReplayFixtures.h"
#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/APIs/PlanTasksAPI.h"
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"
#include "support/LoopbackPlannerServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>

// The replay road against the loopback planner server: what reaches the server, in which order,
// after lost replies, restarts and sign-out.
using namespace sorvel;
using namespace sorvel::testing;

namespace planner_replay_loopback_tests {

namespace {

using namespace std::chrono_literals;
using Fault = LoopbackPlannerServer::Fault;

const QString s1 = QStringLiteral("s1");

// The plan operations the replay sends, over the plan API (the live repository's mapping).
class PlanApiBase final : public FakePlanBase {
public:
    PlanApiBase(PlanAPI api, std::shared_ptr<CallLog> log) : FakePlanBase(std::move(log)), api_(std::move(api)) {}

    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override
    {
        return api_.tasks().completeTask(setId, taskId, input.value_or(CompletePlanTaskInput{}));
    }
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override
    {
        return api_.tasks().startTask(setId, taskId, input);
    }
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override
    {
        return api_.fetchPlan(setId, projectionOnly);
    }
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override
    {
        return api_.resetProgress(setId, clientOperationId);
    }

private:
    PlanAPI api_;
};

// The server, and a user's data layer over it that can be torn down and built again from the same
// files, as a crash and the next launch do.
struct LoopbackReplay : ::testing::Test {
    RestHarness h;
    LoopbackPlannerServer planner{h.api, h.clock};
    std::shared_ptr<SessionTokenProvider> tokens;
    ReplayFixture f;
    std::shared_ptr<DurableSubjectPlanRepository> repository;

    void SetUp() override
    {
        planner.putPlan(s1, LoopbackPlannerServer::snapshot(s1, QJsonArray{LoopbackPlannerServer::task("t1", "read_section"),
                                                                           LoopbackPlannerServer::task("t2", "read_section"),
                                                                           LoopbackPlannerServer::task("t3", "read_section")}));
        launch();
    }
    void TearDown() override { f.engine->stop(); }

    // A new session: its own token provider, journal, engine and repository over the same files.
    void launch()
    {
        tokens = std::make_shared<SessionTokenProvider>(FunctionTokenProvider::make([](bool) { return std::optional<QString>("u1"); }));
        PlanAPI api{h.service(tokens)};
        api.currentTimeZoneId = [] { return QStringLiteral("UTC"); };
        api.rest.transientRetryBackoffNanoseconds.clear(); // the engine decides when to send again
        api.rest.readinessGateBackoffNanoseconds.clear();
        auto base = std::make_shared<PlanApiBase>(api, f.log);
        if (f.engine)
            f.engine->stop();
        f.engine.reset();
        f.journal = f.files.open();
        PlannerMutationReplayEngineEnvironment environment;
        environment.clock = f.files.clock;
        environment.sessionTokens = tokens;
        f.engine = std::make_shared<PlannerMutationReplayEngine>(base, f.journal, nullptr, f.store, environment);
        repository = std::make_shared<DurableSubjectPlanRepository>(
            base, f.engine, f.store, DurableSubjectPlanRepositoryEnvironment{f.files.clock, f.files.random});
    }

    StartPlanTaskInput startInput(const QString& requestId) const
    {
        StartPlanTaskInput input;
        input.clientRequestId = requestId;
        return input;
    }
};

// The server takes the first completion but its reply is lost, then the network goes; the learner
// goes on. After a restart everything is sent again in journal order and applied exactly once.
TEST_F(LoopbackReplay, ActionsAreAppliedOnceInJournalOrderAcrossACrash)
{
    planner.failNext("POST", ".*/tasks/t1/complete", {Fault::serveThenDrop()});
    planner.setFaultHook([](const LoopbackRequest& request) -> std::optional<Fault> {
        if (request.method == "POST" && request.path.find("/t1/") == std::string::npos)
            return Fault::drop();
        return std::nullopt;
    });
    EXPECT_EQ(repository->completeTaskWithReceipt(s1, "t1", std::nullopt), PlanTaskCompletionResult{});
    EXPECT_FALSE(repository->skipTask(s1, "t2"));
    EXPECT_EQ(repository->startTask(s1, "t3", startInput("r3"))->launchState->value, PlanTaskLaunchStateCase::queued);
    EXPECT_EQ(planner.appliedCount("complete:s1:t1"), 1);
    EXPECT_EQ(f.pendingIds().size(), 3) << "nothing is taken as done before the server said so";

    // Crash: the session is gone without a word; the next launch finds the journal.
    launch();
    planner.setFaultHook({});
    repository->replayPendingStudyWork();
    const QStringList applied = planner.appliedActions();
    ASSERT_EQ(applied.size(), 3) << applied.join(", ").toStdString();
    EXPECT_TRUE(applied[0].startsWith("complete:s1:t1"));
    EXPECT_TRUE(applied[1].contains("s1:t2"));
    EXPECT_TRUE(applied[2].startsWith("start:s1:t3"));
    EXPECT_EQ(planner.appliedCount("complete:s1:t1"), 1) << "the lost acknowledgement is not applied twice";
    EXPECT_TRUE(f.pendingIds().isEmpty());
    const auto plan = repository->fetchPlanSnapshot(s1, false);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(plan->tasks[1].status.value, PlanTaskStatusCase::skipped);
}

// Sign-out while a replay is on the wire: the request is abandoned, the record stays for the
// user's next session, and nothing of that session reaches the server afterwards.
TEST_F(LoopbackReplay, NothingOfAnEndedSessionLeavesAfterSignOut)
{
    planner.failNext("POST", ".*/complete", {Fault::delayed(3s)});
    f.journal->append(completion(s1, "t1"));
    f.journal->append(completion(s1, "t2"));
    f.engine->scheduleBackgroundReplay(s1);
    ASSERT_TRUE(eventually([&] { return h.api.requestCount() == 1; }));
    const auto began = std::chrono::steady_clock::now();
    f.engine->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2s) << "the request in flight is cancelled";
    const std::size_t sent = h.api.requestCount();
    EXPECT_FALSE(tokens->idToken(false));

    EXPECT_THROW(repository->completeTask(s1, "t3", std::nullopt), CancellationError);
    EXPECT_ANY_THROW(repository->fetchPlanSnapshot(s1, false)) << "a read of the ended session has no token to send";
    f.engine->scheduleBackgroundReplay(s1);
    std::this_thread::sleep_for(3500ms); // the delayed request has been served by now
    // The server applied the abandoned request; the device does not take it as done, and the
    // next session's replay is de-duplicated by the action's identity.
    EXPECT_EQ(planner.appliedCount("complete:s1:t1"), 1);
    EXPECT_EQ(planner.appliedCount("complete:s1:t2"), 0);
    EXPECT_EQ(h.api.requestCount(), sent) << "no request of the old user after sign-out";
    EXPECT_EQ(f.pendingIds(), QStringList({completion(s1, "t1").id, completion(s1, "t2").id}));
}

} // namespace

}  // namespace planner_replay_loopback_tests
