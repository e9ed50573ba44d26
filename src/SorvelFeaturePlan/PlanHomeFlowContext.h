#pragma once

#include "SorvelDomain/Foundation/ModelFlow.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <type_traits>
#include <utility>

namespace sorvel {

class Clock;
class PlanHomeViewModel;
class RandomSource;
class SubjectPlanRepository;

// What a flow of the plan home's model or one of its parts needs on the worker pool besides the
// model, which it reaches only through onModel (or onPart).
struct PlanHomeFlowContext {
    QPointer<PlanHomeViewModel> model;
    std::shared_ptr<SubjectPlanRepository> repository;
    QString setId;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

// Runs one step of a flow with the model's part on the GUI thread (see onModel); `Part::of` names
// the part of a model.
template <class Part, class Step>
auto onPart(const PlanHomeFlowContext& context, Step step)
{
    return onModel(context.model,
                   [step = std::move(step)](PlanHomeViewModel& model) mutable { return step(Part::of(model)); });
}

// Sets a published value of a part (or the model) and tells changed() when it differs.
template <class Part, class T>
void setPublished(Part& part, T& member, std::type_identity_t<T> value)
{
    if (member == value)
        return;
    member = std::move(value);
    emit part.changed();
}

} // namespace sorvel
