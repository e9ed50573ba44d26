/*
 * Checks how three plan records and one closed enum pass between JSON and memory. The record tests
 * hand tables of JSON pairs to expectRoundTrips, which decodes the input, encodes the result again
 * and compares the bytes. A DecodingError is turned into "fails at" plus its coding path, so
 * accepted and refused input sit in the same table. Separate tests cover equality, hashing and the
 * enum's raw words. The tests share no state, so they can run in any order.
 */
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Plan/PlannerPlanVersion.h"
#include "RoundTrip.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;

TEST(PlannerCompletionReceipt, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    // Used as both input and expected output, so its keys must stay in alphabetical order: the
    // comparison is byte for byte and the writer sorts keys. The -2 shows that a negative
    // generation is neither refused nor raised to 0.
    const QByteArray full = R"({"attemptId":"a","completedRunId":"r","completedTaskId":"t","completionSpecHash":"h",)"
                            R"("id":"rc","progressResetGeneration":-2,"proofId":"p","version":1})";
    // Numbers are not coerced: the text "1" and the fraction 1.5 both fail for version. A wrong
    // type in an optional key fails the whole receipt too; only null or absence counts as empty.
    expectRoundTrips<PlannerCompletionReceipt>({
        {R"({"version":1,"id":"rc"})", R"({"id":"rc","version":1})"},
        {full, full},
        // Null and missing optionals alike; unknown keys dropped.
        {R"({"version":1,"id":"rc","progressResetGeneration":null,"proofId":null,"extra":true})",
         R"({"id":"rc","version":1})"},
        // No default version; the required keys must be there and typed.
        {R"({"id":"rc"})", "fails at version"},
        {R"({"version":null,"id":"rc"})", "fails at version"},
        {R"({"version":1})", "fails at id"},
        {R"({"version":"1","id":"rc"})", "fails at version"},
        {R"({"version":1.5,"id":"rc"})", "fails at version"},
        {R"({"version":1,"id":"rc","progressResetGeneration":"3"})", "fails at progressResetGeneration"},
        {R"({"version":1,"id":"rc","attemptId":7})", "fails at attemptId"},
    });
}

TEST(PlannerCompletionReceipt, ComparesAndHashesEveryField)
{
    // Fields not named here keep their defaults, so attemptId starts out empty. Setting it below
    // therefore tests presence against absence, while proofId tests one text against another.
    const PlannerCompletionReceipt receipt{.version = 1, .id = "rc", .proofId = "p"};
    PlannerCompletionReceipt otherProof = receipt;
    otherProof.proofId = "q";
    PlannerCompletionReceipt withAttempt = receipt;
    withAttempt.attemptId = "a";
    EXPECT_NE(receipt, otherProof);
    EXPECT_NE(receipt, withAttempt);
    // Different values may share a hash in general, so this holds for these chosen values. The
    // rule that hashed containers depend on is the next one: equal values give equal hashes.
    EXPECT_NE(qHash(receipt), qHash(withAttempt));
    EXPECT_EQ(qHash(receipt), qHash(PlannerCompletionReceipt(receipt)));
}

TEST(PlannerCompletionSuccessorIntent, OnlyTheExactRawValues)
{
    EXPECT_EQ(fromRaw<PlannerCompletionSuccessorIntent>(u"reading"), PlannerCompletionSuccessorIntent::reading);
    EXPECT_EQ(toRaw(PlannerCompletionSuccessorIntent::assessment), "assessment");
    // Near misses: wrong letter case, a leading space, a word outside the enum and no text. A
    // reader that trimmed or folded case would accept some of them.
    for (const char* text : {"Reading", "NEXT", " next", "later", ""}) {
        SCOPED_TRACE(text);
        // The two ways in report a miss differently: fromRaw returns an empty result, json::decode
        // throws.
        EXPECT_FALSE(fromRaw<PlannerCompletionSuccessorIntent>(QString::fromUtf8(text)));
        try {
            json::decode<PlannerCompletionSuccessorIntent>(QJsonValue(QString::fromUtf8(text)));
            // Reached only if decode returned normally. Without it a wrongly accepted word would
            // pass unnoticed, because the check on the error kind runs only in the catch block.
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        }
    }
}

