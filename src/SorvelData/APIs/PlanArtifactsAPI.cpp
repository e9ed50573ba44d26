/*
 * Turns planner artifact, narration and coverage requests into blocking calls on the RestService
 * this value holds. Path templates are filled from PlanAPI::subjectParams or PlanAPI::taskParams,
 * so the placeholder names must match the keys those build. Inputs are encoded to JSON, replies
 * are decoded into the type named as template argument, and nothing is kept between calls. Errors
 * pass through unchanged except in the plan activity report, which turns certain server refusals
 * into domain errors.
 */
#include "SorvelData/APIs/PlanArtifactsAPI.h"

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

namespace sorvel {

// ---- bodies ----

PlanArtifactsAPI::PreparePlanTaskNarrationArtifactInput
PlanArtifactsAPI::PreparePlanTaskNarrationArtifactInput::fromJson(const QJsonValue& value)
{
    // The key names must stay the same as in toJson, or a value written there would not read back
    // equal.
    const json::Reader in(value);
    return {.reason = in.optional<QString>("reason"), .force = in.optional<bool>("force")};
}

QJsonValue PlanArtifactsAPI::PreparePlanTaskNarrationArtifactInput::toJson() const
{
    // Absent and false differ: an unset force leaves the key out, while force set to false is
    // sent, giving {"force":false} when there is no reason.
    return json::Writer().setIfPresent("reason", reason).setIfPresent("force", force).value();
}

// ---- task artifacts and narration ----

PlanTaskArtifactResponse PlanArtifactsAPI::fetchTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId) const
{
    return rest.get<PlanTaskArtifactResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/quiz"),
        PlanAPI::taskParams(flashcardSetId, taskId));
}

PlanTaskQuizArtifactPreparationResult
PlanArtifactsAPI::prepareTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId,
                                 const PreparePlanTaskQuizArtifactInput& input) const
{
    return rest.post<PlanTaskQuizArtifactPreparationResult, PreparePlanTaskQuizArtifactInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/quiz/prepare"), input,
        PlanAPI::taskParams(flashcardSetId, taskId));
}

PlanTaskArtifactResponse PlanArtifactsAPI::fetchTaskNarrationArtifact(const QString& flashcardSetId,
                                                                      const QString& taskId) const
{
    return rest.get<PlanTaskArtifactResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/narration"),
        PlanAPI::taskParams(flashcardSetId, taskId));
}

PlanTaskArtifactResponse PlanArtifactsAPI::prepareTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId,
                                                                        const PreparePlanTaskNarrationArtifactInput& input) const
{
    return rest.post<PlanTaskArtifactResponse, PreparePlanTaskNarrationArtifactInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/narration/prepare"), input,
        PlanAPI::taskParams(flashcardSetId, taskId));
}

PlanTaskArtifactResponse PlanArtifactsAPI::fetchNarrationByPage(const QString& flashcardSetId, const QString& fileHash,
                                                                qint64 pageIndex) const
{
    // The file and page have no placeholder: they go as query items, in name order.
    RestService::Params params = PlanAPI::subjectParams(flashcardSetId);
    params.insert(QStringLiteral("fileHash"), fileHash);
    // Added to the map that already holds the subject id, so one set of parameters supplies both
    // the path and the query.
    params.insert(QStringLiteral("pageIndex"), QString::number(pageIndex));
    return rest.get<PlanTaskArtifactResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/narration/by-page"),
                                              params);
}

std::optional<CoverageActivityResult> PlanArtifactsAPI::reportCoverageActivity(const QString& flashcardSetId,
                                                                               const CoverageActivityRequest& request) const
{
    // The request is encoded to compact JSON before sending, because send takes a finished body
    // where post takes the input object.
    return rest.send<std::optional<CoverageActivityResult>>(
        QStringLiteral("flashcard-set/${flashcardSetId}/coverage/activity"), HTTPMethod::post,
        json::toCompactJson(request.toJson()), PlanAPI::subjectParams(flashcardSetId));
}

// ---- coverage units and plan activity ----

CoverageUnitsResponse PlanArtifactsAPI::fetchCoverageUnits(const QString& flashcardSetId) const
{
    return rest.send<CoverageUnitsResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/coverage/units"),
                                            HTTPMethod::get, std::nullopt, PlanAPI::subjectParams(flashcardSetId));
}

PlanActivityResult PlanArtifactsAPI::reportPlanActivity(const QString& flashcardSetId, const PlanActivityRequest& request) const
{
    // Only HTTPError is translated; an exception of another type, such as one for a reply that
    // does not decode, leaves this method untouched.
    try {
        return rest.send<PlanActivityResult>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/activity"),
                                             HTTPMethod::post, json::toCompactJson(request.toJson()),
                                             PlanAPI::subjectParams(flashcardSetId));
    } catch (const HTTPError& error) {
        // Must come before the code-only check, since these refusals depend on the status as well.
        // An error without a status skips it.
        if (error.statusCode)
            throwPlanActivityRefusal(error.statusCode, error.code);
        // The message is carried over, and 409 stands in only when the error has no status of its
        // own.
        if (error.code == HTTPError::plannerProtocolRetiredCode)
            throw ServerRejectionError(error.statusCode.value_or(409), error.message);
        // The bare throw keeps the original exception object; throwing error by name would copy it
        // as a plain HTTPError and lose a derived type.
        throw;
    }
}

} // namespace sorvel
