#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

namespace {

// The launch states that hand over a task to open; no state at all counts among them.
bool opensTask(const std::optional<PlanTaskLaunchState>& state)
{
    return !state || state->value == PlanTaskLaunchStateCase::requires_artifact
        || state->value == PlanTaskLaunchStateCase::started;
}

} // namespace

size_t qHash(const PlanTaskOpeningState& state, size_t seed)
{
    seed = qHashMulti(seed, state.value.index());
    return std::visit(
        [seed](const auto& payload) -> size_t {
            using Payload = std::decay_t<decltype(payload)>;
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

PlanTaskStartResult PlanTaskStartResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.attachment = in.optional<PlanTaskAttemptAttachment>("attachment"),
            .snapshot = in.optional<SubjectPlanSnapshot>("snapshot"),
            .plan = in.optional<PlannerPlanVersion>("plan"),
            .task = in.optional<SubjectPlanTask>("task"),
            .nextTask = in.optional<SubjectPlanTask>("nextTask"),
            .run = in.optional<PlanTaskRunSummary>("run"),
            .completionSpecHash = in.optional<QString>("completionSpecHash"),
            .launchState = in.optional<PlanTaskLaunchState>("launchState"),
            .startError = in.optional<PlanTaskStartError>("startError"),
            .completionReceipt = in.optional<PlannerCompletionReceipt>("completionReceipt"),
            .handoffReceipt = in.optional<PlannerCompletionHandoffReceipt>("handoffReceipt"),
            .progressResetInvalidated = in.optional<bool>("progressResetInvalidated"),
            .launchQuiz = in.optional<Quiz>("launchQuiz"),
            .launchAttempt = in.optional<QuizAttemptReadResult>("launchAttempt")};
}

QJsonValue PlanTaskStartResult::toJson() const
{
    return json::Writer()
        .setIfPresent("attachment", attachment)
        .setIfPresent("snapshot", snapshot)
        .setIfPresent("plan", plan)
        .setIfPresent("task", task)
        .setIfPresent("nextTask", nextTask)
        .setIfPresent("run", run)
        .setIfPresent("completionSpecHash", completionSpecHash)
        .setIfPresent("launchState", launchState)
        .setIfPresent("startError", startError)
        .setIfPresent("completionReceipt", completionReceipt)
        .setIfPresent("handoffReceipt", handoffReceipt)
        .setIfPresent("progressResetInvalidated", progressResetInvalidated)
        .setIfPresent("launchQuiz", launchQuiz)
        .setIfPresent("launchAttempt", launchAttempt)
        .value();
}

std::optional<SubjectPlanTask> PlanTaskStartResult::taskToOpen() const
{
    if (!opensTask(launchState))
        return std::nullopt;
    return task ? task : nextTask;
}

PlanTaskStartResult PlanTaskStartResult::withoutLaunchPayload() const
{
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
    switch (launchState->value) {
    case PlanTaskLaunchStateCase::none:
    case PlanTaskLaunchStateCase::not_requested:
        return PlanTaskOpeningState::none();
    case PlanTaskLaunchStateCase::queued:
        return PlanTaskOpeningState::queued(continuation);
    case PlanTaskLaunchStateCase::preparing:
        return PlanTaskOpeningState::preparing(continuation);
    case PlanTaskLaunchStateCase::start_failed:
        return PlanTaskOpeningState::failed(startError ? startError->message : std::nullopt);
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
    seed = qHashMulti(seed, hashOptional(r.attachment), hashOptional(r.snapshot), hashOptional(r.plan),
                      hashOptional(r.task), hashOptional(r.nextTask), hashOptional(r.run),
                      hashOptional(r.completionSpecHash));
    return qHashMulti(seed, hashOptional(r.launchState), hashOptional(r.startError),
                      hashOptional(r.completionReceipt), hashOptional(r.handoffReceipt),
                      hashOptional(r.progressResetInvalidated), hashOptional(r.launchQuiz),
                      hashOptional(r.launchAttempt));
}

} // namespace sorvel
