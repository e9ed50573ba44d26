#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include "SorvelDomain/Foundation/Json.h"

#include <cmath>
#include <limits>

namespace sorvel {

QuizCompletionSeal QuizCompletionSeal::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.optional<qint64>(QStringLiteral("version")),
            .id = in.required<QString>(QStringLiteral("id")),
            .quizId = in.optional<QString>(QStringLiteral("quizId")),
            .attemptSessionId = in.optional<QString>(QStringLiteral("attemptSessionId")),
            .attemptResetEpoch = in.optional<qint64>(QStringLiteral("attemptResetEpoch")),
            .sealedAt = in.optional<QString>(QStringLiteral("sealedAt"))};
}

QJsonValue QuizCompletionSeal::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("version"), version)
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("quizId"), quizId)
        .setIfPresent(QStringLiteral("attemptSessionId"), attemptSessionId)
        .setIfPresent(QStringLiteral("attemptResetEpoch"), attemptResetEpoch)
        .setIfPresent(QStringLiteral("sealedAt"), sealedAt)
        .value();
}

namespace {

std::optional<qint64> lenientStartTime(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    if (auto whole = json::wholeNumber(value))
        return whole;
    const double d = std::trunc(value.toDouble());
    if (!std::isfinite(d) || d < double(std::numeric_limits<qint64>::min()) || d >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QuizAttemptRecord QuizAttemptRecord::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    QuizAttemptRecord record{
        .flashcardSetId = in.optional<QString>(QStringLiteral("flashcardSetId")),
        .quizId = in.optional<QString>(QStringLiteral("quizId")),
        .createdAt = in.optional<QString>(QStringLiteral("createdAt")),
        .updatedAt = in.optional<QString>(QStringLiteral("updatedAt")),
        .revision = in.optional<qint64>(QStringLiteral("revision")),
        .lastCommandId = in.optional<QString>(QStringLiteral("lastCommandId")),
        .attemptResetEpoch = in.optional<qint64>(QStringLiteral("attemptResetEpoch")),
        .plannerProgressResetGeneration = in.optional<qint64>(QStringLiteral("plannerProgressResetGeneration")),
        .plannerTaskId = in.optional<QString>(QStringLiteral("plannerTaskId")),
        .plannerArtifactSpecHash = in.optional<QString>(QStringLiteral("plannerArtifactSpecHash")),
        .masteryBaselineAvailable = in.optional<bool>(QStringLiteral("masteryBaselineAvailable")),
        .masteryBaselineRevisionId = in.optional<QString>(QStringLiteral("masteryBaselineRevisionId")),
        .masteryBaselineProjectionRevision = in.optional<qint64>(QStringLiteral("masteryBaselineProjectionRevision")),
        .masteryBaselineProgressResetGeneration =
            in.optional<qint64>(QStringLiteral("masteryBaselineProgressResetGeneration")),
        .masteryBaselineTopologyPublicationId =
            in.optional<QString>(QStringLiteral("masteryBaselineTopologyPublicationId")),
        .masteryTargetRevision = in.optional<qint64>(QStringLiteral("masteryTargetRevision")),
        .masteryTargetProgressResetGeneration =
            in.optional<qint64>(QStringLiteral("masteryTargetProgressResetGeneration")),
        .masteryTargetUpdatedAt = in.optional<QString>(QStringLiteral("masteryTargetUpdatedAt")),
        .masteryTargetTopologyPublicationId =
            in.optional<QString>(QStringLiteral("masteryTargetTopologyPublicationId")),
        .completionSeal = in.lenient<QuizCompletionSeal>(QStringLiteral("completionSeal")),
        .cursor = {},
    };
    // The cursor's keys, minus the two that only a cursor write carries and the lenient start time.
    QJsonObject cursorKeys = in.object();
    cursorKeys.remove(QStringLiteral("baseRevision"));
    cursorKeys.remove(QStringLiteral("commandId"));
    cursorKeys.remove(QStringLiteral("startTime"));
    record.cursor = QuizAttemptCursor::fromJson(cursorKeys);
    record.cursor.startTime = lenientStartTime(in.raw(QStringLiteral("startTime")));
    return record;
}

QJsonValue QuizAttemptRecord::toJson() const
{
    QuizAttemptCursor flat = cursor;
    flat.baseRevision.reset();
    flat.commandId.reset();
    return json::Writer(flat.toJson().toObject())
        .setIfPresent(QStringLiteral("flashcardSetId"), flashcardSetId)
        .setIfPresent(QStringLiteral("quizId"), quizId)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("updatedAt"), updatedAt)
        .setIfPresent(QStringLiteral("revision"), revision)
        .setIfPresent(QStringLiteral("lastCommandId"), lastCommandId)
        .setIfPresent(QStringLiteral("attemptResetEpoch"), attemptResetEpoch)
        .setIfPresent(QStringLiteral("plannerProgressResetGeneration"), plannerProgressResetGeneration)
        .setIfPresent(QStringLiteral("plannerTaskId"), plannerTaskId)
        .setIfPresent(QStringLiteral("plannerArtifactSpecHash"), plannerArtifactSpecHash)
        .setIfPresent(QStringLiteral("masteryBaselineAvailable"), masteryBaselineAvailable)
        .setIfPresent(QStringLiteral("masteryBaselineRevisionId"), masteryBaselineRevisionId)
        .setIfPresent(QStringLiteral("masteryBaselineProjectionRevision"), masteryBaselineProjectionRevision)
        .setIfPresent(QStringLiteral("masteryBaselineProgressResetGeneration"), masteryBaselineProgressResetGeneration)
        .setIfPresent(QStringLiteral("masteryBaselineTopologyPublicationId"), masteryBaselineTopologyPublicationId)
        .setIfPresent(QStringLiteral("masteryTargetRevision"), masteryTargetRevision)
        .setIfPresent(QStringLiteral("masteryTargetProgressResetGeneration"), masteryTargetProgressResetGeneration)
        .setIfPresent(QStringLiteral("masteryTargetUpdatedAt"), masteryTargetUpdatedAt)
        .setIfPresent(QStringLiteral("masteryTargetTopologyPublicationId"), masteryTargetTopologyPublicationId)
        .setIfPresent(QStringLiteral("completionSeal"), completionSeal)
        .value();
}

} // namespace sorvel
