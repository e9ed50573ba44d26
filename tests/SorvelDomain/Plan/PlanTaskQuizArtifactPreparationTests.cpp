/*
 * Pins how a quiz preparation request and reply survive a JSON round trip, how a decoded reply
 * yields a task id, and how long polling waits. The reply passes two gates: decoding checks types
 * and required keys, then resolvedTaskId weighs the requested id against the ids in the reply and
 * gives nullopt when they conflict. The poll policy is separate and works only from an attempt
 * number and the elapsed time.
 */
#include "SorvelDomain/Plan/PlanTaskQuizArtifactPreparation.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sorvel;
namespace plan_task_quiz_artifact_preparation_tests {

using sorvel::testing::expectRoundTrips;

namespace {

// Holds both an id, t1, and a work key, wk:1, so a case can match on either. Its keys are in
// sorted order because the same text is spliced into expected output.
const QByteArray task = R"({"cognitiveLevel":"knowledge","effortPoints":3,"id":"t1","kind":"quiz","planDate":"d",)"
                        R"("recommendedMinutes":20,"sourceRefs":[],"status":"todo","subjectId":"s1","title":"T","workKey":"wk:1"})";

// The taskId argument goes in unescaped, so it must not contain quotes or backslashes. The inner
// spec.taskId stays "x", which shows that resolution reads the outer one.
QByteArray artifactFor(const char* taskId)
{
    return QByteArray(R"({"createdAt":"c","id":"a1","kind":"quiz","spec":{"generatorVersion":"g","kind":"quiz",)"
                      R"("taskId":"x"},"specHash":"h","status":"ready","subjectId":"s1","taskId":")")
        + taskId + R"(","updatedAt":"u"})";
}

} // namespace

// A null generation is dropped on writing, while a present false is kept, so absent and false stay
// distinct.
TEST(PreparePlanTaskQuizArtifactInput, WritesOnlyWhatIsPresent)
{
    expectRoundTrips<PreparePlanTaskQuizArtifactInput>({
        {"{}", "{}"},
        {R"({"force":false,"reason":"launch"})", R"({"force":false,"reason":"launch"})"},
        {R"({"clientRequestId":"ios-plan-task-start-1:artifact","observedProgressResetGeneration":null,)"
         R"("waitForGeneration":false})",
         R"({"clientRequestId":"ios-plan-task-start-1:artifact","waitForGeneration":false})"},
        {R"({"observedProgressResetGeneration":"3"})", "fails at observedProgressResetGeneration"},
        {R"({"force":1})", "fails at force"},
    });
}

// A missing or null superseded becomes false and is written out. Decoding leaves " t2 " untrimmed;
// trimming waits until resolvedTaskId.
TEST(PlanTaskQuizArtifactPreparationResult, WidensTheArtifactReply)
{
    expectRoundTrips<PlanTaskQuizArtifactPreparationResult>({
        {R"({"status":"generating"})", R"({"status":"generating","superseded":false})"},
        {R"({"status":"generating","superseded":null,"task":null})", R"({"status":"generating","superseded":false})"},
        {R"({"canonicalTaskId":" t2 ","quizId":"q","requestedTaskId":"t1","status":"ready","superseded":true,"task":)" + task + "}",
         R"({"canonicalTaskId":" t2 ","quizId":"q","requestedTaskId":"t1","status":"ready","superseded":true,"task":)" + task + "}"},
        {"{\"task\":" + task + "}", "fails at status"},
        {R"({"status":"ready","task":{"id":"t1"}})", "fails at task.subjectId"},
        {R"({"status":"ready","superseded":"no"})", "fails at superseded"},
        {R"({"status":"ready","canonicalTaskId":5})", "fails at canonicalTaskId"},
    });
}

