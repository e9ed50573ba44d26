/*
 * Calls the plan port's convenience operations on a mock and checks what they do without bodies of
 * their own in the test. One group forwards to a simpler mocked operation and wraps or trims its
 * answer, a second returns neutral values, and a third throws an error that names what is
 * unavailable. The expectations fix the exact arguments that reach the mocked operation, so they
 * also show which arguments get lost on the way.
 */
#include "DefaultBodyCases.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "support/Mocks/PlannerHomeRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

// Fills both reset fields so the forwarding test can see them lifted out of the snapshot: the 7
// and the time reappear beside it in the barrier and reset results.
SubjectPlanSnapshot stampedSnapshot()
{
    SubjectPlanSnapshot snapshot;
    snapshot.progressResetGeneration = 7;
    snapshot.progressResetAt = QStringLiteral("2026-03-01T08:00:00Z");
    return snapshot;
}

const SubjectPlanSnapshot stamped = stampedSnapshot();

} // namespace

TEST(SubjectPlanRepositoryDefaults, ReadsAndResultsForwardToTheRequiredOperations)
{
    MockSubjectPlanRepository plan;
    EXPECT_CALL(plan, fetchPlanSnapshot(QString("set"), true)).WillOnce(Return(stamped));
    // The flag tells the two expectations apart. The one for false answers twice, first with no
    // snapshot and then with the stamped one, so the calls below that pass false depend on their
    // order.
    EXPECT_CALL(plan, fetchPlanSnapshot(QString("set"), false))
        .WillOnce(Return(std::nullopt))
        .WillOnce(Return(stamped));

    EXPECT_EQ(plan.fetchPlanWithBarrier("set", true),
              (PlanSnapshotReadResult{stamped, 7, "2026-03-01T08:00:00Z", std::nullopt, std::nullopt}));
    // Takes the first answer for false. A missing snapshot becomes an empty result, not an error.
    EXPECT_EQ(plan.fetchPlanWithBarrier("set", false), PlanSnapshotReadResult{});
    // fetchPlan asks with the flag false, which is why it receives the second answer of that
    // expectation.
    EXPECT_EQ(plan.fetchPlan("set"), stamped) << "the hydrated plan";

    EXPECT_CALL(plan, completeTask(QString("set"), QString("task"), std::optional<CompletePlanTaskInput>()))
        .WillOnce(Return(stamped));
    // Just the snapshot is filled in, so the equality also requires the other fields of the
    // forwarded result to keep their defaults.
    PlanTaskCompletionResult completed;
    completed.snapshot = stamped;
    EXPECT_EQ(plan.completeTaskWithReceipt("set", "task", std::nullopt), completed) << "never a receipt";
    const auto finalize = FinalizePlanTaskAttemptInput::fromJson(QJsonObject{{"quizId", "q"}});
    // The same decoded input serves as matcher and as argument, so it has to arrive at
    // finalizeAttempt with an equal value.
    EXPECT_CALL(plan, finalizeAttempt(QString("set"), QString("task"), QString("attempt"), finalize))
        .WillOnce(Return(std::nullopt));
    EXPECT_EQ(plan.finalizeTaskAttemptWithReceipt("set", "task", "attempt", finalize), PlanTaskCompletionResult{})
        << "a result even without a snapshot";

    // Both overloads end in the one-argument operation, hence two calls for one expectation.
    EXPECT_CALL(plan, resetProgress(QString("set"))).Times(2).WillRepeatedly(Return(stamped));
    const PlanProgressResetResult reset{stamped, 7, "2026-03-01T08:00:00Z"};
    EXPECT_EQ(plan.resetProgressWithBarrier("set"), reset);
    EXPECT_EQ(plan.resetProgressWithBarrier("set", "op-1"), reset) << "the operation id is dropped";

    EXPECT_CALL(plan, skipTask(QString("set"), QString("task"))).WillOnce(Return(stamped));
    EXPECT_EQ(plan.skipTask("set", "task", 3), stamped) << "the observed generation is dropped";
    // Neither flag of recompute can reach recomputePlan, which takes the set id alone.
    EXPECT_CALL(plan, recomputePlan(QString("set"))).WillOnce(Return(stamped));
    EXPECT_EQ(plan.recompute("set", true, false), stamped);
}

