/*
 * Compares and hashes a completion's record member by member, as it has no field table to share.
 */
#include "SorvelDomain/Quiz/QuizCompletionResults.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

namespace sorvel {

bool QuizCompletionResults::operator==(const QuizCompletionResults& other) const
{
    return text::canonicallyEqual(completionEventId, other.completionEventId)
        && text::canonicallyEqual(completedAt, other.completedAt) && canonical::equal(durationMs, other.durationMs)
        && quiz == other.quiz && attempt == other.attempt && answers == other.answers;
}

size_t qHash(const QuizCompletionResults& results, size_t seed)
{
    // The seed runs through all three steps, so every member counts. A member added here must also
    // be compared in operator==, or equal records could hash differently.
    seed = qHashMulti(seed, hashCanonical(results.completionEventId), hashCanonical(results.completedAt));
    seed = canonical::hash(results.durationMs, seed);
    return qHashMulti(seed, results.quiz, results.attempt, results.answers);
}

} // namespace sorvel
