/*
 * Converts the completion receipt and the handoff receipt to and from JSON and hashes them, each
 * through a field table that its three functions share. A handoff names its completion receipt by
 * completionReceiptId, but nothing here checks the two against each other.
 */
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Only version and id are required, so a receipt with just those two reads with its other members
// absent. A new member has to be listed here to be read, written and hashed.
constexpr auto plannerCompletionReceiptFields = json::fields(
    json::required("version", &PlannerCompletionReceipt::version),
    json::required("id", &PlannerCompletionReceipt::id),
    json::optional("completedTaskId", &PlannerCompletionReceipt::completedTaskId),
    json::optional("attemptId", &PlannerCompletionReceipt::attemptId),
    json::optional("completionSpecHash", &PlannerCompletionReceipt::completionSpecHash),
    json::optional("proofId", &PlannerCompletionReceipt::proofId),
    json::optional("completedRunId", &PlannerCompletionReceipt::completedRunId),
    json::optional("progressResetGeneration", &PlannerCompletionReceipt::progressResetGeneration));
} // namespace

PlannerCompletionReceipt PlannerCompletionReceipt::fromJson(const QJsonValue& value)
{
    // The version is stored as read, with no check of its value here.
    return json::decodeFields(plannerCompletionReceiptFields, value);
}

QJsonValue PlannerCompletionReceipt::toJson() const
{
    return json::encodeFields(plannerCompletionReceiptFields, *this);
}

size_t qHash(const PlannerCompletionReceipt& r, size_t seed)
{
    return json::hashFields(plannerCompletionReceiptFields, r, seed);
}

namespace {
// Here the receipt's own id is optional while completionReceiptId and intent are required. A
// handoff may lack an id or a target task, but not the link to its completion.
constexpr auto plannerCompletionHandoffReceiptFields = json::fields(
    json::required("version", &PlannerCompletionHandoffReceipt::version),
    json::optional("id", &PlannerCompletionHandoffReceipt::id),
    json::required("completionReceiptId", &PlannerCompletionHandoffReceipt::completionReceiptId),
    json::required("intent", &PlannerCompletionHandoffReceipt::intent),
    json::optional("targetTaskId", &PlannerCompletionHandoffReceipt::targetTaskId));
} // namespace

PlannerCompletionHandoffReceipt PlannerCompletionHandoffReceipt::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerCompletionHandoffReceiptFields, value);
}

QJsonValue PlannerCompletionHandoffReceipt::toJson() const
{
    return json::encodeFields(plannerCompletionHandoffReceiptFields, *this);
}

size_t qHash(const PlannerCompletionHandoffReceipt& r, size_t seed)
{
    // Uses the same table as the JSON functions, so whatever is read and written also counts in
    // the hash.
    return json::hashFields(plannerCompletionHandoffReceiptFields, r, seed);
}

} // namespace sorvel
