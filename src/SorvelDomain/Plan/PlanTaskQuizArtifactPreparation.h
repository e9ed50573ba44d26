#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskArtifact.h"

#include <QJsonValue>
#include <QString>
#include <chrono>
#include <optional>

// Preparing the quiz of a plan task: the client asks the server to prepare the task's quiz
// artifact and asks again, with back-off, until it is ready, the time budget is spent or a reply
// shows the quiz cannot be opened for this task.
namespace sorvel {

// The body of a prepare request. Every field is optional and left out when absent.
struct PreparePlanTaskQuizArtifactInput {
    // "launch" when a plan quiz is opened.
    std::optional<QString> reason{};
    std::optional<bool> force{};
    // The app polls instead of letting the server wait for the generation.
    std::optional<bool> waitForGeneration{};
    std::optional<qint64> observedProgressResetGeneration{};
    // The task start's request key followed by ":artifact" (":slice" for a question slice).
    std::optional<QString> clientRequestId{};

    static PreparePlanTaskQuizArtifactInput fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PreparePlanTaskQuizArtifactInput&) const = default;
};

size_t qHash(const PreparePlanTaskQuizArtifactInput& input, size_t seed = 0);

// The reply to a prepare request: the artifact reply (whose keys are the reply's top-level keys)
// widened by the task the server resolved the request to.
struct PlanTaskQuizArtifactPreparationResult {
    PlanTaskArtifactResponse artifactResponse{};
    std::optional<SubjectPlanTask> task{};
    // The id under which the server keeps the task now.
    std::optional<QString> canonicalTaskId{};
    // The task id the server understood the request to be about.
    std::optional<QString> requestedTaskId{};
    // The requested task has been replaced by another one.
    bool superseded = false;

    static PlanTaskQuizArtifactPreparationResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskQuizArtifactPreparationResult&) const = default;

    // The task id to go on with after asking about `requestedTaskId` (it may differ from it), or
    // none when the reply must not be used for that task: it answers another request, its ids
    // contradict each other, or it says the task was replaced without saying by what.
    std::optional<QString> resolvedTaskId(const QString& requestedTaskId) const;
};

size_t qHash(const PlanTaskQuizArtifactPreparationResult& result, size_t seed = 0);

// The back-off and time budget of one preparation loop.
namespace PlanTaskQuizArtifactPollPolicy {

// Counted from the moment the loop began.
inline constexpr std::chrono::seconds maxWaitSeconds{90};

// 0 for attempt 0 or less; 1, 2, 4 s for attempts 1 to 3; 8 s from attempt 4 on.
std::chrono::seconds delaySeconds(qint64 attempt);

// The delay of `attempt` while less than the budget has elapsed; none (stop polling) from then on
// or when the elapsed time is not a number.
std::optional<std::chrono::seconds> nextDelaySeconds(qint64 attempt, std::chrono::duration<double> elapsed);

} // namespace PlanTaskQuizArtifactPollPolicy

} // namespace sorvel
