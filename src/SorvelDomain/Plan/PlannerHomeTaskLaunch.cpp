/*
 * Compares and hashes launch data by canonical equivalence, so an accented letter stored as one
 * code point equals the same letter stored with a combining accent.
 */
#include "SorvelDomain/Plan/PlannerHomeTaskLaunch.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>

namespace sorvel {

bool PlannerHomeTaskLaunch::operator==(const PlannerHomeTaskLaunch& other) const
{
    return text::canonicallyEqual(activityId, other.activityId) && text::canonicallyEqual(offer, other.offer) &&
           text::canonicallyEqual(quizId, other.quizId) &&
           text::canonicallyEqualOptional(artifactSpecHash, other.artifactSpecHash);
}

// Must cover no field and no spelling difference that operator== ignores, or equal launches would
// land in different hash buckets.
size_t qHash(const PlannerHomeTaskLaunch& launch, size_t seed)
{
    return qHashMulti(seed, hashCanonical(launch.activityId), hashCanonical(launch.offer), hashCanonical(launch.quizId),
                      hashCanonicalOptional(launch.artifactSpecHash));
}

} // namespace sorvel
