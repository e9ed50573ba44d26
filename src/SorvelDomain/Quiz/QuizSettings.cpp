#include "SorvelDomain/Quiz/QuizSettings.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto quizSettingsFields = json::fields(
    json::required("answerMode", &QuizSettings::answerMode),
    json::required("questionCount", &QuizSettings::questionCount),
    json::optional("intent", &QuizSettings::intent),
    json::optional("copyVerbatim", &QuizSettings::copyVerbatim),
    json::optional("questionFormat", &QuizSettings::questionFormat),
    json::optional("difficulty", &QuizSettings::difficulty),
    json::optional("revealMode", &QuizSettings::revealMode),
    json::optional("grouped", &QuizSettings::grouped),
    json::optional("targetGroupSize", &QuizSettings::targetGroupSize),
    json::optional("targetCognitiveMix", &QuizSettings::targetCognitiveMix));
} // namespace

QuizSettings QuizSettings::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizSettingsFields, value);
}

QJsonValue QuizSettings::toJson() const
{
    return json::encodeFields(quizSettingsFields, *this);
}

namespace {
constexpr auto quizGenerationFields = json::fields(
    json::required("mode", &QuizGeneration::mode),
    json::optional("chapterId", &QuizGeneration::chapterId),
    json::optional("query", &QuizGeneration::query),
    json::optional("topK", &QuizGeneration::topK),
    json::optional("pageIndices", &QuizGeneration::pageIndices),
    json::optional("primaryPageIndices", &QuizGeneration::primaryPageIndices));
} // namespace

QuizGeneration QuizGeneration::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizGenerationFields, value);
}

QJsonValue QuizGeneration::toJson() const
{
    return json::encodeFields(quizGenerationFields, *this);
}

namespace {
constexpr auto quizImportSummaryFields = json::fields(
    json::optional("unavailableFigureIds", &QuizImportSummary::unavailableFigureIds),
    json::optional("completedRetryIds", &QuizImportSummary::completedRetryIds),
    json::required("processedPages", &QuizImportSummary::processedPages),
    json::required("failedPageIndices", &QuizImportSummary::failedPageIndices),
    json::required("missingAnswers", &QuizImportSummary::missingAnswers));
} // namespace

QuizImportSummary QuizImportSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizImportSummaryFields, value);
}

QJsonValue QuizImportSummary::toJson() const
{
    return json::encodeFields(quizImportSummaryFields, *this);
}

namespace {
constexpr auto quizAttemptPolicyFields = json::fields(
    json::lenient("allowTestMode", &QuizAttemptPolicy::allowTestMode),
    json::lenient("preserveAnswerOrder", &QuizAttemptPolicy::preserveAnswerOrder));
} // namespace

QuizAttemptPolicy QuizAttemptPolicy::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    return json::decodeFields(quizAttemptPolicyFields, json::Reader(value.toObject()));
}

QJsonValue QuizAttemptPolicy::toJson() const
{
    return json::encodeFields(quizAttemptPolicyFields, *this);
}

namespace {
constexpr auto quizSliceLineageFields = json::fields(
    json::required("parentQuizId", &QuizSliceLineage::parentQuizId));
} // namespace

QuizSliceLineage QuizSliceLineage::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizSliceLineageFields, value);
}

QJsonValue QuizSliceLineage::toJson() const
{
    return json::encodeFields(quizSliceLineageFields, *this);
}

} // namespace sorvel
