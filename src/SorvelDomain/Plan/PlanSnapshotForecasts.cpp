#include "SorvelDomain/Plan/PlanSnapshotForecasts.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

namespace {
constexpr auto subjectPlanMilestonesFields = json::fields(
    json::optional("reviewStartDate", &SubjectPlanMilestones::reviewStartDate),
    json::optional("examDate", &SubjectPlanMilestones::examDate),
    json::required("activePhase", &SubjectPlanMilestones::activePhase));
} // namespace

SubjectPlanMilestones SubjectPlanMilestones::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanMilestonesFields, json::Reader(value));
}

QJsonValue SubjectPlanMilestones::toJson() const { return json::encodeFields(subjectPlanMilestonesFields, *this); }

size_t qHash(const SubjectPlanMilestones& m, size_t seed)
{
    return json::hashFields(subjectPlanMilestonesFields, m, seed);
}

namespace {
constexpr auto subjectPlanSourceMilestoneFields = json::fields(
    json::required("sourceId", &SubjectPlanSourceMilestone::sourceId),
    json::required("sourceTitle", &SubjectPlanSourceMilestone::sourceTitle),
    json::optional("projectedCompletionDate", &SubjectPlanSourceMilestone::projectedCompletionDate),
    json::optional("completedAt", &SubjectPlanSourceMilestone::completedAt),
    json::optional("sourceReadCompletedAt", &SubjectPlanSourceMilestone::sourceReadCompletedAt),
    json::optional("finishBy", &SubjectPlanSourceMilestone::finishBy),
    json::optional("finishByStatus", &SubjectPlanSourceMilestone::finishByStatus),
    json::optional("remainingPages", &SubjectPlanSourceMilestone::remainingPages),
    json::optional("isBeforeReviewStart", &SubjectPlanSourceMilestone::isBeforeReviewStart),
    json::optional("feasibleByReviewStart", &SubjectPlanSourceMilestone::feasibleByReviewStart));
} // namespace

SubjectPlanSourceMilestone SubjectPlanSourceMilestone::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanSourceMilestoneFields, json::Reader(value));
}

QJsonValue SubjectPlanSourceMilestone::toJson() const
{
    return json::encodeFields(subjectPlanSourceMilestoneFields, *this);
}

size_t qHash(const SubjectPlanSourceMilestone& m, size_t seed)
{
    return json::hashFields(subjectPlanSourceMilestoneFields, m, seed);
}

namespace {
constexpr auto subjectPlanFocusMilestoneFields = json::fields(
    json::required("focusId", &SubjectPlanFocusMilestone::focusId),
    json::required("title", &SubjectPlanFocusMilestone::title),
    json::optional("finishBy", &SubjectPlanFocusMilestone::finishBy),
    json::optional("finishByStatus", &SubjectPlanFocusMilestone::finishByStatus),
    json::optional("projectedFinishDate", &SubjectPlanFocusMilestone::projectedFinishDate),
    json::required("remainingMinutes", &SubjectPlanFocusMilestone::remainingMinutes),
    json::required("remainingUnits", &SubjectPlanFocusMilestone::remainingUnits));
} // namespace

SubjectPlanFocusMilestone SubjectPlanFocusMilestone::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanFocusMilestoneFields, json::Reader(value));
}

QJsonValue SubjectPlanFocusMilestone::toJson() const
{
    return json::encodeFields(subjectPlanFocusMilestoneFields, *this);
}

size_t qHash(const SubjectPlanFocusMilestone& m, size_t seed)
{
    return json::hashFields(subjectPlanFocusMilestoneFields, m, seed);
}

namespace {
constexpr auto subjectPlanRestMilestoneFields = json::fields(
    json::optional("projectedFinishDate", &SubjectPlanRestMilestone::projectedFinishDate),
    json::required("remainingMinutes", &SubjectPlanRestMilestone::remainingMinutes));
} // namespace

SubjectPlanRestMilestone SubjectPlanRestMilestone::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanRestMilestoneFields, json::Reader(value));
}

QJsonValue SubjectPlanRestMilestone::toJson() const
{
    return json::encodeFields(subjectPlanRestMilestoneFields, *this);
}

size_t qHash(const SubjectPlanRestMilestone& m, size_t seed)
{
    return json::hashFields(subjectPlanRestMilestoneFields, m, seed);
}

SubjectPlanCoverageProjection SubjectPlanCoverageProjection::fromJson(const json::Value& value)
{
    if (!value.isObject())
        return {};
    const json::Reader in(value);
    return {.sourceMilestones = in.lenient<QList<SubjectPlanSourceMilestone>>("sourceMilestones"),
            .focusMilestones = in.lenient<QList<SubjectPlanFocusMilestone>>("focusMilestones"),
            .restMilestone = in.lenient<SubjectPlanRestMilestone>("restMilestone"),
            .reviewDueUnitIds = in.lenient<QList<QString>>("reviewDueUnitIds")};
}

QJsonValue SubjectPlanCoverageProjection::toJson() const
{
    return json::Writer()
        .setIfPresent("sourceMilestones", sourceMilestones)
        .setIfPresent("focusMilestones", focusMilestones)
        .setIfPresent("restMilestone", restMilestone)
        .setIfPresent("reviewDueUnitIds", reviewDueUnitIds)
        .value();
}

size_t qHash(const SubjectPlanCoverageProjection& p, size_t seed)
{
    seed = qHash(hashOptional(p.sourceMilestones), seed);
    seed = qHash(hashOptional(p.focusMilestones), seed);
    seed = qHash(hashOptional(p.restMilestone), seed);
    return qHash(hashOptional(p.reviewDueUnitIds), seed);
}

SubjectPlanReviewSchedule SubjectPlanReviewSchedule::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.weekday = PlanDecoding::decodeLenientNumber(QStringLiteral("weekday"), in).value_or(0),
            .mode = in.lenientValue<PlanReviewScheduleMode>("mode", PlanReviewScheduleMode::unknown),
            .today = in.lenientValue<bool>("today", false),
            .nextReviewDate = in.lenient<QString>("nextReviewDate")};
}

QJsonValue SubjectPlanReviewSchedule::toJson() const
{
    return json::Writer()
        .set("weekday", weekday)
        .set("mode", mode)
        .set("today", today)
        .setIfPresent("nextReviewDate", nextReviewDate)
        .value();
}

size_t qHash(const SubjectPlanReviewSchedule& s, size_t seed)
{
    return qHash(hashOptional(s.nextReviewDate), qHashMulti(seed, s.weekday, s.mode, s.today));
}

} // namespace sorvel
