/*
 * Drives plan quiz launches on a hand-moved clock with a scripted plan repository, and checks what
 * opens, what the learner reads and which calls were made. A test scripts the repository's answers
 * first, then makes the session state and either runs it to its end or starts it and steps in
 * midway. Without a journalled admission or a direct start, a launch checks the artifact once,
 * asks for a preparation and polls until the quiz is ready. Two tables cover the planner's
 * refusals and the checks of an admitted reply; the other tests cover poll timing, cancel, retry
 * and the claim that keeps a second launch of the same task out.
 */
#include "SorvelPlaces/Assessment/AssessmentLaunchFakes.h"
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"
#include "SorvelPlaces/Assessment/AssessmentPlanAdmission.h"
#include "SorvelPlaces/Assessment/AssessmentPlanTaskLaunch.h"
#include "support/CaseNames.h"
#include "support/Gate.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QTest>
#include <gtest/gtest.h>

// A plan task's quiz from the tap to the open quiz: the preparation's poll on its schedule and its
// wake-ups, supersession by cancel and retry, the planner's refusals each handled once, and the
// checks of an admitted reply with the planned context it opens.

using namespace sorvel;
using namespace sorvel::testing;
using namespace sorvel::testing::launchSamples;
using namespace std::chrono_literals;
using ::testing::_;

namespace {

// The tap time is fixed, so two calls give equal requests and a test can compare an opened quiz's
// start time with a newly made one.
AssessmentLaunchRequest planTaskRequest(std::optional<SubjectPlanTask> offered = std::nullopt)
{
    return AssessmentLaunchRequest{
        .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = QStringLiteral("task-1"), .offeredTask = offered},
        .tappedAt = QDateTime(QDate(2026, 1, 5), QTime(11, 59), QTimeZone::utc()),
    };
}

// Offered without the direct launch: the deep link has no spec hash.
SubjectPlanTask taskWithoutDirectLaunch()
{
    SubjectPlanTask offered = task();
    // Without the hash the launch cannot admit straight from the offer and goes by way of the
    // artifact read.
    offered.deepLink->artifactSpecHash.reset();
    return offered;
}

// One preparation, asked under the launch's artifact request: its start request id, lowercase, with
// ":artifact" after it.
void expectOnePreparationUnderThisLaunch(const QList<PreparePlanTaskQuizArtifactInput>& prepared)
{
    ASSERT_EQ(prepared.size(), 1);
    // A missing id becomes an empty string, which fails the prefix check below instead of
    // throwing.
    const QString requestId = prepared[0].clientRequestId.value_or(QString());
    EXPECT_TRUE(requestId.startsWith(QStringLiteral("ios-plan-task-start-"))) << qPrintable(requestId);
    EXPECT_TRUE(requestId.endsWith(QStringLiteral(":artifact"))) << qPrintable(requestId);
    EXPECT_EQ(requestId, requestId.toLower());
}

// Protected inheritance lets the test bodies, which are subclasses of the fixture, use the
// harness's members directly. GoogleTest builds a new fixture for each test, so no script or state
// carries over.
class PlanQuizPreparation : public ::testing::Test, protected LaunchHarness {};

