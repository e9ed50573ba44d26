#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizAttemptReadResult QuizAttemptReadResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.attempt = in.optional<QuizAttemptRecord>("attempt"),
            .answers = in.required<QList<QuizAttemptAnswerRecord>>("answers"),
            .attemptResetEpoch = in.optional<qint64>("attemptResetEpoch"),
            .migratedLegacyProgress = in.required<bool>("migratedLegacyProgress")};
}

QJsonValue QuizAttemptReadResult::toJson() const
{
    return json::Writer()
        .setIfPresent("attempt", attempt)
        .set("answers", answers)
        .setIfPresent("attemptResetEpoch", attemptResetEpoch)
        .set("migratedLegacyProgress", migratedLegacyProgress)
        .value();
}

size_t qHash(const QuizAttemptReadResult& result, size_t seed)
{
    return qHash(result.toJson(), seed);
}

QuizAttemptAnswerSubmitResult QuizAttemptAnswerSubmitResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answer = in.required<QuizAttemptAnswerRecord>("answer"),
            .attempt = in.optional<QuizAttemptRecord>("attempt")};
}

QJsonValue QuizAttemptAnswerSubmitResult::toJson() const
{
    return json::Writer().set("answer", answer).setIfPresent("attempt", attempt).value();
}

} // namespace sorvel
