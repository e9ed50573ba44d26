/*
 * Moves the mastery snapshot and its parts between JSON and structs, and condenses a snapshot into
 * the figures that tell how much evidence stands behind it. The JSON side is driven by one field
 * table per type, shared by decoding, encoding and hashing, and leaves the numbers unchecked
 * against each other. The bounds are applied later, in fromSnapshot, which clamps the summary's
 * counts and fractions, adds up the answers of the skills and passes the results to
 * strengthForEvidence. Code that reads a snapshot directly therefore has to expect counts and
 * fractions outside their usual ranges.
 */
#include "SorvelDomain/Progress/SubjectMasterySnapshot.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {
constexpr auto topicFields = json::fields(
    json::required("id", &SubjectMasteryTopic::id),
    json::optional("parentId", &SubjectMasteryTopic::parentId),
    json::required("title", &SubjectMasteryTopic::title),
    json::required("fileHash", &SubjectMasteryTopic::fileHash),
    json::required("headingPath", &SubjectMasteryTopic::headingPath),
    json::required("pageStart", &SubjectMasteryTopic::pageStart),
    json::required("pageEnd", &SubjectMasteryTopic::pageEnd),
    json::required("createdAt", &SubjectMasteryTopic::createdAt),
    json::required("updatedAt", &SubjectMasteryTopic::updatedAt));

// SubjectLoOverview.cpp has a table of the same name in its own unnamed namespace. The two stay
// apart only while both files are compiled as separate translation units.
constexpr auto objectiveFields = json::fields(
    json::required("id", &SubjectMasteryObjective::id),
    json::required("revision", &SubjectMasteryObjective::revision),
    json::required("text", &SubjectMasteryObjective::text),
    json::required("commandWord", &SubjectMasteryObjective::commandWord),
    json::optional("moduleLabel", &SubjectMasteryObjective::moduleLabel),
    json::required("status", &SubjectMasteryObjective::status),
    json::required("createdAt", &SubjectMasteryObjective::createdAt),
    json::required("updatedAt", &SubjectMasteryObjective::updatedAt));

// The table sets no range for attempts, which is why fromSnapshot skips values of zero and below.
constexpr auto stateFields = json::fields(
    json::required("loId", &SubjectMasterySkillState::loId),
    json::required("mastery", &SubjectMasterySkillState::mastery),
    json::required("confidence", &SubjectMasterySkillState::confidence),
    json::required("attempts", &SubjectMasterySkillState::attempts),
    json::optional("stabilityDays", &SubjectMasterySkillState::stabilityDays),
    json::optional("lastEvidenceAt", &SubjectMasterySkillState::lastEvidenceAt),
    json::required("createdAt", &SubjectMasterySkillState::createdAt),
    json::required("updatedAt", &SubjectMasterySkillState::updatedAt));

// A skill without a state fails to decode, even one that was never assessed. The ids lo.id and
// state.loId are read independently and not compared here.
constexpr auto skillFields = json::fields(
    json::required("lo", &SubjectMasterySkillRecord::lo),
    json::required("state", &SubjectMasterySkillRecord::state),
    json::optional("topic", &SubjectMasterySkillRecord::topic));

// Only skillCount, assessedSkillCount, overallMastery and coverage feed the evidence presentation;
// the other members are just carried.
constexpr auto summaryFields = json::fields(
    json::required("skillCount", &SubjectMasterySummary::skillCount),
    json::required("assessedSkillCount", &SubjectMasterySummary::assessedSkillCount),
    json::optional("overallMastery", &SubjectMasterySummary::overallMastery),
    json::required("coverage", &SubjectMasterySummary::coverage),
    json::required("weakSkillCount", &SubjectMasterySummary::weakSkillCount),
    json::required("recentAttemptCount", &SubjectMasterySummary::recentAttemptCount),
    json::optional("overallReadiness", &SubjectMasterySummary::overallReadiness),
    json::optional("overallKnowledge", &SubjectMasterySummary::overallKnowledge),
    json::optional("overallUnderstanding", &SubjectMasterySummary::overallUnderstanding),
    json::optional("overallThinking", &SubjectMasterySummary::overallThinking),
    json::optional("atRiskSkillCount", &SubjectMasterySummary::atRiskSkillCount),
    json::optional("nextAssessmentDate", &SubjectMasterySummary::nextAssessmentDate));

constexpr auto snapshotFields = json::fields(
    json::required("summary", &SubjectMasterySnapshot::summary),
    json::required("skills", &SubjectMasterySnapshot::skills),
    json::required("weakSkills", &SubjectMasterySnapshot::weakSkills));

// Below 0 or not a number gives 0, above 1 gives 1.
double clampedFraction(double value)
{
    // NaN needs its own test because every comparison with it is false, so it would otherwise pass
    // both checks and be returned. For example -0.2 gives 0, 1.4 gives 1 and 0.35 stays as it is.
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1 ? 1 : value;
}
} // namespace

SubjectMasteryTopic SubjectMasteryTopic::fromJson(const QJsonValue& value) { return json::decodeFields(topicFields, value); }
QJsonValue SubjectMasteryTopic::toJson() const { return json::encodeFields(topicFields, *this); }

SubjectMasteryObjective SubjectMasteryObjective::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectiveFields, value);
}
QJsonValue SubjectMasteryObjective::toJson() const { return json::encodeFields(objectiveFields, *this); }