TEST_F(PlanQuizPreparation, PollsOneTwoFourThenEightSecondsApartAndGivesUpAfterNinety)
{
    FeatureLogEvents log;
    make(planTaskRequest());
    std::optional<QString> midwayMessage;
    // Starts as true, so the check below fails if the callback never reached 50 s.
    bool midwayFailure = true;
    ASSERT_TRUE(run([&] {
        // The empty message doubles as a "not yet taken" mark, so the state is captured once, at
        // the first callback from 50 s on.
        if (!midwayMessage && uptime() >= 50) {
            midwayMessage = state->message();
            midwayFailure = state->isFailure();
        }
    }));

    // The fast check at 0, then the poll's reads 1, 2, 4 and then 8 s apart. The test drives the
    // clock in steps of 0.1 s, so a read may come one step after its moment.
    const QList<double> reads = plan->artifactReads();
    ASSERT_GE(reads.size(), 8);
    constexpr double step = 0.11;
    EXPECT_NEAR(reads[0], 0, step);
    // Entry i - 1 is the gap before read i; past the end of the list the gap is 8. The first 0
    // lies between the fast check and the poll's first read. In exact time the reads come at 0, 0,
    // 1, 3, 7, 15, 23 and so on up to 87 and 95.
    const QList<double> gaps{0, 1, 2, 4, 8, 8, 8};
    for (qsizetype i = 1; i < reads.size(); ++i)
        EXPECT_NEAR(reads[i] - reads[i - 1], gaps.value(i - 1, 8), step) << "read " << i;
    // At 87 s the poll still has time left and sleeps another 8 s; the read at 95 s is past the
    // limit and is the last. The bound of 96 leaves room for the small delays that add up over the
    // reads.
    EXPECT_GE(reads.last(), 90) << "the first slot read at 90 s or later ends it";
    EXPECT_LT(reads[reads.size() - 2], 90);
    EXPECT_LE(reads.last(), 96);

    EXPECT_EQ(midwayMessage, say("Generating quiz from your plan..."));
    EXPECT_FALSE(midwayFailure) << "a launch in flight never looks failed";
    EXPECT_EQ(state->message(), say("Quiz generation is still running. Pull to refresh shortly."));
    EXPECT_TRUE(state->isFailure());
    // Giving up also drops the claim on the task and the launch's token, so neither marks a launch
    // as still in flight.
    EXPECT_EQ(state->values().activePlanOpenKey, std::nullopt);
    EXPECT_EQ(state->values().activeLaunchToken, std::nullopt);
    EXPECT_EQ(log.count(QStringLiteral("quiz.plan.prepare.timeout")), 1);

    const QList<PreparePlanTaskQuizArtifactInput> prepared = plan->preparations();
    expectOnePreparationUnderThisLaunch(prepared);
    // The helper's ASSERT leaves the helper alone, not this test, so the size is checked again
    // before the first element is read.
    ASSERT_EQ(prepared.size(), 1);
    EXPECT_EQ(prepared[0].reason, QStringLiteral("launch"));
}

TEST_F(PlanQuizPreparation, PlanChangesBringReadsForwardButNeverWithinASecondAndACancelEndsThePoll)
{
    FeatureLogEvents log;
    make(planTaskRequest());
    double cancelledAt = 0;
    ASSERT_TRUE(run([&] {
        plan->sendBeacon();
        // The time doubles as the "already cancelled" mark: it is 0 until the cancel and at least
        // 20 afterwards, so cancel() is called once.
        if (!cancelledAt && uptime() >= 20) {
            cancelledAt = uptime();
            state->cancel();
        }
    }));

    // The fast check is dropped because the poll's first read follows it at once, which would
    // break the one-second rule checked below.
    const QList<double> reads = plan->artifactReads().mid(1);
    // Without the beacons there would be five reads in these 20 s (0, 1, 3, 7 and 15 s).
    ASSERT_GE(reads.size(), 8) << "the beacons bring reads forward";
    // One read a second from 0 to 20 s makes 21, and one more may fall around the cancel.
    EXPECT_LE(reads.size(), 22) << "beacons every 100 ms give at most one read a second";
    // The tiny allowance absorbs rounding in the subtraction of doubles.
    for (qsizetype i = 1; i < reads.size(); ++i)
        EXPECT_GE(reads[i] - reads[i - 1], 1.0 - 1e-6) << "read " << i;
    EXPECT_LE(reads.last(), cancelledAt + 1.01) << "the cancel ends the poll at its next wake";
    // A cancel is no failure: it leaves no sentence for the learner, but the task's key is
    // remembered as cancelled.
    EXPECT_EQ(state->values().launchMessage, std::nullopt);
    EXPECT_TRUE(state->values().cancelledPlanOpenKeys.contains(QStringLiteral("set-1:task-1")));
    EXPECT_EQ(log.count(QStringLiteral("quiz.plan.prepare.timeout")), 0);
    EXPECT_GE(log.count(QStringLiteral("quiz.plan.prepare.poll")), 5) << "beacon-woken reads are logged";
}

