#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
constexpr auto quizAttemptConflictFields = json::fields(
    json::required("state", &QuizAttemptConflict::state),
    json::optional("reason", &QuizAttemptConflict::reason),
    json::optional("currentRevision", &QuizAttemptConflict::currentRevision),
    json::optional("currentCommandId", &QuizAttemptConflict::currentCommandId),
    json::optional("attemptResetEpoch", &QuizAttemptConflict::attemptResetEpoch),
    json::optional("suppliedAttemptResetEpoch", &QuizAttemptConflict::suppliedAttemptResetEpoch),
    json::optional("attempt", &QuizAttemptConflict::attempt));
} // namespace

QuizAttemptConflict QuizAttemptConflict::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptConflictFields, value);
}

QJsonValue QuizAttemptConflict::toJson() const
{
    return json::encodeFields(quizAttemptConflictFields, *this);
}

namespace {
constexpr auto quizAttemptResetResultFields = json::fields(
    json::optional("attempt", &QuizAttemptResetResult::attempt),
    json::required("answers", &QuizAttemptResetResult::answers),
    json::required("attemptResetEpoch", &QuizAttemptResetResult::attemptResetEpoch),
    json::optional("restartsRemaining", &QuizAttemptResetResult::restartsRemaining));
} // namespace

QuizAttemptResetResult QuizAttemptResetResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptResetResultFields, value);
}

QJsonValue QuizAttemptResetResult::toJson() const
{
    return json::encodeFields(quizAttemptResetResultFields, *this);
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
