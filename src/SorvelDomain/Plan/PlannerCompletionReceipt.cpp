#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlannerCompletionReceipt PlannerCompletionReceipt::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.version = in.required<qint64>("version"_L1),
            .id = in.required<QString>("id"_L1),
            .completedTaskId = in.optional<QString>("completedTaskId"_L1),
            .attemptId = in.optional<QString>("attemptId"_L1),
            .completionSpecHash = in.optional<QString>("completionSpecHash"_L1),
            .proofId = in.optional<QString>("proofId"_L1),
            .completedRunId = in.optional<QString>("completedRunId"_L1),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"_L1)};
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
    const PlanDecoding::Reader in(value);
    return {.version = in.required<qint64>("version"_L1),
            .id = in.optional<QString>("id"_L1),
            .completionReceiptId = in.required<QString>("completionReceiptId"_L1),
            .intent = in.required<PlannerCompletionSuccessorIntent>("intent"_L1),
            .targetTaskId = in.optional<QString>("targetTaskId"_L1)};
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
