/*
 * Condenses a plan snapshot into a sortable key, so two snapshots can be ranked without comparing
 * their contents. The factory fills gaps and turns time strings into numbers; the comparison then
 * walks the fields from most to least significant. A separate helper copies a snapshot's reset
 * generation onto its tasks.
 */
#include "SorvelFeaturePlan/PlanProjectionKey.h"

#include "SorvelDomain/Plan/PlannerTime.h"

#include <limits>

namespace sorvel {

namespace {

constexpr qint64 smallest = std::numeric_limits<qint64>::min();

} // namespace

PlanProjectionKey PlanProjectionKey::of(const SubjectPlanSnapshot& snapshot)
{
    // A time that fails to parse counts as missing too, so it ranks below every parsed time above
    // the minimum.
    return {
        .progressResetGeneration = snapshot.progressResetGeneration.value_or(0),
        .inputsRevision = snapshot.inputsRevision.value_or(smallest),
        .date = snapshot.date,
        .projectionRevision = snapshot.projectionRevision.value_or(smallest),
        .artifactRevision = snapshot.artifactRevision.value_or(smallest),
        .coverageRevision = snapshot.coverageRevision.value_or(smallest),
        .planRevision = snapshot.planRevision.value_or(smallest),
        .serverGeneratedAtMs = PlannerTimestampParser::parse(snapshot.serverGeneratedAt).value_or(smallest),
        .asOfMs = PlannerTimestampParser::parse(snapshot.asOf).value_or(smallest),
    };
}

// The first differing field decides: with equal reset generations, inputsRevision 5 beats 4 even
// if its planRevision is lower.
std::strong_ordering PlanProjectionKey::operator<=>(const PlanProjectionKey& other) const
{
    if (auto c = progressResetGeneration <=> other.progressResetGeneration; c != 0)
        return c;
    if (auto c = inputsRevision <=> other.inputsRevision; c != 0)
        return c;
    // The int result is mapped by sign; comparing case-sensitively keeps zero in step with the
    // defaulted equality.
    if (const int c = QString::compare(date, other.date, Qt::CaseSensitive); c != 0)
        return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    if (auto c = projectionRevision <=> other.projectionRevision; c != 0)
        return c;
    if (auto c = artifactRevision <=> other.artifactRevision; c != 0)
        return c;
    if (auto c = coverageRevision <=> other.coverageRevision; c != 0)
        return c;
    if (auto c = planRevision <=> other.planRevision; c != 0)
        return c;
    if (auto c = serverGeneratedAtMs <=> other.serverGeneratedAtMs; c != 0)
        return c;
    return asOfMs <=> other.asOfMs;
}

SubjectPlanSnapshot stampResetGeneration(SubjectPlanSnapshot snapshot)
{
    for (SubjectPlanTask& task : snapshot.tasks)
        task.observedProgressResetGeneration = snapshot.progressResetGeneration;
    return snapshot;
}

} // namespace sorvel
