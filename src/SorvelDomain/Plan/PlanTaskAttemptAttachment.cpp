/*
 * Reads, writes and hashes the record tying a quiz attempt to a task run, using one shared table
 * of keys and members.
 */
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// With each entry required, an attachment is decoded whole or not at all. That also keeps the two
// counters unambiguous: a zero in a decoded record was sent by the server, and is not the struct's
// default standing in for a missing key.
constexpr auto planTaskAttemptAttachmentFields = json::fields(
    json::required("taskId", &PlanTaskAttemptAttachment::taskId),
    json::required("runId", &PlanTaskAttemptAttachment::runId),
    json::required("attemptId", &PlanTaskAttemptAttachment::attemptId),
    json::required("quizId", &PlanTaskAttemptAttachment::quizId),
    json::required("completionSpecHash", &PlanTaskAttemptAttachment::completionSpecHash),
    json::required("quizSpecDigest", &PlanTaskAttemptAttachment::quizSpecDigest),
    json::required("attemptSessionId", &PlanTaskAttemptAttachment::attemptSessionId),
    json::required("attemptResetEpoch", &PlanTaskAttemptAttachment::attemptResetEpoch),
    json::required("progressResetGeneration", &PlanTaskAttemptAttachment::progressResetGeneration));
} // namespace

PlanTaskAttemptAttachment PlanTaskAttemptAttachment::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskAttemptAttachmentFields, value);
}

QJsonValue PlanTaskAttemptAttachment::toJson() const
{
    return json::encodeFields(planTaskAttemptAttachmentFields, *this);
}

size_t qHash(const PlanTaskAttemptAttachment& a, size_t seed)
{
    return json::hashFields(planTaskAttemptAttachmentFields, a, seed);
}

} // namespace sorvel
