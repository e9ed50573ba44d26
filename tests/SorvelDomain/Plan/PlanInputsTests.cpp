/*
 * Pins the JSON form of the request bodies that start, complete and finalize plan tasks, and of
 * the handoff that follows a completion. Sample bodies are decoded, written and decoded again, and
 * other inputs are paired with the text they must produce or the path at which decoding must fail.
 * The combined bodies are built both from JSON, by splicing the start-next fragment into a sample,
 * and from an already decoded completion or finalization. The last test follows a launch
 * continuation, which yields a handoff only once it holds a usable receipt id.
 */
#include "SorvelDomain/Plan/PlanInputs.h"
#include "RoundTrip.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// Must stay above the completion sample, which splices it in while the constants are initialized
// in order of definition. Its keys are sorted because one test compares the written bytes with
// that sample exactly.
const QByteArray evidence = R"({"accuracy":0.5,"actualDurationMs":0,"actualSeconds":61,"artifactSpecHash":"h",)"
                            R"("minutesSpent":1,"questionCount":8,"quizId":"q","reviewedCardCount":4,)"
                            R"("submittedQuestionCount":7,"submittedQuestionIds":[],"targetCount":8,"taskRevision":3,)"
                            R"("timerReliability":"fallback","timerSource":"estimated","wordCount":900})";

const QByteArray completion = R"({"actualDurationMs":61000,"actualMinutes":1,"actualSeconds":61,)"
                              R"("completedAt":"2025-03-04T09:16:23Z","evidence":)" + evidence +
                              R"(,"observedProgressResetGeneration":2,"returnSnapshot":false,)"
                              R"("startedAt":"2025-03-04T09:15:22Z","status":"done"})";

// A bare run of members without braces. Callers cut the closing brace off a body with chopped(1),
// then add a comma, this fragment and a new brace.
const QByteArray startNext = R"("clientRequestId":"ios-successor:r1","clientSource":"iosPlanHomeSuccessor",)"
                             R"("clientStartedAt":"2025-03-04T09:16:24Z","nextStartedAt":"n","startNext":false)";

const QByteArray finalization =
    R"({"accuracy":0,"actualDurationMs":1,"actualMinutes":0,"actualSeconds":0,"artifactId":"ar","artifactSpecHash":"h",)"
    R"("attemptId":"at","attemptResetEpoch":0,"attemptSessionId":"se","completedAt":"c",)"
    R"("minutesSpent":0,"observedProgressResetGeneration":2,"questionCount":8,"quizId":"q",)"
    R"("readingTimingSource":"r","requiredQuestionIds":["a","b"],"returnSnapshot":true,"runId":"ru",)"
    R"("startedAt":"s","submittedQuestionCount":0,"submittedQuestionIds":[],"targetCount":8,"taskRevision":3,)"
    R"("timerReliability":"reliable","timerSource":"measured"})";

// Stored bodies are read back by later versions: decoding what was encoded gives the same body,
// and the bytes are stable.
template <class T>
void expectStable(const QByteArray& json)
{
    SCOPED_TRACE(json.toStdString());
    const T first = json::decodeBytes<T>(json);
    // The written bytes are compared with a second writing, not with the input, so a sample may
    // have unsorted keys or members that the type drops. A spliced body, for instance, has
    // "clientRequestId" after "status".
    const QByteArray written = json::toCompactJson(first.toJson());
    const T second = json::decodeBytes<T>(written);
    EXPECT_EQ(second, first);
    EXPECT_EQ(qHash(second), qHash(first));
    EXPECT_EQ(json::toCompactJson(second.toJson()), written);
}

} // namespace

