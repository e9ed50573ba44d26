#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/Json.h"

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

} // namespace sorvel
