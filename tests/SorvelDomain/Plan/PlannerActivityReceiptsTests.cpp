/*
 * Checks the JSON form of planner activity messages: which keys must be present, which may be
 * absent or null, and what is written back. Complete byte strings serve as bases, and withKeys and
 * withoutKey derive variants from them; the round trip then gives either the bytes written again
 * or a "fails at" text with the key at fault. Other checks change one field of a decoded copy and
 * expect equality and hash to notice.
 */
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::decodingFailure;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;
using sorvel::testing::withKeys;
using sorvel::testing::withoutKey;

namespace {

// The keys stand in sorted order, as QJsonObject keeps them, so a round trip can be compared byte
// for byte.
const QByteArray done = R"({"activityId":"act","admittedResetEpoch":2,"completedAt":"2025-03-04T09:00:00Z",)"
                        R"("completionSpecHash":"spec","effortEntryId":"eff","effortPoints":1.5,"id":"r1",)"
                        R"("operationId":"op","proofId":"proof","runId":"run","terminalStatus":"done","version":1})";

// A skip has settlementId and skippedAt where a completion has proofId, effortEntryId and
// completedAt.
const QByteArray skipped = R"({"activityId":"act","admittedResetEpoch":2,"completionSpecHash":"spec",)"
                           R"("effortPoints":0,"id":"r1","operationId":"op","runId":"run","settlementId":"set",)"
                           R"("skippedAt":"2025-03-04T09:00:00Z","terminalStatus":"skipped","version":1})";

} // namespace

TEST(PlannerActivityReceipts, EveryKeyIsRequiredAndTheStatusSelectsTheKind)
{
    // Each pair is an input and its expected result. A key the type does not know, such as
    // "extra", is dropped on reading, so that row expects plain `done`; a changed effortPoints of
    // 2 must come back as 2.
    expectRoundTrips<PlannerActivityCompletionWire>({
        {done, done},
        {withKeys(done, R"("extra":{"a":1})"), done},
        {withKeys(done, R"("terminalStatus":"skipped")"), "fails at terminalStatus"},
        {withKeys(done, R"("effortPoints":null)"), "fails at effortPoints"},
        {withKeys(done, R"("effortPoints":2)"), withKeys(done, R"("effortPoints":2)")},
        {withKeys(done, R"("version":"1")"), "fails at version"},
        {withKeys(done, R"("admittedResetEpoch":2.5)"), "fails at admittedResetEpoch"},
    });
    // Each receipt type accepts only its own terminal status, so a skip cannot be read as a
    // completion or the other way round. The match is exact, and "Skipped" fails too.
    expectRoundTrips<PlannerActivitySkipWire>({
        {skipped, skipped},
        {withKeys(skipped, R"("terminalStatus":"done")"), "fails at terminalStatus"},
        {withKeys(skipped, R"("terminalStatus":"Skipped")"), "fails at terminalStatus"},
    });
    // Takes out one key at a time. The expected text holds that key, so a decoder that blames
    // another field fails as well.
    for (const char* key : {"version", "id", "runId", "activityId", "completionSpecHash", "admittedResetEpoch",
                            "operationId", "terminalStatus", "proofId", "effortEntryId", "effortPoints",
                            "completedAt"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerActivityCompletionWire>(withoutKey(done, key)), QByteArray("fails at ") + key);
    }
    // effortPoints is required even though a skip has 0 there: a missing figure is not read as
    // zero.
    for (const char* key : {"settlementId", "skippedAt", "effortPoints"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(roundTrip<PlannerActivitySkipWire>(withoutKey(skipped, key)), QByteArray("fails at ") + key);
    }
    EXPECT_EQ(fromRaw<PlannerActivityCompletionWire::TerminalStatus>(u"done"),
              PlannerActivityCompletionWire::TerminalStatus::done);
    EXPECT_EQ(fromRaw<PlannerActivityCompletionWire::TerminalStatus>(u"skipped"), std::nullopt);
    EXPECT_EQ(toRaw(PlannerActivitySkipWire::TerminalStatus::skipped), "skipped");
}

TEST(PlannerActivityReceipts, CompareEveryFieldAndEffortNumerically)
{
    const auto a = json::decodeBytes<PlannerActivityCompletionWire>(done);
    auto b = a;
    b.effortEntryId = "other";
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    auto zero = json::decodeBytes<PlannerActivitySkipWire>(skipped);
    auto negativeZero = zero;
    // 0.0 and -0.0 differ in their bits but are equal as numbers. Equal values must hash alike, so
    // a hash over the raw bits would break this.
    negativeZero.effortPoints = -0.0;
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero), qHash(negativeZero));
    // The protocol spoken is not the receipt format.
    EXPECT_EQ(PlannerActivityProtocol::version, 5);
    EXPECT_EQ(a.version, 1);
}

