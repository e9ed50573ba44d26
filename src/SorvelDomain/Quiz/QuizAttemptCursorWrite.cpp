#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

QuizAttemptCursor QuizAttemptCursorCommand::requestCursor() const
{
    QuizAttemptCursor request = cursor;
    request.baseRevision = baseRevision;
    request.commandId = commandId;
    request.clientSessionId = clientSessionId;
    request.observedProgressResetGeneration.reset();
    return request;
}

namespace {
constexpr auto quizAttemptCursorWriteOutcomeFields = json::fields(
    json::required("state", &QuizAttemptCursorWriteOutcome::state),
    json::required("attempt", &QuizAttemptCursorWriteOutcome::attempt),
    json::required("currentRevision", &QuizAttemptCursorWriteOutcome::currentRevision),
    json::required("attemptResetEpoch", &QuizAttemptCursorWriteOutcome::attemptResetEpoch),
    json::optional("reason", &QuizAttemptCursorWriteOutcome::reason));
} // namespace

QuizAttemptCursorWriteOutcome QuizAttemptCursorWriteOutcome::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptCursorWriteOutcomeFields, value);
}

QJsonValue QuizAttemptCursorWriteOutcome::toJson() const
{
    return json::encodeFields(quizAttemptCursorWriteOutcomeFields, *this);
}

} // namespace sorvel
