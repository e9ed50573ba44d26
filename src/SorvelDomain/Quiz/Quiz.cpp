/*
 * Decodes, encodes and compares quizzes through one field table, and derives from their fields
 * whether a quiz is a practice set, may be taken in test mode or is ready. A separate pass
 * condenses a list of quizzes into question counts by file hash.
 */
#include "SorvelDomain/Quiz/Quiz.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

Quiz Quiz::make(Quiz fields)
{
    // Decoding does not pass through here, so a quiz read from JSON can still hold a negative
    // value. An absent one stays absent, which is not the same as 0.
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

bool Quiz::operator==(const Quiz& other) const
{
    return json::canonicallyEqualFields(quizFields, *this, other);
}

size_t qHash(const Quiz& quiz, size_t seed)
{
    return json::hashCanonicalFields(quizFields, quiz, seed);
}

namespace {

bool isPresentAndNotBlank(const std::optional<QString>& text)
{
    return text && !text::isBlank(*text);
}

// A string of spaces passes this test, as only absent and empty texts are turned away.
bool isPresentAndNotEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

bool Quiz::isPracticeSet() const
{
    // A stated kind ends the decision, so a quiz of another kind is no practice set even when it
    // was copied verbatim.
    if (isPresentAndNotBlank(planTaskKind))
        return *planTaskKind == QLatin1StringView("practice_set");
    // Any one of the three links is enough.
    if (isPresentAndNotBlank(planTaskId) || isPresentAndNotBlank(planTaskArtifactId)
        || isPresentAndNotBlank(planTaskArtifactSpecHash))
        return settings.copyVerbatim == true;
    return false;
}

bool Quiz::allowsTestMode() const
{
    // The inner test asks whether the policy states a rule, not what it says: a stated false bars
    // an ordinary quiz, and a stated true admits a practice set.
    if (attemptPolicy && attemptPolicy->allowTestMode)
        return *attemptPolicy->allowTestMode;
    return !isPracticeSet();
}

bool Quiz::isReady() const
{
    // Looks at the questions themselves, so a quiz with only a questionCount is not ready.
    return isPresentAndNotBlank(name) && questions && !questions->isEmpty();
}

QMap<QString, qint64> indexImportedQuizzes(const QList<Quiz>& quizzes)
{
    QMap<QString, qint64> counts;
    for (const Quiz& quiz : quizzes) {
        if (quiz.settings.intent != QLatin1StringView("import") || !isPresentAndNotEmpty(quiz.fileHash)
            || isPresentAndNotEmpty(quiz.planTaskId) || isPresentAndNotEmpty(quiz.generationError))
            continue;
        // A questionCount that is present wins even when it is 0, so such a quiz is skipped
        // although it may hold questions.
        std::optional<qint64> count = quiz.questionCount;
        if (!count && quiz.questions)
            count = quiz.questions->size();
        if (!count || *count <= 0)
            continue;
        // The subscript inserts 0 for a new hash, so it must come after the checks above to keep
        // empty entries out of the map. Counts of 12, 20 and 15 for one file leave 20.
        qint64& stored = counts[*quiz.fileHash];
        stored = std::max(stored, *count);
    }
    return counts;
}

} // namespace sorvel
