#pragma once

#include "SorvelDomain/Plan/PlannerCompletionSuccessorIntent.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The bodies that start, complete, skip, hand over and finalise plan tasks. They are the plan API's
// request bodies and also what the planner journal stores for later replay, possibly read back by a
// newer version of the app: a body decoded from what it encoded equals itself.
//
// Shared rules: keys are the field names; an absent field is left out, never written as null; a
// missing key or null reads as absent; a present value must have its JSON type (or the whole body
// fails); unknown keys are ignored. Timestamps are ISO 8601 text, stored unchanged (the app writes
// UTC to the second with a trailing Z). Durations come as milliseconds, seconds and minutes side by
// side, each filled by the sender. Nothing here checks or derives a value.
namespace sorvel {

namespace json {
class CompactWriter;
}

// Measurements of a finished task.
struct PlanTaskCompletionEvidence {
    std::optional<qint64> actualDurationMs{};
    std::optional<qint64> actualSeconds{};
    std::optional<qint64> minutesSpent{};
    std::optional<qint64> questionCount{};
    std::optional<qint64> submittedQuestionCount{};
    std::optional<QList<QString>> submittedQuestionIds{};
    // Share of correct answers, 0 to 1.
    std::optional<double> accuracy{};
    std::optional<qint64> wordCount{};
    std::optional<qint64> reviewedCardCount{};
    std::optional<qint64> targetCount{};
    std::optional<QString> quizId{};
    std::optional<QString> artifactSpecHash{};
    std::optional<qint64> taskRevision{};
    // "measured", "user_entered", "estimated", ...
    std::optional<QString> timerSource{};
    // "reliable", "fallback", ...
    std::optional<QString> timerReliability{};

    static PlanTaskCompletionEvidence fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const PlanTaskCompletionEvidence&) const = default;
};

size_t qHash(const PlanTaskCompletionEvidence& evidence, size_t seed = 0);

// The fields a completion shares with a complete-and-start-next.
struct PlanTaskCompletionFields {
    // "done" or "skipped"; other text is carried unchanged.
    std::optional<QString> status{};
    std::optional<QString> completedAt{};
    std::optional<QString> startedAt{};
    std::optional<qint64> actualDurationMs{};
    std::optional<qint64> actualSeconds{};
    std::optional<qint64> actualMinutes{};
    std::optional<PlanTaskCompletionEvidence> evidence{};
    // The plan's progress-reset generation the client held, so the server can refuse stale work.
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const PlanTaskCompletionFields&) const = default;
};

// The start-next part of a combined body; its start time is named nextStartedAt there.
struct PlanTaskStartNextFields {
    std::optional<bool> startNext{};
    std::optional<QString> nextStartedAt{};
    std::optional<QString> clientStartedAt{};
    std::optional<QString> clientSource{};
    std::optional<QString> clientRequestId{};

    bool operator==(const PlanTaskStartNextFields&) const = default;
};

// Finishing a task; a skip is status "skipped" with at most the generation and returnSnapshot.
struct CompletePlanTaskInput : PlanTaskCompletionFields {
    std::optional<bool> returnSnapshot{};

    static CompletePlanTaskInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const CompletePlanTaskInput&) const = default;
};

size_t qHash(const CompletePlanTaskInput& input, size_t seed = 0);

// Starting one named task.
struct StartPlanTaskInput {
    std::optional<QString> startedAt{};
    std::optional<QString> clientStartedAt{};
    // Tag of the asking flow.
    std::optional<QString> clientSource{};
    // Distinct for every request.
    std::optional<QString> clientRequestId{};
    std::optional<qint64> observedProgressResetGeneration{};

    static StartPlanTaskInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const StartPlanTaskInput&) const = default;
};

size_t qHash(const StartPlanTaskInput& input, size_t seed = 0);

// Starting whichever task comes next.
struct StartNextPlanTaskInput {
    std::optional<QString> startedAt{};
    std::optional<QString> clientStartedAt{};
    std::optional<QString> clientSource{};
    std::optional<QString> clientRequestId{};

    static StartNextPlanTaskInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const StartNextPlanTaskInput&) const = default;
};

size_t qHash(const StartNextPlanTaskInput& input, size_t seed = 0);

// Handing a completion the server has acknowledged over to its successor.
struct PlannerCompletionHandoffInput {
    QString completionReceiptId{};
    PlannerCompletionSuccessorIntent intent = PlannerCompletionSuccessorIntent::next;
    std::optional<QString> startedAt{};
    std::optional<QString> clientStartedAt{};
    std::optional<QString> clientSource{};
    std::optional<QString> clientRequestId{};
    std::optional<qint64> observedProgressResetGeneration{};

    static PlannerCompletionHandoffInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const PlannerCompletionHandoffInput&) const = default;
};

size_t qHash(const PlannerCompletionHandoffInput& input, size_t seed = 0);

// Held in memory by a launch that waits for a completion's successor.
struct PlannerLaunchContinuation {
    QString setId{};
    // Known once the server has acknowledged the completion.
    std::optional<QString> completionReceiptId{};
    QString clientRequestId{};
    PlannerCompletionSuccessorIntent intent = PlannerCompletionSuccessorIntent::next;
    std::optional<qint64> observedProgressResetGeneration{};

    // The hand-off to send, stamped `now`; none while the receipt id is absent or blank.
    std::optional<PlannerCompletionHandoffInput> handoffInput(const std::optional<QString>& clientSource,
                                                              const QDateTime& now) const;

    bool operator==(const PlannerLaunchContinuation&) const = default;
};

size_t qHash(const PlannerLaunchContinuation& continuation, size_t seed = 0);

// A completion and a start-next in one request: the completion's fields without returnSnapshot,
// then the start-next's.
struct CompleteAndStartNextPlanTaskInput : PlanTaskCompletionFields, PlanTaskStartNextFields {
    // The completion's fields with the start-next values; the completion's returnSnapshot is
    // dropped.
    static CompleteAndStartNextPlanTaskInput fromCompletion(const CompletePlanTaskInput& complete,
                                                            std::optional<bool> startNext,
                                                            std::optional<QString> nextStartedAt,
                                                            std::optional<QString> clientStartedAt,
                                                            std::optional<QString> clientSource,
                                                            std::optional<QString> clientRequestId);

    static CompleteAndStartNextPlanTaskInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const CompleteAndStartNextPlanTaskInput&) const = default;
};

size_t qHash(const CompleteAndStartNextPlanTaskInput& input, size_t seed = 0);

// The fields of an attempt finalisation, alone or with a start-next. The attempt's identity and
// its question accounting are flat fields; only the quiz is required.
struct PlanTaskAttemptFinalizationFields {
    std::optional<QString> completedAt{};
    // Absent when the attempt has no recorded start.
    std::optional<QString> startedAt{};
    std::optional<qint64> actualDurationMs{};
    std::optional<qint64> actualSeconds{};
    std::optional<qint64> actualMinutes{};
    QString quizId{};
    std::optional<QString> attemptId{};
    std::optional<QString> attemptSessionId{};
    std::optional<qint64> attemptResetEpoch{};
    std::optional<QString> runId{};
    std::optional<QString> artifactId{};
    std::optional<QString> artifactSpecHash{};
    std::optional<QList<QString>> requiredQuestionIds{};
    std::optional<qint64> questionCount{};
    std::optional<qint64> submittedQuestionCount{};
    std::optional<QList<QString>> submittedQuestionIds{};
    std::optional<double> accuracy{};
    std::optional<qint64> minutesSpent{};
    std::optional<qint64> targetCount{};
    std::optional<qint64> taskRevision{};
    std::optional<QString> timerSource{};
    std::optional<QString> timerReliability{};
    std::optional<QString> readingTimingSource{};
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const PlanTaskAttemptFinalizationFields&) const = default;
};

// Finalising a quiz attempt of a plan task (addressed by run and attempt).
struct FinalizePlanTaskAttemptInput : PlanTaskAttemptFinalizationFields {
    std::optional<bool> returnSnapshot{};

    static FinalizePlanTaskAttemptInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const FinalizePlanTaskAttemptInput&) const = default;
};

size_t qHash(const FinalizePlanTaskAttemptInput& input, size_t seed = 0);

// A finalisation and a start-next in one request.
struct FinalizePlanTaskAttemptAndStartNextInput : PlanTaskAttemptFinalizationFields, PlanTaskStartNextFields {
    // The finalisation's fields with the start-next values; its returnSnapshot is dropped.
    static FinalizePlanTaskAttemptAndStartNextInput fromFinalization(const FinalizePlanTaskAttemptInput& finalize,
                                                                     std::optional<bool> startNext,
                                                                     std::optional<QString> nextStartedAt,
                                                                     std::optional<QString> clientStartedAt,
                                                                     std::optional<QString> clientSource,
                                                                     std::optional<QString> clientRequestId);

    static FinalizePlanTaskAttemptAndStartNextInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    bool operator==(const FinalizePlanTaskAttemptAndStartNextInput&) const = default;
};

size_t qHash(const FinalizePlanTaskAttemptAndStartNextInput& input, size_t seed = 0);

} // namespace sorvel