TEST_F(PlanQuizPreparation, ARetryCancelsTheRunningLaunchWhoseLateAnswerChangesNothing)
{
    // The first launch's journal read answers only after the retry's launch has opened its quiz.
    Gate late;
    // Atomic because the scripted read blocks in the gate while the test thread goes on running
    // events, so the two are on different threads.
    std::atomic<int> calls{0};
    plan->scriptJournal([&]() -> std::optional<PlanTaskStartResult> {
        // The old value decides: the first read sees 0 and waits, a later one sees 1 or more and
        // answers at once.
        if (calls++ == 0) {
            EXPECT_TRUE(late.wait());
            return admitted(QStringLiteral("quiz-old"));
        }
        return admitted(QStringLiteral("quiz-1"));
    });
    make(planTaskRequest());
    state->start();
    // The first launch must already be inside its journal read. A retry made earlier could take
    // the waiting answer itself and never open its quiz.
    ASSERT_TRUE(processEventsUntil([&] { return calls.load() > 0; }));
    state->retry();
    ASSERT_TRUE(processEventsUntil([&] { return state->values().openQuiz.has_value(); }));
    late.open();
    ASSERT_TRUE(processEventsUntil([&] { return state->isLaunchFinished(); }));
    // Gives the late answer time to do any harm before the state is checked.
    settleOrFail();
    EXPECT_EQ(state->values().openQuiz->quizId, QStringLiteral("quiz-1")) << "the cancelled launch opened nothing";
    // A single entry shows that the reset generation was reported by one launch and not by the
    // overtaken one as well.
    EXPECT_EQ(toldGenerations, QList<qint64>{4});

    // A quiz open stops every later run of the launch.
    state->retry();
    ASSERT_TRUE(processEventsUntil([&] { return state->isLaunchFinished(); }));
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(PlanQuizPreparation, ARetriedLaunchReadsThePlanAgainAndTheCancelledOneLeavesNoTrace)
{
    // The first launch waits in its artifact read until after the retry.
    plan->answerArtifacts({generating()});
    make(planTaskRequest(taskWithoutDirectLaunch()));
    state->start();
    // A sleeper on the clock means the launch has reached the poll's wait, so the retry meets a
    // launch in progress.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() > 0; }));
    const std::optional<QUuid> first = state->values().activeLaunchToken;
    ASSERT_TRUE(first);

    // The retry re-reads the plan, which now admits at once.
    SubjectPlanSnapshot snapshot;
    snapshot.tasks = {task()};
    plan->answerSnapshot(snapshot);
    plan->answerAdmissions({admitted()});
    state->retry();
    ASSERT_TRUE(processEventsUntil([&] { return state->isLaunchFinished(); }));
    ASSERT_TRUE(state->values().openQuiz) << qPrintable(state->message());
    // The first launch worked from the task it was offered, so the one plan read belongs to the
    // retry.
    EXPECT_EQ(plan->snapshotReads(), 1);
    EXPECT_EQ(plan->admittedActivities(), QStringList{QStringLiteral("act-1")});
    EXPECT_NE(state->values().activeLaunchToken, first);
    EXPECT_EQ(state->values().activePlanOpenKey, std::nullopt);
}

// One row scripts what the planner answers and states the outcome together with the exact number
// of calls spent on it, so a rule that fires twice fails even when the sentence is right.
struct RefusalCase {
    const char* name;
    // Given in order, and the last one repeats when the launch admits more often than there are
    // answers.
    std::vector<std::variant<PlanTaskStartResult, std::exception_ptr>> admissions;
    // The fast check's and later reads.
    PlanTaskArtifactResponse artifact;
    // The plan an offer refresh reads.
    std::optional<SubjectPlanSnapshot> snapshot;
    // Empty: the quiz opens.
    std::optional<QString> message;
    // Counts refused admissions as well as the one that succeeds.
    int admissionCount;
    // What follows the first colon of each preparation's request id: "artifact" for a rebuilt
    // quiz, "slice" for missing lineage.
    QStringList preparationSuffixes;
    int snapshotReads;
};

SubjectPlanSnapshot planWith(SubjectPlanTask fresh)
{
    SubjectPlanSnapshot snapshot;
    snapshot.tasks = {std::move(fresh)};
    return snapshot;
}

// The offer and activity ids differ from the stock task's, so a test can see which of the two an
// admission used.
SubjectPlanTask freshOffer(std::optional<qint64> generation = std::nullopt)
{
    SubjectPlanTask fresh = task(QStringLiteral("task-1"), generation);
    fresh.admission->offer = QStringLiteral("offer-2");
    fresh.admission->activityId = QStringLiteral("act-2");
    return fresh;
}

const auto notReady = [] { return refusal(409, {{"reason", "assessment_artifact_not_ready"}}); };
const auto lineage = [] { return refusal(409, {{"reason", "question_slice_lineage_missing"}}); };
// Differs from the epoch refusal below by its code alone, yet this one makes the launch read the
// plan again and the other ends it.
const auto staleInput = [] { return refusal(409, {{"code", "admission_input_stale"}}); };
const auto staleEpoch = [] { return refusal(409, {{"code", "admission_epoch_stale"}}); };

QString userMessageOf(const std::exception_ptr& error) { return FeatureLog::userMessage(error); }

class PlanQuizRefusals : public ::testing::TestWithParam<RefusalCase>, protected LaunchHarness {};

TEST_P(PlanQuizRefusals, EachRuleFiresAtMostOncePerLaunch)
{
    const RefusalCase& c = GetParam();
    plan->answerAdmissions({c.admissions.begin(), c.admissions.end()});
    plan->answerArtifacts({c.artifact});
    // The preparation answers with the same artifact as the reads, so a ready row needs no wait in
    // the poll after it.
    plan->answerPreparation(c.artifact);
    plan->answerSnapshot(c.snapshot);
    make(planTaskRequest(task()));
    ASSERT_TRUE(run());

    if (c.message) {
        EXPECT_EQ(state->values().openQuiz, std::nullopt);
        EXPECT_EQ(state->values().launchMessage, c.message);
        EXPECT_TRUE(state->isFailure());
    } else {
        ASSERT_TRUE(state->values().openQuiz);
        EXPECT_EQ(state->values().launchMessage, std::nullopt);
    }
    const QList<AssessmentActivityAdmissionInput> admissions = plan->admissionInputs();
    EXPECT_EQ(admissions.size(), c.admissionCount);
    // The id of the first admission must come back in each later one: a retry within a launch
    // repeats the operation and does not start another.
    for (const AssessmentActivityAdmissionInput& input : admissions) {
        EXPECT_EQ(input.operationId, admissions.first().operationId) << "one operation id per launch";
        EXPECT_EQ(input.includeLaunch, true);
    }
    QStringList suffixes;
    // For an id such as "ios-plan-task-start-x:artifact" the section from 1 on is "artifact".
    for (const PreparePlanTaskQuizArtifactInput& input : plan->preparations())
        suffixes.append(input.clientRequestId.value_or(QString()).section(QLatin1Char(':'), 1));
    EXPECT_EQ(suffixes, c.preparationSuffixes);
    EXPECT_EQ(plan->snapshotReads(), c.snapshotReads);
}

// Held in variables because a row needs the same exception twice, once as the answer and once for
// its expected sentence. Objects at namespace scope in one source file are initialised in order,
// so these have to stand after the lambdas and before the table.
const std::exception_ptr secondLineage = lineage();
const std::exception_ptr secondStale = staleInput();
const std::exception_ptr epoch = staleEpoch();

// ReadyQuizRefusedTwice shows the full ladder. The first refusal finds a ready artifact and admits
// again, the second asks for one preparation and admits again, and the third ends the launch:
// three admissions, one "artifact" preparation. NotReadyThenAdmitted stops after the first rung,
// with two admissions and no preparation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanQuizRefusals,
    ::testing::Values(
        RefusalCase{"ReadyQuizRefusedTwice", {notReady()}, ready(), std::nullopt,
                    say("This quiz changed. Open it from the plan."), 3, {QStringLiteral("artifact")}, 0},
        RefusalCase{"NotReadyThenAdmitted", {notReady(), admitted()}, ready(), std::nullopt, std::nullopt, 2, {}, 0},
        RefusalCase{"SlicePreparedOnceThenAdmitted", {lineage(), admitted()}, ready(), std::nullopt, std::nullopt, 2,
                    {QStringLiteral("slice")}, 0},
        RefusalCase{"SliceMissingTwice", {lineage(), secondLineage}, ready(), std::nullopt, userMessageOf(secondLineage),
                    2, {QStringLiteral("slice")}, 0},
        RefusalCase{"StaleOfferRefreshedOnce", {staleInput(), admitted()}, ready(), planWith(freshOffer()), std::nullopt,
                    2, {}, 1},
        RefusalCase{"StaleOfferTwice", {staleInput(), secondStale}, ready(), planWith(freshOffer()),
                    userMessageOf(secondStale), 2, {}, 1},
        RefusalCase{"RefreshFindsAnotherGeneration", {staleInput()}, ready(), planWith(freshOffer(3)),
                    say("This quiz changed. Open it from the plan."), 1, {}, 1},
        RefusalCase{"EpochStaleIsNoRefresh", {epoch}, ready(), planWith(freshOffer()), userMessageOf(epoch), 1, {}, 0},
        RefusalCase{"QuizTaskMismatch", {refusal(409, {{"reason", "quiz_task_mismatch"}})}, ready(), std::nullopt,
                    say("That quiz was removed. A new one is being prepared for this task."), 1, {}, 0},
        RefusalCase{"StaleRevisionGone", {refusal(410, {{"code", "stale-revision"}})}, ready(), std::nullopt,
                    say("This quiz changed. Open it from the plan."), 1, {}, 0},
        RefusalCase{"ReadyWithoutSpecHash", {notReady()},
                    [] {
                        PlanTaskArtifactResponse reply = ready();
                        // A ready artifact without its hash ends the launch before a second
                        // admission, hence the count of 1. The row with 0 questions ends the same
                        // way.
                        reply.artifact->specHash.clear();
                        return reply;
                    }(),
                    std::nullopt, say("This quiz needs to be refreshed before it can open."), 1, {}, 0},
        RefusalCase{"ReadyWithoutQuestions", {notReady()},
                    artifact(PlanTaskArtifactStatusCase::ready, QStringLiteral("quiz-1"), 0), std::nullopt,
                    say("This quiz has no questions. Skip this task in the plan."), 1, {}, 0}),
    sorvel::testing::CaseName());

