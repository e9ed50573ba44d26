/*
 * Decodes, encodes and hashes the reply to a task start through one shared field table, and turns
 * its launch state into an opening state that a caller can act on. opensTask splits the launch
 * states in two: those that hand over a task are answered through taskToOpen, the others by the
 * switch in openingState. That order matters, because the switch dereferences the launch state and
 * relies on opensTask having caught the absent one.
 */
#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// The launch states that hand over a task to open; no state at all counts among them.
bool opensTask(const std::optional<PlanTaskLaunchState>& state)
{
    // The absent state is tested first, so the dereferences after it are reached only with a
    // value.
    return !state || state->value == PlanTaskLaunchStateCase::requires_artifact
        || state->value == PlanTaskLaunchStateCase::started;
}

} // namespace

size_t qHash(const PlanTaskOpeningState& state, size_t seed)
{
    // The index goes in first so that Preparing and Queued with the same continuation get
    // different seeds; for None it is all there is to hash.
    seed = qHashMulti(seed, state.value.index());
    return std::visit(
        [seed](const auto& payload) -> size_t {
            using Payload = std::decay_t<decltype(payload)>;
            // The final else serves Preparing and Queued. A new alternative without a
            // `continuation` member would not compile until it gets a branch of its own.
            if constexpr (std::is_same_v<Payload, PlanTaskOpeningState::Ready>)
                return qHash(payload.task, seed);
            else if constexpr (std::is_same_v<Payload, PlanTaskOpeningState::Failed>)
                return qHash(hashOptional(payload.message), seed);
            else if constexpr (std::is_same_v<Payload, PlanTaskOpeningState::None>)
                return seed;
            else
                return qHash(payload.continuation, seed);
        },
        state.value);
}

namespace {
// Reading, writing and hashing all walk this table. A member added to the struct but not here
// would still count in operator==, yet be lost on a round trip through JSON.
constexpr auto planTaskStartResultFields = json::fields(
    json::optional("attachment", &PlanTaskStartResult::attachment),
    json::optional("snapshot", &PlanTaskStartResult::snapshot),
    json::optional("plan", &PlanTaskStartResult::plan),
    json::optional("task", &PlanTaskStartResult::task),
    json::optional("nextTask", &PlanTaskStartResult::nextTask),
    json::optional("run", &PlanTaskStartResult::run),
    json::optional("completionSpecHash", &PlanTaskStartResult::completionSpecHash),
    json::optional("launchState", &PlanTaskStartResult::launchState),
    json::optional("startError", &PlanTaskStartResult::startError),
    json::optional("completionReceipt", &PlanTaskStartResult::completionReceipt),
    json::optional("handoffReceipt", &PlanTaskStartResult::handoffReceipt),
    json::optional("progressResetInvalidated", &PlanTaskStartResult::progressResetInvalidated),
    json::optional("launchQuiz", &PlanTaskStartResult::launchQuiz),
    json::optional("launchAttempt", &PlanTaskStartResult::launchAttempt));
} // namespace

PlanTaskStartResult PlanTaskStartResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskStartResultFields, value);
}

QJsonValue PlanTaskStartResult::toJson() const { return json::encodeFields(planTaskStartResultFields, *this); }

std::optional<SubjectPlanTask> PlanTaskStartResult::taskToOpen() const
{
    if (!opensTask(launchState))
        return std::nullopt;
    // `task` wins when both are set. With state started, no `task` and a `nextTask`, the result is
    // `nextTask`; with neither it is empty, which openingState reports as preparing.
    return task ? task : nextTask;
}

PlanTaskStartResult PlanTaskStartResult::withoutLaunchPayload() const
{
    // Works on a copy, so the full result keeps its quiz and attempt. Launch state, tasks and
    // start error stay, so taskToOpen and openingState answer the same for the reduced form.
    PlanTaskStartResult reduced = *this;
    reduced.launchQuiz.reset();
    reduced.launchAttempt.reset();
    return reduced;
}

PlanTaskOpeningState PlanTaskStartResult::openingState(const PlannerLaunchContinuation& continuation) const
{
    if (opensTask(launchState)) {
        // Nothing to open yet although the launch went ahead: its material is still on its way.
        if (auto open = taskToOpen())
            return PlanTaskOpeningState::ready(std::move(*open));
        return PlanTaskOpeningState::preparing(continuation);
    }
    // An absent state has already returned above, so the dereference is valid here.
    switch (launchState->value) {
    case PlanTaskLaunchStateCase::none:
    case PlanTaskLaunchStateCase::not_requested:
        return PlanTaskOpeningState::none();
    case PlanTaskLaunchStateCase::queued:
        return PlanTaskOpeningState::queued(continuation);
    case PlanTaskLaunchStateCase::preparing:
        return PlanTaskOpeningState::preparing(continuation);
    case PlanTaskLaunchStateCase::start_failed:
        // A failed start without a startError is still a failure, only with an absent message.
        return PlanTaskOpeningState::failed(startError ? startError->message : std::nullopt);
    // The first two never get here, since opensTask accepts them; they are listed to keep the
    // switch complete without a default. Only unknown leaves through the break.
    case PlanTaskLaunchStateCase::requires_artifact:
    case PlanTaskLaunchStateCase::started:
    case PlanTaskLaunchStateCase::unknown:
        break;
    }
    // A state this build does not know: its own text says what went wrong.
    return PlanTaskOpeningState::failed(launchState->raw);
}

size_t qHash(const PlanTaskStartResult& r, size_t seed)
{
    return json::hashFields(planTaskStartResultFields, r, seed);
}

} // namespace sorvel
