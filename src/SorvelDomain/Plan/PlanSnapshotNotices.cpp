/*
 * Turns four plan notices from JSON into plain structs and back. Each struct has one constexpr
 * field table, and reading, writing and hashing all run through it, so the three cannot disagree
 * about which members count. The pace drift table sends its numbers through the lenient readers;
 * the other tables use plain required and optional entries. Equality does not consult the tables:
 * it is defaulted in the header and compares the members directly.
 */
#include "SorvelDomain/Plan/PlanSnapshotNotices.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using PlanDecoding::lenientNumber;
using PlanDecoding::lenientNumberOrZero;

namespace {
// A new member of the struct needs an entry here. Without one the code still compiles and
// operator== still compares the member, but it is not read, written or hashed.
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

// Equal values hash equally because each member hashed here also takes part in operator==.
size_t qHash(const SubjectPlanPhaseTransition& t, size_t seed)
{
    return json::hashFields(subjectPlanPhaseTransitionFields, t, seed);
}

namespace {
// All four entries are required, matching members that have no absent state: a scope change that
// adds no minutes carries 0, not a missing key.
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

namespace {
// The reader has to fit the member. missedStudyDays is a plain integer and takes the reader that
// falls back to 0; the other numbers are optional and take the one that can leave them empty, so
// "not known" stays apart from a real 0. lastActivityDate is text and keeps an ordinary optional
// entry.
constexpr auto subjectPlanPaceDriftImpactFields = json::fields(
    json::custom("missedStudyDays", &SubjectPlanPaceDriftImpact::missedStudyDays, &lenientNumberOrZero),
    json::custom("requiredEffortPerStudyDayBefore", &SubjectPlanPaceDriftImpact::requiredEffortPerStudyDayBefore,
                 &lenientNumber),
    json::custom("requiredEffortPerStudyDayAfter", &SubjectPlanPaceDriftImpact::requiredEffortPerStudyDayAfter,
                 &lenientNumber),
    json::optional("lastActivityDate", &SubjectPlanPaceDriftImpact::lastActivityDate),
    json::custom("targetEffortToday", &SubjectPlanPaceDriftImpact::targetEffortToday, &lenientNumber),
    json::custom("actualEffortToday", &SubjectPlanPaceDriftImpact::actualEffortToday, &lenientNumber),
    json::custom("dailyDeficitEffortPoints", &SubjectPlanPaceDriftImpact::dailyDeficitEffortPoints, &lenientNumber),
    json::custom("dailySurplusEffortPoints", &SubjectPlanPaceDriftImpact::dailySurplusEffortPoints, &lenientNumber));
} // namespace

SubjectPlanPaceDriftImpact SubjectPlanPaceDriftImpact::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanPaceDriftImpactFields, json::Reader(value));
}

QJsonValue SubjectPlanPaceDriftImpact::toJson() const
{
    return json::encodeFields(subjectPlanPaceDriftImpactFields, *this);
}

size_t qHash(const SubjectPlanPaceDriftImpact& d, size_t seed)
{
    return json::hashFields(subjectPlanPaceDriftImpactFields, d, seed);
}

namespace {
// Only sourceTitle may be absent, so whoever shows the preview has to cope with a session that
// names no source.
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
