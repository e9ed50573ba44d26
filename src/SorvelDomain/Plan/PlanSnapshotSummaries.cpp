#include "SorvelDomain/Plan/PlanSnapshotSummaries.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {
using PlanDecoding::decodeLenientNumber;

SubjectPlanWeakTopic SubjectPlanWeakTopic::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.topicId = in.required<QString>("topicId"),
            .title = in.required<QString>("title"),
            .mastery = in.optional<double>("mastery"),
            .readiness = in.optional<double>("readiness"),
            .coverage = in.optional<double>("coverage")};
}

QJsonValue SubjectPlanWeakTopic::toJson() const
{
    return json::Writer()
        .set("topicId", topicId)
        .set("title", title)
        .setIfPresent("mastery", mastery)
        .setIfPresent("readiness", readiness)
        .setIfPresent("coverage", coverage)
        .value();
}

size_t qHash(const SubjectPlanWeakTopic& t, size_t seed)
{
    seed = qHashMulti(seed, t.topicId, t.title);
    seed = qHash(hashOptional(t.mastery), seed);
    seed = qHash(hashOptional(t.readiness), seed);
    return qHash(hashOptional(t.coverage), seed);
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

SubjectPlanTodayPlainLanguage SubjectPlanTodayPlainLanguage::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.estimatedMinutes = in.required<qint64>("estimatedMinutes"),
            .sessionDescription = in.required<QString>("sessionDescription"),
            .sourceTitles = in.required<QList<QString>>("sourceTitles"),
            .sessionsRemainingAfterToday = in.optional<qint64>("sessionsRemainingAfterToday")};
}

QJsonValue SubjectPlanTodayPlainLanguage::toJson() const
{
    return json::Writer()
        .set("estimatedMinutes", estimatedMinutes)
        .set("sessionDescription", sessionDescription)
        .set("sourceTitles", sourceTitles)
        .setIfPresent("sessionsRemainingAfterToday", sessionsRemainingAfterToday)
        .value();
}

size_t qHash(const SubjectPlanTodayPlainLanguage& t, size_t seed)
{
    return qHash(hashOptional(t.sessionsRemainingAfterToday), qHashMulti(seed, t.estimatedMinutes, t.sessionDescription, t.sourceTitles));
}

SubjectPlanMastery SubjectPlanMastery::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.overallMastery = in.optional<double>("overallMastery"),
            .overallReadiness = in.optional<double>("overallReadiness"),
            .projectedAssessmentReadiness = in.optional<double>("projectedAssessmentReadiness"),
            .weakSkillCount = in.required<qint64>("weakSkillCount"),
            .atRiskSkillCount = in.optional<qint64>("atRiskSkillCount")};
}

QJsonValue SubjectPlanMastery::toJson() const
{
    return json::Writer()
        .setIfPresent("overallMastery", overallMastery)
        .setIfPresent("overallReadiness", overallReadiness)
        .setIfPresent("projectedAssessmentReadiness", projectedAssessmentReadiness)
        .set("weakSkillCount", weakSkillCount)
        .setIfPresent("atRiskSkillCount", atRiskSkillCount)
        .value();
}

size_t qHash(const SubjectPlanMastery& m, size_t seed)
{
    seed = qHash(hashOptional(m.overallMastery), seed);
    seed = qHash(hashOptional(m.overallReadiness), seed);
    seed = qHash(hashOptional(m.projectedAssessmentReadiness), seed);
    seed = qHashMulti(seed, m.weakSkillCount);
    return qHash(hashOptional(m.atRiskSkillCount), seed);
}

SubjectPlanCoverage SubjectPlanCoverage::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.totalUnits = in.required<qint64>("totalUnits"),
            .coveredUnits = in.required<qint64>("coveredUnits"),
            .completedUnits = in.required<qint64>("completedUnits"),
            .uncoveredLearningObjectiveCount = in.optional<qint64>("uncoveredLearningObjectiveCount"),
            .unattemptedQuestionSectionCount = in.optional<qint64>("unattemptedQuestionSectionCount"),
            .revisitedUnits = in.optional<qint64>("revisitedUnits"),
            .pendingRevisitUnits = in.optional<qint64>("pendingRevisitUnits")};
}

QJsonValue SubjectPlanCoverage::toJson() const
{
    return json::Writer()
        .set("totalUnits", totalUnits)
        .set("coveredUnits", coveredUnits)
        .set("completedUnits", completedUnits)
        .setIfPresent("uncoveredLearningObjectiveCount", uncoveredLearningObjectiveCount)
        .setIfPresent("unattemptedQuestionSectionCount", unattemptedQuestionSectionCount)
        .setIfPresent("revisitedUnits", revisitedUnits)
        .setIfPresent("pendingRevisitUnits", pendingRevisitUnits)
        .value();
}

size_t qHash(const SubjectPlanCoverage& c, size_t seed)
{
    seed = qHashMulti(seed, c.totalUnits, c.coveredUnits, c.completedUnits);
    seed = qHash(hashOptional(c.uncoveredLearningObjectiveCount), seed);
    seed = qHash(hashOptional(c.unattemptedQuestionSectionCount), seed);
    seed = qHash(hashOptional(c.revisitedUnits), seed);
    return qHash(hashOptional(c.pendingRevisitUnits), seed);
}

} // namespace sorvel