TEST(AssessmentActivityAdmissionInput, WritesIncludeLaunchOnlyWhenSet)
{
    // includeLaunch is the optional key: null reads as absent and is not written back, while an
    // explicit false is kept.
    const QByteArray three = R"({"offer":"o","operationId":"op","quizId":"q"})";
    expectRoundTrips<AssessmentActivityAdmissionInput>({
        {three, three},
        {withKeys(three, R"("includeLaunch":null)"), three},
        {withKeys(three, R"("includeLaunch":false)"), withKeys(three, R"("includeLaunch":false)")},
        {withKeys(three, R"("includeLaunch":"yes")"), "fails at includeLaunch"},
        {withoutKey(three, "offer"), "fails at offer"},
        {withoutKey(three, "operationId"), "fails at operationId"},
        {withKeys(three, R"("quizId":null)"), "fails at quizId"},
    });
    const AssessmentActivityAdmissionInput a{.offer = "o", .operationId = "op", .quizId = "q"};
    AssessmentActivityAdmissionInput b = a;
    // Unset and false are two states, as in the JSON above. Comparing through value_or(false)
    // would merge them and fail here.
    b.includeLaunch = false;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(PlannerAssessmentFinalizeWireRequest, CarriesItsEvidenceInItsOwnForm)
{
    using Request = PlannerAssessmentFinalizeWireRequest<FinalizePlanTaskAttemptInput>;
    // Null evidence counts as absent and is not written back, but an empty array is the wrong type
    // and fails.
    const QByteArray bare = R"({"operationId":"ios-finalize:run","quizId":"q"})";
    expectRoundTrips<Request>({
        {bare, bare},
        {withKeys(bare, R"("evidence":null)"), bare},
        {withKeys(bare, R"("evidence":[])"), "fails at evidence"},
        {withoutKey(bare, "quizId"), "fails at quizId"},
    });
    const auto request = json::decodeBytes<Request>(bare);
    EXPECT_EQ(request.evidence, std::nullopt);
    Request withEvidence = request;
    withEvidence.evidence = FinalizePlanTaskAttemptInput{};
    withEvidence.evidence->quizId = "q";
    // Decodes straight from the result of toJson, so the nested evidence has to survive both
    // directions.
    EXPECT_EQ(json::decode<Request>(withEvidence.toJson()), withEvidence);
    EXPECT_NE(qHash(withEvidence), qHash(request));
}

TEST(PlanTaskAttemptAttachment, EveryFieldIsRequiredAndCounts)
{
    const QByteArray attachment =
        R"({"attemptId":"at","attemptResetEpoch":1,"attemptSessionId":"ses","completionSpecHash":"spec",)"
        R"("progressResetGeneration":2,"quizId":"q","quizSpecDigest":"dig","runId":"run","taskId":"t"})";
    EXPECT_EQ(roundTrip<PlanTaskAttemptAttachment>(attachment), attachment);
    // Null does not satisfy a required key.
    EXPECT_EQ(roundTrip<PlanTaskAttemptAttachment>(withKeys(attachment, R"("attemptResetEpoch":null)")),
              "fails at attemptResetEpoch");
    // Looks at the error text itself, which starts with the key and a colon; "runId:" is six
    // characters long.
    EXPECT_EQ(decodingFailure<PlanTaskAttemptAttachment>(withoutKey(attachment, "runId")).left(6), "runId:");
    const auto a = json::decodeBytes<PlanTaskAttemptAttachment>(attachment);
    auto b = a;
    b.attemptResetEpoch = 2;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}
