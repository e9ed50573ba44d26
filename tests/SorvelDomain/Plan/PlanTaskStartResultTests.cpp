/*
 * Covers the reply to starting a plan task: its strict decoding, the task it opens, the opening
 * state shown for it, and its equality and hashing. One set of fields (launch state, task, next
 * task, start error) feeds both taskToOpen and openingState, so the main table checks the two side
 * by side. The continuation is supplied by the caller and comes back inside the queued and
 * preparing states.
 */
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "PlanFixtures.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using State = PlanTaskLaunchStateCase;
using Opening = PlanTaskOpeningState;

// Keys are in sorted order, since this text is spliced into a document that must come back byte
// for byte.
const QByteArray attachment = R"({"attemptId":"at","attemptResetEpoch":0,"attemptSessionId":"se",)"
                              R"("completionSpecHash":"h","progressResetGeneration":1,"quizId":"q1",)"
                              R"("quizSpecDigest":"dg","runId":"r1","taskId":"t1"})";

// Starts from decoded minimal JSON so the required fields are filled. Tasks built here differ in
// id alone, which is enough for whole-task comparison to tell t1 from t2.
SubjectPlanTask taskNamed(const QString& id)
{
    SubjectPlanTask task = json::decodeBytes<SubjectPlanTask>(minimalTaskJson);
    task.id = id;
    return task;
}

// Accepts unknown text too: "warming_up" keeps its raw form, which the failed state later reports.
PlanTaskLaunchState launch(const QString& raw)
{
    return PlanTaskLaunchState::fromRawText(raw);
}

// The generation is set to 4 so that the equality test can clear it and get a different
// continuation.
const PlannerLaunchContinuation continuation{.setId = "set", .completionReceiptId = "rc", .clientRequestId = "req",
                                             .intent = PlannerCompletionSuccessorIntent::next,
                                             .observedProgressResetGeneration = 4};

Quiz launchQuiz()
{
    Quiz quiz;
    quiz.id = "q1";
    quiz.name = "Cells";
    return quiz;
}

// The epoch of 2 is the value that the payload test changes to 3 to make an unequal attempt.
QuizAttemptReadResult launchAttempt()
{
    QuizAttemptAnswerRecord answer;
    answer.questionId = "x";
    return {.attempt = std::nullopt, .answers = {answer}, .attemptResetEpoch = 2};
}

} // namespace

// An empty object is a valid reply, and null reads as absent, but a present value of the wrong
// shape fails the whole reply with its path. The handoff intent is a closed vocabulary, so "later"
// fails, unlike an unknown launch state.
TEST(PlanTaskStartResult, EveryMemberOptionalEachReadStrictly)
{
    // Quiz and attempt text comes from toJson, so it already has the nested keys the reader
    // insists on, such as settings, in the order a round trip returns.
    const QByteArray quiz = json::toCompactJson(launchQuiz().toJson());
    const QByteArray attempt = json::toCompactJson(launchAttempt().toJson());
    const QByteArray task = minimalTaskJson;
    // Serves as both input and expected output, so its members must stay in sorted key order; a
    // new member has to be inserted at its sorted place.
    const QByteArray full =
        R"({"attachment":)" + attachment + R"(,"completionReceipt":{"id":"rc","version":1},"completionSpecHash":"h",)"
        R"("handoffReceipt":{"completionReceiptId":"rc","intent":"next","version":1},"launchAttempt":)" + attempt
        + R"(,"launchQuiz":)" + quiz + R"(,"launchState":"started","nextTask":)" + task
        + R"(,"plan":{"asOf":"a","date":"d","subjectId":"s1"},"progressResetInvalidated":false,"run":{"id":"r1"},)"
          R"("snapshot":)" + minimalSnapshotJson + R"(,"startError":{"message":"m"},"task":)" + task + "}";
    expectRoundTrips<PlanTaskStartResult>({
        {"{}", "{}"},
        {full, full},
        {R"({"task":null,"launchState":null,"attachment":null,"launchQuiz":null,"other":{"a":1}})", "{}"},
        // The launch state is open: an unknown text is kept and written back.
        {R"({"launchState":"warming_up"})", R"({"launchState":"warming_up"})"},
        {R"({"launchState":3})", "fails at launchState"},
        {R"({"progressResetInvalidated":"true"})", "fails at progressResetInvalidated"},
        {R"({"attachment":{"taskId":"t1"}})", "fails at attachment.runId"},
        {R"({"handoffReceipt":{"completionReceiptId":"rc","intent":"later","version":1}})", "fails at handoffReceipt.intent"},
        {R"({"launchAttempt":{"answers":[]}})", "fails at launchAttempt.migratedLegacyProgress"},
        {R"({"launchQuiz":{"id":"q"}})", "fails at launchQuiz.settings"},
        {R"({"run":[]})", "fails at run"},
        {R"({"completionSpecHash":1})", "fails at completionSpecHash"},
    });
}

