#include "SorvelDomain/Plan/PlanSnapshotSummaries.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {
using PlanDecoding::decodeLenientNumber;

namespace {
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

QJsonValue SubjectPlanWeakTopic::toJson() const { return json::encodeFields(subjectPlanWeakTopicFields, *this); }

size_t qHash(const SubjectPlanWeakTopic& t, size_t seed)
{
    return json::hashFields(subjectPlanWeakTopicFields, t, seed);
}

SubjectPlanToday::BudgetPaused SubjectPlanToday::BudgetPaused::fromJson(const json::Value& value)
{
    return {.forSubjectIds = json::Reader(value).required<QList<QString>>("forSubjectIds")};
}

QJsonValue SubjectPlanToday::BudgetPaused::toJson() const
{
    return json::Writer().set("forSubjectIds", forSubjectIds).value();
}

size_t qHash(const SubjectPlanToday::BudgetPaused& p, size_t seed)
{
    return qHashMulti(seed, p.forSubjectIds);
}

SubjectPlanToday SubjectPlanToday::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    const json::Reader& o = in;
    return {.targetEffortPoints = decodeLenientNumber(QStringLiteral("targetEffortPoints"), o).value_or(0),
            .completedEffortPoints = decodeLenientNumber(QStringLiteral("completedEffortPoints"), o).value_or(0),
            .remainingEffortPoints = decodeLenientNumber(QStringLiteral("remainingEffortPoints"), o).value_or(0),
            .recommendedMinutes = decodeLenientNumber(QStringLiteral("recommendedMinutes"), o).value_or(0),
            .targetMinutes = decodeLenientNumber(QStringLiteral("targetMinutes"), o),
            .doneMinutes = decodeLenientNumber(QStringLiteral("doneMinutes"), o),
            .onPace = in.value<bool>("onPace", false),
            .microGoalEffortPoints = decodeLenientNumber(QStringLiteral("microGoalEffortPoints"), o),
            .budgetPaused = in.optional<BudgetPaused>("budgetPaused")};
}

QJsonValue SubjectPlanToday::toJson() const
{
    return json::Writer()
        .set("targetEffortPoints", targetEffortPoints)
        .set("completedEffortPoints", completedEffortPoints)
        .set("remainingEffortPoints", remainingEffortPoints)
        .set("recommendedMinutes", recommendedMinutes)
        .setIfPresent("targetMinutes", targetMinutes)
        .setIfPresent("doneMinutes", doneMinutes)
        .set("onPace", onPace)
        .setIfPresent("microGoalEffortPoints", microGoalEffortPoints)
        .setIfPresent("budgetPaused", budgetPaused)
        .value();
}

size_t qHash(const SubjectPlanToday& t, size_t seed)
{
    seed = qHashMulti(seed, t.targetEffortPoints, t.completedEffortPoints, t.remainingEffortPoints,
                      t.recommendedMinutes);
    seed = qHash(hashOptional(t.targetMinutes), seed);
    seed = qHash(hashOptional(t.doneMinutes), seed);
    seed = qHashMulti(seed, t.onPace);
    seed = qHash(hashOptional(t.microGoalEffortPoints), seed);
    return qHash(hashOptional(t.budgetPaused), seed);
}

SubjectPlanPace SubjectPlanPace::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    const json::Reader& o = in;
    return {.daysRemaining = decodeLenientNumber(QStringLiteral("daysRemaining"), o),
            .effortPointsRemaining = decodeLenientNumber(QStringLiteral("effortPointsRemaining"), o),
            .requiredEffortPerStudyDay = decodeLenientNumber(QStringLiteral("requiredEffortPerStudyDay"), o),
            .recommendedEffortToday = decodeLenientNumber(QStringLiteral("recommendedEffortToday"), o).value_or(0),
            .paceMultiplier = in.optional<double>("paceMultiplier")};
}

QJsonValue SubjectPlanPace::toJson() const
{
    return json::Writer()
        .setIfPresent("daysRemaining", daysRemaining)
        .setIfPresent("effortPointsRemaining", effortPointsRemaining)
        .setIfPresent("requiredEffortPerStudyDay", requiredEffortPerStudyDay)
        .set("recommendedEffortToday", recommendedEffortToday)
        .setIfPresent("paceMultiplier", paceMultiplier)
        .value();
}

size_t qHash(const SubjectPlanPace& p, size_t seed)
{
    seed = qHash(hashOptional(p.daysRemaining), seed);
    seed = qHash(hashOptional(p.effortPointsRemaining), seed);
    seed = qHash(hashOptional(p.requiredEffortPerStudyDay), seed);
    seed = qHashMulti(seed, p.recommendedEffortToday);
    return qHash(hashOptional(p.paceMultiplier), seed);
}

namespace {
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

size_t qHash(const SubjectPlanTodayPlainLanguage& t, size_t seed)
{
    return json::hashFields(subjectPlanTodayPlainLanguageFields, t, seed);
}

namespace {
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
