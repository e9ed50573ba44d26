/*
 * Builds the peek values that carry data, and gives a peek its id and hash.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"

#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

PlanHomePeek PlanHomePeek::task(SubjectPlanTask task)
{
    PlanHomePeek peek(Kind::task);
    peek.task_ = std::move(task);
    return peek;
}

QString PlanHomePeek::id() const
{
    switch (kind_) {
    case Kind::today: return QStringLiteral("today");
    case Kind::exam: return QStringLiteral("exam");
    case Kind::mastery: return QStringLiteral("mastery");
    case Kind::focus: return QStringLiteral("focus");
    // Two peeks of one task with different details share this id, though they compare unequal.
    case Kind::task: return QStringLiteral("task.") + (task_ ? task_->id : QString());
    }
    return {};
}

size_t qHash(const PlanHomePeek& peek, size_t seed)
{
    // Hashes the same two fields the defaulted equality compares, so equal peeks hash alike.
    return qHashMulti(seed, static_cast<int>(peek.kind()), hashOptional(peek.planTask()));
}

PlanHomePeekFollowUp PlanHomePeekFollowUp::receipt(QuizCompletionReference reference)
{
    PlanHomePeekFollowUp followUp(Kind::receipt, {});
    followUp.completion_ = std::move(reference);
    return followUp;
}

} // namespace sorvel
