#include "../Rest/RestTestSupport.h"
#include "PlannerReplayFixtures.h"
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "support/LoopbackPlannerServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <random>

// The whole plan road (durable repository, replay engine, live repository, plan API) against the
// loopback planner server while it fails, delays and drops requests at random (seeded). The server
// applies each action once per identity; the device must apply every journalled action exactly once
// and in journal order per subject, never call one done before the server took it, and send nothing
// of a user who signed out.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

using namespace std::chrono_literals;
using Fault = LoopbackPlannerServer::Fault;

const QStringList subjects{QStringLiteral("s1"), QStringLiteral("s2")};

// One plan action and the server identity it is applied under.
struct Action {
    enum class Kind { complete, skip, start } kind;
    QString taskId;

    QString identity(const QString& setId) const
    {
        switch (kind) {
        case Kind::complete:
            return QStringLiteral("complete:%1:%2").arg(setId, taskId);
        case Kind::skip:
            // A skip is journalled and replayed as a completion with the status "skipped".
            return QStringLiteral("complete:%1:%2").arg(setId, taskId);
        case Kind::start:
            return QStringLiteral("start:%1:%2:%3").arg(setId, taskId, requestId());
        }
        return {};
    }
    QString requestId() const { return QStringLiteral("request-") + taskId; }
};

const QList<Action> script{{Action::Kind::complete, "t1"}, {Action::Kind::skip, "t2"}, {Action::Kind::start, "t3"},
                           {Action::Kind::complete, "t4"}, {Action::Kind::start, "t5"}, {Action::Kind::skip, "t6"},
                           {Action::Kind::complete, "t7"}};

// Faults drawn from one seeded sequence: a refusal, a dropped connection, a request applied whose
// reply is lost, a delay, or nothing.
class RandomFaults {
public:
    explicit RandomFaults(quint32 seed) : engine_(seed) {}

    std::optional<Fault> next()
    {
        std::lock_guard lock(mutex_);
        const int roll = std::uniform_int_distribution<int>(0, 99)(engine_);
        if (roll < 40)
            ++lost_;
        if (roll < 15)
            return Fault::answer(503);
        if (roll < 27)
            return Fault::drop();
        if (roll < 40)
            return Fault::serveThenDrop();
        if (roll < 60)
            return Fault::delayed(std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 120)(engine_)));
        return std::nullopt;
    }

    // Requests refused, dropped or whose reply was lost.
    int lost() const
    {
        std::lock_guard lock(mutex_);
        return lost_;
    }

private:
    mutable std::mutex mutex_;
    std::mt19937 engine_;
    int lost_ = 0;
};

struct PlanRoadTest : ::testing::Test {
    RestHarness h;
    LoopbackPlannerServer planner{h.api, h.clock};
    ReplayFixture f;
    std::shared_ptr<SessionTokenProvider> tokens;
    std::shared_ptr<LiveSubjectPlanRepository> live;
    std::shared_ptr<DurableSubjectPlanRepository> repository;
    std::mutex claimsMutex;
    QStringList claimedBeforeApplied;

    void SetUp() override
    {
        for (const QString& setId : subjects) {
            QJsonArray tasks;
            for (const Action& action : script)
                tasks.append(LoopbackPlannerServer::task(action.taskId, QStringLiteral("read_section")));
            planner.putPlan(setId, LoopbackPlannerServer::snapshot(setId, tasks));
        }
        tokens = std::make_shared<SessionTokenProvider>(FunctionTokenProvider::make([](bool) { return std::optional<QString>("u1"); }));
        PlanAPI api{h.service(tokens)};
        api.currentTimeZoneId = [] { return QStringLiteral("UTC"); };
        api.rest.transientRetryBackoffNanoseconds.clear(); // the engine decides when to send again
        api.rest.readinessGateBackoffNanoseconds.clear();
        live = std::make_shared<LiveSubjectPlanRepository>(
            api, QStringLiteral("u1"), LiveSubjectPlanRepositoryEnvironment{.completionPhases = f.phases,
                                                      .pacingClock = PlanBeaconReadPacer::Clock::system()});
        f.engine->stop();
        f.engine.reset();
        PlannerMutationReplayEngineEnvironment environment;
        environment.clock = f.files.clock;
        environment.completionPhases = f.phases;
        environment.sessionTokens = tokens;
        f.engine = std::make_shared<PlannerMutationReplayEngine>(live, f.journal, nullptr, f.store, environment);
        repository = std::make_shared<DurableSubjectPlanRepository>(
            live, f.engine, f.store, DurableSubjectPlanRepositoryEnvironment{f.files.clock, f.files.random});
    }
    void TearDown() override { f.engine->stop(); }

