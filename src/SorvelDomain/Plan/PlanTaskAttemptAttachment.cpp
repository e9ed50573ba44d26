#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

PlanTaskAttemptAttachment PlanTaskAttemptAttachment::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.taskId = in.required<QString>("taskId"),
            .runId = in.required<QString>("runId"),
            .attemptId = in.required<QString>("attemptId"),
            .quizId = in.required<QString>("quizId"),
            .completionSpecHash = in.required<QString>("completionSpecHash"),
            .quizSpecDigest = in.required<QString>("quizSpecDigest"),
            .attemptSessionId = in.required<QString>("attemptSessionId"),
            .attemptResetEpoch = in.required<qint64>("attemptResetEpoch"),
            .progressResetGeneration = in.required<qint64>("progressResetGeneration")};
}

QJsonValue PlanTaskAttemptAttachment::toJson() const
{
    return json::Writer()
        .set("taskId", taskId)
        .set("runId", runId)
        .set("attemptId", attemptId)
        .set("quizId", quizId)
        .set("completionSpecHash", completionSpecHash)
        .set("quizSpecDigest", quizSpecDigest)
        .set("attemptSessionId", attemptSessionId)
        .set("attemptResetEpoch", attemptResetEpoch)
        .set("progressResetGeneration", progressResetGeneration)
        .value();
}

size_t qHash(const PlanTaskAttemptAttachment& a, size_t seed)
{
    return qHashMulti(seed, a.taskId, a.runId, a.attemptId, a.quizId, a.completionSpecHash, a.quizSpecDigest,
                      a.attemptSessionId, a.attemptResetEpoch, a.progressResetGeneration);
}

} // namespace sorvel
