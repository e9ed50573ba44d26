/*
 * Converts the replies to starting a generation, and the record of a running job, between JSON and
 * their structs. Each type has its own field table that serves both directions, so a key is
 * spelled once for reading and writing. Only the running job is also hashed, from the same table.
 */
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// Both ids are optional, so a caller must cope with a reply that carries neither.
constexpr auto quizGenerationStartFields = json::fields(
    json::optional("quizId", &QuizGenerationStart::quizId),
    json::optional("requestId", &QuizGenerationStart::requestId));
} // namespace

QuizGenerationStart QuizGenerationStart::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizGenerationStartFields, value);
}

QJsonValue QuizGenerationStart::toJson() const
{
    return json::encodeFields(quizGenerationStartFields, *this);
}

namespace {
// The run id is required, while the channel and the key are separate optionals: having one does
// not mean having the other.
constexpr auto flashcardsGenerationStartFields = json::fields(
    json::required("runId", &FlashcardsGenerationStart::runId),
    json::optional("progressChannel", &FlashcardsGenerationStart::progressChannel),
    json::optional("progressKey", &FlashcardsGenerationStart::progressKey));
} // namespace

FlashcardsGenerationStart FlashcardsGenerationStart::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardsGenerationStartFields, value);
}

QJsonValue FlashcardsGenerationStart::toJson() const
{
    return json::encodeFields(flashcardsGenerationStartFields, *this);
}

namespace {
// The document id is the required one here and the run id is optional, the reverse of what the
// flashcards reply guarantees, so code following both kinds of run cannot rely on a run id.
constexpr auto studyGuideGenerationStartFields = json::fields(
    json::required("documentId", &StudyGuideGenerationStart::documentId),
    json::optional("runId", &StudyGuideGenerationStart::runId),
    json::optional("progressChannel", &StudyGuideGenerationStart::progressChannel),
    json::optional("progressKey", &StudyGuideGenerationStart::progressKey),
    json::optional("status", &StudyGuideGenerationStart::status));
} // namespace

StudyGuideGenerationStart StudyGuideGenerationStart::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyGuideGenerationStartFields, value);
}

QJsonValue StudyGuideGenerationStart::toJson() const
{
    return json::encodeFields(studyGuideGenerationStartFields, *this);
}

namespace {
// The chunk counts are required because progressDone and progressTotal fall back on them. With 3
// of 10 chunks and no overall counts, progress is 3 of 10; with overall counts of 40 and 200 it is
// 40 of 200. An overall count of 0 that is present is used as 0, not replaced by the chunks.
constexpr auto processingGenerationFields = json::fields(
    json::required("id", &ProcessingGeneration::id),
    json::required("flashcardSetId", &ProcessingGeneration::flashcardSetId),
    json::required("fileHash", &ProcessingGeneration::fileHash),
    json::required("fileName", &ProcessingGeneration::fileName),
    json::required("generationType", &ProcessingGeneration::generationType),
    json::required("totalChunks", &ProcessingGeneration::totalChunks),
    json::required("processedChunks", &ProcessingGeneration::processedChunks),
    json::required("startedAt", &ProcessingGeneration::startedAt),
    json::optional("generationMessage", &ProcessingGeneration::generationMessage),
    json::optional("overallDone", &ProcessingGeneration::overallDone),
    json::optional("overallTotal", &ProcessingGeneration::overallTotal));
} // namespace

ProcessingGeneration ProcessingGeneration::fromJson(const QJsonValue& value)
{
    return json::decodeFields(processingGenerationFields, value);
}

QJsonValue ProcessingGeneration::toJson() const
{
    return json::encodeFields(processingGenerationFields, *this);
}

// The progress counts are hashed along with the id, so two snapshots of one job taken at different
// progress are different keys; use the id to follow a job.
size_t qHash(const ProcessingGeneration& g, size_t seed)
{
    return json::hashFields(processingGenerationFields, g, seed);
}

} // namespace sorvel
