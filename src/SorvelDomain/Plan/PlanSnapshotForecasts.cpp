/*
 * Converts the forecast records of a plan snapshot to and from JSON and hashes them: its
 * milestones, the coverage projection with its source, focus and rest milestones, and the review
 * schedule. Each record has one field table that its reading, writing and hashing share, so a key
 * or member is changed in one place. The milestone records are read strictly, while the projection
 * that holds them and the review schedule are read leniently. How much a bad value costs therefore
 * depends on the record it sits in.
 */
#include "SorvelDomain/Plan/PlanSnapshotForecasts.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using PlanDecoding::lenientNumberOrZero;

namespace {
// Only the phase is required, so milestones with neither date still decode.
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
// A source with just its id and title decodes, leaving the other eight members absent. Absence is
// kept apart from a real value: no remainingPages is not the same as 0 pages, and no
// feasibleByReviewStart is not the same as false.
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
// Both remaining figures are required, so a focus that lacks either fails to decode rather than
// passing for one with no work left. The lenient focusMilestones row of the coverage projection
// keeps such a failure from reaching the snapshot.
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
// The remaining minutes must be present, while a missing finish date is accepted and stays absent.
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

namespace {
// Every row is lenient, so a member that cannot be read is given up on its own and its neighbours
// survive: a broken restMilestone still leaves the source and focus milestones in place. Turning a
// row strict would let one bad member fail the whole snapshot.
constexpr auto subjectPlanCoverageProjectionFields = json::fields(
    json::lenient("sourceMilestones", &SubjectPlanCoverageProjection::sourceMilestones),
    json::lenient("focusMilestones", &SubjectPlanCoverageProjection::focusMilestones),
    json::lenient("restMilestone", &SubjectPlanCoverageProjection::restMilestone),
    json::lenient("reviewDueUnitIds", &SubjectPlanCoverageProjection::reviewDueUnitIds));
} // namespace

SubjectPlanCoverageProjection SubjectPlanCoverageProjection::fromJson(const json::Value& value)
{
    // The lenient rows only cover members inside an object, so a value of another type is caught
    // here. A projection served as a number, for example, becomes an empty one instead of failing
    // the snapshot.
    if (!value.isObject())
        return {};
    return json::decodeFields(subjectPlanCoverageProjectionFields, json::Reader(value));
}

QJsonValue SubjectPlanCoverageProjection::toJson() const
{
    return json::encodeFields(subjectPlanCoverageProjectionFields, *this);
}

size_t qHash(const SubjectPlanCoverageProjection& p, size_t seed)
{
    return json::hashFields(subjectPlanCoverageProjectionFields, p, seed);
}

namespace {
// weekday goes through the lenient number decoder shared with other plan records, and the next two
// rows name their own fallbacks: an unreadable mode becomes unknown and an unreadable today
// becomes false. nextReviewDate has no fallback value, so it is simply left absent.
constexpr auto subjectPlanReviewScheduleFields = json::fields(
    json::custom("weekday", &SubjectPlanReviewSchedule::weekday, &lenientNumberOrZero),
    json::lenientValue("mode", &SubjectPlanReviewSchedule::mode, PlanReviewScheduleMode::unknown),
    json::lenientValue("today", &SubjectPlanReviewSchedule::today, false),
    json::lenient("nextReviewDate", &SubjectPlanReviewSchedule::nextReviewDate));
} // namespace

SubjectPlanReviewSchedule SubjectPlanReviewSchedule::fromJson(const json::Value& value)
{
    // Unlike the coverage projection, the schedule has no check for a non-object value here; the
    // leniency lies in the rows alone.
    return json::decodeFields(subjectPlanReviewScheduleFields, json::Reader(value));
}

QJsonValue SubjectPlanReviewSchedule::toJson() const
{
    return json::encodeFields(subjectPlanReviewScheduleFields, *this);
}

// The hash covers the decoded members, so two schedules that ended up with the same fallbacks hash
// alike even if their JSON differed.
size_t qHash(const SubjectPlanReviewSchedule& s, size_t seed)
{
    return json::hashFields(subjectPlanReviewScheduleFields, s, seed);
}

} // namespace sorvel
