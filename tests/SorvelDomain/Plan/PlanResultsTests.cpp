/*
 * Pins how three plan result records and the availability enum are read from JSON, written back,
 * compared and hashed. The decoding tests feed expectRoundTrips a table whose rows pair an input
 * with the exact text to be written, or with "fails at" and the dotted path of the member that
 * broke the decoding. The comparison tests start from one value, change a copy, and check that
 * equality and hash both notice. The JSON constants at the top are spliced into larger inputs, so
 * each must stay a complete object.
 */
#include "SorvelDomain/Plan/PlanResults.h"
#include "PlanFixtures.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace plan_results_tests {

namespace {

const QByteArray snapshot = minimalSnapshotJson;
const QByteArray task = minimalTaskJson;
// The keys stand in alphabetical order, as in the expected outputs, so one text can serve as both
// input and expected output.
const QByteArray receipt = R"({"id":"rc","progressResetGeneration":2,"version":1})";
const QByteArray stamp = R"({"asOf":"a","date":"d","progressResetGeneration":3,"subjectId":"s1"})";

} // namespace

TEST(PlanTaskCompletionResult, EveryMemberOptionalEachReadStrictly)
{
    // Holds every member at once. Since the same text is expected back, a member lost or altered
    // on either the read or the write shows up.
    const QByteArray full = R"({"completionReceipt":)" + receipt + R"(,"plan":)" + stamp
        + R"(,"progressResetInvalidated":true,"snapshot":)" + snapshot + R"(,"task":)" + task + "}";
    expectRoundTrips<PlanTaskCompletionResult>({
        {"{}", "{}"},
        {full, full},
        // Null reads as missing; false stays false; unknown keys are dropped.
        {R"({"snapshot":null,"plan":null,"progressResetInvalidated":false,"note":"x"})",
         R"({"progressResetInvalidated":false})"},
        // A present member must decode as its own record; no type is converted.
        {R"({"snapshot":{}})", "fails at snapshot.subjectId"},
        {R"({"completionReceipt":{"id":"rc"}})", "fails at completionReceipt.version"},
        {R"({"plan":{"subjectId":"s1","date":"d"}})", "fails at plan.asOf"},
        {R"({"task":{"id":"t1"}})", "fails at task.subjectId"},
        {R"({"progressResetInvalidated":"true"})", "fails at progressResetInvalidated"},
        {R"({"progressResetInvalidated":1})", "fails at progressResetInvalidated"},
    });
}

TEST(PlanTaskCompletionResult, ComparesEveryMember)
{
    PlanTaskCompletionResult result;
    // The copy differs only in holding false where the original holds nothing, which an optional
    // bool keeps apart.
    PlanTaskCompletionResult invalidatedFalse = result;
    invalidatedFalse.progressResetInvalidated = false;
    EXPECT_NE(result, invalidatedFalse) << "false and absent are distinct";
    EXPECT_NE(qHash(result), qHash(invalidatedFalse));

    // The receipt has to be set before the copy below is taken, because otherReceipt reaches
    // through the optional with -> and that needs a value inside.
    result.completionReceipt = PlannerCompletionReceipt{.version = 1, .id = "a"};
    PlanTaskCompletionResult otherReceipt = result;
    otherReceipt.completionReceipt->id = "b";
    EXPECT_NE(result, otherReceipt);
    EXPECT_NE(result, PlanTaskCompletionResult{});
    // Equal values must give equal hashes, or lookups in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(result), qHash(PlanTaskCompletionResult(result)));
}

TEST(PlanProgressResetResult, EveryMemberOptionalEachReadStrictly)
{
    // A null member is left out on writing, and the generation must be a JSON number: 3 is kept,
    // "3" fails.
    expectRoundTrips<PlanProgressResetResult>({
        {"{}", "{}"},
        {R"({"progressResetGeneration":3})", R"({"progressResetGeneration":3})"},
        // The reset instant is the server's text, kept whatever it says.
        {R"({"progressResetAt":"soon","snapshot":)" + snapshot + "}",
         R"({"progressResetAt":"soon","snapshot":)" + snapshot + "}"},
        {R"({"snapshot":null,"progressResetAt":null,"other":1})", "{}"},
        {R"({"snapshot":{}})", "fails at snapshot.subjectId"},
        {R"({"progressResetGeneration":"3"})", "fails at progressResetGeneration"},
        {R"({"progressResetAt":3})", "fails at progressResetAt"},
    });
}

TEST(PlanReadAvailability, ExactRawValuesOnly)
{
    // An empty availability marks a text that must be refused. Case, separators and surrounding
    // spaces all count, so "Building" and " unplanned" match nothing.
    const struct {
        const char* raw;
        std::optional<PlanReadAvailability> availability;
    } cases[] = {
        {"unplanned", PlanReadAvailability::unplanned},
        {"setup_required", PlanReadAvailability::setupRequired},
        {"building", PlanReadAvailability::building},
        {"material_required", PlanReadAvailability::materialRequired},
        {"requires_artifact", std::nullopt},
        {"", std::nullopt},
        {"Building", std::nullopt},
        {"setup-required", std::nullopt},
        {" unplanned", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(fromRaw<PlanReadAvailability>(QString::fromUtf8(c.raw)), c.availability);
        // Refused texts have no enum value to turn back, and dereferencing the empty optional
        // would be undefined.
        if (c.availability) {
            EXPECT_EQ(toRaw(*c.availability), c.raw);
        }
    }
    // The enum hashes like its raw text, not like its underlying number.
    EXPECT_EQ(qHash(PlanReadAvailability::building), qHash(QStringLiteral("building")));
}

TEST(PlanSnapshotReadResult, EveryMemberOptionalEachReadStrictly)
{
    // An unrecognised availability fails the whole result instead of reading as absent, whereas
    // null does read as absent.
    expectRoundTrips<PlanSnapshotReadResult>({
        {"{}", "{}"},
        {R"({"availability":"building","nextPollAfterMilliseconds":1500})",
         R"({"availability":"building","nextPollAfterMilliseconds":1500})"},
        // Zero or negative poll delays are carried as sent.
        {R"({"availability":"unplanned","nextPollAfterMilliseconds":-5})",
         R"({"availability":"unplanned","nextPollAfterMilliseconds":-5})"},
        {R"({"progressResetAt":"r","progressResetGeneration":0,"snapshot":)" + snapshot + "}",
         R"({"progressResetAt":"r","progressResetGeneration":0,"snapshot":)" + snapshot + "}"},
        {R"({"availability":null,"snapshot":null,"status":"building"})", "{}"},
        {R"({"availability":"requires_artifact"})", "fails at availability"},
        {R"({"availability":"Building"})", "fails at availability"},
        {R"({"availability":1})", "fails at availability"},
        {R"({"snapshot":{}})", "fails at snapshot.subjectId"},
        {R"({"nextPollAfterMilliseconds":"1500"})", "fails at nextPollAfterMilliseconds"},
    });
}

TEST(PlanSnapshotReadResult, ComparesEveryMember)
{
    const PlanSnapshotReadResult result{.progressResetGeneration = 2, .progressResetAt = "a"};
    PlanSnapshotReadResult otherReset = result;
    // Only the reset text differs here; the generation stays 2 on both sides, so the text alone
    // must change equality and hash.
    otherReset.progressResetAt = "b";
    EXPECT_NE(result, otherReset);
    EXPECT_NE(qHash(result), qHash(otherReset));
    EXPECT_EQ(qHash(result), qHash(PlanSnapshotReadResult(result)));
}

}  // namespace plan_results_tests
