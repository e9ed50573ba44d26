#include "SorvelDomain/Plan/PlanSnapshotForecasts.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

SubjectPlanMilestones SubjectPlanMilestones::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.reviewStartDate = in.optional<QString>("reviewStartDate"),
            .examDate = in.optional<QString>("examDate"),
            .activePhase = in.required<SubjectPlanPhase>("activePhase")};
}

QJsonValue SubjectPlanMilestones::toJson() const
{
    return json::Writer()
        .setIfPresent("reviewStartDate", reviewStartDate)
        .setIfPresent("examDate", examDate)
        .set("activePhase", activePhase)
        .value();
}

size_t qHash(const SubjectPlanMilestones& m, size_t seed)
{
    seed = qHash(hashOptional(m.reviewStartDate), seed);
    seed = qHash(hashOptional(m.examDate), seed);
    return qHash(m.activePhase, seed);
}

SubjectPlanSourceMilestone SubjectPlanSourceMilestone::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.sourceId = in.required<QString>("sourceId"),
            .sourceTitle = in.required<QString>("sourceTitle"),
            .projectedCompletionDate = in.optional<QString>("projectedCompletionDate"),
            .completedAt = in.optional<QString>("completedAt"),
            .sourceReadCompletedAt = in.optional<QString>("sourceReadCompletedAt"),
            .finishBy = in.optional<QString>("finishBy"),
            .finishByStatus = in.optional<PlanFinishByStatus>("finishByStatus"),
            .remainingPages = in.optional<qint64>("remainingPages"),
            .isBeforeReviewStart = in.optional<bool>("isBeforeReviewStart"),
            .feasibleByReviewStart = in.optional<bool>("feasibleByReviewStart")};
}

QJsonValue SubjectPlanSourceMilestone::toJson() const
{
    return json::Writer()
        .set("sourceId", sourceId)
        .set("sourceTitle", sourceTitle)
        .setIfPresent("projectedCompletionDate", projectedCompletionDate)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("sourceReadCompletedAt", sourceReadCompletedAt)
        .setIfPresent("finishBy", finishBy)
        .setIfPresent("finishByStatus", finishByStatus)
        .setIfPresent("remainingPages", remainingPages)
        .setIfPresent("isBeforeReviewStart", isBeforeReviewStart)
        .setIfPresent("feasibleByReviewStart", feasibleByReviewStart)
        .value();
}

size_t qHash(const SubjectPlanSourceMilestone& m, size_t seed)
{
    seed = qHashMulti(seed, m.sourceId, m.sourceTitle);
    seed = qHash(hashOptional(m.projectedCompletionDate), seed);
    seed = qHash(hashOptional(m.completedAt), seed);
    seed = qHash(hashOptional(m.sourceReadCompletedAt), seed);
    seed = qHash(hashOptional(m.finishBy), seed);
    seed = qHash(hashOptional(m.finishByStatus), seed);
    seed = qHash(hashOptional(m.remainingPages), seed);
    seed = qHash(hashOptional(m.isBeforeReviewStart), seed);
    return qHash(hashOptional(m.feasibleByReviewStart), seed);
}

SubjectPlanFocusMilestone SubjectPlanFocusMilestone::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.focusId = in.required<QString>("focusId"),
            .title = in.required<QString>("title"),
            .finishBy = in.optional<QString>("finishBy"),
            .finishByStatus = in.optional<PlanFinishByStatus>("finishByStatus"),
            .projectedFinishDate = in.optional<QString>("projectedFinishDate"),
            .remainingMinutes = in.required<double>("remainingMinutes"),
            .remainingUnits = in.required<qint64>("remainingUnits")};
}

QJsonValue SubjectPlanFocusMilestone::toJson() const
{
    return json::Writer()
        .set("focusId", focusId)
        .set("title", title)
        .setIfPresent("finishBy", finishBy)
        .setIfPresent("finishByStatus", finishByStatus)
        .setIfPresent("projectedFinishDate", projectedFinishDate)
        .set("remainingMinutes", remainingMinutes)
        .set("remainingUnits", remainingUnits)
        .value();
}

size_t qHash(const SubjectPlanFocusMilestone& m, size_t seed)
{
    seed = qHashMulti(seed, m.focusId, m.title);
    seed = qHash(hashOptional(m.finishBy), seed);
    seed = qHash(hashOptional(m.finishByStatus), seed);
    seed = qHash(hashOptional(m.projectedFinishDate), seed);
    return qHashMulti(seed, m.remainingMinutes, m.remainingUnits);
}

SubjectPlanRestMilestone SubjectPlanRestMilestone::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.projectedFinishDate = in.optional<QString>("projectedFinishDate"),
            .remainingMinutes = in.required<double>("remainingMinutes")};
}

QJsonValue SubjectPlanRestMilestone::toJson() const
{
    return json::Writer()
        .setIfPresent("projectedFinishDate", projectedFinishDate)
        .set("remainingMinutes", remainingMinutes)
        .value();
}

size_t qHash(const SubjectPlanRestMilestone& m, size_t seed)
{
    return qHashMulti(qHash(hashOptional(m.projectedFinishDate), seed), m.remainingMinutes);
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
