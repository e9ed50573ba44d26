#include "SorvelDomain/Quiz/Quiz.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

Quiz Quiz::make(Quiz fields)
{
    if (fields.restartsRemaining && *fields.restartsRemaining < 0)
        fields.restartsRemaining = 0;
    return fields;
}

Quiz Quiz::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {
        .id = in.required<QString>(QStringLiteral("id")),
        .name = in.optional<QString>(QStringLiteral("name")),
        .fileHash = in.optional<QString>(QStringLiteral("fileHash")),
        .sourceSetDocumentId = in.optional<QString>(QStringLiteral("sourceSetDocumentId")),
        .generation = in.optional<QuizGeneration>(QStringLiteral("generation")),
        .settings = in.required<QuizSettings>(QStringLiteral("settings")),
        .questions = in.optional<QList<QuizQuestion>>(QStringLiteral("questions")),
        .questionCount = in.optional<qint64>(QStringLiteral("questionCount")),
        .reasonsPending = in.optional<bool>(QStringLiteral("reasonsPending")),
        .createdAt = in.optional<QDateTime>(QStringLiteral("createdAt")),
        .stimuli = in.optional<QList<QuizStimulus>>(QStringLiteral("stimuli")),
        .questionGroups = in.optional<QList<QuizQuestionGroup>>(QStringLiteral("questionGroups")),
        .planTaskId = in.optional<QString>(QStringLiteral("planTaskId")),
        .planTaskArtifactId = in.optional<QString>(QStringLiteral("planTaskArtifactId")),
        .planTaskArtifactSpecHash = in.optional<QString>(QStringLiteral("planTaskArtifactSpecHash")),
        .planTaskKind = in.optional<QString>(QStringLiteral("planTaskKind")),
        .importRetryRequestId = in.optional<QString>(QStringLiteral("importRetryRequestId")),
        .suggestedAnswers = in.optional<QMap<QString, QString>>(QStringLiteral("suggestedAnswers")),
        .importSummary = in.optional<QuizImportSummary>(QStringLiteral("importSummary")),
        .generationError = in.optional<QString>(QStringLiteral("generationError")),
        .restartsRemaining = in.optional<qint64>(QStringLiteral("restartsRemaining")),
        .questionSliceOf = in.optional<QuizSliceLineage>(QStringLiteral("questionSliceOf")),
        .attemptPolicy = in.optional<QuizAttemptPolicy>(QStringLiteral("attemptPolicy")),
    };
}

QJsonValue Quiz::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("name"), name)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("sourceSetDocumentId"), sourceSetDocumentId)
        .setIfPresent(QStringLiteral("generation"), generation)
        .set(QStringLiteral("settings"), settings)
        .setIfPresent(QStringLiteral("questions"), questions)
        .setIfPresent(QStringLiteral("questionCount"), questionCount)
        .setIfPresent(QStringLiteral("reasonsPending"), reasonsPending)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("stimuli"), stimuli)
        .setIfPresent(QStringLiteral("questionGroups"), questionGroups)
        .setIfPresent(QStringLiteral("planTaskId"), planTaskId)
        .setIfPresent(QStringLiteral("planTaskArtifactId"), planTaskArtifactId)
        .setIfPresent(QStringLiteral("planTaskArtifactSpecHash"), planTaskArtifactSpecHash)
        .setIfPresent(QStringLiteral("planTaskKind"), planTaskKind)
        .setIfPresent(QStringLiteral("importRetryRequestId"), importRetryRequestId)
        .setIfPresent(QStringLiteral("suggestedAnswers"), suggestedAnswers)
        .setIfPresent(QStringLiteral("importSummary"), importSummary)
        .setIfPresent(QStringLiteral("generationError"), generationError)
        .setIfPresent(QStringLiteral("restartsRemaining"), restartsRemaining)
        .setIfPresent(QStringLiteral("questionSliceOf"), questionSliceOf)
        .setIfPresent(QStringLiteral("attemptPolicy"), attemptPolicy)
        .value();
}

} // namespace sorvel
