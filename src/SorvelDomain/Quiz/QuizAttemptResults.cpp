#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto quizAttemptReadResultFields = json::fields(
    json::optional("attempt", &QuizAttemptReadResult::attempt),
    json::required("answers", &QuizAttemptReadResult::answers),
    json::optional("attemptResetEpoch", &QuizAttemptReadResult::attemptResetEpoch),
    json::required("migratedLegacyProgress", &QuizAttemptReadResult::migratedLegacyProgress));
} // namespace

QuizAttemptReadResult QuizAttemptReadResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptReadResultFields, value);
}

QJsonValue QuizAttemptReadResult::toJson() const
{
    return json::encodeFields(quizAttemptReadResultFields, *this);
}

size_t qHash(const QuizAttemptReadResult& result, size_t seed)
{
    return json::hashFields(quizAttemptReadResultFields, result, seed);
}

namespace {
constexpr auto quizAttemptAnswerSubmitResultFields = json::fields(
    json::required("answer", &QuizAttemptAnswerSubmitResult::answer),
    json::optional("attempt", &QuizAttemptAnswerSubmitResult::attempt));
} // namespace

QuizAttemptAnswerSubmitResult QuizAttemptAnswerSubmitResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptAnswerSubmitResultFields, value);
}

QJsonValue QuizAttemptAnswerSubmitResult::toJson() const
{
    return json::encodeFields(quizAttemptAnswerSubmitResultFields, *this);
}

} // namespace sorvel