TEST_F(PlanQuizPreparation, AStaleRefusalAdmitsAgainWithTheFreshOfferUnderTheSameOperation)
{
    plan->answerAdmissions({staleInput(), admitted()});
    plan->answerSnapshot(planWith(freshOffer()));
    make(planTaskRequest(task()));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    // The second admission takes its activity and offer from the refreshed task, while the quiz id
    // stays the same because the fresh offer changes nothing but the admission.
    EXPECT_EQ(plan->admittedActivities(), (QStringList{QStringLiteral("act-1"), QStringLiteral("act-2")}));
    const QList<AssessmentActivityAdmissionInput> inputs = plan->admissionInputs();
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs[1].offer, QStringLiteral("offer-2"));
    EXPECT_EQ(inputs[1].quizId, QStringLiteral("quiz-1"));
    EXPECT_EQ(plan->artifactReads().size(), 0) << "a direct start that opens needs no artifact read";
}

TEST_F(PlanQuizPreparation, AStaleOrFailedArtifactEndsThePollWithItsSentence)
{
    for (const auto& [status, sentence] : {
             std::pair{PlanTaskArtifactStatusCase::stale, "This quiz changed and is being regenerated. Try again shortly."},
             std::pair{PlanTaskArtifactStatusCase::failed, "Plan quiz generation failed. Try again from the plan task."},
         }) {
        // Each status needs a launch of its own, so a local harness is built per pass and the
        // fixture's own stays idle.
        LaunchHarness fresh;
        fresh.plan->answerArtifacts({generating(), generating(), generating(), artifact(status)});
        fresh.make(planTaskRequest());
        ASSERT_TRUE(fresh.run());
        EXPECT_EQ(fresh.state->values().launchMessage, say(sentence));
        // Three reads find the quiz still generating and the fourth finds the end status; nothing
        // is read after it.
        EXPECT_EQ(fresh.plan->artifactReads().size(), 4);
    }
}

