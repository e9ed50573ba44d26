#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

PlannerCompletionReceipt PlannerCompletionReceipt::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.required<qint64>("version"),
            .id = in.required<QString>("id"),
            .completedTaskId = in.optional<QString>("completedTaskId"),
            .attemptId = in.optional<QString>("attemptId"),
            .completionSpecHash = in.optional<QString>("completionSpecHash"),
            .proofId = in.optional<QString>("proofId"),
            .completedRunId = in.optional<QString>("completedRunId"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration")};
}

QJsonValue PlannerCompletionReceipt::toJson() const
{
    return json::Writer()
        .set("version", version)
        .set("id", id)
        .setIfPresent("completedTaskId", completedTaskId)
        .setIfPresent("attemptId", attemptId)
        .setIfPresent("completionSpecHash", completionSpecHash)
        .setIfPresent("proofId", proofId)
        .setIfPresent("completedRunId", completedRunId)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .value();
}

size_t qHash(const PlannerCompletionReceipt& r, size_t seed)
{
    return qHashMulti(seed, r.version, r.id, hashOptional(r.completedTaskId), hashOptional(r.attemptId),
                      hashOptional(r.completionSpecHash), hashOptional(r.proofId), hashOptional(r.completedRunId),
                      hashOptional(r.progressResetGeneration));
}

PlannerCompletionHandoffReceipt PlannerCompletionHandoffReceipt::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.required<qint64>("version"),
            .id = in.optional<QString>("id"),
            .completionReceiptId = in.required<QString>("completionReceiptId"),
            .intent = in.required<PlannerCompletionSuccessorIntent>("intent"),
            .targetTaskId = in.optional<QString>("targetTaskId")};
}

QJsonValue PlannerCompletionHandoffReceipt::toJson() const
{
    return json::Writer()
        .set("version", version)
        .setIfPresent("id", id)
        .set("completionReceiptId", completionReceiptId)
        .set("intent", intent)
        .setIfPresent("targetTaskId", targetTaskId)
        .value();
}

size_t qHash(const PlannerCompletionHandoffReceipt& r, size_t seed)
{
    return qHashMulti(seed, r.version, hashOptional(r.id), r.completionReceiptId, r.intent,
                      hashOptional(r.targetTaskId));
}

} // namespace sorvel
