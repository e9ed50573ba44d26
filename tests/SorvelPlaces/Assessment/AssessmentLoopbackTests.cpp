/*
 * Runs plan quiz launches through the live plan repository against a planner served over loopback
 * HTTP, so refusal bodies and admission replies pass through the real decoding. The fixture puts
 * one released quiz task on the planner and offers the launch the same task, decoded from the same
 * JSON. One test arms a refusal before each launch and reads the sentence from the session state.
 * The other gives the quizzes tab a tapped task's payload, waits for the attempt screen, and
 * compares the opened quiz with the tap, the plan and the planner's record of applied actions.
 */
#include "SorvelData/APIs/PlanApiTestSupport.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelData/Stores/QuizProgressStore.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"
#include "SorvelPlaces/Assessment/AssessmentLaunchFakes.h"
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelPlaces/Quizzes/QuizzesTabView.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The plan quiz launch against the planner back end on a loopback server: its refusal bodies give
// the learner's sentences, and a plan task handed to the quizzes place opens its admitted quiz with
// the planned context over the live plan repository and the durable quiz road.

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Used for the planner's plan and for the launches alike, and spelled out again in the expected
// "admit:set-1:task-1:" action, so a change here has to be made there too.
const QString set = QStringLiteral("set-1");

// Task-1 as the planner serves it: a quiz the plan releases for admission, opened by its deep link.
QJsonObject plannedQuizTask()
{
    // Starts from the server's stock task; inserting under an existing key replaces its value, so
    // these three entries hold whatever the stock task has.
    QJsonObject task = LoopbackPlannerServer::task(QStringLiteral("task-1"));
    task.insert("admission", QJsonObject{{"state", "released"}, {"activityId", "task-1"}, {"offer", "offer-1"}});
    task.insert("deepLink", QJsonObject{{"tab", "quizzes"}, {"quizId", "quiz-1"}, {"artifactSpecHash", "hash-1"}});
    task.insert("launcher", QJsonObject{{"kind", "generate_quiz"}});
    return task;
}

class PlannerLoopback : public PlanApiTest {
protected:
    std::shared_ptr<DeadlineClock> clock = std::make_shared<DeadlineClock>();
    std::shared_ptr<LiveSubjectPlanRepository> plan = std::make_shared<LiveSubjectPlanRepository>(
        api, QStringLiteral("u1"),
        LiveSubjectPlanRepositoryEnvironment{.pacingClock = PlanBeaconReadPacer::Clock::system()});

    // The plan is in place before a test body runs, so a launch finds task-1 under the set it asks
    // for.
    void SetUp() override { planner.putPlan(set, LoopbackPlannerServer::snapshot(set, QJsonArray{plannedQuizTask()})); }

    // Decoded from the very JSON the planner serves, so the offered task and the served plan
    // cannot drift apart.
    SubjectPlanTask offeredTask() const
    {
        return SubjectPlanTask::fromJson(json::Value(QJsonValue(plannedQuizTask())));
    }

    // The launch of task-1, offered as the plan home offers it, run to its end.
    std::unique_ptr<AssessmentSessionState> launch(std::shared_ptr<QuizzesRepository> quizzes = nullptr)
    {
        // The repository is null unless a test passes one; the refusal cases end before a quiz
        // opens and leave it so.
        auto state = std::make_unique<AssessmentSessionState>(AssessmentSessionState::Inputs{
            .setId = set,
            .request = {.target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = QStringLiteral("task-1"),
                                                                          .offeredTask = offeredTask()}},
            .quizzes = std::move(quizzes),
            .plan = plan,
            .clock = clock,
            .random = std::make_shared<SeededRandom>(9),
        });
        state->start();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // After a timeout the state still comes back, with the failure recorded.
        EXPECT_TRUE(processEventsUntil([&] { return state->isLaunchFinished(); }, std::chrono::seconds(30)));
        return state;
    }
};