    // Runs the action through the durable repository; when its answer says the server took it, the
    // server must have applied it already.
    void perform(const QString& setId, const Action& action)
    {
        bool claimed = false;
        try {
            switch (action.kind) {
            case Action::Kind::complete: {
                const auto result = repository->completeTaskWithReceipt(setId, action.taskId, std::nullopt);
                claimed = result && result->completionReceipt;
                break;
            }
            case Action::Kind::skip:
                claimed = repository->skipTask(setId, action.taskId).has_value();
                break;
            case Action::Kind::start: {
                StartPlanTaskInput input;
                input.clientRequestId = action.requestId();
                const auto result = repository->startTask(setId, action.taskId, input);
                claimed = result && result->launchState && result->launchState->value == PlanTaskLaunchStateCase::started;
                break;
            }
            }
        } catch (const std::exception&) {
            // A failure is not a claim; the record stays pending or was dropped as final.
        }
        if (claimed && planner.appliedCount(action.identity(setId)) != 1) {
            std::lock_guard lock(claimsMutex);
            claimedBeforeApplied.append(action.identity(setId));
        }
    }

    QStringList appliedFor(const QString& setId) const
    {
        QStringList applied;
        for (const QString& identity : planner.appliedActions())
            if (identity.section(':', 1, 1) == setId)
                applied.append(identity);
        return applied;
    }
};

class PlanRoad : public PlanRoadTest, public ::testing::WithParamInterface<quint32> {};

TEST_P(PlanRoad, EveryActionIsAppliedOnceInJournalOrderThroughRandomFaults)
{
    const quint32 seed = GetParam();
    RandomFaults faults(seed);
    planner.setFaultHook([&](const LoopbackRequest& request) -> std::optional<Fault> {
        if (request.method != "POST")
            return std::nullopt;
        return faults.next();
    });

    // One learner per subject acting at once, each in script order.
    std::vector<std::thread> learners;
    for (const QString& setId : subjects)
        learners.emplace_back([this, setId] {
            for (const Action& action : script)
                perform(setId, action);
        });
    for (std::thread& learner : learners)
        learner.join();

    // Later sessions replay what is still pending, faults and all, until nothing is left.
    int rounds = 0;
    const auto pending = [&] { return f.journal->pendingRecords(subjects[0]).size() + f.journal->pendingRecords(subjects[1]).size(); };
    while (pending() > 0 && rounds < 400) {
        f.files.clock->advance(10min); // past any record's pause
        repository->replayPendingStudyWork();
        ++rounds;
    }
    EXPECT_EQ(pending(), 0u) << "after " << rounds << " rounds, seed " << seed;
    EXPECT_GT(faults.lost(), 0) << "the seed must make the road lose requests";

    EXPECT_TRUE(claimedBeforeApplied.isEmpty()) << claimedBeforeApplied.join(", ").toStdString();
    for (const QString& setId : subjects) {
        QStringList expected;
        for (const Action& action : script)
            expected.append(action.identity(setId));
        EXPECT_EQ(appliedFor(setId), expected) << "seed " << seed;
        for (const QString& identity : expected)
            EXPECT_EQ(planner.appliedCount(identity), 1) << identity.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlanRoad, ::testing::Values(20261217u, 7u, 1234u, 99991u));

using PlanRoadSignOut = PlanRoadTest;

TEST_F(PlanRoadSignOut, NothingOfTheOldUserLeavesAfterSignOut)
{
    planner.setFaultHook([](const LoopbackRequest& request) -> std::optional<Fault> {
        if (request.method == "POST")
            return Fault::delayed(2s);
        return std::nullopt;
    });
    std::thread learner([this] { perform(subjects[0], script[0]); });
    ASSERT_TRUE(eventually([&] { return h.api.requestCount() >= 1; }));
    f.engine->stop(); // sign-out
    learner.join();
    const std::size_t sent = h.api.requestCount();

    // Everything the old session still holds now has no token and no engine.
    EXPECT_ANY_THROW(repository->completeTask(subjects[0], "t4", std::nullopt));
    EXPECT_ANY_THROW(live->completeTask(subjects[0], "t4", std::nullopt));
    EXPECT_ANY_THROW(live->fetchPlanWithBarrier(subjects[0], false));
    repository->replayPendingStudyWork();
    f.engine->scheduleBackgroundReplay(subjects[0]);
    std::this_thread::sleep_for(2500ms); // the delayed request was served meanwhile
    EXPECT_EQ(h.api.requestCount(), sent) << "no request of the old user after sign-out";
    EXPECT_FALSE(f.journal->pendingRecords(subjects[0]).isEmpty()) << "kept for the user's next session";
}

} // namespace
