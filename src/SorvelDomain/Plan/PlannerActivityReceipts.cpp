#include "SorvelDomain/Plan/PlannerActivityReceipts.h"

namespace sorvel {

namespace {

// Effort points compare numerically, so 0 and -0 must hash alike.
double normalizedZero(double value)
{
    return value == 0 ? 0.0 : value;
}

} // namespace

AssessmentActivityAdmissionInput AssessmentActivityAdmissionInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.offer = in.required<QString>("offer"),
            .operationId = in.required<QString>("operationId"),
            .quizId = in.required<QString>("quizId"),
            .includeLaunch = in.optional<bool>("includeLaunch")};
}

QJsonValue AssessmentActivityAdmissionInput::toJson() const
{
    return json::Writer()
        .set("offer", offer)
        .set("operationId", operationId)
        .set("quizId", quizId)
        .setIfPresent("includeLaunch", includeLaunch)
        .value();
}

size_t qHash(const AssessmentActivityAdmissionInput& i, size_t seed)
{
    return qHashMulti(seed, i.offer, i.operationId, i.quizId, hashOptional(i.includeLaunch));
}

PlannerActivityCompletionWire PlannerActivityCompletionWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.required<qint64>("version"),
            .id = in.required<QString>("id"),
            .runId = in.required<QString>("runId"),
            .activityId = in.required<QString>("activityId"),
            .completionSpecHash = in.required<QString>("completionSpecHash"),
            .admittedResetEpoch = in.required<qint64>("admittedResetEpoch"),
            .operationId = in.required<QString>("operationId"),
            .terminalStatus = in.required<TerminalStatus>("terminalStatus"),
            .proofId = in.required<QString>("proofId"),
            .effortEntryId = in.required<QString>("effortEntryId"),
            .effortPoints = in.required<double>("effortPoints"),
            .completedAt = in.required<QString>("completedAt")};
}

QJsonValue PlannerActivityCompletionWire::toJson() const
{
    return json::Writer()
        .set("version", version)
        .set("id", id)
        .set("runId", runId)
        .set("activityId", activityId)
        .set("completionSpecHash", completionSpecHash)
        .set("admittedResetEpoch", admittedResetEpoch)
        .set("operationId", operationId)
        .set("terminalStatus", terminalStatus)
        .set("proofId", proofId)
        .set("effortEntryId", effortEntryId)
        .set("effortPoints", effortPoints)
        .set("completedAt", completedAt)
        .value();
}

size_t qHash(const PlannerActivityCompletionWire& r, size_t seed)
{
    seed = qHashMulti(seed, r.version, r.id, r.runId, r.activityId, r.completionSpecHash, r.admittedResetEpoch,
                      r.operationId, toRaw(r.terminalStatus));
    return qHashMulti(seed, r.proofId, r.effortEntryId, normalizedZero(r.effortPoints), r.completedAt);
}

PlannerActivitySkipWire PlannerActivitySkipWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.version = in.required<qint64>("version"),
            .id = in.required<QString>("id"),
            .runId = in.required<QString>("runId"),
            .activityId = in.required<QString>("activityId"),
            .completionSpecHash = in.required<QString>("completionSpecHash"),
            .admittedResetEpoch = in.required<qint64>("admittedResetEpoch"),
            .operationId = in.required<QString>("operationId"),
            .terminalStatus = in.required<TerminalStatus>("terminalStatus"),
            .settlementId = in.required<QString>("settlementId"),
            .effortPoints = in.required<double>("effortPoints"),
            .skippedAt = in.required<QString>("skippedAt")};
}

QJsonValue PlannerActivitySkipWire::toJson() const
{
    return json::Writer()
        .set("version", version)
        .set("id", id)
        .set("runId", runId)
        .set("activityId", activityId)
        .set("completionSpecHash", completionSpecHash)
        .set("admittedResetEpoch", admittedResetEpoch)
        .set("operationId", operationId)
        .set("terminalStatus", terminalStatus)
        .set("settlementId", settlementId)
        .set("effortPoints", effortPoints)
        .set("skippedAt", skippedAt)
        .value();
}

size_t qHash(const PlannerActivitySkipWire& r, size_t seed)
{
    seed = qHashMulti(seed, r.version, r.id, r.runId, r.activityId, r.completionSpecHash, r.admittedResetEpoch,
                      r.operationId, toRaw(r.terminalStatus));
    return qHashMulti(seed, r.settlementId, normalizedZero(r.effortPoints), r.skippedAt);
}

} // namespace sorvel
