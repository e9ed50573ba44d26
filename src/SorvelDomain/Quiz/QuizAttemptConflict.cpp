#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>

namespace sorvel {

QuizAttemptConflict QuizAttemptConflict::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.state = in.required<QuizAttemptConflictState>("state"),
            .reason = in.optional<QString>("reason"),
            .currentRevision = in.optional<qint64>("currentRevision"),
            .currentCommandId = in.optional<QString>("currentCommandId"),
            .attemptResetEpoch = in.optional<qint64>("attemptResetEpoch"),
            .suppliedAttemptResetEpoch = in.optional<qint64>("suppliedAttemptResetEpoch"),
            .attempt = in.optional<QuizAttemptRecord>("attempt")};
}

QJsonValue QuizAttemptConflict::toJson() const
{
    return json::Writer()
        .set("state", state)
        .setIfPresent("reason", reason)
        .setIfPresent("currentRevision", currentRevision)
        .setIfPresent("currentCommandId", currentCommandId)
        .setIfPresent("attemptResetEpoch", attemptResetEpoch)
        .setIfPresent("suppliedAttemptResetEpoch", suppliedAttemptResetEpoch)
        .setIfPresent("attempt", attempt)
        .value();
}

QuizAttemptResetResult QuizAttemptResetResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.attempt = in.optional<QuizAttemptRecord>("attempt"),
            .answers = in.required<QList<QuizAttemptAnswerRecord>>("answers"),
            .attemptResetEpoch = in.required<qint64>("attemptResetEpoch"),
            .restartsRemaining = in.optional<qint64>("restartsRemaining")};
}

QJsonValue QuizAttemptResetResult::toJson() const
{
    return json::Writer()
        .setIfPresent("attempt", attempt)
        .set("answers", answers)
        .set("attemptResetEpoch", attemptResetEpoch)
        .setIfPresent("restartsRemaining", restartsRemaining)
        .value();
}

QuizAttemptCanonicalAdoptionError::QuizAttemptCanonicalAdoptionError(QuizAttemptCursorWriteOutcome outcome)
    : Error(QCoreApplication::translate("sorvel", "The server retained a different canonical quiz attempt.")),
      outcome_(std::move(outcome))
{
}

std::optional<QuizAttemptConflict> QuizAttemptCanonicalAdoptionError::quizAttemptConflict() const
{
    return QuizAttemptConflict{
        .state = QuizAttemptConflictState::conflict,
        .reason = outcome_.reason ? std::optional<QString>(toRaw(*outcome_.reason)) : std::nullopt,
        .currentRevision = outcome_.currentRevision,
        .currentCommandId = outcome_.attempt.lastCommandId,
        .attemptResetEpoch = outcome_.attemptResetEpoch,
        .suppliedAttemptResetEpoch = std::nullopt,
        .attempt = outcome_.attempt,
    };
}

} // namespace sorvel
