/*
 * Reads, writes and hashes the receipts of settled activities and the body of an assessment
 * admission. The two receipts share a settlement base, so their functions start from
 * readSettlement, writeSettlement or hashSettlement and then add the fields of their own kind. A
 * change to a base field has to be made in all three helpers to keep them in step. The admission
 * body has no such base and goes through a field table.
 */
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// Effort points compare numerically, so 0 and -0 must hash alike.
double normalizedZero(double value)
{
    // -0.0 == 0 is true, so both zeros come out as 0.0. Other values pass unchanged, such as 2.5,
    // and so does NaN, which equals nothing.
    return value == 0 ? 0.0 : value;
}

// The shared fields are read and written first, in their order.
PlannerActivitySettlement readSettlement(const json::Reader& in)
{
    // Braced initializers are evaluated left to right, so version is read first and operationId
    // last.
    return {.version = in.required<qint64>("version"),
            .id = in.required<QString>("id"),
            .runId = in.required<QString>("runId"),
            .activityId = in.required<QString>("activityId"),
            .completionSpecHash = in.required<QString>("completionSpecHash"),
            .admittedResetEpoch = in.required<qint64>("admittedResetEpoch"),
            .operationId = in.required<QString>("operationId")};
}

// Returns the open writer, not a finished value, so that each receipt can chain its own fields
// before calling value().
json::Writer writeSettlement(const PlannerActivitySettlement& s)
{
    json::Writer out;
    out.set("version", s.version)
        .set("id", s.id)
        .set("runId", s.runId)
        .set("activityId", s.activityId)
        .set("completionSpecHash", s.completionSpecHash)
        .set("admittedResetEpoch", s.admittedResetEpoch)
        .set("operationId", s.operationId);
    return out;
}

// The result serves as the seed for the receipt's own fields, which makes the base fields count in
// both receipt hashes.
size_t hashSettlement(const PlannerActivitySettlement& s, size_t seed)
{
    return qHashMulti(seed, s.version, s.id, s.runId, s.activityId, s.completionSpecHash, s.admittedResetEpoch,
                      s.operationId);
}

// includeLaunch is the only optional entry. As a std::optional<bool>, an absent flag and an
// explicit false are unequal.
constexpr auto assessmentActivityAdmissionInputFields = json::fields(
    json::required("offer", &AssessmentActivityAdmissionInput::offer),
    json::required("operationId", &AssessmentActivityAdmissionInput::operationId),
    json::required("quizId", &AssessmentActivityAdmissionInput::quizId),
    json::optional("includeLaunch", &AssessmentActivityAdmissionInput::includeLaunch));
} // namespace

AssessmentActivityAdmissionInput AssessmentActivityAdmissionInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(assessmentActivityAdmissionInputFields, value);
}

QJsonValue AssessmentActivityAdmissionInput::toJson() const
{
    return json::encodeFields(assessmentActivityAdmissionInputFields, *this);
}

size_t qHash(const AssessmentActivityAdmissionInput& i, size_t seed)
{
    return json::hashFields(assessmentActivityAdmissionInputFields, i, seed);
}

PlannerActivityCompletionWire PlannerActivityCompletionWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The braces fill the base part; the receipt's own members hold their defaults until the lines
    // below set them.
    PlannerActivityCompletionWire receipt{readSettlement(in)};
    receipt.terminalStatus = in.required<TerminalStatus>("terminalStatus");
    receipt.proofId = in.required<QString>("proofId");
    receipt.effortEntryId = in.required<QString>("effortEntryId");
    receipt.effortPoints = in.required<double>("effortPoints");
    receipt.completedAt = in.required<QString>("completedAt");
    return receipt;
}

QJsonValue PlannerActivityCompletionWire::toJson() const
{
    // Binds to the base part of this receipt, so the shared keys are set before the receipt's own.
    return writeSettlement(*this)
        .set("terminalStatus", terminalStatus)
        .set("proofId", proofId)
        .set("effortEntryId", effortEntryId)
        .set("effortPoints", effortPoints)
        .set("completedAt", completedAt)
        .value();
}

size_t qHash(const PlannerActivityCompletionWire& r, size_t seed)
{
    // The status is hashed by its raw value, and the effort goes through normalizedZero because
    // operator== treats 0 and -0 as equal.
    return qHashMulti(hashSettlement(r, seed), toRaw(r.terminalStatus), r.proofId, r.effortEntryId,
                      normalizedZero(r.effortPoints), r.completedAt);
}

PlannerActivitySkipWire PlannerActivitySkipWire::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    PlannerActivitySkipWire receipt{readSettlement(in)};
    // This status type has "skipped" as its single case and no fallback, so a receipt marked
    // "done" does not read as a skip.
    receipt.terminalStatus = in.required<TerminalStatus>("terminalStatus");
    receipt.settlementId = in.required<QString>("settlementId");
    // Kept as received: a skip with 3 points reads without complaint, and judging it is left to
    // the caller.
    receipt.effortPoints = in.required<double>("effortPoints");
    receipt.skippedAt = in.required<QString>("skippedAt");
    return receipt;
}

QJsonValue PlannerActivitySkipWire::toJson() const
{
    return writeSettlement(*this)
        .set("terminalStatus", terminalStatus)
        .set("settlementId", settlementId)
        .set("effortPoints", effortPoints)
        .set("skippedAt", skippedAt)
        .value();
}

size_t qHash(const PlannerActivitySkipWire& r, size_t seed)
{
    // Same pattern as the completion hash, with settlementId and skippedAt as this receipt's own
    // fields.
    return qHashMulti(hashSettlement(r, seed), toRaw(r.terminalStatus), r.settlementId,
                      normalizedZero(r.effortPoints), r.skippedAt);
}

} // namespace sorvel
