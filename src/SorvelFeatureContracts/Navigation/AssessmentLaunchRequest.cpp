/*
 * Gives launch requests and their targets equality, hashing and a looser test for the same target.
 * A target is either a plan task or a quiz, and each function settles which one before it reads
 * any field. Ids are compared and hashed in canonical form, so that equal requests also have equal
 * hashes.
 */
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"

namespace sorvel {

std::optional<QString> AssessmentLaunchRequest::Target::planTaskId() const
{
    if (const auto* target = planTask())
        return target->taskId;
    return std::nullopt;
}

// Answers only for a quiz target, as `planTaskId` does only for a plan task; a quiz's
// `requestedPlanTaskId` is not reported by either.
std::optional<QString> AssessmentLaunchRequest::Target::quizId() const
{
    if (const auto* target = quiz())
        return target->quizId;
    return std::nullopt;
}

// Compares the ids alone, by the plan's matching rule. Two requests for one task with different
// reset generations are the same target, yet not equal under `==`.
bool AssessmentLaunchRequest::Target::isSameTarget(const Target& other) const
{
    // Must come first: with the kinds known to agree, the pointers read below on both sides are
    // non-null.
    if (value_.index() != other.value_.index())
        return false;
    const QString& mine = planTask() ? planTask()->taskId : quiz()->quizId;
    const QString& theirs = other.planTask() ? other.planTask()->taskId : other.quiz()->quizId;
    return PlanTaskIdentity::idsMatch(mine, theirs);
}

bool AssessmentLaunchRequest::Target::operator==(const Target& other) const
{
    if (value_.index() != other.value_.index())
        return false;
    if (const auto* a = planTask()) {
        const auto* b = other.planTask();
        return text::canonicallyEqual(a->taskId, b->taskId) &&
               a->observedProgressResetGeneration == b->observedProgressResetGeneration &&
               a->offeredTask == b->offeredTask && a->launch == b->launch;
    }
    const auto* a = quiz();
    const auto* b = other.quiz();
    return text::canonicallyEqual(a->quizId, b->quizId) &&
           text::canonicallyEqualOptional(a->requestedPlanTaskId, b->requestedPlanTaskId) &&
           a->observedProgressResetGeneration == b->observedProgressResetGeneration;
}

bool AssessmentLaunchRequest::operator==(const AssessmentLaunchRequest& other) const
{
    return target == other.target && tappedAt == other.tappedAt &&
           text::canonicallyEqualOptional(photoAnswerQuestionId, other.photoAnswerQuestionId) &&
           recommendedMinutes == other.recommendedMinutes;
}

// Covers the fields `==` compares, so a field added there may be added here, but one that `==`
// ignores must not be. The leading 0 or 1 sets a plan task apart from a quiz with the same id.
size_t qHash(const AssessmentLaunchRequest::Target& target, size_t seed)
{
    if (const auto* t = target.planTask())
        return qHashMulti(seed, 0, hashCanonical(t->taskId), hashOptional(t->observedProgressResetGeneration),
                          hashOptional(t->offeredTask), hashOptional(t->launch));
    const auto* t = target.quiz();
    return qHashMulti(seed, 1, hashCanonical(t->quizId), hashCanonicalOptional(t->requestedPlanTaskId),
                      hashOptional(t->observedProgressResetGeneration));
}

// `photoAnswerQuestionId` needs the canonical hash because `==` compares it canonically; a plain
// hash could split equal requests.
size_t qHash(const AssessmentLaunchRequest& request, size_t seed)
{
    return qHashMulti(seed, request.target, request.tappedAt, hashCanonicalOptional(request.photoAnswerQuestionId),
                      hashOptional(request.recommendedMinutes));
}

} // namespace sorvel
