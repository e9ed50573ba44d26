/*
 * Exercises the durable plan repository against a scripted base: actions are kept in a journal
 * when requests fail, unsent ones are painted over the plans handed back, and replies from before
 * a progress reset are set aside. A test builds a fixture, sets the base's hooks (`before`,
 * `read`, `start`) to answer or throw, calls the repository, then checks the result together with
 * the journal, the store or the request log. Hooks have to be in place before the call they are
 * meant to steer. Journal, store and engine belong to the fixture, so what one call leaves behind
 * shapes the next.
 */
#include "PlannerReplayFixtures.h"
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using namespace std::chrono_literals;

const QString s1 = QStringLiteral("s1");

// The durable repository over the replay fixture.
struct DurableFixture : ReplayFixture {
    // The flag goes straight to the base fixture; the reset test passes true because it works with
    // `quiz`.
    explicit DurableFixture(bool withQuizEngines = false) : ReplayFixture(withQuizEngines) {}

    // Builds a new repository on each call but over the same base, engine and store, so two calls
    // in one test see the same recorded actions. No event center is passed in the environment, so
    // a test that listens for events has to construct its repository itself.
    std::shared_ptr<DurableSubjectPlanRepository> repository()
    {
        return std::make_shared<DurableSubjectPlanRepository>(
            base, engine, store, DurableSubjectPlanRepositoryEnvironment{files.clock, files.random});
    }
    // Every request of the base fails with `error` until cleared.
    void failRequests(std::function<void()> raise)
    {
        // `raise` is captured by value because the hook runs long after this function has
        // returned. Calls whose text starts with "read" are let through, so a test can have writes
        // fail while `base->read` still answers. Assigning another function to `before` ends the
        // failures.
        base->before = [raise](const QString& call) {
            if (!call.startsWith("read"))
                raise();
        };
    }
};

TEST(DurablePlanRepositoryTest, StartsJournalTheirClientRequestIds)
{
    struct Case {
        const char* name;
        std::optional<StartPlanTaskInput> input;
        std::optional<QString> clientSource;
        QString requestIdPrefix;
    };
    // Builds an input with just the id and the source set, leaving other fields at their defaults.
    const auto withRequest = [](std::optional<QString> id, std::optional<QString> source) {
        StartPlanTaskInput input;
        input.clientRequestId = std::move(id);
        input.clientSource = std::move(source);
        return std::optional(input);
    };
    // Without any input the repository fills in both an id and its own source. Once an input is
    // given, its source is kept as it is, even when absent. Ids are trimmed first, so " r1 \n" is
    // sent as "r1", and one that is blank after trimming counts as missing and is replaced by a
    // generated id.
    const std::vector<Case> cases = {
        {"no input", std::nullopt, QStringLiteral("iosDurablePlanner"), "ios-planner-"},
        {"blanks around the id", withRequest(" r1 \n", "app"), QStringLiteral("app"), "r1"},
        {"blank id", withRequest("  ", std::nullopt), std::nullopt, "ios-planner-"},
    };
    for (const Case& c : cases) {
        DurableFixture f;
        // The base answers with no result, which is enough here because the checks look at the
        // input that reached it.
        f.base->start = [](const QString&) { return std::optional<PlanTaskStartResult>(); };
        f.repository()->startTask(s1, QStringLiteral("t1"), c.input);
        ASSERT_TRUE(f.base->lastStartInput) << c.name;
        const QString id = f.base->lastStartInput->clientRequestId.value_or("");
        EXPECT_TRUE(id.startsWith(c.requestIdPrefix)) << c.name << " " << id.toStdString();
        if (c.requestIdPrefix == "ios-planner-") {
            // The prefix takes 12 of the 48 characters, leaving 36 for the generated part, which
            // must contain no upper-case letters.
            EXPECT_EQ(id.size(), 48) << c.name;
            EXPECT_EQ(id, id.toLower()) << c.name;
        }
        EXPECT_EQ(f.base->lastStartInput->clientSource, c.clientSource) << c.name;
    }

    // The same request id is the same action: one record, one request.
    DurableFixture f;
    f.failRequests([] { throw NetworkError(NetworkError::Code::notConnectedToInternet); });
    auto repository = f.repository();
    repository->startTask(s1, "t1", withRequest("r1", std::nullopt));
    f.files.clock->advance(10min);
    // " r1" trims to "r1" and so matches the record left by the failed first start, even ten
    // minutes later. The next call has no id and gets a generated one, which makes the second of
    // the two expected records.
    repository->startTask(s1, "t1", withRequest(" r1", std::nullopt));
    repository->startTask(s1, "t1", std::nullopt);
    EXPECT_EQ(f.journal->records().size(), 2);
}