// A canonical id wins over the request, and is returned even when it matches the task by work key:
// wk:1 with task t1 gives wk:1. A superseded reply must name its replacement through a non-blank
// canonical id or a task.
TEST(PlanTaskQuizArtifactPreparationResult, ResolvesTheTaskOrRefusesTheReply)
{
    struct Case {
        const char* name;
        QByteArray reply;
        QString requested;
        // Holds nullopt for a refused reply, otherwise the trimmed id.
        std::optional<QString> resolved;
    } cases[] = {
        {"a blank request", R"({"status":"ready"})", " \n", std::nullopt},
        {"nothing but a status", R"({"status":"ready"})", " t1 ", "t1"},
        {"answers another request", R"({"status":"ready","requestedTaskId":"t9","canonicalTaskId":"t1"})", "t1", std::nullopt},
        {"the request in another encoding", R"({"status":"ready","requestedTaskId":"wk%3A1"})", "wk:1", "wk:1"},
        {"a blank requested id counts as none", R"({"status":"ready","requestedTaskId":"  "})", "t1", "t1"},
        {"a canonical id for another task", R"({"status":"ready","canonicalTaskId":" t2 "})", "t1", "t2"},
        {"the task itself", "{\"status\":\"ready\",\"task\":" + task + "}", "wk%3A1", "t1"},
        {"a task that is not its canonical id", R"({"status":"ready","canonicalTaskId":"t2","task":)" + task + "}", "t1",
         std::nullopt},
        {"a task found by its work key", R"({"status":"ready","canonicalTaskId":"wk:1","task":)" + task + "}", "t1",
         "wk:1"},
        {"the artifact names the task", "{\"status\":\"ready\",\"artifact\":" + artifactFor(" t3") + "}", "t1", "t3"},
        {"the artifact names another task than the reply's",
         "{\"status\":\"ready\",\"artifact\":" + artifactFor("t3") + ",\"task\":" + task + "}", "t1", std::nullopt},
        {"the artifact disagrees with the canonical id",
         "{\"status\":\"ready\",\"canonicalTaskId\":\"t2\",\"artifact\":" + artifactFor("t3") + "}", "t1", std::nullopt},
        {"superseded without saying by what", R"({"status":"ready","superseded":true})", "t1", std::nullopt},
        {"superseded with a blank canonical id", R"({"status":"ready","superseded":true,"canonicalTaskId":" "})", "t1",
         std::nullopt},
        {"superseded by a canonical id", R"({"status":"ready","superseded":true,"canonicalTaskId":"t2"})", "t1", "t2"},
        {"superseded by a task", "{\"status\":\"ready\",\"superseded\":true,\"task\":" + task + "}", "t1", "t1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoding is expected to succeed in each row, so a nullopt comes from resolvedTaskId
        // itself.
        EXPECT_EQ(json::decodeBytes<PlanTaskQuizArtifactPreparationResult>(c.reply).resolvedTaskId(c.requested),
                  c.resolved);
    }
    EXPECT_FALSE(PlanTaskIdentity::idsMatch("", "t1"));
}

TEST(PlanTaskQuizArtifactPollPolicy, BacksOffWithinItsBudget)
{
    using namespace std::chrono_literals;
    // The wait doubles from 1s and stops at 8s. Attempt 100 would overflow a plain shift.
    const std::pair<qint64, std::chrono::seconds> delays[] = {{-5, 0s}, {0, 0s}, {1, 1s}, {2, 2s},
                                                               {3, 4s}, {4, 8s}, {100, 8s}};
    for (const auto& [attempt, delay] : delays)
        EXPECT_EQ(PlanTaskQuizArtifactPollPolicy::delaySeconds(attempt), delay) << attempt;
    using PlanTaskQuizArtifactPollPolicy::nextDelaySeconds;
    // The delay is not cut to the time left: at 89.9s a full second is still granted.
    EXPECT_EQ(nextDelaySeconds(1, 89.9s), 1s);
    EXPECT_EQ(nextDelaySeconds(0, 0s), 0s);
    // Reaching the budget exactly ends polling. Here nullopt means stop, unlike 0s, which means no
    // wait.
    EXPECT_EQ(nextDelaySeconds(1, 90s), std::nullopt);
    EXPECT_EQ(nextDelaySeconds(9, 120s), std::nullopt);
    // NaN compares false with every number, so a bare elapsed >= limit check would let polling go
    // on.
    EXPECT_EQ(nextDelaySeconds(1, std::chrono::duration<double>(std::nan(""))), std::nullopt);
    EXPECT_EQ(PlanTaskQuizArtifactPollPolicy::maxWaitSeconds, 90s);
}

}  // namespace plan_task_quiz_artifact_preparation_tests
