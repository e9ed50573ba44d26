/*
 * Converts prepare requests and their replies, decides which task id a reply may be used for, and
 * sets the pace of repeated asking. A decoded reply goes through resolvedTaskId, which gives an id
 * only if the ids in it agree with each other and with the request. The polling functions keep no
 * state: the caller supplies the attempt number and the elapsed time.
 */
#include "SorvelDomain/Plan/PlanTaskQuizArtifactPreparation.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {
constexpr auto preparePlanTaskQuizArtifactInputFields = json::fields(
    json::optional("reason", &PreparePlanTaskQuizArtifactInput::reason),
    json::optional("force", &PreparePlanTaskQuizArtifactInput::force),
    json::optional("waitForGeneration", &PreparePlanTaskQuizArtifactInput::waitForGeneration),
    json::optional("observedProgressResetGeneration", &PreparePlanTaskQuizArtifactInput::observedProgressResetGeneration),
    json::optional("clientRequestId", &PreparePlanTaskQuizArtifactInput::clientRequestId));
} // namespace

PreparePlanTaskQuizArtifactInput PreparePlanTaskQuizArtifactInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(preparePlanTaskQuizArtifactInputFields, value);
}

QJsonValue PreparePlanTaskQuizArtifactInput::toJson() const
{
    return json::encodeFields(preparePlanTaskQuizArtifactInputFields, *this);
}

size_t qHash(const PreparePlanTaskQuizArtifactInput& i, size_t seed)
{
    return json::hashFields(preparePlanTaskQuizArtifactInputFields, i, seed);
}

PlanTaskQuizArtifactPreparationResult PlanTaskQuizArtifactPreparationResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The same object is read twice, once for the artifact reply and once for the extra keys
    // beside it. A missing `superseded` counts as false.
    return {.artifactResponse = PlanTaskArtifactResponse::fromJson(value),
            .task = in.optional<SubjectPlanTask>("task"),
            .canonicalTaskId = in.optional<QString>("canonicalTaskId"),
            .requestedTaskId = in.optional<QString>("requestedTaskId"),
            .superseded = in.value<bool>("superseded", false)};
}

QJsonValue PlanTaskQuizArtifactPreparationResult::toJson() const
{
    // Starts from the artifact's own object so that both sets of keys stay on one level, mirroring
    // fromJson.
    return json::Writer(artifactResponse.toJson().toObject())
        .setIfPresent("task", task)
        .setIfPresent("canonicalTaskId", canonicalTaskId)
        .setIfPresent("requestedTaskId", requestedTaskId)
        .set("superseded", superseded)
        .value();
}

size_t qHash(const PlanTaskQuizArtifactPreparationResult& r, size_t seed)
{
    seed = qHash(r.artifactResponse, seed);
    seed = qHash(hashOptional(r.task), seed);
    seed = qHash(hashOptional(r.canonicalTaskId), seed);
    seed = qHash(hashOptional(r.requestedTaskId), seed);
    return qHashMulti(seed, r.superseded);
}

// Blank ids count as absent throughout. The first id present wins, in the order canonical, task,
// artifact, requested; the winner must then match the task and the artifact id where those exist.
std::optional<QString> PlanTaskQuizArtifactPreparationResult::resolvedTaskId(const QString& requested) const
{
    const std::optional<QString> asked = nonEmptyTrimmed(requested);
    if (!asked)
        return std::nullopt;
    // A reply that names no request passes this test; only one naming a different task is
    // rejected.
    if (const auto understood = nonEmptyTrimmed(requestedTaskId);
        understood && !PlanTaskIdentity::idsMatch(*understood, *asked))
        return std::nullopt;
    const std::optional<QString> artifactTaskId =
        artifactResponse.artifact ? nonEmptyTrimmed(artifactResponse.artifact->taskId) : std::nullopt;
    const std::optional<QString> canonical = nonEmptyTrimmed(canonicalTaskId);
    const std::optional<QString> taskId = task ? nonEmptyTrimmed(task->id) : std::nullopt;
    const QString resolved = canonical ? *canonical : taskId ? *taskId : artifactTaskId ? *artifactTaskId : *asked;
    if (task && !task->matchesTaskId(resolved))
        return std::nullopt;
    if (artifactTaskId) {
        const bool agrees = task ? task->matchesTaskId(*artifactTaskId)
                                 : PlanTaskIdentity::idsMatch(resolved, *artifactTaskId);
        if (!agrees)
            return std::nullopt;
    }
    // Here `resolved` is merely the id asked about, so returning it would lead back to the
    // replaced task.
    if (superseded && !canonical && !task && !artifactTaskId)
        return std::nullopt;
    return resolved;
}

std::chrono::seconds PlanTaskQuizArtifactPollPolicy::delaySeconds(qint64 attempt)
{
    if (attempt <= 0)
        return std::chrono::seconds(0);
    // Attempt 3 gives 1 << 2, or 4 seconds; attempt 9 is capped to 4 and gives 8. The cap and the
    // guard above also keep the shift count within 0 to 3.
    return std::chrono::seconds(qint64(1) << (std::min<qint64>(attempt, 4) - 1));
}

std::optional<std::chrono::seconds> PlanTaskQuizArtifactPollPolicy::nextDelaySeconds(
    qint64 attempt, std::chrono::duration<double> elapsed)
{
    // NaN compares false with everything, so without its own test it would never end the polling.
    // The delay is not shortened to the remaining budget: at 89 seconds, attempt 4 still gives 8.
    if (std::isnan(elapsed.count()) || elapsed >= maxWaitSeconds)
        return std::nullopt;
    return delaySeconds(attempt);
}

} // namespace sorvel