// Offline, an action still counts on the device: the caller gets the pending placeholder and
// every read paints the action until the server takes it.
TEST(DurablePlanRepositoryTest, PendingActionsCountWhileTheServerCannotBeReached)
{
    DurableFixture f;
    f.base->read = [] { return PlanSnapshotReadResult{.snapshot = planSnapshot({planTask("t1"), planTask("t2"), planTask("t3")})}; };
    f.failRequests([] { throw NetworkError(NetworkError::Code::notConnectedToInternet); });
    auto repository = f.repository();
    const auto completed = repository->completeTaskWithReceipt(s1, "t1", std::nullopt);
    ASSERT_TRUE(completed);
    // The placeholder for a completion equals a default-constructed result. A skip has no
    // placeholder and returns something false, although it is journalled too, so a false return
    // does not mean the action was lost.
    EXPECT_EQ(*completed, PlanTaskCompletionResult{});
    EXPECT_FALSE(repository->skipTask(s1, "t2"));
    const auto started = repository->startTask(s1, "t3", std::nullopt);
    ASSERT_TRUE(started && started->launchState);
    EXPECT_EQ(started->launchState->value, PlanTaskLaunchStateCase::queued);

    const auto read = repository->fetchPlanSnapshot(s1, false);
    ASSERT_TRUE(read);
    // The base still reports the tasks as it was scripted to, so `done` and `skipped` can come
    // only from the pending records laid over its reply.
    EXPECT_EQ(read->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(read->tasks[1].status.value, PlanTaskStatusCase::skipped);
    EXPECT_EQ(f.pendingIds().size(), 3);
}

// An action is posted on the change road once it counts on the device: a completion and a skip
// journalled while the server cannot be reached, with their outcomes; a write the journal does not
// keep once the server took it, and not when it failed.
TEST(DurablePlanRepositoryTest, AnActionIsPostedOnTheRoadOnceItCountsOnTheDevice)
{
    ensureCoreApplication();
    DurableFixture f;
    const auto road = SorvelDomainEventCenter::make();
    QObject listener;
    QList<SorvelDomainEvent> heard;
    road->subscribe(&listener, [&](const SorvelDomainEvent& event) { heard << event; });
    f.base->read = [] { return PlanSnapshotReadResult{.snapshot = planSnapshot({planTask("t1"), planTask("t2")})}; };
    // Constructed directly because the fixture's helper leaves out the event center, here the last
    // member of the environment.
    auto repository = std::make_shared<DurableSubjectPlanRepository>(
        f.base, f.engine, f.store, DurableSubjectPlanRepositoryEnvironment{f.files.clock, f.files.random, road});
    // No failure hook is set yet, so this write succeeds and its event is posted at once.
    repository->recomputePlan(s1);
    EXPECT_EQ(heard, QList<SorvelDomainEvent>{SorvelDomainEvent::of(SorvelDomainEvent::Area::planSettings, s1)});
    heard.clear();

    f.failRequests([] { throw NetworkError(NetworkError::Code::notConnectedToInternet); });
    repository->completeTaskWithReceipt(s1, "t1", std::nullopt);
    repository->skipTask(s1, "t2");
    // The last argument of `outcome` is false for the completion and true for the skip. The extra
    // parentheses stop the preprocessor from splitting the macro's arguments at the comma between
    // the two list elements.
    EXPECT_EQ(heard, (QList<SorvelDomainEvent>{SorvelDomainEvent::outcome(s1, "t1", false), SorvelDomainEvent::outcome(s1, "t2", true)}));
    heard.clear();
    // A recompute is not journalled, so its failure goes to the caller and there is nothing on the
    // device to announce.
    EXPECT_ANY_THROW(repository->recomputePlan(s1));
    repository->fetchPlanSnapshot(s1, false);
    EXPECT_TRUE(heard.isEmpty()) << "a failed write and a read post nothing";
}

TEST(DurablePlanRepositoryTest, ReadFallsBackToTheStoredPlanOnlyOnTransientFailures)
{
    struct Case {
        const char* name;
        std::function<void()> raise;
        bool fallsBack;
    };
    // Returns a function that throws when called, so the table can hold failures without raising
    // them while it is built.
    const auto status = [](qint64 code) { return [code] { throw HTTPError::create(QStringLiteral("x"), code); }; };
    // The split is between failures that may pass, including an HTTP error with no status code,
    // and answers that settle the matter, such as 401 or 404. Falling back on the latter would
    // hide a real refusal behind an old plan.
    const std::vector<Case> cases = {
        {"refreshing", [] { throw SubjectPlanReadError::refreshing(std::nullopt, std::nullopt); }, true},
        {"no reply", [] { throw HTTPError::create(QStringLiteral("x")); }, true},
        {"transport", [] { throw NetworkError(NetworkError::Code::timedOut); }, true},
        {"408", status(408), true},
        {"429", status(429), true},
        {"503", status(503), true},
        {"network", [] { throw SorvelError::network(); }, true},
        {"unknown", [] { throw SorvelError::unknown(); }, true},
        {"401", status(401), false},
        {"404", status(404), false},
        {"409", status(409), false},
        {"unauthorized", [] { throw SorvelError::unauthorized(); }, false},
        {"validation", [] { throw SorvelError::validation(QStringLiteral("no")); }, false},
    };
    for (const Case& c : cases) {
        DurableFixture f;
        // The store holds t1 and the journal holds its completion. Seeing `done` after a fallback
        // therefore shows that the stored plan is painted as well, not just returned.
        f.store->mergeSnapshots(planSnapshot({planTask("t1")}), s1);
        f.journal->append(completion(s1, "t1"));
        f.base->read = [&]() -> PlanSnapshotReadResult {
            c.raise();
            // Not reached when `raise` throws; it gives the lambda a value to return.
            return {};
        };
        auto repository = f.repository();
        if (c.fallsBack) {
            const auto snapshot = repository->fetchPlanSnapshot(s1, true);
            ASSERT_TRUE(snapshot) << c.name;
            EXPECT_EQ(snapshot->tasks[0].status.value, PlanTaskStatusCase::done) << c.name << ": painted";
        } else {
            EXPECT_ANY_THROW(repository->fetchPlanSnapshot(s1, true)) << c.name;
        }
        EXPECT_ANY_THROW(repository->fetchPlanWithBarrier(s1, true)) << c.name << ": a plain read never falls back";
        f.engine->stop();
    }
}

TEST(DurablePlanRepositoryTest, ReadDropsAvailabilityFromBeforeAKnownReset)
{
    struct Case {
        std::optional<qint64> readGeneration;
        std::optional<qint64> snapshotGeneration;
        bool keepsAvailability;
    };
    // Availability read at generation 2 beside a snapshot of generation 3 describes the plan
    // before the reset, so it is dropped while the snapshot stays. With equal generations, or none
    // to compare, it is kept.
    for (const Case& c : std::vector<Case>{{2, 3, false}, {3, 3, true}, {std::nullopt, std::nullopt, true}}) {
        DurableFixture f;
        f.base->read = [&] {
            return PlanSnapshotReadResult{.snapshot = planSnapshot({}, c.snapshotGeneration),
                                          .progressResetGeneration = c.readGeneration,
                                          .availability = PlanReadAvailability::building};
        };
        const PlanSnapshotReadResult result = f.repository()->fetchPlanWithBarrier(s1, false);
        EXPECT_EQ(result.availability.has_value(), c.keepsAvailability);
        EXPECT_TRUE(result.snapshot);
    }
}

TEST(DurablePlanRepositoryTest, ResetSendsTheJournalsOperationId)
{
    DurableFixture f(true);
    f.quiz->addWaitingCursorWrite(s1, QStringLiteral("q1"));
    f.failRequests([] { throw NetworkError(NetworkError::Code::timedOut); });
    auto repository = f.repository();
    // Unlike a completion, a reset that fails is thrown to the caller instead of answered with a
    // placeholder. Its record stays in the journal for the next attempt.
    EXPECT_THROW(repository->resetProgressWithBarrier(s1, QStringLiteral("caller-op")), NetworkError);
    EXPECT_EQ(f.quiz->cursors->allRecords().size(), 1) << "kept while the reset has not reached the server";
    // Read now because the successful retry removes the pending record.
    const QString operationId = f.journal->pendingResetRecord(s1)->payload.as<JournalPayload::ResetProgress>()->clientOperationId;
    f.base->before = [](const QString&) {};
    f.base->resetReply = {.snapshot = planSnapshot({}, 4), .progressResetGeneration = 4};
    const PlanProgressResetResult result = repository->resetProgressWithBarrier(s1, QStringLiteral("another-op"));
    EXPECT_EQ(result.progressResetGeneration, 4);
    // The second call passes "another-op", yet both requests carry the journalled id. The retry
    // thus repeats the first reset instead of starting another one, which matters when a timeout
    // leaves it unknown whether the first arrived.
    EXPECT_EQ(f.log->calls(), QStringList({"reset s1 " + operationId, "reset s1 " + operationId}));
    EXPECT_TRUE(f.quiz->cursors->allRecords().isEmpty());
    EXPECT_FALSE(f.journal->pendingResetRecord(s1));
    EXPECT_FALSE(f.engine->isDraining(s1));
    EXPECT_EQ(f.store->loadSnapshot(s1)->progressResetGeneration, 4);
}

TEST(DurablePlanRepositoryTest, StaleRepliesComeBackInvalidated)
{
    DurableFixture f;
    f.store->noteResetGeneration(5, std::nullopt, s1);
    f.store->mergeSnapshots(planSnapshot({planTask("kept")}, 5), s1);
    f.base->start = [](const QString& taskId) {
        PlanTaskStartResult result;
        result.task = planTask(taskId);
        // Generation 3 is behind the 5 noted in the store, which marks the whole reply as stale.
        result.task->observedProgressResetGeneration = 3;
        result.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::started);
        result.completionSpecHash = QStringLiteral("spec");
        return std::optional(result);
    };
    const auto started = f.repository()->startTask(s1, "t1", std::nullopt);
    ASSERT_TRUE(started);
    // The caller gets a result flagged as invalidated, with the task, the spec hash and the launch
    // state of the stale reply taken out, and the stored plan in their place. Passing on `started`
    // would report a launch for progress that has been reset.
    EXPECT_EQ(started->progressResetInvalidated, true);
    EXPECT_EQ(started->launchState->value, PlanTaskLaunchStateCase::not_requested);
    EXPECT_FALSE(started->task || started->completionSpecHash);
    ASSERT_TRUE(started->snapshot);
    EXPECT_EQ(started->snapshot->tasks[0].id, "kept");

    // A completion the server refuses as older than a reset is the reset's news, not an error.
    f.base->before = [](const QString& call) {
        // The body's code is what tells this 409 from others; only calls starting with "complete"
        // are refused.
        if (call.startsWith("complete"))
            throw HTTPError::create(QStringLiteral("old"), 409, R"({"code":"completion_predates_progress_reset"})");
    };
    const auto completed = f.repository()->completeTaskWithReceipt(s1, "t2", std::nullopt);
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->progressResetInvalidated, true);
}

