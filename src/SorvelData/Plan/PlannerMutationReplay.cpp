/*
 * Derives the progress-reset stamp of a reply, turns an exception into display text and keeps the
 * phase observers of each subject. Both stamp overloads start from one shared template, and the
 * start overload then fills a generation that is still empty from further fields. Observers sit in
 * a state guarded by its mutex; a broadcast copies them under the lock and calls the copies after
 * it.
 */
#include "SorvelData/Plan/PlannerMutationReplay.h"

#include <QCoreApplication>
#include <QList>

namespace sorvel {

PlannerMutationDependencyError PlannerMutationDependencyError::missingCompletionReceipt()
{
    return PlannerMutationDependencyError(QCoreApplication::translate(
        "Plan", "Planner completion succeeded without a durable completion receipt."));
}

namespace {

template <class Reply>
PlanReplyResetStamp commonStamp(const Reply& reply)
{
    // Generation and reset time are chosen separately and may come from different parts: a
    // snapshot with generation 7 and no reset time, next to a plan with a time, gives 7 with the
    // plan's time.
    PlanReplyResetStamp stamp;
    if (reply.snapshot && reply.snapshot->progressResetGeneration)
        stamp.generation = reply.snapshot->progressResetGeneration;
    else if (reply.plan && reply.plan->progressResetGeneration)
        stamp.generation = reply.plan->progressResetGeneration;
    else if (reply.completionReceipt && reply.completionReceipt->progressResetGeneration)
        stamp.generation = reply.completionReceipt->progressResetGeneration;
    else if (reply.task)
        stamp.generation = reply.task->observedProgressResetGeneration;
    if (reply.snapshot && reply.snapshot->progressResetAt)
        stamp.resetAt = reply.snapshot->progressResetAt;
    else if (reply.plan)
        stamp.resetAt = reply.plan->progressResetAt;
    return stamp;
}

} // namespace

PlanReplyResetStamp PlanReplyResetStamp::of(const PlanTaskCompletionResult& reply)
{
    return commonStamp(reply);
}

PlanReplyResetStamp PlanReplyResetStamp::of(const PlanTaskStartResult& reply)
{
    PlanReplyResetStamp stamp = commonStamp(reply);
    // These fallbacks touch the generation alone; the reset time stays as commonStamp left it.
    if (!stamp.generation && reply.nextTask)
        stamp.generation = reply.nextTask->observedProgressResetGeneration;
    if (!stamp.generation && reply.attachment)
        stamp.generation = reply.attachment->progressResetGeneration;
    return stamp;
}

QString replayErrorDescription(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const Error*>(&error))
        return ours->description();
    return QString::fromUtf8(error.what());
}

PlannerCompletionPhaseRegistry::Cancel PlannerCompletionPhaseRegistry::observe(const QString& setId, Observer observer)
{
    const QUuid token = QUuid::createUuid();
    {
        std::lock_guard lock(state_->mutex);
        state_->observers[setId].insert(token, std::move(observer));
    }
    // Held weakly, so a cancel function kept after the registry is gone finds nothing to lock and
    // returns.
    std::weak_ptr<State> weak = state_;
    return [weak, setId, token] {
        const auto state = weak.lock();
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        auto found = state->observers.find(setId);
        if (found == state->observers.end())
            return;
        // The subject's entry goes with its last observer, so subjects no longer watched do not
        // pile up in the hash.
        found->remove(token);
        if (found->isEmpty())
            state->observers.erase(found);
    };
}

void PlannerCompletionPhaseRegistry::broadcast(const QString& setId, PlannerCompletionPhase phase) const
{
    QList<Observer> copied;
    {
        std::lock_guard lock(state_->mutex);
        const auto found = state_->observers.constFind(setId);
        if (found == state_->observers.constEnd())
            return;
        copied = found->values();
    }
    for (const Observer& observer : copied)
        observer(phase);
}

int PlannerCompletionPhaseRegistry::observerCount(const QString& setId) const
{
    std::lock_guard lock(state_->mutex);
    return int(state_->observers.value(setId).size());
}

} // namespace sorvel
