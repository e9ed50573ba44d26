#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/Json.h"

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

} // namespace sorvel
