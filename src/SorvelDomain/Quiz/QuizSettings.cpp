/*
 * Converts the records nested in a quiz to and from JSON, and compares and hashes them. Each
 * record has one constexpr table that pairs JSON keys with member pointers, and its four functions
 * hand that table to the shared json helpers. Reading, writing, equality and hashing therefore
 * cover the same fields, and a new member takes part in none of them until it has a table entry.
 * The tables are constant and no other state is shared, so calls need no particular order.
 */
#include "SorvelDomain/Quiz/QuizSettings.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

namespace sorvel {

namespace {
// Just the answer mode and the question count must be present. The other members are
// std::optional, which keeps an absent key apart from a value: a missing "grouped" is nullopt, not
// false, and a missing "targetGroupSize" is not 0.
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

bool QuizSettings::operator==(const QuizSettings& other) const
{
    return json::canonicallyEqualFields(quizSettingsFields, *this, other);
}

// Must use the same table and text rule as operator==, or equal settings could land in different
// hash buckets. For example, an intent holding U+00E9 equals one holding U+0065 U+0301, so both
// have to give the same hash, which hashing the raw code units would not ensure.
size_t qHash(const QuizSettings& value, size_t seed)
{
    return json::hashCanonicalFields(quizSettingsFields, value, seed);
}

namespace {
// The table does not tie the optional keys to the mode, so a decoded "semantic" record may have no
// query and a "chapter" one no chapterId. Callers have to test each optional before reading it.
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

bool QuizGeneration::operator==(const QuizGeneration& other) const
{
    return json::canonicallyEqualFields(quizGenerationFields, *this, other);
}

size_t qHash(const QuizGeneration& value, size_t seed)
{
    return json::hashCanonicalFields(quizGenerationFields, value, seed);
}

namespace {
// The failed pages are a required list, so an import without failures still needs the key, with an
// empty list. The two id lists may be left out altogether.
constexpr auto quizImportSummaryFields = json::fields(
    json::optional("unavailableFigureIds", &QuizImportSummary::unavailableFigureIds),
    json::optional("completedRetryIds", &QuizImportSummary::completedRetryIds),
    json::required("processedPages", &QuizImportSummary::processedPages),
    json::required("failedPageIndices", &QuizImportSummary::failedPageIndices),
    json::required("missingAnswers", &QuizImportSummary::missingAnswers));
} // namespace

// The parameters put the required values first so that the two id lists can default to nullopt,
// while the initialisers follow the members' declaration order, which is the order C++ runs them
// in. Inside each initialiser the name in parentheses is the parameter, which hides the member, so
// the lists are moved from the arguments.
QuizImportSummary::QuizImportSummary(qint64 processedPages, QList<qint64> failedPageIndices, qint64 missingAnswers,
                                     std::optional<QList<QString>> completedRetryIds,
                                     std::optional<QList<QString>> unavailableFigureIds)
    : unavailableFigureIds(std::move(unavailableFigureIds)), completedRetryIds(std::move(completedRetryIds)),
      processedPages(processedPages), failedPageIndices(std::move(failedPageIndices)), missingAnswers(missingAnswers)
{
}

QuizImportSummary QuizImportSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizImportSummaryFields, value);
}

QJsonValue QuizImportSummary::toJson() const
{
    return json::encodeFields(quizImportSummaryFields, *this);
}

bool QuizImportSummary::operator==(const QuizImportSummary& other) const
{
    return json::canonicallyEqualFields(quizImportSummaryFields, *this, other);
}

size_t qHash(const QuizImportSummary& value, size_t seed)
{
    return json::hashCanonicalFields(quizImportSummaryFields, value, seed);
}

namespace {
// Lenient entries leave a field absent when its value cannot be read, where the strict tables in
// these records make the decode fail.
constexpr auto quizAttemptPolicyFields = json::fields(
    json::lenient("allowTestMode", &QuizAttemptPolicy::allowTestMode),
    json::lenient("preserveAnswerOrder", &QuizAttemptPolicy::preserveAnswerOrder));
} // namespace

QuizAttemptPolicy QuizAttemptPolicy::fromJson(const QJsonValue& value)
{
    // Null, undefined, an array or a plain text gives a policy with both fields absent, so a quiz
    // with a malformed policy can still be read.
    if (!value.isObject())
        return {};
    return json::decodeFields(quizAttemptPolicyFields, json::Reader(value.toObject()));
}

QJsonValue QuizAttemptPolicy::toJson() const
{
    // Writes from the two optionals alone, so a value that decoding could not read is not carried
    // through to the output.
    return json::encodeFields(quizAttemptPolicyFields, *this);
}

bool QuizAttemptPolicy::operator==(const QuizAttemptPolicy& other) const
{
    return json::canonicallyEqualFields(quizAttemptPolicyFields, *this, other);
}

size_t qHash(const QuizAttemptPolicy& value, size_t seed)
{
    return json::hashCanonicalFields(quizAttemptPolicyFields, value, seed);
}

namespace {
// The single key is required, so an object that names no parent fails to decode instead of giving
// an empty id.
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

bool QuizSliceLineage::operator==(const QuizSliceLineage& other) const
{
    return json::canonicallyEqualFields(quizSliceLineageFields, *this, other);
}

size_t qHash(const QuizSliceLineage& value, size_t seed)
{
    return json::hashCanonicalFields(quizSliceLineageFields, value, seed);
}

} // namespace sorvel
