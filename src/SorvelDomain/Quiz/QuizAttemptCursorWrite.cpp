#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"

#include "SorvelDomain/Foundation/Json.h"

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

QuizAttemptCursorWriteOutcome QuizAttemptCursorWriteOutcome::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.state = in.required<QuizAttemptCursorWriteState>("state"),
            .attempt = in.required<QuizAttemptRecord>("attempt"),
            .currentRevision = in.required<qint64>("currentRevision"),
            .attemptResetEpoch = in.required<qint64>("attemptResetEpoch"),
            .reason = in.optional<QuizAttemptCanonicalAdoptionReason>("reason")};
}

QJsonValue QuizAttemptCursorWriteOutcome::toJson() const
{
    return json::Writer()
        .set("state", state)
        .set("attempt", attempt)
        .set("currentRevision", currentRevision)
        .set("attemptResetEpoch", attemptResetEpoch)
        .setIfPresent("reason", reason)
        .value();
}

} // namespace sorvel
