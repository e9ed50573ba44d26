#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

QuizAttemptPlannedCompletion QuizAttemptPlannedCompletion::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.taskId = in.required<QString>(QStringLiteral("taskId")),
            .attemptId = in.required<QString>(QStringLiteral("attemptId")),
            .input = in.required<FinalizePlanTaskAttemptInput>(QStringLiteral("input"))};
}

QJsonValue QuizAttemptPlannedCompletion::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("taskId"), taskId)
        .set(QStringLiteral("attemptId"), attemptId)
        .set(QStringLiteral("input"), input)
        .value();
}

size_t qHash(const QuizAttemptPlannedCompletion& completion, size_t seed)
{
    return qHashMulti(seed, completion.taskId, completion.attemptId, completion.input);
}

size_t qHash(QuizImportFailureReason reason, size_t seed)
{
    return qHash(toRaw(reason), seed);
}

} // namespace sorvel