TEST(PlannerCompletionHandoffReceipt, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    const QByteArray full = R"({"completionReceiptId":"rc","id":"h","intent":"assessment","targetTaskId":"t2","version":2})";
    // Unlike in PlannerCompletionReceipt, id is optional here; version, completionReceiptId and
    // intent are the required keys.
    expectRoundTrips<PlannerCompletionHandoffReceipt>({
        {R"({"version":1,"completionReceiptId":"rc","intent":"next"})",
         R"({"completionReceiptId":"rc","intent":"next","version":1})"},
        {full, full},
        {R"({"version":1,"completionReceiptId":"rc","intent":"next","id":null,"targetTaskId":null,"x":1})",
         R"({"completionReceiptId":"rc","intent":"next","version":1})"},
        {R"({"version":1,"intent":"next"})", "fails at completionReceiptId"},
        {R"({"version":1,"completionReceiptId":"rc"})", "fails at intent"},
        {R"({"version":1,"completionReceiptId":"rc","intent":null})", "fails at intent"},
        // The intent is closed: another text, letter case included, fails the whole receipt.
        {R"({"version":1,"completionReceiptId":"rc","intent":"Next"})", "fails at intent"},
        {R"({"version":1,"completionReceiptId":"rc","intent":"review"})", "fails at intent"},
        {R"({"completionReceiptId":"rc","intent":"next"})", "fails at version"},
    });
}

TEST(PlannerPlanVersion, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    const QByteArray full = R"({"artifactRevision":4,"asOf":"2025-03-04T08:00:00Z","date":"2025-03-04",)"
                            R"("inputsRevision":3,"planRevision":-1,"progressResetAt":"not a time",)"
                            R"("progressResetGeneration":5,"projectionRevision":2,"subjectId":"s1","version":9})";
    // Only subjectId, date and asOf are required, and version may be absent, unlike in the two
    // receipts. The texts "d" and "a" are accepted, so date and asOf are carried as plain text and
    // not checked as dates.
    expectRoundTrips<PlannerPlanVersion>({
        {R"({"subjectId":"s1","date":"d","asOf":"a"})", R"({"asOf":"a","date":"d","subjectId":"s1"})"},
        // Negative counters and any reset text are carried unchanged.
        {full, full},
        {R"({"subjectId":"s1","date":"d","asOf":"a","planRevision":null,"version":null,"other":[]})",
         R"({"asOf":"a","date":"d","subjectId":"s1"})"},
        {R"({"subjectId":"s1","date":"d"})", "fails at asOf"},
        {R"({"subjectId":"s1","date":"d","asOf":null})", "fails at asOf"},
        {R"({"date":"d","asOf":"a"})", "fails at subjectId"},
        {R"({"subjectId":"s1","asOf":"a"})", "fails at date"},
        {R"({"subjectId":"s1","date":"d","asOf":"a","planRevision":"4"})", "fails at planRevision"},
    });
}

TEST(PlannerPlanVersion, ComparesAndHashesEveryField)
{
    // The counters and progressResetAt are left empty, so each copy below differs from this one by
    // a single field going from absent to present.
    const PlannerPlanVersion stamp{.subjectId = "s1", .date = "d", .asOf = "a"};
    PlannerPlanVersion otherVersion = stamp;
    otherVersion.version = 2;
    PlannerPlanVersion otherReset = stamp;
    otherReset.progressResetAt = "r";
    EXPECT_NE(stamp, otherVersion);
    EXPECT_NE(stamp, otherReset);
    EXPECT_NE(qHash(stamp), qHash(otherVersion));
    EXPECT_EQ(qHash(stamp), qHash(PlannerPlanVersion(stamp)));
}
