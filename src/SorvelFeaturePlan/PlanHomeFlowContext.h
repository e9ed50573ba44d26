#pragma once

#include "SorvelDomain/Foundation/ModelFlow.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace sorvel {

class Clock;
class RandomSource;
class SubjectPlanRepository;

// What a flow of the plan home's model or one of its parts needs on the worker pool besides its
// part, which it reaches only through onPart (or postToModel).
template <class Part>
struct PlanHomeFlowContext {
    QPointer<Part> part;
    std::shared_ptr<SubjectPlanRepository> repository;
    QString setId;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

// Runs one step of a flow with its part on the GUI thread (see onModel): only while the part lives,
// that is while the model that owns it does.
template <class Part, class Step>
auto onPart(const PlanHomeFlowContext<Part>& context, Step step)
{
    return onModel(context.part, std::move(step));
}

// A step of a flow that goes on without its part (a save whose follow-up the server depends on):
// the step runs while the part lives and gives its result, else nothing happens and the result is
// none; either way the flow goes on. A cancelled flow (a read of the model's) ends here as at onPart.
template <class Part, class Step>
auto whilePart(const PlanHomeFlowContext<Part>& context, Step step)
{
    using Result = std::invoke_result_t<Step&, Part&>;
    checkCancellation();
    if constexpr (std::is_void_v<Result>) {
        settle(context.part, [&](Part* part) {
            if (part)
                step(*part);
        });
    } else {
        std::optional<Result> result;
        settle(context.part, [&](Part* part) {
            if (part)
                result.emplace(step(*part));
        });
        return result;
    }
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
