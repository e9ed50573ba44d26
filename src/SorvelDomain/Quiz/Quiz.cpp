#include "SorvelDomain/Quiz/Quiz.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

Quiz Quiz::make(Quiz fields)
{
    if (fields.restartsRemaining && *fields.restartsRemaining < 0)
        fields.restartsRemaining = 0;
    return fields;
}

namespace {
constexpr auto quizFields = json::fields(
    json::required("id", &Quiz::id),
    json::optional("name", &Quiz::name),
    json::optional("fileHash", &Quiz::fileHash),
    json::optional("sourceSetDocumentId", &Quiz::sourceSetDocumentId),
    json::optional("generation", &Quiz::generation),
    json::required("settings", &Quiz::settings),
    json::optional("questions", &Quiz::questions),
    json::optional("questionCount", &Quiz::questionCount),
    json::optional("reasonsPending", &Quiz::reasonsPending),
    json::optional("createdAt", &Quiz::createdAt),
    json::optional("stimuli", &Quiz::stimuli),
    json::optional("questionGroups", &Quiz::questionGroups),
    json::optional("planTaskId", &Quiz::planTaskId),
    json::optional("planTaskArtifactId", &Quiz::planTaskArtifactId),
    json::optional("planTaskArtifactSpecHash", &Quiz::planTaskArtifactSpecHash),
    json::optional("planTaskKind", &Quiz::planTaskKind),
    json::optional("importRetryRequestId", &Quiz::importRetryRequestId),
    json::optional("suggestedAnswers", &Quiz::suggestedAnswers),
    json::optional("importSummary", &Quiz::importSummary),
    json::optional("generationError", &Quiz::generationError),
    json::optional("restartsRemaining", &Quiz::restartsRemaining),
    json::optional("questionSliceOf", &Quiz::questionSliceOf),
    json::optional("attemptPolicy", &Quiz::attemptPolicy));
} // namespace

Quiz Quiz::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizFields, value);
}

QJsonValue Quiz::toJson() const
{
    return json::encodeFields(quizFields, *this);
}

size_t qHash(const Quiz& quiz, size_t seed)
{
    return json::hashFields(quizFields, quiz, seed);
}

} // namespace sorvel