TEST(DurablePlanRepositoryTest, ResumedAdmissionComesFromTheNewestMatchingRecord)
{
    DurableFixture f;
    auto repository = f.repository();
    const auto admit = [&](const QString& activity, const QString& operation, const QString& quiz) {
        repository->admitAssessmentActivity(s1, activity,
                                            {.offer = QStringLiteral("o"), .operationId = operation, .quizId = quiz});
    };
    admit("act-1", "op-1", "q1");
    // Same activity, but a different operation and quiz, so the lookups below have two records to
    // choose between.
    admit("act-1", "op-2", "q2");
    f.log->clear();
    ASSERT_TRUE(repository->resumeAssessmentActivity(s1, "act-1", std::nullopt));
    EXPECT_EQ(f.base->lastAdmitInput->operationId, "op-2") << "the newer admission is sent again";
    // The admissions above did not set this field; resuming asks for the launch itself.
    EXPECT_EQ(f.base->lastAdmitInput->includeLaunch, true);
    // Naming a quiz narrows the match, so the older record for q1 wins over the newer one for q2.
    EXPECT_TRUE(repository->resumeAssessmentActivity(s1, "act-1", QStringLiteral("q1")));
    EXPECT_EQ(f.base->lastAdmitInput->operationId, "op-1");
    f.log->clear();
    // With no record for q9, or with a blank activity id, the result is empty and nothing is sent,
    // as the cleared log shows.
    EXPECT_FALSE(repository->resumeAssessmentActivity(s1, "act-1", QStringLiteral("q9")));
    EXPECT_FALSE(repository->resumeAssessmentActivity(s1, "  ", std::nullopt));
    EXPECT_TRUE(f.log->calls().isEmpty());
}

