#pragma once

#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlanTaskLaunch.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Plan/PlannerPlanVersion.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// What became of opening a plan task, above all the successor of a completion. The two waiting
// states carry what it takes to ask for the same start again. In memory only.
struct PlanTaskOpeningState {
    struct Ready {
        SubjectPlanTask task;
        bool operator==(const Ready&) const = default;
    };
    struct Preparing {
        PlannerLaunchContinuation continuation;
        bool operator==(const Preparing&) const = default;
    };
    struct Queued {
        PlannerLaunchContinuation continuation;
        bool operator==(const Queued&) const = default;
    };
    struct None {
        bool operator==(const None&) const = default;
    };
    // An empty message is not an absent one.
    struct Failed {
        std::optional<QString> message;
        bool operator==(const Failed&) const = default;
    };
    std::variant<Ready, Preparing, Queued, None, Failed> value;

    static PlanTaskOpeningState ready(SubjectPlanTask task) { return {Ready{std::move(task)}}; }
    static PlanTaskOpeningState preparing(PlannerLaunchContinuation c) { return {Preparing{std::move(c)}}; }
    static PlanTaskOpeningState queued(PlannerLaunchContinuation c) { return {Queued{std::move(c)}}; }
    static PlanTaskOpeningState none() { return {None{}}; }
    static PlanTaskOpeningState failed(std::optional<QString> message) { return {Failed{std::move(message)}}; }

    bool operator==(const PlanTaskOpeningState&) const = default;
};

size_t qHash(const PlanTaskOpeningState& state, size_t seed = 0);

// The reply of starting a task, starting the next one or admitting an assessment activity. Each
// kind of start fills what it yields; every member is optional, read strictly when present (an
// unknown launch state keeps its text), and left out when absent.
struct PlanTaskStartResult {
    // Ties the start's quiz attempt to the task's run.
    std::optional<PlanTaskAttemptAttachment> attachment{};
    std::optional<SubjectPlanSnapshot> snapshot{};
    std::optional<PlannerPlanVersion> plan{};
    std::optional<SubjectPlanTask> task{};
    std::optional<SubjectPlanTask> nextTask{};
    std::optional<PlanTaskRunSummary> run{};
    std::optional<QString> completionSpecHash{};
    std::optional<PlanTaskLaunchState> launchState{};
    std::optional<PlanTaskStartError> startError{};
    std::optional<PlannerCompletionReceipt> completionReceipt{};
    std::optional<PlannerCompletionHandoffReceipt> handoffReceipt{};
    // True when a progress reset made the start void; false is written back as false.
    std::optional<bool> progressResetInvalidated{};
    std::optional<Quiz> launchQuiz{};
    std::optional<QuizAttemptReadResult> launchAttempt{};

    static PlanTaskStartResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskStartResult&) const = default;

    // The task to open: `task`, else `nextTask`, but only while the launch state is absent,
    // requires_artifact or started; none for every other state.
    std::optional<SubjectPlanTask> taskToOpen() const;
    // The form kept in a journal acknowledgement: without the quiz and attempt presented with it.
    PlanTaskStartResult withoutLaunchPayload() const;
    // The opening state of the launch this start describes; `continuation` is what the waiting
    // states carry.
    PlanTaskOpeningState openingState(const PlannerLaunchContinuation& continuation) const;
};

size_t qHash(const PlanTaskStartResult& result, size_t seed = 0);

} // namespace sorvel