TEST(PlanInputs, EveryBodyReadsBackEqual)
{
    for (const char* json : {"{}", evidence.constData()})
        expectStable<PlanTaskCompletionEvidence>(json);
    for (const QByteArray& json : {QByteArray("{}"), completion, QByteArray(R"({"status":"paused","evidence":{}})"),
                                   QByteArray(R"({"observedProgressResetGeneration":0,"status":"skipped"})")})
        expectStable<CompletePlanTaskInput>(json);
    // One pair of bodies serves both start types. The generation member means nothing to the
    // start-next type, which ignores it instead of failing.
    for (const char* json : {"{}", R"({"clientRequestId":"ios-plan-task-start-1","clientSource":"iosPlanHomeTaskLaunch",)"
                                   R"("clientStartedAt":"c","observedProgressResetGeneration":0,"startedAt":"s"})"}) {
        expectStable<StartPlanTaskInput>(json);
        expectStable<StartNextPlanTaskInput>(json);
    }
    // The second body has an empty receipt id: decoding demands that the key is there, not that it
    // has text. Rejecting blank ids is left to the continuation's handoffInput.
    for (const char* json : {R"({"completionReceiptId":"r1","intent":"next"})",
                             R"({"clientRequestId":"k","clientSource":"x","clientStartedAt":"c","completionReceiptId":"",)"
                             R"("intent":"assessment","observedProgressResetGeneration":1,"startedAt":"s"})"})
        expectStable<PlannerCompletionHandoffInput>(json);
    for (const QByteArray& json : {QByteArray("{}"), completion.chopped(1) + "," + startNext + "}"})
        expectStable<CompleteAndStartNextPlanTaskInput>(json);
    // The short body holds the one required key, so splicing also covers a combined body in which
    // all the other finalization members are absent.
    for (const QByteArray& json : {QByteArray(R"({"quizId":""})"), finalization}) {
        expectStable<FinalizePlanTaskAttemptInput>(json);
        expectStable<FinalizePlanTaskAttemptAndStartNextInput>(json.chopped(1) + "," + startNext + "}");
    }
}

TEST(PlanInputs, AbsentIsLeftOutAndPresentIsWritten)
{
    // Null reads as absent and unknown keys vanish, but an empty evidence object is a value and is
    // written back. Numbers are not coerced: the text "61" and the fraction 1.5 both fail. The
    // failure path names nested keys and counts list items from zero, so the 2 in ["a",2] is
    // reported at [1].
    expectRoundTrips<CompletePlanTaskInput>({
        {"{}", "{}"},
        {R"({"evidence":{}})", R"({"evidence":{}})"},
        {R"({"returnSnapshot":null,"evidence":null,"extra":1})", "{}"},
        {R"({"status":"skipped","returnSnapshot":false})", R"({"returnSnapshot":false,"status":"skipped"})"},
        {R"({"actualSeconds":"61"})", "fails at actualSeconds"},
        {R"({"actualMinutes":1.5})", "fails at actualMinutes"},
        {R"({"evidence":[]})", "fails at evidence"},
        {R"({"evidence":{"submittedQuestionIds":["a",2]}})", "fails at evidence.submittedQuestionIds[1]"},
        {R"({"returnSnapshot":"true"})", "fails at returnSnapshot"},
    });
    CompletePlanTaskInput withEvidence;
    withEvidence.evidence = PlanTaskCompletionEvidence{};
    EXPECT_NE(withEvidence, CompletePlanTaskInput{});
    // Presence alone must change the hash, as both evidence values would otherwise contribute
    // nothing but absent fields.
    EXPECT_NE(qHash(withEvidence), qHash(CompletePlanTaskInput{}));
    // An empty list and an absent list are different values, and so are an empty string and an
    // absent one; merging them would change what gets written.
    EXPECT_NE(PlanTaskCompletionEvidence{.submittedQuestionIds = QList<QString>{}}, PlanTaskCompletionEvidence{});
    EXPECT_NE(StartPlanTaskInput{.clientSource = ""}, StartPlanTaskInput{});

    // A start-next has no generation.
    EXPECT_EQ(roundTrip<StartNextPlanTaskInput>(R"({"observedProgressResetGeneration":3,"startedAt":"s"})"),
              R"({"startedAt":"s"})");
    // Both the receipt id and the intent are required, so a null intent fails like a missing one,
    // and the intent's spelling is case-sensitive.
    expectRoundTrips<PlannerCompletionHandoffInput>({
        {R"({"completionReceiptId":"r1","intent":"reading","clientSource":null})",
         R"({"completionReceiptId":"r1","intent":"reading"})"},
        {R"({"intent":"next"})", "fails at completionReceiptId"},
        {R"({"completionReceiptId":"r1","intent":null})", "fails at intent"},
        {R"({"completionReceiptId":"r1","intent":"Next"})", "fails at intent"},
    });
    // Zero accuracy and an empty id list are present values and must survive writing; testing them
    // for truth or emptiness would lose them.
    expectRoundTrips<FinalizePlanTaskAttemptInput>({
        {R"({"quizId":"q","accuracy":0,"submittedQuestionIds":[]})",
         R"({"accuracy":0,"quizId":"q","submittedQuestionIds":[]})"},
        {"{}", "fails at quizId"},
        {R"({"quizId":null})", "fails at quizId"},
        {R"({"quizId":"q","attemptResetEpoch":"0"})", "fails at attemptResetEpoch"},
    });
    auto order = json::decodeBytes<FinalizePlanTaskAttemptInput>(R"({"quizId":"q","submittedQuestionIds":["a","b"]})");
    auto reversed = order;
    reversed.submittedQuestionIds = QList<QString>{"b", "a"};
    // Submitted ids compare as a list, so the same ids in another order make a different body.
    EXPECT_NE(order, reversed);
}