TEST_F(PlannerLoopback, RefusalBodiesGiveTheirSentences)
{
    // The last two rows differ in the status alone: a stale revision gives the same sentence as
    // 409 and as 410.
    const struct {
        int status;
        const char* body;
        const char* sentence;
    } cases[] = {
        {409, R"({"reason":"quiz_task_mismatch"})",
         "That quiz was removed. A new one is being prepared for this task."},
        {409, R"({"code":"stale-revision"})", "This quiz changed. Open it from the plan."},
        {410, R"({"code":"stale-revision"})", "This quiz changed. Open it from the plan."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The fault has to be armed before launch() starts the request. Each row gets a new
        // session state, so no message carries over from the row before.
        planner.failNext("POST", ".*/assessments/admit", {Fault::answer(c.status, c.body)});
        const auto state = launch();
        EXPECT_EQ(state->values().launchMessage, QCoreApplication::translate("Assessment", c.sentence));
        EXPECT_EQ(state->values().openQuiz, std::nullopt);
        EXPECT_TRUE(state->isFailure());
    }
    // Checked after the loop, so it covers the refused admissions of all the rows together.
    EXPECT_EQ(planner.appliedActions().filter(QStringLiteral("admit:")).size(), 0) << "refused, never applied";
}

TEST_F(PlannerLoopback, APlanTaskFromThePlanHomeOpensItsAdmittedQuizWithItsPlannedContext)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Declared before the quiz server and the stack that are built on it. Locals are destroyed in
    // reverse order, so the HTTP server outlasts both, and the folder outlasts the files kept in
    // it.
    LoopbackServer quizHttp;
    LoopbackQuizServer quizServer(quizHttp);
    DurableQuizStack stack(folder.path(), quizHttp.baseUrl());

    // The payload the plan home hands the quizzes place for a tapped quiz task.
    const QDateTime tapped = clock->now().addSecs(-2);
    SubjectQuizzesTabContext context{
        .setId = set,
        .payload
        = SubjectTabPayload{.planTaskId = QStringLiteral("task-1"),
                            .planLaunch = PlanQuizLaunchRequest{.offeredTask = offeredTask(), .tappedAt = tapped},
                            .observedProgressResetGeneration = 0},
    };
    // Counts how often the tab reports the payload as used; the test wants exactly one, since a
    // second would mean the same tap was handled twice.
    int consumed = 0;
    context.onConsumePayload = [&] { ++consumed; };
    SubjectWorkspaceDependencies dependencies;
    dependencies.quizDependencies.quizzesRepository = stack.repository;
    dependencies.quizDependencies.progressRepository = std::make_shared<QuizProgressStore>(
        UserDefaultsStore{std::make_shared<PreferencesFile>(folder.path() + "/prefs.json")}, QStringLiteral("u1"),
        clock);
    dependencies.quizDependencies.studyActivityRepository = std::make_shared<MockStudyActivityRepository>();
    dependencies.planDependencies.subjectPlanRepository = plan;
    QuizzesTabView place({.context = context,
                          .dependencies = dependencies,
                          .clock = clock,
                          .random = std::make_shared<SeededRandom>(4)});
    place.resize(900, 800);
    place.show();
    // Closed before it goes, as the app's window is: the attempt screen then pauses its timing on
    // a whole widget tree.
    const auto closeFirst = qScopeGuard([&] { place.close(); });
    // The host can exist before its attempt view does, so both are awaited, the host first because
    // its pointer is null until a quiz is open.
    ASSERT_TRUE(processEventsUntil([&] { return place.openQuiz() && place.openQuiz()->attemptView(); },
                                   std::chrono::seconds(30)));
    EXPECT_EQ(consumed, 1);

    const AssessmentSessionHost* host = place.openQuiz();
    // A reference into the host's state, so it is good only while the tab keeps this quiz open.
    const std::optional<AssessmentOpenQuiz>& open = host->state()->values().openQuiz;
    ASSERT_TRUE(open);
    EXPECT_EQ(open->quizId, QStringLiteral("quiz-1"));
    EXPECT_EQ(open->planTaskId, QStringLiteral("task-1"));
    // The tap lies two seconds before the clock's present time, so this fails if the launch takes
    // its own start time instead of the tap's.
    EXPECT_EQ(open->launchStartedAt, tapped);
    ASSERT_TRUE(open->plannedContext);
    EXPECT_EQ(open->plannedContext->runId, QStringLiteral("run-1"));
    EXPECT_EQ(open->plannedContext->artifactSpecHash, QStringLiteral("hash-1"));
    EXPECT_EQ(open->plannedContext->targetQuestionCount, 3) << "the admitted quiz's own count";
    // Matched up to the start request id's fixed beginning, because the rest of that id differs
    // from launch to launch. One match means the planner applied a single admission.
    EXPECT_EQ(planner.appliedActions().filter(QStringLiteral("admit:set-1:task-1:ios-plan-task-start-")).size(), 1);

    // The attempt screen was made for the plan task.
    QuizAttemptViewModel* model = host->attemptView()->viewModel();
    EXPECT_EQ(model->planTaskId(), QStringLiteral("task-1"));
}

} // namespace
