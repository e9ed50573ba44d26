/*
 * Converts the summary parts of a plan snapshot between JSON and structs. One constexpr field
 * table for each type drives its fromJson, toJson and qHash, so a key or member is changed in one
 * place. The tables for today and the pace use lenient number readers, while the others use plain
 * required and optional entries. Nothing here computes or corrects a figure: the values are
 * carried as they were decoded.
 */
#include "SorvelDomain/Plan/PlanSnapshotSummaries.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using PlanDecoding::lenientNumber;
using PlanDecoding::lenientNumberOrZero;

namespace {
// The three scores are optional so that an unmeasured topic keeps them empty instead of looking
// like a score of 0. No range is enforced, so a caller that draws them as fractions has to check
// the bounds itself.
constexpr auto subjectPlanWeakTopicFields = json::fields(
    json::required("topicId", &SubjectPlanWeakTopic::topicId),
    json::required("title", &SubjectPlanWeakTopic::title),
    json::optional("mastery", &SubjectPlanWeakTopic::mastery),
    json::optional("readiness", &SubjectPlanWeakTopic::readiness),
    json::optional("coverage", &SubjectPlanWeakTopic::coverage));
} // namespace

SubjectPlanWeakTopic SubjectPlanWeakTopic::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanWeakTopicFields, json::Reader(value));
}

// Encodes from the table that fromJson decodes with, so the keys written are the keys looked for
// on reading.
QJsonValue SubjectPlanWeakTopic::toJson() const { return json::encodeFields(subjectPlanWeakTopicFields, *this); }

size_t qHash(const SubjectPlanWeakTopic& t, size_t seed)
{
    return json::hashFields(subjectPlanWeakTopicFields, t, seed);
}

namespace {
// An absent BudgetPaused and one with an empty list are different values: the first means no pause
// was given, the second a pause that names no subjects. SubjectPlanToday keeps them apart through
// its optional member.
constexpr auto subjectPlanTodayBudgetPausedFields = json::fields(
    json::required("forSubjectIds", &SubjectPlanToday::BudgetPaused::forSubjectIds));
} // namespace

SubjectPlanToday::BudgetPaused SubjectPlanToday::BudgetPaused::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanTodayBudgetPausedFields, json::Reader(value));
}

QJsonValue SubjectPlanToday::BudgetPaused::toJson() const
{
    return json::encodeFields(subjectPlanTodayBudgetPausedFields, *this);
}

size_t qHash(const SubjectPlanToday::BudgetPaused& p, size_t seed)
{
    return json::hashFields(subjectPlanTodayBudgetPausedFields, p, seed);
}

namespace {
// Plain integers take the reader that falls back to 0, and optional ones the reader that can leave
// them empty, so a missing targetMinutes stays distinct from a target of 0 minutes. onPace has
// false as its fallback and is not worked out from the points: a payload with target 30 and
// completed 30 but no onPace key reads as not on pace.
constexpr auto subjectPlanTodayFields = json::fields(
    json::custom("targetEffortPoints", &SubjectPlanToday::targetEffortPoints, &lenientNumberOrZero),
    json::custom("completedEffortPoints", &SubjectPlanToday::completedEffortPoints, &lenientNumberOrZero),
    json::custom("remainingEffortPoints", &SubjectPlanToday::remainingEffortPoints, &lenientNumberOrZero),
    json::custom("recommendedMinutes", &SubjectPlanToday::recommendedMinutes, &lenientNumberOrZero),
    json::custom("targetMinutes", &SubjectPlanToday::targetMinutes, &lenientNumber),
    json::custom("doneMinutes", &SubjectPlanToday::doneMinutes, &lenientNumber),
    json::value("onPace", &SubjectPlanToday::onPace, false),
    json::custom("microGoalEffortPoints", &SubjectPlanToday::microGoalEffortPoints, &lenientNumber),
    json::optional("budgetPaused", &SubjectPlanToday::budgetPaused));
} // namespace

SubjectPlanToday SubjectPlanToday::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanTodayFields, json::Reader(value));
}

QJsonValue SubjectPlanToday::toJson() const { return json::encodeFields(subjectPlanTodayFields, *this); }

// budgetPaused is part of the table, so its own qHash feeds into this one and two days that differ
// only in the pause remain different values.
size_t qHash(const SubjectPlanToday& t, size_t seed)
{
    return json::hashFields(subjectPlanTodayFields, t, seed);
}

