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
        .id = in.required<QString>("id"),
        .name = in.optional<QString>("name"),
        .fileHash = in.optional<QString>("fileHash"),
        .sourceSetDocumentId = in.optional<QString>("sourceSetDocumentId"),
        .generation = in.optional<QuizGeneration>("generation"),
        .settings = in.required<QuizSettings>("settings"),
        .questions = in.optional<QList<QuizQuestion>>("questions"),
        .questionCount = in.optional<qint64>("questionCount"),
        .reasonsPending = in.optional<bool>("reasonsPending"),
        .createdAt = in.optional<QDateTime>("createdAt"),
        .stimuli = in.optional<QList<QuizStimulus>>("stimuli"),
        .questionGroups = in.optional<QList<QuizQuestionGroup>>("questionGroups"),
        .planTaskId = in.optional<QString>("planTaskId"),
        .planTaskArtifactId = in.optional<QString>("planTaskArtifactId"),
        .planTaskArtifactSpecHash = in.optional<QString>("planTaskArtifactSpecHash"),
        .planTaskKind = in.optional<QString>("planTaskKind"),
        .importRetryRequestId = in.optional<QString>("importRetryRequestId"),
        .suggestedAnswers = in.optional<QMap<QString, QString>>("suggestedAnswers"),
        .importSummary = in.optional<QuizImportSummary>("importSummary"),
        .generationError = in.optional<QString>("generationError"),
        .restartsRemaining = in.optional<qint64>("restartsRemaining"),
        .questionSliceOf = in.optional<QuizSliceLineage>("questionSliceOf"),
        .attemptPolicy = in.optional<QuizAttemptPolicy>("attemptPolicy"),
    };
}

QJsonValue Quiz::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("name", name)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("sourceSetDocumentId", sourceSetDocumentId)
        .setIfPresent("generation", generation)
        .set("settings", settings)
        .setIfPresent("questions", questions)
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("reasonsPending", reasonsPending)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("stimuli", stimuli)
        .setIfPresent("questionGroups", questionGroups)
        .setIfPresent("planTaskId", planTaskId)
        .setIfPresent("planTaskArtifactId", planTaskArtifactId)
        .setIfPresent("planTaskArtifactSpecHash", planTaskArtifactSpecHash)
        .setIfPresent("planTaskKind", planTaskKind)
        .setIfPresent("importRetryRequestId", importRetryRequestId)
        .setIfPresent("suggestedAnswers", suggestedAnswers)
        .setIfPresent("importSummary", importSummary)
        .setIfPresent("generationError", generationError)
        .setIfPresent("restartsRemaining", restartsRemaining)
        .setIfPresent("questionSliceOf", questionSliceOf)
        .setIfPresent("attemptPolicy", attemptPolicy)
        .value();
}

size_t qHash(const Quiz& quiz, size_t seed)
{
    return qHash(quiz.toJson(), seed);
}

} // namespace sorvel
