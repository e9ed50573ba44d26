#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

QuizGenerationStart QuizGenerationStart::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.quizId = in.optional<QString>("quizId"), .requestId = in.optional<QString>("requestId")};
}

QJsonValue QuizGenerationStart::toJson() const
{
    return json::Writer().setIfPresent("quizId", quizId).setIfPresent("requestId", requestId).value();
}

FlashcardsGenerationStart FlashcardsGenerationStart::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.runId = in.required<QString>("runId"),
            .progressChannel = in.optional<QString>("progressChannel"),
            .progressKey = in.optional<QString>("progressKey")};
}

QJsonValue FlashcardsGenerationStart::toJson() const
{
    return json::Writer()
        .set("runId", runId)
        .setIfPresent("progressChannel", progressChannel)
        .setIfPresent("progressKey", progressKey)
        .value();
}

StudyGuideGenerationStart StudyGuideGenerationStart::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.documentId = in.required<QString>("documentId"),
            .runId = in.optional<QString>("runId"),
            .progressChannel = in.optional<QString>("progressChannel"),
            .progressKey = in.optional<QString>("progressKey"),
            .status = in.optional<QString>("status")};
}

QJsonValue StudyGuideGenerationStart::toJson() const
{
    return json::Writer()
        .set("documentId", documentId)
        .setIfPresent("runId", runId)
        .setIfPresent("progressChannel", progressChannel)
        .setIfPresent("progressKey", progressKey)
        .setIfPresent("status", status)
        .value();
}

ProcessingGeneration ProcessingGeneration::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .flashcardSetId = in.required<QString>("flashcardSetId"),
            .fileHash = in.required<QString>("fileHash"),
            .fileName = in.required<QString>("fileName"),
            .generationType = in.required<QString>("generationType"),
            .totalChunks = in.required<qint64>("totalChunks"),
            .processedChunks = in.required<qint64>("processedChunks"),
            .startedAt = in.required<QDateTime>("startedAt"),
            .generationMessage = in.optional<QString>("generationMessage"),
            .overallDone = in.optional<qint64>("overallDone"),
            .overallTotal = in.optional<qint64>("overallTotal")};
}

QJsonValue ProcessingGeneration::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("flashcardSetId", flashcardSetId)
        .set("fileHash", fileHash)
        .set("fileName", fileName)
        .set("generationType", generationType)
        .set("totalChunks", totalChunks)
        .set("processedChunks", processedChunks)
        .set("startedAt", startedAt)
        .setIfPresent("generationMessage", generationMessage)
        .setIfPresent("overallDone", overallDone)
        .setIfPresent("overallTotal", overallTotal)
        .value();
}

size_t qHash(const ProcessingGeneration& g, size_t seed)
{
    return qHashMulti(seed, g.id, g.flashcardSetId, g.fileHash, g.fileName, g.generationType, g.totalChunks,
                      g.processedChunks, g.startedAt, hashOptional(g.generationMessage), hashOptional(g.overallDone),
                      hashOptional(g.overallTotal));
}

} // namespace sorvel
