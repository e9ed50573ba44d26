/*
 * Reduces a snapshot to its counters and times, then compares two such keys. The comparison moves
 * from the reset generation to the revisions and then to the times, and falls to a later step only
 * when the earlier one cannot decide.
 */
#include "SorvelDomain/Plan/PlanSnapshotOrderKey.h"

#include "SorvelDomain/Plan/PlannerTime.h"

namespace sorvel {

PlanSnapshotOrderKey PlanSnapshotOrderKey::of(const SubjectPlanSnapshot& snapshot)
{
    // isNewer compares revisions slot by slot, so their order here must stay the same for every
    // key.
    return {.progressResetGeneration = snapshot.progressResetGeneration,
            .revisions = {snapshot.inputsRevision, snapshot.projectionRevision, snapshot.artifactRevision,
                          snapshot.coverageRevision, snapshot.planRevision},
            .progressResetAtMs = PlannerTimestampParser::parse(snapshot.progressResetAt),
            .serverGeneratedAtMs = PlannerTimestampParser::parse(snapshot.serverGeneratedAt),
            .asOfMs = PlannerTimestampParser::parse(snapshot.asOf)};
}

bool PlanSnapshotOrderKey::isNewer(const PlanSnapshotOrderKey& other) const
{
    const auto& mine = progressResetGeneration;
    const auto& theirs = other.progressResetGeneration;
    if (mine && theirs && *mine != *theirs)
        return *mine > *theirs;
    // A generation of 0 on one side and none on the other passes both checks, so the two count as
    // alike and the revisions decide.
    if (mine && !theirs && *mine > 0)
        return true;
    if (!mine && theirs && *theirs > 0)
        return false;

    bool ahead = false;
    bool behind = false;
    bool holdsCounterOtherLacks = false;
    for (size_t i = 0; i < revisions.size(); ++i) {
        // A counter that only the other key holds is ignored here; it counts when the question is
        // asked the other way round.
        if (!revisions[i])
            continue;
        if (!other.revisions[i]) {
            holdsCounterOtherLacks = true;
            continue;
        }
        ahead = ahead || *revisions[i] > *other.revisions[i];
        behind = behind || *revisions[i] < *other.revisions[i];
    }
    // Revisions 5 and 1 against 4 and 2 are ahead and behind at once, so they settle nothing and
    // the times are tried. With 5 and 2 against 4 and 2 this key is newer.
    if (ahead != behind)
        return ahead;

    for (const auto member : {&PlanSnapshotOrderKey::progressResetAtMs, &PlanSnapshotOrderKey::serverGeneratedAtMs,
                              &PlanSnapshotOrderKey::asOfMs}) {
        const auto& a = this->*member;
        const auto& b = other.*member;
        if (a && b && *a != *b)
            return *a > *b;
    }
    // Reached with ahead and behind both set or both clear; when they conflict, an extra counter
    // must not tip the result.
    return holdsCounterOtherLacks && !behind;
}

} // namespace sorvel
