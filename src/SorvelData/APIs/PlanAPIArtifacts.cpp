// The remaining PlanAPI endpoints: task artifacts and narration, whole-plan changes (recompute,
// reset, more), and the coverage map with the activity reports that feed it.
#include "SorvelData/APIs/PlanAPI.h"

#include "SorvelData/Wire/ReplyRecord.h"

namespace sorvel {

// ---- task artifacts and narration ----

PlanTaskArtifactResponse PlanAPI::fetchTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId) const
{
    // Both ids go into the path and no body is sent. The reply type is shared with the narration
    // calls below, so the path decides which kind of artifact comes back.
    return rest.get<PlanTaskArtifactResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/quiz"),
        taskParams(flashcardSetId, taskId));
}

// Preparing a quiz answers with a type of its own, unlike narration, whose prepare call returns
// the same type as its fetch. Code written for a fetched quiz artifact can't take this result as
// it stands.
PlanTaskQuizArtifactPreparationResult
PlanAPI::prepareTaskQuizArtifact(const QString& flashcardSetId, const QString& taskId,
                                 const PreparePlanTaskQuizArtifactInput& input) const
{
    return rest.post<PlanTaskQuizArtifactPreparationResult, PreparePlanTaskQuizArtifactInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/quiz/prepare"), input,
        taskParams(flashcardSetId, taskId));
}

PlanTaskArtifactResponse PlanAPI::fetchTaskNarrationArtifact(const QString& flashcardSetId,
                                                             const QString& taskId) const
{
    return rest.get<PlanTaskArtifactResponse>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/narration"),
        taskParams(flashcardSetId, taskId));
}

// The reply has the type that fetchTaskNarrationArtifact returns, so a caller can handle a
// prepared and a fetched narration the same way.
PlanTaskArtifactResponse PlanAPI::prepareTaskNarrationArtifact(const QString& flashcardSetId, const QString& taskId,
                                                               const PreparePlanTaskNarrationArtifactInput& input) const
{
    return rest.post<PlanTaskArtifactResponse, PreparePlanTaskNarrationArtifactInput>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/tasks/${taskId}/artifacts/narration/prepare"), input,
        taskParams(flashcardSetId, taskId));
}

PlanTaskArtifactResponse PlanAPI::fetchNarrationByPage(const QString& flashcardSetId, const QString& fileHash,
                                                       qint64 pageIndex) const
{
    // The file and page have no placeholder: they go as query items, in name order.
    RestService::Params params = subjectParams(flashcardSetId);
    params.insert(QStringLiteral("fileHash"), fileHash);
    // Parameters are text, so the index is written in decimal: 12 goes out as pageIndex=12. It is
    // sent exactly as given, so keeping it in range is up to the caller.
    params.insert(QStringLiteral("pageIndex"), QString::number(pageIndex));
    return rest.get<PlanTaskArtifactResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/narration/by-page"),
                                              params);
}

// ---- recompute, reset, more and coverage activity ----

std::optional<SubjectPlanSnapshot> PlanAPI::recomputePlan(const QString& flashcardSetId, bool force,
                                                          bool preserveTodayTasks) const
{
    // The flags are filled by position and both are bool, so swapping them here or reordering the
    // struct's fields would still compile and exchange their meaning. Only the snapshot is taken
    // from the reply; an envelope without one gives none, while a failed request throws.
    return rest.post<PlanSnapshotEnvelope, RecomputePlanInput>(
                   QStringLiteral("flashcard-set/${flashcardSetId}/plan/recompute"),
                   RecomputePlanInput{force, preserveTodayTasks}, subjectParams(flashcardSetId))
        .snapshot;
}

PlanProgressResetResult PlanAPI::resetProgress(const QString& flashcardSetId, const QString& clientOperationId) const
{
    // The operation id is the caller's: it is neither made nor checked here, and goes out as the
    // body's single entry.
    const QMap<QString, QString> body{{QStringLiteral("clientOperationId"), clientOperationId}};
    const auto envelope = rest.post<PlanSnapshotEnvelope, QMap<QString, QString>>(
        QStringLiteral("flashcard-set/${flashcardSetId}/plan/reset-progress"), body, subjectParams(flashcardSetId));
    // A reference into the local envelope, valid only until this method returns; the result below
    // takes its own copy.
    const auto& snapshot = envelope.snapshot;
    // The two fields fall back independently, so one can come from the envelope and the other from
    // the snapshot. With generation 4 in the envelope and 3 in the snapshot the result is 4; with
    // none in the envelope it is 3; with no snapshot either, it stays empty.
    return {.snapshot = snapshot,
            .progressResetGeneration = envelope.progressResetGeneration
                ? envelope.progressResetGeneration
                : snapshot ? snapshot->progressResetGeneration : std::nullopt,
            .progressResetAt = envelope.progressResetAt ? envelope.progressResetAt
                : snapshot                               ? snapshot->progressResetAt
                                                         : std::nullopt};
}

std::optional<SubjectPlanSnapshot> PlanAPI::requestMoreTasks(const QString& flashcardSetId) const
{
    // This goes through send because there is no input to encode, whereas the post calls above
    // each take one.
    return rest.send<PlanSnapshotEnvelope>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/more"),
                                           HTTPMethod::post, std::nullopt, subjectParams(flashcardSetId))
        .snapshot;
}

std::optional<CoverageActivityResult> PlanAPI::reportCoverageActivity(const QString& flashcardSetId,
                                                                      const CoverageActivityRequest& request) const
{
    // The reply type is itself optional, so an empty result is a valid answer from the server and
    // not a failure, which throws.
    return rest.send<std::optional<CoverageActivityResult>>(
        QStringLiteral("flashcard-set/${flashcardSetId}/coverage/activity"), HTTPMethod::post,
        json::toCompactJson(request.toJson()), subjectParams(flashcardSetId));
}

// ---- coverage units and plan activity ----

CoverageUnitsResponse PlanAPI::fetchCoverageUnits(const QString& flashcardSetId) const
{
    return rest.send<CoverageUnitsResponse>(QStringLiteral("flashcard-set/${flashcardSetId}/coverage/units"),
                                            HTTPMethod::get, std::nullopt, subjectParams(flashcardSetId));
}

PlanActivityResult PlanAPI::reportPlanActivity(const QString& flashcardSetId, const PlanActivityRequest& request) const
{
    try {
        return rest.send<PlanActivityResult>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/activity"),
                                             HTTPMethod::post, json::toCompactJson(request.toJson()),
                                             subjectParams(flashcardSetId));
    } catch (const HTTPError& error) {
        // Status and code are judged together, so this needs a status. It throws for the pairs it
        // knows and returns for others, which lets the check below run.
        if (error.statusCode)
            throwPlanActivityRefusal(error.statusCode, error.code);
        // Matched on the code alone, so an error without a status is caught too and reported as
        // 409; one that carries 410 keeps 410.
        if (error.code == HTTPError::plannerProtocolRetiredCode)
            throw ServerRejectionError(error.statusCode.value_or(409), error.message);
        throw;
    }
}

} // namespace sorvel