// A missing state behaves like "started" and "requires_artifact": open the task, else the next
// task. Matching is case-sensitive, so "Started" counts as unknown and ends in failed with that
// text.
TEST(PlanTaskStartResult, TaskToOpenAndOpeningStateByLaunchState)
{
    const SubjectPlanTask task = taskNamed("t1");
    const SubjectPlanTask next = taskNamed("t2");
    const auto none = std::optional<SubjectPlanTask>();
    const struct Case {
        std::optional<PlanTaskLaunchState> state;
        std::optional<SubjectPlanTask> task;
        // Used only when task is empty: with t1 and t2 both present, t1 is opened.
        std::optional<SubjectPlanTask> nextTask;
        // Only the message reaches the failed state. An error without a message gives the same
        // result as no error at all.
        std::optional<PlanTaskStartError> startError;
        std::optional<SubjectPlanTask> toOpen;
        Opening opening;
    } cases[] = {
        {std::nullopt, task, next, {}, task, Opening::ready(task)},
        {std::nullopt, none, next, {}, next, Opening::ready(next)},
        {launch("started"), none, next, {}, next, Opening::ready(next)},
        {launch("started"), task, next, {}, task, Opening::ready(task)},
        {launch("requires_artifact"), task, none, {}, task, Opening::ready(task)},
        // The launch went ahead but nothing came to open: still being prepared, not nothing.
        {launch("requires_artifact"), none, none, {}, none, Opening::preparing(continuation)},
        {std::nullopt, none, none, {}, none, Opening::preparing(continuation)},
        // Every other state opens nothing, whatever the tasks say.
        {launch("queued"), task, next, {}, none, Opening::queued(continuation)},
        {launch("preparing"), task, next, {}, none, Opening::preparing(continuation)},
        {launch("none"), task, next, {}, none, Opening::none()},
        {launch("not_requested"), task, next, {}, none, Opening::none()},
        {launch("start_failed"), task, next, {}, none, Opening::failed(std::nullopt)},
        {launch("start_failed"), task, none, PlanTaskStartError{}, none, Opening::failed(std::nullopt)},
        {launch("start_failed"), task, none, PlanTaskStartError{.message = "No quota."}, none,
         Opening::failed("No quota.")},
        {launch("warming_up"), task, next, {}, none, Opening::failed("warming_up")},
        {launch("Started"), task, next, {}, none, Opening::failed("Started")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state ? c.state->raw.toStdString() : "no state");
        // A fresh result for each row keeps fields of an earlier case from leaking into the next.
        PlanTaskStartResult result;
        result.launchState = c.state;
        result.task = c.task;
        result.nextTask = c.nextTask;
        result.startError = c.startError;
        // The two answers must agree: in these rows the state is ready exactly when there is a
        // task to open, and it carries that same task.
        EXPECT_EQ(result.taskToOpen(), c.toOpen);
        EXPECT_EQ(result.openingState(continuation), c.opening);
    }
}

// Stripping a result that has no quiz or attempt must change nothing, and stripping a full one
// must leave the task, state and run as they were.
TEST(PlanTaskStartResult, WithoutLaunchPayloadDropsOnlyTheQuizAndAttempt)
{
    PlanTaskStartResult result;
    result.task = taskNamed("t1");
    result.launchState = launch("started");
    result.run = PlanTaskRunSummary{.id = "r1"};
    EXPECT_EQ(result.withoutLaunchPayload(), result);

    PlanTaskStartResult presented = result;
    presented.launchQuiz = launchQuiz();
    presented.launchAttempt = launchAttempt();
    EXPECT_NE(presented, result);
    EXPECT_EQ(presented.withoutLaunchPayload(), result);

    PlanTaskStartResult otherAttempt = presented;
    // Relies on withoutLaunchPayload having returned a new value: presented must still hold its
    // attempt for this dereference to be valid. Only a nested number changes, so comparison has to
    // reach inside the attempt.
    otherAttempt.launchAttempt->attemptResetEpoch = 3;
    EXPECT_NE(otherAttempt, presented);
    // Hash contracts allow collisions, but this pair must differ, which catches a hash that skips
    // the attempt. Equal values hashing equal is the part that hash containers depend on.
    EXPECT_NE(qHash(otherAttempt), qHash(presented));
    EXPECT_EQ(qHash(presented), qHash(PlanTaskStartResult(presented)));
}

// The case counts as well as the payload: preparing and queued differ even with the same
// continuation, and a missing failure message is not an empty one.
TEST(PlanTaskOpeningState, EqualityOfCasesAndPayloads)
{
    EXPECT_NE(Opening::preparing(continuation), Opening::queued(continuation));
    EXPECT_NE(Opening::failed(std::nullopt), Opening::failed(QString("")));
    PlannerLaunchContinuation other = continuation;
    other.observedProgressResetGeneration.reset();
    EXPECT_NE(Opening::queued(continuation), Opening::queued(other));
    EXPECT_NE(qHash(Opening::preparing(continuation)), qHash(Opening::queued(continuation)));
    // The hash must also tell an absent message from an empty one, so hashing just the text would
    // not be enough.
    EXPECT_NE(qHash(Opening::failed(std::nullopt)), qHash(Opening::failed(QString(""))));
    EXPECT_EQ(qHash(Opening::ready(taskNamed("t1"))), qHash(Opening::ready(taskNamed("t1"))));
}