TEST(DurablePlanRepositoryTest, WatchReconcilesAndPaintsEveryElement)
{
    DurableFixture f;
    f.store->noteResetGeneration(2, std::nullopt, s1);
    f.store->mergeSnapshots(planSnapshot({planTask("stored")}, 2), s1);
    // The completion carries generation 2, the same as the current reset, and is painted on the
    // fresh plan below.
    f.journal->append(completion(s1, "t1", 2));
    auto repository = f.repository();
    Channel<SubjectPlanSnapshot> watch = repository->watchPlan(s1);
    // Generation 1 is behind the noted 2. The element is replaced by the stored plan, not skipped,
    // so two sends still yield two elements.
    f.base->watch.send(planSnapshot({planTask("old")}, 1)); // older than the reset: the stored plan
    SubjectPlanSnapshot fresh = planSnapshot({planTask("t1"), planTask("t2")}, 2);
    fresh.planRevision = 9;
    f.base->watch.send(fresh);
    // Elements pass through another thread, so the reads wait for up to ten seconds instead of
    // expecting a value at once.
    const auto first = watch.next(10s);
    const auto second = watch.next(10s);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tasks[0].id, "stored");
    EXPECT_EQ(second->tasks[0].status.value, PlanTaskStatusCase::done) << "painted";
    f.base->watch.close();
    EXPECT_FALSE(watch.next(10s)) << "ends with its source";

    Channel<SubjectPlanSnapshot> closedByConsumer = repository->watchPlan(s1);
    // Here the consumer closes its end first. No expectation follows; the test relies on `stop()`
    // returning.
    closedByConsumer.close();
    f.engine->stop(); // joins the watch's thread
}

TEST(DurablePlanRepositoryTest, CoverageReportsAreStampedAndOtherCallsPassThrough)
{
    DurableFixture f;
    auto repository = f.repository();
    CoverageActivityPageView view{.fileHash = QStringLiteral("h"), .pageNumber = 3};
    // The view has no time yet, so the repository stamps it from the fixture's clock. The second
    // report already has one, which is sent unchanged, without added milliseconds.
    repository->reportCoverageActivity(s1, {view});
    view.occurredAt = QStringLiteral("2025-01-01T00:00:00Z");
    repository->reportCoverageActivity(s1, {view});
    repository->recomputePlan(s1);
    // With nothing pending, the replay adds no entry to the log.
    repository->replayPendingStudyWork();
    EXPECT_EQ(f.log->calls(), QStringList({"coverage s1 2026-01-05T12:00:00.000Z", "coverage s1 2025-01-01T00:00:00Z",
                                           "recompute s1"}));
}

} // namespace
