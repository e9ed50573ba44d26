#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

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
    const PlanDecoding::Reader in(value);
    return {.attachment = in.optional<PlanTaskAttemptAttachment>("attachment"_L1),
            .snapshot = in.optional<SubjectPlanSnapshot>("snapshot"_L1),
            .plan = in.optional<PlannerPlanVersion>("plan"_L1),
            .task = in.optional<SubjectPlanTask>("task"_L1),
            .nextTask = in.optional<SubjectPlanTask>("nextTask"_L1),
            .run = in.optional<PlanTaskRunSummary>("run"_L1),
            .completionSpecHash = in.optional<QString>("completionSpecHash"_L1),
            .launchState = in.optional<PlanTaskLaunchState>("launchState"_L1),
            .startError = in.optional<PlanTaskStartError>("startError"_L1),
            .completionReceipt = in.optional<PlannerCompletionReceipt>("completionReceipt"_L1),
            .handoffReceipt = in.optional<PlannerCompletionHandoffReceipt>("handoffReceipt"_L1),
            .progressResetInvalidated = in.optional<bool>("progressResetInvalidated"_L1),
            .launchQuiz = in.optional<Quiz>("launchQuiz"_L1),
            .launchAttempt = in.optional<QuizAttemptReadResult>("launchAttempt"_L1)};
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
