#include "SorvelDomain/Plan/PlanSnapshotNotices.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {
using PlanDecoding::decodeLenientNumber;

namespace {
constexpr auto subjectPlanPhaseTransitionFields = json::fields(
    json::required("previousPhase", &SubjectPlanPhaseTransition::previousPhase),
    json::required("currentPhase", &SubjectPlanPhaseTransition::currentPhase),
    json::required("transitionDate", &SubjectPlanPhaseTransition::transitionDate),
    json::optional("daysUntilExam", &SubjectPlanPhaseTransition::daysUntilExam));
} // namespace

SubjectPlanPhaseTransition SubjectPlanPhaseTransition::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanPhaseTransitionFields, json::Reader(value));
}

QJsonValue SubjectPlanPhaseTransition::toJson() const
{
    return json::encodeFields(subjectPlanPhaseTransitionFields, *this);
}

size_t qHash(const SubjectPlanPhaseTransition& t, size_t seed)
{
    return json::hashFields(subjectPlanPhaseTransitionFields, t, seed);
}

namespace {
constexpr auto subjectPlanScopeTransitionFields = json::fields(
    json::required("previousScopeLabel", &SubjectPlanScopeTransition::previousScopeLabel),
    json::required("currentScopeLabel", &SubjectPlanScopeTransition::currentScopeLabel),
    json::required("addedSourceCount", &SubjectPlanScopeTransition::addedSourceCount),
    json::required("addedEstimatedMinutes", &SubjectPlanScopeTransition::addedEstimatedMinutes));
} // namespace

SubjectPlanScopeTransition SubjectPlanScopeTransition::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanScopeTransitionFields, json::Reader(value));
}

QJsonValue SubjectPlanScopeTransition::toJson() const
{
    return json::encodeFields(subjectPlanScopeTransitionFields, *this);
}

size_t qHash(const SubjectPlanScopeTransition& t, size_t seed)
{
    return json::hashFields(subjectPlanScopeTransitionFields, t, seed);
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

namespace {
constexpr auto subjectPlanNextSessionPreviewFields = json::fields(
    json::required("taskTitle", &SubjectPlanNextSessionPreview::taskTitle),
    json::required("estimatedMinutes", &SubjectPlanNextSessionPreview::estimatedMinutes),
    json::optional("sourceTitle", &SubjectPlanNextSessionPreview::sourceTitle));
} // namespace

SubjectPlanNextSessionPreview SubjectPlanNextSessionPreview::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanNextSessionPreviewFields, json::Reader(value));
}

QJsonValue SubjectPlanNextSessionPreview::toJson() const
{
    return json::encodeFields(subjectPlanNextSessionPreviewFields, *this);
}

size_t qHash(const SubjectPlanNextSessionPreview& p, size_t seed)
{
    return json::hashFields(subjectPlanNextSessionPreviewFields, p, seed);
}

} // namespace sorvel
