/*
 * Maps a planned completion to and from JSON and hashes it through one field table, and gives the
 * import failure reason a hash.
 */
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// The nested input is converted as part of this table, so its content also counts towards the
// completion's hash.
constexpr auto quizAttemptPlannedCompletionFields = json::fields(
    json::required("taskId", &QuizAttemptPlannedCompletion::taskId),
    json::required("attemptId", &QuizAttemptPlannedCompletion::attemptId),
    json::required("input", &QuizAttemptPlannedCompletion::input));
} // namespace

QuizAttemptPlannedCompletion QuizAttemptPlannedCompletion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptPlannedCompletionFields, value);
}

QJsonValue QuizAttemptPlannedCompletion::toJson() const
{
    return json::encodeFields(quizAttemptPlannedCompletionFields, *this);
}

size_t qHash(const QuizAttemptPlannedCompletion& completion, size_t seed)
{
    return json::hashFields(quizAttemptPlannedCompletionFields, completion, seed);
}

// Hashes the value toRaw gives for the reason, not the enumerator's position.
size_t qHash(QuizImportFailureReason reason, size_t seed)
{
    return qHash(toRaw(reason), seed);
}

} // namespace sorvel