TEST_F(PlanQuizPreparation, StatusesThatAreNotAnEndKeepPollingUntilTheQuizIsReady)
{
    PlanTaskArtifactResponse unknown = generating();
    // A status text the client has no case for must count as "not yet" and not as an end, or a
    // newer planner could break the launch.
    unknown.status = PlanTaskArtifactStatus::fromRawText(QStringLiteral("warming"));
    plan->answerArtifacts({generating(), artifact(PlanTaskArtifactStatusCase::missing),
                           artifact(PlanTaskArtifactStatusCase::obsolete), unknown, generating(), ready()});
    plan->answerAdmissions({admitted()});
    make(planTaskRequest(taskWithoutDirectLaunch()));
    ASSERT_TRUE(run());
    ASSERT_TRUE(state->values().openQuiz);
    EXPECT_EQ(state->values().openQuiz->quizId, QStringLiteral("quiz-1"));
    // One read for each scripted answer: the fast check and five polls, the last of which finds
    // the quiz ready.
    EXPECT_EQ(plan->artifactReads().size(), 6);
    EXPECT_EQ(plan->admittedActivities(), QStringList{QStringLiteral("act-1")}) << "admitted once, when ready";
}

TEST_F(PlanQuizPreparation, AFailedFastCheckStillPreparesUnderThisLaunchsArtifactRequest)
{
    // The first read throws; DoDefault then hands later reads back to the mock's default action,
    // so the scripted artifacts still answer them. The expectation has to be set before the launch
    // makes its first call.
    EXPECT_CALL(*plan, fetchQuizArtifact)
        .WillOnce([](const QString&, const QString&) -> PlanTaskArtifactResponse { throw std::runtime_error("offline"); })
        .WillRepeatedly(::testing::DoDefault());
    plan->answerArtifacts({ready()});
    plan->answerAdmissions({admitted()});
    FeatureLogEvents log;
    make(planTaskRequest(taskWithoutDirectLaunch()));
    ASSERT_TRUE(run());
    EXPECT_TRUE(state->values().openQuiz);
    EXPECT_EQ(log.count(QStringLiteral("quiz.plan.fastcheck.failed")), 1);
    expectOnePreparationUnderThisLaunch(plan->preparations());
}

