#include "SorvelData/Plan/PlannerMutationReplay.h"

#include <QCoreApplication>
#include <QList>

namespace sorvel {

PlannerMutationDependencyError PlannerMutationDependencyError::missingCompletionReceipt()
{
    return PlannerMutationDependencyError(QCoreApplication::translate(
        "Plan", "Planner completion succeeded without a durable completion receipt."));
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
    std::weak_ptr<State> weak = state_;
    return [weak, setId, token] {
        const auto state = weak.lock();
        if (!state)
            return;
        std::lock_guard lock(state->mutex);
        auto found = state->observers.find(setId);
        if (found == state->observers.end())
            return;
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
