#include "SorvelDomain/Plan/PlanSnapshotNotices.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {
using PlanDecoding::decodeLenientNumber;

SubjectPlanPhaseTransition SubjectPlanPhaseTransition::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.previousPhase = in.required<SubjectPlanPhase>("previousPhase"),
            .currentPhase = in.required<SubjectPlanPhase>("currentPhase"),
            .transitionDate = in.required<QString>("transitionDate"),
            .daysUntilExam = in.optional<qint64>("daysUntilExam")};
}

QJsonValue SubjectPlanPhaseTransition::toJson() const
{
    return json::Writer()
        .set("previousPhase", previousPhase)
        .set("currentPhase", currentPhase)
        .set("transitionDate", transitionDate)
        .setIfPresent("daysUntilExam", daysUntilExam)
        .value();
}

size_t qHash(const SubjectPlanPhaseTransition& t, size_t seed)
{
    return qHash(hashOptional(t.daysUntilExam), qHashMulti(seed, t.previousPhase, t.currentPhase, t.transitionDate));
}

SubjectPlanScopeTransition SubjectPlanScopeTransition::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.previousScopeLabel = in.required<QString>("previousScopeLabel"),
            .currentScopeLabel = in.required<QString>("currentScopeLabel"),
            .addedSourceCount = in.required<qint64>("addedSourceCount"),
            .addedEstimatedMinutes = in.required<qint64>("addedEstimatedMinutes")};
}

QJsonValue SubjectPlanScopeTransition::toJson() const
{
    return json::Writer()
        .set("previousScopeLabel", previousScopeLabel)
        .set("currentScopeLabel", currentScopeLabel)
        .set("addedSourceCount", addedSourceCount)
        .set("addedEstimatedMinutes", addedEstimatedMinutes)
        .value();
}

size_t qHash(const SubjectPlanScopeTransition& t, size_t seed)
{
    return qHashMulti(seed, t.previousScopeLabel, t.currentScopeLabel, t.addedSourceCount, t.addedEstimatedMinutes);
}

SubjectPlanPaceDriftImpact SubjectPlanPaceDriftImpact::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    const json::Reader& o = in;
    return {.missedStudyDays = decodeLenientNumber(QStringLiteral("missedStudyDays"), o).value_or(0),
            .requiredEffortPerStudyDayBefore = decodeLenientNumber(QStringLiteral("requiredEffortPerStudyDayBefore"), o),
            .requiredEffortPerStudyDayAfter = decodeLenientNumber(QStringLiteral("requiredEffortPerStudyDayAfter"), o),
            .lastActivityDate = in.optional<QString>("lastActivityDate"),
            .targetEffortToday = decodeLenientNumber(QStringLiteral("targetEffortToday"), o),
            .actualEffortToday = decodeLenientNumber(QStringLiteral("actualEffortToday"), o),
            .dailyDeficitEffortPoints = decodeLenientNumber(QStringLiteral("dailyDeficitEffortPoints"), o),
            .dailySurplusEffortPoints = decodeLenientNumber(QStringLiteral("dailySurplusEffortPoints"), o)};
}

QJsonValue SubjectPlanPaceDriftImpact::toJson() const
{
    return json::Writer()
        .set("missedStudyDays", missedStudyDays)
        .setIfPresent("requiredEffortPerStudyDayBefore", requiredEffortPerStudyDayBefore)
        .setIfPresent("requiredEffortPerStudyDayAfter", requiredEffortPerStudyDayAfter)
        .setIfPresent("lastActivityDate", lastActivityDate)
        .setIfPresent("targetEffortToday", targetEffortToday)
        .setIfPresent("actualEffortToday", actualEffortToday)
        .setIfPresent("dailyDeficitEffortPoints", dailyDeficitEffortPoints)
        .setIfPresent("dailySurplusEffortPoints", dailySurplusEffortPoints)
        .value();
}

size_t qHash(const SubjectPlanPaceDriftImpact& d, size_t seed)
{
    seed = qHashMulti(seed, d.missedStudyDays);
    seed = qHash(hashOptional(d.requiredEffortPerStudyDayBefore), seed);
    seed = qHash(hashOptional(d.requiredEffortPerStudyDayAfter), seed);
    seed = qHash(hashOptional(d.lastActivityDate), seed);
    seed = qHash(hashOptional(d.targetEffortToday), seed);
    seed = qHash(hashOptional(d.actualEffortToday), seed);
    seed = qHash(hashOptional(d.dailyDeficitEffortPoints), seed);
    return qHash(hashOptional(d.dailySurplusEffortPoints), seed);
}

SubjectPlanNextSessionPreview SubjectPlanNextSessionPreview::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.taskTitle = in.required<QString>("taskTitle"),
            .estimatedMinutes = in.required<qint64>("estimatedMinutes"),
            .sourceTitle = in.optional<QString>("sourceTitle")};
}

QJsonValue SubjectPlanNextSessionPreview::toJson() const
{
    return json::Writer()
        .set("taskTitle", taskTitle)
        .set("estimatedMinutes", estimatedMinutes)
        .setIfPresent("sourceTitle", sourceTitle)
        .value();
}

size_t qHash(const SubjectPlanNextSessionPreview& p, size_t seed)
{
    return qHash(hashOptional(p.sourceTitle), qHashMulti(seed, p.taskTitle, p.estimatedMinutes));
}

} // namespace sorvel