TEST_F(PlanQuizPreparation, APreparationForAnotherTaskEndsWithoutPolling)
{
    PlanTaskArtifactResponse elsewhere = generating();
    elsewhere.artifact = PlanTaskArtifact{};
    // The reply names task-9 although task-1 was asked for. Polling on would wait for a quiz that
    // belongs to another task, so the launch ends with its own sentence.
    elsewhere.artifact->taskId = QStringLiteral("task-9");
    plan->answerPreparation(elsewhere);
    FeatureLogEvents log;
    make(planTaskRequest());
    ASSERT_TRUE(run());
    EXPECT_EQ(state->message(),
              say("The prepared quiz did not match its plan task. Return to the plan and try again."));
    EXPECT_TRUE(state->isFailure());
    EXPECT_EQ(plan->artifactReads().size(), 1) << "the fast check only";
    EXPECT_EQ(log.count(QStringLiteral("quiz.plan.prepare.identity_conflict")), 1);
}

TEST_F(PlanQuizPreparation, TheOfferedTaskIsRefreshedOnlyFromTheFirstMatchAtTheTappedGeneration)
{
    make(planTaskRequest());
    // The state is made but not started, so the refresh is called on its own with no launch
    // running beside it.
    const AssessmentPlanAdmission admission(state->scope());
    SubjectPlanTask later = freshOffer(3);
    // The matches carry generations 2 and 3, in that order. With a tapped generation of 3 the
    // first match already disagrees, so the result is empty although the second would fit.
    SubjectPlanSnapshot twoMatches = planWith(freshOffer(2));
    twoMatches.tasks.append(later);
    const struct {
        const char* name;
        std::optional<SubjectPlanSnapshot> snapshot;
        std::exception_ptr error;
        std::optional<qint64> tapped;
        std::optional<QString> offer;
    } cases[] = {
        {"absent and 0 are one generation", planWith(freshOffer(0)), nullptr, std::nullopt, QStringLiteral("offer-2")},
        {"the first match decides", twoMatches, nullptr, 3, std::nullopt},
        {"a failed read", std::nullopt, std::make_exception_ptr(std::runtime_error("offline")), std::nullopt, std::nullopt},
        {"no snapshot", std::nullopt, nullptr, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plan->answerSnapshot(c.snapshot, c.error);
        const std::optional<SubjectPlanTask> refreshed = admission.refreshOfferedTask(QStringLiteral("task-1"), c.tapped);
        EXPECT_EQ(refreshed ? std::optional(refreshed->admission->offer) : std::nullopt, c.offer);
    }
}

TEST_F(PlanQuizPreparation, ReleasingALaunchClearsOnlyWhatIsStillItsOwn)
{
    make(planTaskRequest());
    const PlanQuizLaunchContext mine{.token = QUuid::createUuid(), .taskId = QStringLiteral("task-1")};
    state->claimPlanLaunch(QStringLiteral("set-1:task-1"), mine);

    // Key and token are compared separately: the foreign key leaves the claim on task-1 in place,
    // while the token is this launch's own and is cleared.
    state->releasePlanLaunch(QStringLiteral("set-1:task-2"), mine);
    EXPECT_EQ(state->values().activePlanOpenKey, QStringLiteral("set-1:task-1")) << "another key stays";
    EXPECT_EQ(state->values().activeLaunchToken, std::nullopt) << "the matching token goes";

    const PlanQuizLaunchContext newer{.token = QUuid::createUuid(), .taskId = QStringLiteral("task-1")};
    state->claimPlanLaunch(QStringLiteral("set-1:task-1"), newer);
    // An older launch that finishes late releases with its old token. It no longer matches, so the
    // newer launch stays the active one.
    state->releasePlanLaunch(QStringLiteral("set-1:task-1"), mine);
    EXPECT_EQ(state->values().activeLaunchToken, newer.token) << "a newer launch keeps its token";
}

// ---- an admitted reply ----

struct AdmittedCase {
    const char* name;
    // Edits a reply that would otherwise open the quiz, so each row tests a single departure from
    // it.
    std::function<void(PlanTaskStartResult&)> change;
    std::optional<QString> message;
};

class AdmittedReplies : public ::testing::TestWithParam<AdmittedCase>, protected LaunchHarness {};

TEST_P(AdmittedReplies, AreCheckedBeforeTheQuizOpens)
{
    const AdmittedCase& c = GetParam();
    PlanTaskStartResult reply = admitted();
    c.change(reply);
    plan->answerJournal(reply);
    make(planTaskRequest());
    ASSERT_TRUE(run());
    EXPECT_EQ(state->values().launchMessage, c.message);
    // Message and quiz exclude each other: a row with a sentence must open nothing, and a row
    // without one must open the quiz.
    EXPECT_EQ(state->values().openQuiz.has_value(), !c.message);
    EXPECT_EQ(plan->artifactReads().size(), 0) << "a journalled admission needs no artifact";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdmittedReplies,
    ::testing::Values(
        AdmittedCase{"Started", [](PlanTaskStartResult&) {}, std::nullopt},
        AdmittedCase{"Queued",
                     [](PlanTaskStartResult& r) { r.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::queued); },
                     say("This study occurrence is waiting for admission. Reconnect to resume it.")},
        AdmittedCase{"QueuedWithReceipt",
                     [](PlanTaskStartResult& r) {
                         // With no launch state and a completion receipt, the task counts as
                         // complete rather than waiting, so the sentence differs from the plain
                         // queued row.
                         r.launchState.reset();
                         r.completionReceipt = PlannerCompletionReceipt{.version = 1, .id = QStringLiteral("r1")};
                     },
                     say("This study occurrence is already complete. Return to the plan.")},
        AdmittedCase{"AnotherRun", [](PlanTaskStartResult& r) { r.run->id = QStringLiteral("run-2"); },
                     say("This study occurrence is waiting for admission. Reconnect to resume it.")},
        AdmittedCase{"AnotherTask", [](PlanTaskStartResult& r) { r.task->id = QStringLiteral("task-9"); },
                     say("This study occurrence is waiting for admission. Reconnect to resume it.")},
        AdmittedCase{"NoRequiredQuestions",
                     [](PlanTaskStartResult& r) { r.task->completionRule = PlanTaskCompletionRule{.targetCount = 0}; },
                     say("The admitted quiz has no required questions.")}),
    sorvel::testing::CaseName());