TEST(PlanInputs, CombinedBodiesDropReturnSnapshot)
{
    // The sample carries false here; switching it to true shows that the member is dropped
    // whatever its value, not just when it is false.
    const auto complete = json::decodeBytes<CompletePlanTaskInput>(
        QByteArray(completion).replace(R"("returnSnapshot":false)", R"("returnSnapshot":true)"));
    const auto combined = CompleteAndStartNextPlanTaskInput::fromCompletion(complete, false, {}, "c", "iosPdfReadingHandoff",
                                                                            "ios-plan-start-next-1");
    EXPECT_EQ(combined.evidence, complete.evidence);
    EXPECT_EQ(combined.status, "done");
    EXPECT_EQ(combined.startedAt, complete.startedAt);
    const QByteArray written = json::toCompactJson(combined.toJson());
    EXPECT_FALSE(written.contains("returnSnapshot"));
    // An explicit false is written out, whereas the empty next start time beside it leaves no key.
    EXPECT_TRUE(written.contains(R"("startNext":false)"));
    EXPECT_FALSE(written.contains("nextStartedAt"));
    // With all the start-next arguments empty, the result is byte for byte the completion without
    // its returnSnapshot member. The replace works on the temporary that chopped returns, so the
    // shared sample is untouched.
    EXPECT_EQ(json::toCompactJson(CompleteAndStartNextPlanTaskInput::fromCompletion(complete, {}, {}, {}, {}, {}).toJson()),
              completion.chopped(1).replace(R"("returnSnapshot":false,)", "") + "}");

    const auto finalize = json::decodeBytes<FinalizePlanTaskAttemptInput>(finalization);
    const auto finalizeAndNext =
        FinalizePlanTaskAttemptAndStartNextInput::fromFinalization(finalize, true, "n", {}, {}, "k");
    // The expected text has its new members at the end, so it is parsed and written again to bring
    // the keys into the same order as the actual output.
    EXPECT_EQ(json::toCompactJson(finalizeAndNext.toJson()),
              json::toCompactJson(json::parseOrThrow(finalization.chopped(1).replace(R"("returnSnapshot":true,)", "") +
                                                     R"(,"clientRequestId":"k","nextStartedAt":"n","startNext":true})")));
}

TEST(PlannerLaunchContinuation, HandsOverOnlyWithAReceipt)
{
    // The 700 milliseconds are there to be cut off: the handoff below reports 09:16:24Z, neither
    // rounded up to second 25 nor written with a fraction.
    const QDateTime now(QDate(2025, 3, 4), QTime(9, 16, 24, 700), QTimeZone::utc());
    PlannerLaunchContinuation continuation{.setId = "s1", .clientRequestId = "ios-successor:r1",
                                           .intent = PlannerCompletionSuccessorIntent::reading,
                                           .observedProgressResetGeneration = 2};
    // A missing, an empty and a whitespace-only receipt id all count as no receipt and give no
    // handoff.
    for (const std::optional<QString>& blank : {std::optional<QString>(), std::optional<QString>(""),
                                                std::optional<QString>(" \n ")}) {
        continuation.completionReceiptId = blank;
        EXPECT_EQ(continuation.handoffInput("x", now), std::nullopt);
    }
    // Only the outer spaces go; the one inside "receipt 1" stays.
    continuation.completionReceiptId = "  receipt 1 ";
    const auto handoff = continuation.handoffInput(std::nullopt, now);
    // Stops the test before the optional is dereferenced below.
    ASSERT_TRUE(handoff);
    EXPECT_EQ(json::toCompactJson(handoff->toJson()),
              R"({"clientRequestId":"ios-successor:r1","clientStartedAt":"2025-03-04T09:16:24Z",)"
              R"("completionReceiptId":"receipt 1","intent":"reading","observedProgressResetGeneration":2})");
    EXPECT_EQ(continuation.handoffInput("iosPlanHomeSuccessor", now)->clientSource, "iosPlanHomeSuccessor");

    PlannerLaunchContinuation other = continuation;
    other.intent = PlannerCompletionSuccessorIntent::next;
    EXPECT_NE(other, continuation);
    EXPECT_NE(qHash(other), qHash(continuation));
}
