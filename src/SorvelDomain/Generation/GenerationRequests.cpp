/*
 * Gives the quiz request its JSON form through a single field table that reading and writing
 * share.
 */
#include "SorvelDomain/Generation/GenerationRequests.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A member left out of this table would be lost on the way through JSON, and since operator==
// compares all members, a request read back could then differ from the one that was written. The
// table's order need not follow the struct's, because each entry names its member by pointer.
constexpr auto quizGenerationRequestFields = json::fields(
    json::optional("intent", &QuizGenerationRequest::intent),
    json::optional("requestId", &QuizGenerationRequest::requestId),
    json::required("setId", &QuizGenerationRequest::setId),
    json::required("scope", &QuizGenerationRequest::scope),
    json::optional("reasoningTier", &QuizGenerationRequest::reasoningTier),
    json::optional("chosenLanguage", &QuizGenerationRequest::chosenLanguage),
    json::optional("promptInjection", &QuizGenerationRequest::promptInjection),
    json::optional("quizName", &QuizGenerationRequest::quizName),
    json::optional("questionCount", &QuizGenerationRequest::questionCount),
    json::optional("answerMode", &QuizGenerationRequest::answerMode),
    json::optional("copyVerbatim", &QuizGenerationRequest::copyVerbatim),
    json::optional("generationInstruction", &QuizGenerationRequest::generationInstruction),
    json::optional("instructionDriven", &QuizGenerationRequest::instructionDriven),
    json::optional("questionFormat", &QuizGenerationRequest::questionFormat),
    json::optional("difficulty", &QuizGenerationRequest::difficulty),
    json::optional("revealMode", &QuizGenerationRequest::revealMode),
    json::optional("grouped", &QuizGenerationRequest::grouped),
    json::optional("targetGroupSize", &QuizGenerationRequest::targetGroupSize),
    json::optional("targetCognitiveMix", &QuizGenerationRequest::targetCognitiveMix),
    json::optional("pageIndices", &QuizGenerationRequest::pageIndices));
} // namespace

// The table decides what may be missing: only "setId" and "scope" are marked as required here.
QuizGenerationRequest QuizGenerationRequest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizGenerationRequestFields, value);
}

// Uses the same table as fromJson, so renaming a key there changes both directions at once, and
// requests stored under the old key no longer match it.
QJsonValue QuizGenerationRequest::toJson() const
{
    return json::encodeFields(quizGenerationRequestFields, *this);
}

} // namespace sorvel