namespace {
// recommendedEffortToday is the one plain integer, so its 0 may be either a sent 0 or the
// fallback; the optional numbers keep that difference. paceMultiplier is a double and has an
// ordinary optional entry, since the lenient readers serve the integer members here.
constexpr auto subjectPlanPaceFields = json::fields(
    json::custom("daysRemaining", &SubjectPlanPace::daysRemaining, &lenientNumber),
    json::custom("effortPointsRemaining", &SubjectPlanPace::effortPointsRemaining, &lenientNumber),
    json::custom("requiredEffortPerStudyDay", &SubjectPlanPace::requiredEffortPerStudyDay, &lenientNumber),
    json::custom("recommendedEffortToday", &SubjectPlanPace::recommendedEffortToday, &lenientNumberOrZero),
    json::optional("paceMultiplier", &SubjectPlanPace::paceMultiplier));
} // namespace

SubjectPlanPace SubjectPlanPace::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanPaceFields, json::Reader(value));
}

QJsonValue SubjectPlanPace::toJson() const { return json::encodeFields(subjectPlanPaceFields, *this); }

size_t qHash(const SubjectPlanPace& p, size_t seed)
{
    return json::hashFields(subjectPlanPaceFields, p, seed);
}

namespace {
// sourceTitles is required although it may be empty: a session without sources carries an empty
// list, not a missing key.
constexpr auto subjectPlanTodayPlainLanguageFields = json::fields(
    json::required("estimatedMinutes", &SubjectPlanTodayPlainLanguage::estimatedMinutes),
    json::required("sessionDescription", &SubjectPlanTodayPlainLanguage::sessionDescription),
    json::required("sourceTitles", &SubjectPlanTodayPlainLanguage::sourceTitles),
    json::optional("sessionsRemainingAfterToday", &SubjectPlanTodayPlainLanguage::sessionsRemainingAfterToday));
} // namespace

SubjectPlanTodayPlainLanguage SubjectPlanTodayPlainLanguage::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanTodayPlainLanguageFields, json::Reader(value));
}

QJsonValue SubjectPlanTodayPlainLanguage::toJson() const
{
    return json::encodeFields(subjectPlanTodayPlainLanguageFields, *this);
}

// The order of sourceTitles matters, because list equality compares position by position: the same
// titles in another order make a different value.
size_t qHash(const SubjectPlanTodayPlainLanguage& t, size_t seed)
{
    return json::hashFields(subjectPlanTodayPlainLanguageFields, t, seed);
}

namespace {
// weakSkillCount is the only required entry. atRiskSkillCount stays empty when it is not given,
// and that must not be shown as "no skills at risk".
constexpr auto subjectPlanMasteryFields = json::fields(
    json::optional("overallMastery", &SubjectPlanMastery::overallMastery),
    json::optional("overallReadiness", &SubjectPlanMastery::overallReadiness),
    json::optional("projectedAssessmentReadiness", &SubjectPlanMastery::projectedAssessmentReadiness),
    json::required("weakSkillCount", &SubjectPlanMastery::weakSkillCount),
    json::optional("atRiskSkillCount", &SubjectPlanMastery::atRiskSkillCount));
} // namespace

SubjectPlanMastery SubjectPlanMastery::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanMasteryFields, json::Reader(value));
}

QJsonValue SubjectPlanMastery::toJson() const { return json::encodeFields(subjectPlanMasteryFields, *this); }

size_t qHash(const SubjectPlanMastery& m, size_t seed)
{
    return json::hashFields(subjectPlanMasteryFields, m, seed);
}

namespace {
// The three required counts are not checked against each other, so 12 completed of 10 total units
// would pass through unchanged. A caller that turns them into a percentage must also handle a
// totalUnits of 0.
constexpr auto subjectPlanCoverageFields = json::fields(
    json::required("totalUnits", &SubjectPlanCoverage::totalUnits),
    json::required("coveredUnits", &SubjectPlanCoverage::coveredUnits),
    json::required("completedUnits", &SubjectPlanCoverage::completedUnits),
    json::optional("uncoveredLearningObjectiveCount", &SubjectPlanCoverage::uncoveredLearningObjectiveCount),
    json::optional("unattemptedQuestionSectionCount", &SubjectPlanCoverage::unattemptedQuestionSectionCount),
    json::optional("revisitedUnits", &SubjectPlanCoverage::revisitedUnits),
    json::optional("pendingRevisitUnits", &SubjectPlanCoverage::pendingRevisitUnits));
} // namespace

SubjectPlanCoverage SubjectPlanCoverage::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanCoverageFields, json::Reader(value));
}

QJsonValue SubjectPlanCoverage::toJson() const { return json::encodeFields(subjectPlanCoverageFields, *this); }

size_t qHash(const SubjectPlanCoverage& c, size_t seed)
{
    return json::hashFields(subjectPlanCoverageFields, c, seed);
}

} // namespace sorvel
