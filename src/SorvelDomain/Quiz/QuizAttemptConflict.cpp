#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>

namespace sorvel {

QuizAttemptConflict QuizAttemptConflict::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.state = in.required<QuizAttemptConflictState>(QStringLiteral("state")),
            .reason = in.optional<QString>(QStringLiteral("reason")),
            .currentRevision = in.optional<qint64>(QStringLiteral("currentRevision")),
            .currentCommandId = in.optional<QString>(QStringLiteral("currentCommandId")),
            .attemptResetEpoch = in.optional<qint64>(QStringLiteral("attemptResetEpoch")),
            .suppliedAttemptResetEpoch = in.optional<qint64>(QStringLiteral("suppliedAttemptResetEpoch")),
            .attempt = in.optional<QuizAttemptRecord>(QStringLiteral("attempt"))};
}

QJsonValue QuizAttemptConflict::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("state"), state)
        .setIfPresent(QStringLiteral("reason"), reason)
        .setIfPresent(QStringLiteral("currentRevision"), currentRevision)
        .setIfPresent(QStringLiteral("currentCommandId"), currentCommandId)
        .setIfPresent(QStringLiteral("attemptResetEpoch"), attemptResetEpoch)
        .setIfPresent(QStringLiteral("suppliedAttemptResetEpoch"), suppliedAttemptResetEpoch)
        .setIfPresent(QStringLiteral("attempt"), attempt)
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