TEST_F(PlanQuizPreparation, AnAdmittedQuizOpensWithItsPlannedContext)
{
    PlanTaskStartResult reply = admitted();
    // Without the quiz in the reply the launch has to fetch it from the quizzes repository, which
    // the expectation below allows exactly once.
    reply.launchQuiz.reset();
    // Five of the stored quiz's ten questions, so the target can be told from the quiz's own
    // length, while all ten ids are still listed as required.
    reply.task->completionRule = PlanTaskCompletionRule{.targetCount = 5};
    reply.task->workKey = QStringLiteral("wk:1");
    reply.task->taskRevision = 7;
    Quiz stored = quiz(QStringLiteral("quiz-1"), 10);
    stored.planTaskArtifactId = QStringLiteral("artifact-1");
    stored.generation = QuizGeneration{};
    stored.generation->pageIndices = QList<qint64>{4, 5};
    EXPECT_CALL(*quizzes, readQuiz(setId, QStringLiteral("quiz-1"))).WillOnce(::testing::Return(stored));
    plan->answerJournal(reply);
    make(planTaskRequest());
    ASSERT_TRUE(run());

    ASSERT_TRUE(state->values().openQuiz);
    const AssessmentOpenQuiz& open = *state->values().openQuiz;
    EXPECT_EQ(open.quizId, QStringLiteral("quiz-1"));
    EXPECT_EQ(open.planTaskId, QStringLiteral("task-1"));
    EXPECT_EQ(open.observedProgressResetGeneration, 4);
    EXPECT_EQ(open.preloadedQuiz, stored);
    EXPECT_EQ(open.launchStartedAt, planTaskRequest().tappedAt);
    ASSERT_TRUE(open.plannedContext);
    const PlannedQuizContext& planned = *open.plannedContext;
    EXPECT_EQ(planned.targetQuestionCount, 5) << "the rule's target, not the quiz's ten";
    EXPECT_EQ(planned.requiredQuestionIds.size(), 10);
    EXPECT_EQ(planned.taskWorkKey, QStringLiteral("wk:1"));
    EXPECT_EQ(planned.taskRevision, 7);
    EXPECT_EQ(planned.runId, QStringLiteral("run-1"));
    EXPECT_EQ(planned.artifactId, QStringLiteral("artifact-1"));
    EXPECT_EQ(planned.artifactSpecHash, QStringLiteral("hash-1")) << "the task's deep link";
    EXPECT_EQ(planned.completionSpecHash, QStringLiteral("spec-1"));
    EXPECT_EQ(planned.pageIndices, (QList<qint64>{4, 5}));
    EXPECT_EQ(planned.observedProgressResetGeneration, 4);
    EXPECT_EQ(state->values().launchMessage, std::nullopt);
    EXPECT_EQ(state->values().knownProgressResetGeneration, 4);
    EXPECT_EQ(toldGenerations, QList<qint64>{4});
}

