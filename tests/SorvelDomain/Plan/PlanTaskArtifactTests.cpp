/*
 * Pins down how the server's replies about generated task artifacts, the artifacts, their specs
 * and the launch replies are decoded, written back, compared and hashed. The tables pair input
 * JSON with either the exact text written back or the path at which decoding fails. A null for an
 * optional key counts as absent, unknown keys are dropped, and output keys come out sorted, so the
 * expected text often differs from the input.
 */
#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskLaunch.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::roundTrip;

namespace {

// Its kind is narration while the artifact around it says quiz, which lets the tests show that the
// two are not compared.
const char* spec = R"({"kind":"narration","taskId":"t1","generatorVersion":"g3"})";

// `extra` goes in just before the closing brace, so it must be empty or start with a comma.
QByteArray artifactWith(const QByteArray& extra)
{
    return R"({"id":"a1","subjectId":"s1","taskId":"t1","kind":"quiz","specHash":"h","spec":)" + QByteArray(spec)
        + R"(,"status":"ready","createdAt":"2024-03-05T10:00:00Z","updatedAt":"2024-03-05T10:01:00.5Z")" + extra + "}";
}

} // namespace

TEST(PlanTaskArtifactResponse, DecodesWhatTheServerSends)
{
    expectRoundTrips<PlanTaskArtifactResponse>({
        {R"({"status":"generating"})", R"({"status":"generating"})"},
        {R"({"status":"Generating","artifact":null,"quizId":null,"other":[1]})", R"({"status":"Generating"})"},
        {R"({"status":"ready","quizId":"q9","audioUrl":"not a url","totalDurationMs":1200})",
         R"({"audioUrl":"not a url","quizId":"q9","status":"ready","totalDurationMs":1200})"},
        {R"({})", "fails at status"},
        {R"({"status":null})", "fails at status"},
        {R"({"status":3})", "fails at status"},
        {R"({"status":"ready","segmentCount":"4"})", "fails at segmentCount"},
        {R"({"status":"ready","totalDurationMs":1.5})", "fails at totalDurationMs"},
        // A malformed artifact fails the whole reply rather than being dropped.
        {R"({"status":"ready","artifact":{"id":"a1"}})", "fails at artifact.subjectId"},
    });

    // Timestamps and strings are kept as received; kinds and statuses of the artifact and its spec
    // are not checked against each other or against the reply's summary.
    const auto response = json::decodeBytes<PlanTaskArtifactResponse>(
        R"({"status":"failed","artifactId":"other","artifact":)" + artifactWith(R"(,"errorMessage":"")") + "}");
    // The assertion ends the test here if the artifact is absent, because the lines below
    // dereference it.
    ASSERT_TRUE(response.artifact);
    EXPECT_EQ(response.artifact->updatedAt, "2024-03-05T10:01:00.5Z");
    EXPECT_EQ(response.artifact->spec.kind, PlanTaskArtifactKind::narration);
    EXPECT_EQ(response.artifact->errorMessage, "");
    EXPECT_EQ(response.status.value, PlanTaskArtifactStatusCase::failed);
    EXPECT_EQ(PlanTaskArtifactResponse::fromJson(response.toJson()), response);

    PlanTaskArtifactResponse otherArtifact = response;
    otherArtifact.artifact->quizId = "q1";
    EXPECT_NE(otherArtifact, response);
    // Unequal values may share a hash in general; this inequality shows that the nested artifact's
    // quiz id takes part in the reply's hash.
    EXPECT_NE(qHash(otherArtifact), qHash(response));
}

TEST(PlanTaskArtifact, RequiresItsIdentityAndAKnownKind)
{
    // The input's keys are not in sorted order, so the expected text is the same JSON parsed and
    // written again.
    EXPECT_EQ(roundTrip<PlanTaskArtifact>(artifactWith("")), json::toCompactJson(json::parseOrThrow(artifactWith(""))));
    // The first two rows also carry an empty spec, which could not decode by itself. The error
    // names specHash and kind instead, so those are read before the spec. The last row shows that
    // kinds are case-sensitive, unlike the reply's status, where "Generating" is accepted and kept
    // as sent.
    expectRoundTrips<PlanTaskArtifact>({
        {R"({"id":"a1","subjectId":"s1","taskId":"t1","kind":"quiz","spec":{},"status":"ready","createdAt":"c","updatedAt":"u"})",
         "fails at specHash"},
        {R"({"id":"a1","subjectId":"s1","taskId":"t1","kind":"video","specHash":"h","spec":{},"status":"ready","createdAt":"c","updatedAt":"u"})",
         "fails at kind"},
        {R"({"id":"a1","subjectId":"s1","taskId":"t1","kind":"quiz","specHash":"h","spec":{"kind":"Quiz","taskId":"t","generatorVersion":"g"},"status":"ready","createdAt":"c","updatedAt":"u"})",
         "fails at spec.kind"},
    });
}

TEST(PlanTaskArtifactSpec, NumbersAreStrict)
{
    // A number in quotes is refused, not converted, and the path leads into the nested settings. A
    // whole speed is written back as 1, not 1.0.
    expectRoundTrips<PlanTaskArtifactSpec>({
        {R"({"kind":"quiz","taskId":"t","generatorVersion":"g","topK":5})",
         R"({"generatorVersion":"g","kind":"quiz","taskId":"t","topK":5})"},
        {R"({"kind":"quiz","taskId":"t","generatorVersion":"g","topK":"5"})", "fails at topK"},
        {R"({"kind":"narration","taskId":"t","generatorVersion":"g","speed":1})",
         R"({"generatorVersion":"g","kind":"narration","speed":1,"taskId":"t"})"},
        {R"({"kind":"quiz","taskId":"t","generatorVersion":"g","quizSettings":{"topK":"2"}})", "fails at quizSettings.topK"},
        {R"({"kind":"quiz","taskId":"t"})", "fails at generatorVersion"},
    });
    const auto base = json::decodeBytes<PlanTaskArtifactSpec>(spec);
    PlanTaskArtifactSpec withSpeed = base;
    withSpeed.speed = 1.0;
    EXPECT_NE(withSpeed, base);
    EXPECT_NE(qHash(withSpeed), qHash(base));
}

TEST(PlanTaskLaunch, RunSummaryAndStartError)
{
    // One JSON text is read as two types, each of which looks at its own key: in the third row the
    // summary keeps just the id and the error just the message.
    struct Case {
        const char* json;
        const char* run;   // as a PlanTaskRunSummary
        const char* error; // as a PlanTaskStartError
    } cases[] = {
        {R"({})", R"({})", R"({})"},
        {R"({"id":null,"message":null})", R"({})", R"({})"},
        {R"({"id":"r1","message":"Quiz unavailable","x":1})", R"({"id":"r1"})", R"({"message":"Quiz unavailable"})"},
        {R"({"id":5,"message":5})", "fails at id", "fails at message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(roundTrip<PlanTaskRunSummary>(c.json), c.run);
        EXPECT_EQ(roundTrip<PlanTaskStartError>(c.json), c.error);
    }
    // An empty id is a value, so it must hash differently from an absent one.
    EXPECT_NE(qHash(PlanTaskRunSummary{}), qHash(PlanTaskRunSummary{.id = ""}));
}
