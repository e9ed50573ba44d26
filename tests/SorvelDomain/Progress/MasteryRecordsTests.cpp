/*
 * Checks the JSON form of mastery snapshots, quiz objective progress and page-span objectives, and
 * how a snapshot is condensed into an evidence presentation. The JSON tests start from small valid
 * records, nest them with skill() and snapshot(), and change single keys through withKeys and
 * withoutKey, so a failure can be tied to an exact coding path. The presentation test builds its
 * snapshots in memory with snapshotOf(), which also allows values that JSON cannot carry, such as
 * NaN.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Progress/MasteryRecords.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// This record and the three after it are spliced into larger documents as text. They hold only
// some of the keys the records accept; the cases below add others, such as moduleLabel, parentId
// and overallMastery.
const QByteArray objective = R"({"commandWord":"Explain","createdAt":"c","id":"lo1","revision":2,"status":"active",)"
                             R"("text":"Explain osmosis","updatedAt":"u"})";
const QByteArray state = R"({"attempts":4,"confidence":0.5,"createdAt":"c","loId":"lo1","mastery":0.25,"updatedAt":"u"})";
const QByteArray topic = R"({"createdAt":"c","fileHash":"h","headingPath":["1","1.2"],"id":"t","pageEnd":9,"pageStart":3,)"
                         R"("title":"Cells","updatedAt":"u"})";
// snapshot() inserts this text without parsing it, so its keys must already be in alphabetical
// order to match the written output.
const QByteArray summary = R"({"assessedSkillCount":1,"coverage":0.5,"recentAttemptCount":4,"skillCount":2,"weakSkillCount":1})";

QByteArray skill(const QByteArray& extra = {})
{
    // withKeys parses the joined text and writes it back with sorted keys. A key in extra replaces
    // the whole value and does not merge: passing "state" swaps the entire state object, which is
    // why the callers build a complete one first.
    return withKeys("{\"lo\":" + objective + ",\"state\":" + state + "}", extra);
}

QByteArray snapshot(const QByteArray& skills, const QByteArray& weak = "[]", const QByteArray& summaryJson = summary)
{
    // Plain concatenation, so the order skills, summary, weakSkills is part of the expected bytes.
    // A new member has to go in at its alphabetical place.
    return "{\"skills\":" + skills + ",\"summary\":" + summaryJson + ",\"weakSkills\":" + weak + "}";
}

TEST(SubjectMasterySnapshot, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    // The entry in skills has a topic and the one in weakSkills has none, so this one document
    // covers both forms of a skill record.
    const QByteArray full = snapshot("[" + skill("\"topic\":" + topic) + "]", "[" + skill() + "]");
    // List positions show up in the path: with a good first entry and {} as the second, the
    // failure is at weakSkills[1].lo. The attempts count refuses the fraction 1.5, while mastery,
    // a floating-point field, takes the whole number 1 and writes it back as 1. Null is dropped
    // for stabilityDays and topic but fails for the required coverage.
    expectRoundTrips<SubjectMasterySnapshot>({
        {full, full},
        {snapshot("[" + skill(R"("topic":null)") + "]"), snapshot("[" + skill() + "]")},
        {snapshot("[" + skill("\"topic\":" + withoutKey(topic, "pageEnd")) + "]"), "fails at skills[0].topic.pageEnd"},
        {snapshot("[" + skill("\"topic\":" + withKeys(topic, R"("parentId":"p")")) + "]"),
         snapshot("[" + skill("\"topic\":" + withKeys(topic, R"("parentId":"p")")) + "]")},
        {snapshot("[" + skill("\"state\":" + withoutKey(state, "attempts")) + "]"), "fails at skills[0].state.attempts"},
        {snapshot("[" + skill("\"state\":" + withKeys(state, R"("attempts":1.5)")) + "]"), "fails at skills[0].state.attempts"},
        {snapshot("[" + skill("\"state\":" + withKeys(state, R"("mastery":1,"stabilityDays":null)")) + "]"),
         snapshot("[" + skill("\"state\":" + withKeys(state, R"("mastery":1)")) + "]")},
        {snapshot("[" + skill("\"lo\":" + withKeys(objective, R"("moduleLabel":"M")")) + "]"),
         snapshot("[" + skill("\"lo\":" + withKeys(objective, R"("moduleLabel":"M")")) + "]")},
        {snapshot("[" + withoutKey(skill(), "lo") + "]"), "fails at skills[0].lo"},
        {snapshot("[]", "[" + skill() + ",{}]"), "fails at weakSkills[1].lo"},
        {snapshot("[]", "[]", withKeys(summary, R"("overallMastery":0.7,"atRiskSkillCount":2,"nextAssessmentDate":"2025-05-01")")),
         snapshot("[]", "[]", withKeys(summary, R"("overallMastery":0.7,"atRiskSkillCount":2,"nextAssessmentDate":"2025-05-01")"))},
        {snapshot("[]", "[]", withKeys(summary, R"("coverage":null)")), "fails at summary.coverage"},
        {snapshot("[]", "[]", withKeys(summary, R"("skillCount":"2")")), "fails at summary.skillCount"},
        {withoutKey(full, "summary"), "fails at summary"},
    });
}

// The summary counts and the list of records are set independently and need not agree:
// snapshotOf(4, 4, {12}) claims four skills but holds a single record with 12 attempts. Fields not
// set here keep their defaults.
SubjectMasterySnapshot snapshotOf(qint64 skillCount, qint64 assessed, QList<qint64> attempts = {},
                                  std::optional<double> mastery = std::nullopt, double coverage = 0.5)
{
    SubjectMasterySnapshot s;
    s.summary.skillCount = skillCount;
    s.summary.assessedSkillCount = assessed;
    s.summary.overallMastery = mastery;
    s.summary.coverage = coverage;
    for (qint64 count : attempts) {
        SubjectMasterySkillRecord record;
        record.state.attempts = count;
        s.skills.append(record);
    }
    return s;
}

TEST(SubjectMasteryEvidencePresentation, CondensesTheSnapshot)
{
    using Strength = SubjectMasteryEvidenceStrength;
    using P = SubjectMasteryEvidencePresentation;
    // The summary is brought into range before use. Assessed skills are held between 0 and the
    // skill count, so 12 of 10 becomes 10 and -1 becomes 0; mastery and coverage are held between
    // 0 and 1, so 1.3 becomes 1, and a NaN coverage becomes 0. With no skills the assessed share
    // is 0, not a division by zero, and 40 answers still give no strength.
    const struct {
        const char* name;
        SubjectMasterySnapshot snapshot;
        // Filled by position: assessed share, coverage, mastery, assessed skills, all skills,
        // answers, strength. For 2 assessed of 4 the share is 0.5. Several neighbours have the
        // same type, so swapping two fields in the struct would still compile and change what
        // these rows mean.
        P expected;
    } cases[] = {
        {"no overall mastery", snapshotOf(4, 4, {12}), {1, 0.5, std::nullopt, 4, 4, 12, Strength::measured}},
        {"mastery above one", snapshotOf(4, 4, {11}, 1.3), {1, 0.5, 1.0, 4, 4, 11, Strength::thin}},
        {"mastery below zero", snapshotOf(4, 2, {}, -0.2), {0.5, 0.5, 0.0, 2, 4, 0, Strength::none}},
        {"no skills", snapshotOf(0, 5, {40}), {0, 0.5, std::nullopt, 0, 0, 40, Strength::none}},
        {"more assessed than skills", snapshotOf(10, 12, {30}), {1, 0.5, std::nullopt, 10, 10, 30, Strength::measured}},
        {"assessed negative", snapshotOf(10, -1, {30}), {0, 0.5, std::nullopt, 0, 10, 30, Strength::none}},
        {"only positive attempts count", snapshotOf(1, 1, {4, -2, 0}), {1, 0.5, std::nullopt, 1, 1, 4, Strength::measured}},
        {"coverage above one", snapshotOf(1, 0, {}, std::nullopt, 1.7), {0, 1, std::nullopt, 0, 1, 0, Strength::none}},
        {"coverage below zero", snapshotOf(1, 0, {}, std::nullopt, -0.5), {0, 0, std::nullopt, 0, 1, 0, Strength::none}},
        {"coverage not a number", snapshotOf(1, 0, {}, std::nullopt, qQNaN()), {0, 0, std::nullopt, 0, 1, 0, Strength::none}},
        {"answers do not wrap", snapshotOf(1, 1, {std::numeric_limits<qint64>::max(), 5}),
         {1, 0.5, std::nullopt, 1, 1, std::numeric_limits<qint64>::max(), Strength::measured}},
    };
    // The rows also mark the line between thin and measured: with 4 assessed skills, 12 answers
    // are measured and 11 are thin, which fits three answers per assessed skill. Answers are the
    // sum of the positive attempts, so 4, -2 and 0 give 4, and a sum past the largest qint64 stays
    // at that value.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // NaN is unequal even to itself, so the NaN row can pass only because the coverage really
        // came out as 0.
        EXPECT_EQ(P::fromSnapshot(c.snapshot), c.expected);
    }

    // Weak skills are full records of their own and are not counted again.
    SubjectMasterySnapshot weak = snapshotOf(4, 4, {4});
    // The same record now stands in both lists; adding up both would give 8 answers instead of 4.
    weak.weakSkills = weak.skills;
    EXPECT_EQ(P::fromSnapshot(weak).answers, 4);

    // A zero on either side is enough for none, however large the other number is.
    EXPECT_EQ(P::strengthForEvidence(4, 0), Strength::none);
    EXPECT_EQ(P::strengthForEvidence(0, 9), Strength::none);
    // Guards against overflow when the threshold is worked out. Three times the largest qint64, if
    // wrapped to 64 bits, comes to that maximum minus 2, which the answers would exceed, and the
    // result would wrongly be measured.
    EXPECT_EQ(P::strengthForEvidence(std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()), Strength::thin);
    EXPECT_EQ(fromRaw<Strength>(QStringLiteral("strong")), std::nullopt);
    EXPECT_EQ(fromRaw<Strength>(QStringLiteral("thin")), Strength::thin);
    EXPECT_THROW(json::decode<Strength>(QJsonValue("strong")), DecodingError);
}

TEST(QuizLoProgress, ReadsStrictly)
{
    // pageStart is given without pageEnd and still round-trips, so the two are optional
    // independently, unlike the topic above, where a missing pageEnd fails.
    const QByteArray progress = R"({"los":[{"loId":"b","masteryMeasured":true,"pageStart":3}],"projectionPending":false})";
    // Both flags must be present: leaving out projectionPending or masteryMeasured is an error and
    // is not read as false.
    expectRoundTrips<QuizLoProgress>({
        {progress, progress},
        {R"({"los":[],"projectionPending":true})", R"({"los":[],"projectionPending":true})"},
        {R"({"los":[{"loId":"a","masteryMeasured":false,"pageStart":null,"pageEnd":null}],"projectionPending":false})",
         R"({"los":[{"loId":"a","masteryMeasured":false}],"projectionPending":false})"},
        {R"({"los":[]})", "fails at projectionPending"},
        {R"({"los":[{"masteryMeasured":true}],"projectionPending":false})", "fails at los[0].loId"},
        {R"({"los":[{"loId":"a"}],"projectionPending":false})", "fails at los[0].masteryMeasured"},
    });
    const QuizLoProgress::Objective measured{.loId = "a", .masteryMeasured = true};
    QuizLoProgress::Objective unmeasured = measured;
    unmeasured.masteryMeasured = false;
    EXPECT_NE(measured, unmeasured);
    EXPECT_NE(qHash(measured), qHash(unmeasured));
}

TEST(SpanObjectives, ReadsStrictlyByTheKeysAskedFor)
{
    // A single page is still written as a range, 7-7. Page numbers are neither checked nor
    // reordered, so -1 and 0 give "abc:-1-0", where the first dash is a minus sign.
    EXPECT_EQ(SpanObjectives::spanKey(QStringLiteral("abc"), 12, 15), QStringLiteral("abc:12-15"));
    EXPECT_EQ(SpanObjectives::spanKey(QStringLiteral("abc"), 7, 7), QStringLiteral("abc:7-7"));
    EXPECT_EQ(SpanObjectives::spanKey(QStringLiteral("abc"), -1, 0), QStringLiteral("abc:-1-0"));

    const QByteArray pending = R"({"objectives":[],"status":"pending"})";
    // The keys under spans are free text: "k" is accepted though spanKey would not produce it, and
    // it becomes a step in the coding path, as in spans.k.status. An empty module object is kept
    // and written back. When an objective has only its loId, the failure is reported at text.
    expectRoundTrips<SpanObjectives>({
        {R"({"spans":{}})", R"({"spans":{}})"},
        {"{}", "fails at spans"},
        {R"({"spans":{"abc:1-2":{"objectives":[],"status":"pending"}}})", R"({"spans":{"abc:1-2":{"objectives":[],"status":"pending"}}})"},
        {R"({"spans":{"k":{"module":{},"objectives":[],"status":"ready"}}})", R"({"spans":{"k":{"module":{},"objectives":[],"status":"ready"}}})"},
        {R"({"spans":{"k":{"doneModuleCount":2,"module":{"label":"Cells","ordinal":3,"pageEnd":9,"pageStart":4},"moduleCount":9,)"
         R"("objectives":[{"commandWord":"","loId":"a","mastery":0.5,"masteryMeasured":true,"text":"T"}],"sourceTitle":"Notes","status":"none"}}})",
         R"({"spans":{"k":{"doneModuleCount":2,"module":{"label":"Cells","ordinal":3,"pageEnd":9,"pageStart":4},"moduleCount":9,)"
         R"("objectives":[{"commandWord":"","loId":"a","mastery":0.5,"masteryMeasured":true,"text":"T"}],"sourceTitle":"Notes","status":"none"}}})"},
        {R"({"spans":{"k":{"status":"none"}}})", "fails at spans.k.objectives"},
        {R"({"spans":{"k":{"objectives":[],"status":"Ready"}}})", "fails at spans.k.status"},
        {R"({"spans":{"k":{"objectives":[],"status":"ready","moduleCount":"9"}}})", "fails at spans.k.moduleCount"},
        {R"({"spans":{"k":{"objectives":[{"loId":"a"}],"status":"ready"}}})", "fails at spans.k.objectives[0].text"},
    });

    const auto entries = [](const QByteArray& json) { return json::decodeBytes<SpanObjectives>(json); };
    const SpanObjectives withModule = entries(R"({"spans":{"k":{"module":{},"objectives":[],"status":"ready"}}})");
    const SpanObjectives withoutModule = entries(R"({"spans":{"k":{"objectives":[],"status":"ready"}}})");
    // A module that is present but empty equals a default Module, yet is not the same as no
    // module. Equality and hash must both keep the two apart.
    EXPECT_EQ(withModule.spans.value("k").module, SpanObjectives::Module{});
    EXPECT_NE(withModule, withoutModule);
    EXPECT_NE(qHash(withModule), qHash(withoutModule));
    // Member order does not matter.
    EXPECT_EQ(entries("{\"spans\":{\"a\":" + pending + ",\"b\":{\"objectives\":[],\"status\":\"none\"}}}"),
              entries("{\"spans\":{\"b\":{\"objectives\":[],\"status\":\"none\"},\"a\":" + pending + "}}"));
    EXPECT_EQ(fromRaw<SpanObjectives::Status>(QStringLiteral("pending")), SpanObjectives::Status::pending);
    EXPECT_EQ(fromRaw<SpanObjectives::Status>(QStringLiteral("done")), std::nullopt);
}

} // namespace