TEST_F(PlanQuizPreparation, ASecondLaunchForTheTaskInFlightIsIgnored)
{
    FeatureLogEvents log;
    make(planTaskRequest());
    state->start();
    // The first launch is asleep in its poll and holds the claim when the second begins.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() > 0; }));
    ASSERT_TRUE(state->values().activePlanOpenKey);
    // The deep-linked road into the same task meets the claim.
    AssessmentLaunchScope scope = state->scope();
    auto second = runTask(
        state.get(), [scope] { AssessmentPlanTaskLaunch(scope).launchPlanTaskQuiz({.taskId = QStringLiteral("task-1")}); },
        [] {}, [](const std::exception_ptr&) {});
    ASSERT_TRUE(processEventsUntil([&] { return second.isFinished(); }));
    EXPECT_EQ(log.count(QStringLiteral("quiz.plan.deeplink.duplicate_ignored")), 1);
    // Still the first launch's read: the second stops at the claim before it asks the planner for
    // anything.
    EXPECT_EQ(plan->journalReads(), 1);
    state->cancel();
    // The poll notices the cancel when it next wakes, and this clock moves only by hand, so it is
    // advanced until the launch has ended.
    EXPECT_TRUE(processEventsUntil([&] {
        clock->advance(100ms);
        return state->isLaunchFinished();
    }));
}

} // namespace