SubjectMasterySkillState SubjectMasterySkillState::fromJson(const QJsonValue& value)
{
    return json::decodeFields(stateFields, value);
}
QJsonValue SubjectMasterySkillState::toJson() const { return json::encodeFields(stateFields, *this); }

SubjectMasterySkillRecord SubjectMasterySkillRecord::fromJson(const QJsonValue& value)
{
    return json::decodeFields(skillFields, value);
}
QJsonValue SubjectMasterySkillRecord::toJson() const { return json::encodeFields(skillFields, *this); }

SubjectMasterySummary SubjectMasterySummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(summaryFields, value);
}
QJsonValue SubjectMasterySummary::toJson() const { return json::encodeFields(summaryFields, *this); }

SubjectMasterySnapshot SubjectMasterySnapshot::fromJson(const QJsonValue& value)
{
    return json::decodeFields(snapshotFields, value);
}
QJsonValue SubjectMasterySnapshot::toJson() const { return json::encodeFields(snapshotFields, *this); }

// These hashes pair with the defaulted equality in the header, so a member left out of a table
// would still be compared but no longer hashed.
size_t qHash(const SubjectMasteryTopic& topic, size_t seed) { return json::hashFields(topicFields, topic, seed); }
size_t qHash(const SubjectMasteryObjective& objective, size_t seed)
{
    return json::hashFields(objectiveFields, objective, seed);
}
size_t qHash(const SubjectMasterySkillState& state, size_t seed) { return json::hashFields(stateFields, state, seed); }
size_t qHash(const SubjectMasterySkillRecord& skill, size_t seed) { return json::hashFields(skillFields, skill, seed); }
size_t qHash(const SubjectMasterySummary& summary, size_t seed) { return json::hashFields(summaryFields, summary, seed); }
size_t qHash(const SubjectMasterySnapshot& snapshot, size_t seed)
{
    return json::hashFields(snapshotFields, snapshot, seed);
}

// The order matters: the total caps the measured count, and the strength needs that count and the
// finished sum of answers. With 8 skills, 2 of them assessed, and attempts of 4, 0 and 3, seen is
// 0.25 and answers is 7; two measured skills need 6 answers, so the strength is measured.
SubjectMasteryEvidencePresentation SubjectMasteryEvidencePresentation::fromSnapshot(const SubjectMasterySnapshot& snapshot)
{
    const SubjectMasterySummary& summary = snapshot.summary;
    SubjectMasteryEvidencePresentation presentation;
    presentation.totalConcepts = summary.skillCount > 0 ? summary.skillCount : 0;
    // Capping at the total keeps seen from passing 1: 12 assessed of 10 skills counts as 10, and
    // -1 counts as 0.
    presentation.measuredConcepts =
        summary.assessedSkillCount < 0 ? 0 : std::min(summary.assessedSkillCount, presentation.totalConcepts);
    for (const SubjectMasterySkillRecord& skill : snapshot.skills) {
        // With only positive terms the sum can overflow upwards alone, so the largest count is the
        // right value to stop at. Once there, each further positive term overflows again and the
        // sum stays put.
        if (skill.state.attempts <= 0)
            continue;
        // The server's counts are not bounded; the sum stops at the largest count rather than wrapping.
        if (__builtin_add_overflow(presentation.answers, skill.state.attempts, &presentation.answers))
            presentation.answers = std::numeric_limits<qint64>::max();
    }
    // The total is 0 exactly when skillCount is not positive, so this test prevents a division by
    // zero. Both counts become double first, because integer division would turn 3 of 12 into 0
    // instead of 0.25.
    presentation.seen = summary.skillCount <= 0
        ? 0
        : double(presentation.measuredConcepts) / double(presentation.totalConcepts);
    presentation.depth = clampedFraction(summary.coverage);
    // This tests presence, not value: a mastery of 0 is passed on, while a missing one stays
    // missing.
    if (summary.overallMastery)
        presentation.mastery = clampedFraction(*summary.overallMastery);
    // The bounded count goes in, not the raw one, so 12 assessed of 10 skills need 30 answers and
    // not 36.
    presentation.strength = strengthForEvidence(presentation.measuredConcepts, presentation.answers);
    return presentation;
}

// Compares the total number of answers with three per measured skill. For 4 measured skills 11
// answers are thin and 12 are measured, even if all 12 fall on a single skill, because the spread
// over the skills is not looked at.
SubjectMasteryEvidenceStrength SubjectMasteryEvidencePresentation::strengthForEvidence(qint64 measuredConcepts, qint64 answers)
{
    if (measuredConcepts <= 0 || answers <= 0)
        return SubjectMasteryEvidenceStrength::none;
    qint64 needed = 0;
    // A product past the 64-bit range is more than any count of answers.
    if (__builtin_mul_overflow(measuredConcepts, answersPerMeasuredConcept, &needed))
        return SubjectMasteryEvidenceStrength::thin;
    return answers >= needed ? SubjectMasteryEvidenceStrength::measured : SubjectMasteryEvidenceStrength::thin;
}

// This type has no field table, so its members are listed by hand; a member added to the struct
// has to be added here too.
size_t qHash(const SubjectMasteryEvidencePresentation& presentation, size_t seed)
{
    return qHashMulti(seed, presentation.seen, presentation.depth, hashOptional(presentation.mastery),
                      presentation.measuredConcepts, presentation.totalConcepts, presentation.answers,
                      int(presentation.strength));
}

} // namespace sorvel