TEST(SubjectPlanRepositoryDefaults, QuizArtifactPreparationDefaultsTheReasonToLaunch)
{
    MockSubjectPlanRepository plan;
    const auto prepared = PlanTaskQuizArtifactPreparationResult::fromJson(QJsonObject{{"status", "ready"}, {"superseded", false}});
    // The two expectations differ in reason and force, so each call below can match just one of
    // them, whatever order gMock searches them in.
    EXPECT_CALL(plan, prepareQuizArtifact(QString("set"), QString("t"), QString("launch"), std::optional<bool>()))
        .WillOnce(Return(prepared));
    EXPECT_CALL(plan, prepareQuizArtifact(QString("set"), QString("t"), QString(""), std::optional<bool>(true)))
        .WillOnce(Return(prepared));

    // The wait flag and the request id are set here although the forwarded call has no argument
    // for them. With no reason given, "launch" is passed, and the unset force stays an empty
    // optional.
    PreparePlanTaskQuizArtifactInput input;
    input.waitForGeneration = true;
    input.clientRequestId = "req";
    EXPECT_EQ(plan.preparePlanTaskQuizArtifact("set", "t", input), prepared);
    input.reason = "";
    input.force = true;
    EXPECT_EQ(plan.preparePlanTaskQuizArtifact("set", "t", input), prepared);
}

TEST(SubjectPlanRepositoryDefaults, AnswerNeutralValuesOrFailWithTheMissingService)
{
    MockSubjectPlanRepository plan;
    EXPECT_FALSE(plan.planReadIsCurrent("set"));
    const Channel<std::monostate> beacons = plan.planBeacons("set");
    EXPECT_EQ(beacons.next(), std::nullopt) << "ends at once without elements";
    EXPECT_EQ(plan.resumeAssessmentActivity("set", "task", QString("quiz")), std::nullopt);
    EXPECT_EQ(plan.fetchLearningPlanSettings("set"), LearningPlanSettingsSnapshot{});
    EXPECT_EQ(plan.fetchLearningPlanSettings("set").plannerInputRevision, 0);
    EXPECT_EQ(plan.getNarrationArtifactForPage("set", "hash", 3), PlanTaskArtifactResponse{});
    // Passes by returning normally; an exception thrown here would fail the test.
    plan.replayPendingStudyWork();
    EXPECT_EQ(plan.planQuizRefusal(), std::nullopt) << "a plan makes its quizzes";
    MockPlannerHomeRepository home;
    EXPECT_EQ(home.fetchPlannerToday(QString("Europe/Paris")), std::nullopt);
    EXPECT_EQ(home.planQuizRefusal(), std::nullopt);

    // Each entry pairs a call with the failure it has to produce. The settings, daily target,
    // schedule and basis updates share one service name, and so do the fetch and save calls for
    // section schedules and for study focuses.
    expectDefaultFailures({
        validation("fetchDoneToday", [&] { plan.fetchDoneToday("set"); }, "Completed tasks are unavailable."),
        notConfigured("startTask", [&] { plan.startTask("set", "t", std::nullopt); }, "Plan task start"),
        notConfigured("admitAssessmentActivity", [&] { plan.admitAssessmentActivity("set", "a", {}); },
                      "Activity assessment admission"),
        notConfigured("updateLearningPlanSettings", [&] { plan.updateLearningPlanSettings("set", 1, {}); },
                      "learning-plan-config"),
        notConfigured("updateTargetNewCardsPerDay", [&] { plan.updateTargetNewCardsPerDay("set", 1, 10); },
                      "learning-plan-config"),
        notConfigured("updateLearningPlanSchedule",
                      [&] { plan.updateLearningPlanSchedule("set", "2026-06-01", std::nullopt, "UTC"); },
                      "learning-plan-config"),
        notConfigured("anchorLearningPlanBasis",
                      [&] { plan.anchorLearningPlanBasis("set", LearningPlanBasis::exam("2026-06-01", {}, "x"), "UTC"); },
                      "learning-plan-config"),
        notConfigured("fetchSectionSchedules", [&] { plan.fetchSectionSchedules("set"); }, "section-schedule"),
        notConfigured("saveSectionSchedule", [&] { plan.saveSectionSchedule("set", {}); }, "section-schedule"),
        notConfigured("fetchCoverageUnits", [&] { plan.fetchCoverageUnits("set"); }, "coverage-units"),
        notConfigured("recordPlanActivity", [&] { plan.recordPlanActivity("set", {}); }, "plan-activity"),
        notConfigured("fetchStudyFocuses", [&] { plan.fetchStudyFocuses("set"); }, "study-focuses"),
        notConfigured("saveStudyFocuses", [&] { plan.saveStudyFocuses("set", {}); }, "study-focuses"),
    });
}

TEST(SubjectPlanRepositoryDefaults, ForwardersPassTheTargetsFailureThrough)
{
    MockSubjectPlanRepository plan;
    // A thrown error is kept apart from a missing snapshot: nullopt turned into an empty result in
    // the first test, but an exception has to leave the forwarder as it is.
    EXPECT_CALL(plan, fetchPlanSnapshot(_, _)).WillOnce(Throw(SubjectPlanReadError::notConfigured()));
    EXPECT_THROW(plan.fetchPlanWithBarrier("set", false), SubjectPlanReadError);
}
