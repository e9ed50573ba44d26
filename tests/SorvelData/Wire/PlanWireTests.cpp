/*
 * Pins down how strictly the planner replies are read. Each test passes JSON bytes through read,
 * which turns a DecodingError into an empty optional, or calls the decoder directly where the
 * error text matters. The cases separate three outcomes: a reply that fails, a reply that decodes
 * with a bad part dropped, and a member that is absent as opposed to empty. The refusal test works
 * on optional raw bodies instead, since those may be missing or not JSON at all.
 */
#include "SorvelData/Wire/PlanWire.h"

#include "SorvelData/Wire/ReplyRecord.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Catches DecodingError and nothing else, so another exception type still fails the test instead
// of passing as a reply that does not decode.
template <class T>
std::optional<T> read(const QByteArray& json)
{
    try {
        return json::decodeBytes<T>(json);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Gives absence and emptiness different texts: no list is "none", an empty list is "[]", and two
// sources read "[a,c]".
QString sourceIds(const std::optional<QList<SectionScheduleSource>>& sources)
{
    if (!sources)
        return QStringLiteral("none");
    QStringList ids;
    for (const auto& source : *sources)
        ids.append(source.id);
    return QLatin1Char('[') + ids.join(',') + QLatin1Char(']');
}

// The two receipts share their leading members and part at terminalStatus: done carries proofId,
// effortEntryId and completedAt, skipped carries settlementId and skippedAt. Tests derive further
// cases from them by replacing text.
const QByteArray doneReceipt = R"({"version":1,"id":"r","runId":"run","activityId":"a","completionSpecHash":"h",)"
                               R"("admittedResetEpoch":2,"operationId":"o","terminalStatus":"done","proofId":"p",)"
                               R"("effortEntryId":"e","effortPoints":3,"completedAt":"t"})";
const QByteArray skipReceipt = R"({"version":1,"id":"r","runId":"run","activityId":"a","completionSpecHash":"h",)"
                               R"("admittedResetEpoch":2,"operationId":"o","terminalStatus":"skipped",)"
                               R"("settlementId":"s","effortPoints":0,"skippedAt":"t"})";

} // namespace

TEST(PlanWire, TheEnvelopeIsOptionalEverywhereButTyped)
{
    const auto empty = read<PlanSnapshotEnvelope>(R"({"snapshot":null,"served":null,"other":[1]})");
    ASSERT_TRUE(empty);
    // Null members and the unknown "other" leave the envelope equal to a default one.
    EXPECT_EQ(*empty, PlanSnapshotEnvelope{});
    const auto hint = read<PlanSnapshotEnvelope>(R"({"retryAfterMs":1500.5,"nextPollAfterMs":5000,"code":"c"})");
    ASSERT_TRUE(hint);
    // retryAfterMs accepts a fraction, while nextPollAfterMs must be whole: 1.5 is among the
    // failing bodies below.
    EXPECT_EQ(hint->retryAfterMs, 1500.5);
    EXPECT_EQ(hint->nextPollAfterMs, 5000);
    // Optional does not mean lenient here: a member with the wrong type, an empty snapshot object
    // or an array at the top fails the whole envelope.
    for (const QByteArray bad : {R"({"retryAfterMs":"1"})", R"({"nextPollAfterMs":1.5})", R"({"retryable":"no"})",
                                 R"({"snapshot":{}})", "[]"})
        EXPECT_FALSE(read<PlanSnapshotEnvelope>(bad)) << bad.constData();
}

TEST(PlanWire, SettlementsAreToldApartByTheirStatus)
{
    const auto done = read<ActivitySettlementWire>(doneReceipt);
    ASSERT_TRUE(done);
    EXPECT_TRUE(std::holds_alternative<PlannerActivityCompletionWire>(done->settlement));
    const auto skip = read<ActivitySettlementWire>(skipReceipt);
    ASSERT_TRUE(skip);
    EXPECT_TRUE(std::holds_alternative<PlannerActivitySkipWire>(skip->settlement));

    QByteArray cancelled = skipReceipt;
    // The quotes are part of the search text, so the key "skippedAt" stays as it is and the status
    // value alone changes.
    cancelled.replace("\"skipped\"", "\"cancelled\"");
    // Decodes directly because read would swallow the exception, and the message is what is being
    // checked.
    try {
        json::decodeBytes<ActivitySettlementWire>(cancelled);
        ADD_FAILURE() << "an unknown settlement status decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.debugDescription(), "The server returned an unknown settlement status.");
    }
    // With no terminalStatus there is nothing to choose a settlement type by, so the decode fails.
    EXPECT_FALSE(read<ActivitySettlementWire>(R"({"version":1})"));
}

TEST(PlanWire, AnAdmissionDropsALaunchThatDoesNotRead)
{
    // The object is left open on purpose: each case appends its own text, starting with a comma
    // unless empty, and the loop adds the closing brace.
    const QByteArray base = R"({"operationId":"o","task":{"id":"t","kind":"quiz","title":"T","status":"todo",)"
                            R"("effortPoints":1,"recommendedMinutes":1,"cognitiveLevel":"knowledge","planDate":"d",)"
                            R"("subjectId":"s","sourceRefs":[]},"run":{},"completionSpecHash":"h","launchState":"started")";
    const QByteArray quiz = R"({"id":"q","settings":{"questionCount":3}})";
    const QByteArray attempt = R"({"answers":[],"migratedLegacyProgress":false})";
    // A launch counts when both quiz and attempt read. A null, a string or a quiz without an
    // attempt gives an admission with no launch, whereas a completion receipt with an unknown
    // status fails the admission itself.
    const struct {
        QByteArray launch;
        bool decodes;
        bool hasLaunch;
    } cases[] = {
        {"", true, false},
        {R"(,"launch":null)", true, false},
        {R"(,"launch":{"quiz":)" + quiz + "}", true, false},
        {R"(,"launch":"x")", true, false},
        {R"(,"launch":{"quiz":)" + quiz + R"(,"attempt":)" + attempt + "}", true, true},
        {R"(,"completionReceipt":{"terminalStatus":"cancelled"})", false, false},
    };
    for (const auto& c : cases) {
        const auto admission = read<AssessmentAdmissionWire>(base + c.launch + "}");
        EXPECT_EQ(admission.has_value(), c.decodes) << c.launch.constData();
        // The left operand guards the access, so a reply that failed to decode counts as having no
        // launch.
        EXPECT_EQ(admission && admission->launch.has_value(), c.hasLaunch) << c.launch.constData();
    }
    EXPECT_FALSE(read<AssessmentAdmissionWire>(R"({"operationId":"o"})"));
}

TEST(PlanWire, SectionListsAreLenientButTheirContainersAreNot)
{
    // Both tables put a broken element between these two, so "[a,c]" shows that it is dropped and
    // that the order of the others is kept.
    const QByteArray good1 = R"({"id":"a"})";
    const QByteArray good2 = R"({"id":"c","sectionSchedule":[{"start":1,"end":2}]})";
    const struct {
        QByteArray structure;
        const char* sources;
    } structures[] = {
        {"{}", "no structure"},
        {R"({"structure":null})", "no structure"},
        {R"({"structure":{}})", "none"},
        {R"({"structure":{"expectedSources":"x"}})", "none"},
        {R"({"structure":{"expectedSources":[)" + good1 + R"(,{"id":7},)" + good2 + "]}}", "[a,c]"},
        {R"({"structure":"x"})", "fails"},
        {"[]", "fails"},
    };
    for (const auto& c : structures) {
        const auto wire = read<SectionStructureWire>(c.structure);
        // The outermost absence is tested first: "fails" when the reply did not decode, "no
        // structure" when the member is null or missing, and after that the list itself. An
        // expectedSources that is a string still reads as "none", while a structure that is a
        // string fails.
        const QString got = !wire ? "fails" : !wire->structure ? "no structure" : sourceIds(wire->structure->expectedSources);
        EXPECT_EQ(got, c.sources) << c.structure.constData();
    }
    const struct {
        QByteArray reply;
        const char* sources;
    } replies[] = {
        {"{}", "none"},
        {R"({"sources":null})", "none"},
        {R"({"sources":"x"})", "none"},
        {R"({"sources":[)" + good1 + R"(,{"uploadedFileHash":"no id"},)" + good2 + "]}", "[a,c]"},
    };
    // The result is dereferenced without a check, so a row may be added here only if its reply
    // decodes; a wrong type for sources reads as no list.
    for (const auto& c : replies)
        EXPECT_EQ(sourceIds(read<SectionScheduleReplyWire>(c.reply)->sources), c.sources) << c.reply.constData();
}

TEST(PlanWire, SourceScheduleRepliesKeepTheSourcesAndReadSettingsLeniently)
{
    const auto empty = read<SourceScheduleReplyWire>("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->sources);
    EXPECT_FALSE(empty->settings);
    const auto listed = read<SourceScheduleReplyWire>(R"({"sources":[],"settings":{"plannerInputRevision":"x"}})");
    ASSERT_TRUE(listed);
    // An empty array stays a present, empty list, unlike the missing member above.
    EXPECT_EQ(listed->sources, QList<AnyCodable>{});
    ASSERT_TRUE(listed->settings);
    // Settings that are present but unreadable keep the outer optional set and leave the inner
    // value empty, so the two cases can be told apart.
    EXPECT_FALSE(listed->settings->value);
    const auto full = read<SourceScheduleReplyWire>(R"({"sources":[{"id":"s"},null,3],"settings":{"plannerInputRevision":4}})");
    ASSERT_TRUE(full);
    // Sources are kept as raw JSON values, so the object, the null and the number 3 all count.
    EXPECT_EQ(full->sources->size(), 3);
    EXPECT_EQ(full->settings->value->plannerInputRevision, 4);
    EXPECT_FALSE(read<SourceScheduleReplyWire>(R"({"sources":"x"})"));
}

TEST(PlanWire, RefusalBodies)
{
    // Codes keep their order and duplicates, but a single issue without a code gives no list at
    // all. Absence is reported when error is a string, even an empty one, and not when it is null
    // or a number. The two readings are independent: the body with "gone" yields both.
    const struct {
        std::optional<QByteArray> body;
        std::optional<QStringList> codes;
        bool reportsAbsence;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {"not json", std::nullopt, false},
        {"{}", std::nullopt, false},
        {R"({"issues":[]})", QStringList{}, false},
        {R"({"issues":[{"code":"a"},{"code":"a"},{"code":"b"}]})", QStringList{"a", "a", "b"}, false},
        {R"({"issues":[{"code":"a"},{}]})", std::nullopt, false},
        {R"({"error":null})", std::nullopt, false},
        {R"({"error":""})", std::nullopt, true},
        {R"({"error":"gone","issues":[{"code":"a"}]})", QStringList{"a"}, true},
        {R"({"error":3})", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const QByteArray shown = c.body.value_or("<none>");
        EXPECT_EQ(SourceScheduleIssues::codesOf(c.body), c.codes) << shown.constData();
        EXPECT_EQ(NotFoundWire::reportsAbsence(c.body), c.reportsAbsence) << shown.constData();
    }
}
