/*
 * Reads, writes and hashes the three plan reply records. Each record has one constexpr table
 * pairing JSON keys with members, and its fromJson and toJson both go through that table, so
 * reading and writing cannot disagree about a key. Hashing uses the same table, except for the
 * plan read result, which combines its members by hand.
 */
#include "SorvelDomain/Plan/PlanResults.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A member added to the struct needs a row here too. Without one it is neither read, written nor
// hashed, yet the defaulted operator== still compares it, so a value could differ from its own
// decoded copy.
constexpr auto planTaskCompletionResultFields = json::fields(
    json::optional("snapshot", &PlanTaskCompletionResult::snapshot),
    json::optional("plan", &PlanTaskCompletionResult::plan),
    json::optional("task", &PlanTaskCompletionResult::task),
    json::optional("completionReceipt", &PlanTaskCompletionResult::completionReceipt),
    json::optional("progressResetInvalidated", &PlanTaskCompletionResult::progressResetInvalidated));
} // namespace

PlanTaskCompletionResult PlanTaskCompletionResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskCompletionResultFields, value);
}

QJsonValue PlanTaskCompletionResult::toJson() const
{
    return json::encodeFields(planTaskCompletionResultFields, *this);
}

size_t qHash(const PlanTaskCompletionResult& r, size_t seed)
{
    return json::hashFields(planTaskCompletionResultFields, r, seed);
}

namespace {
constexpr auto planProgressResetResultFields = json::fields(
    json::optional("snapshot", &PlanProgressResetResult::snapshot),
    json::optional("progressResetGeneration", &PlanProgressResetResult::progressResetGeneration),
    json::optional("progressResetAt", &PlanProgressResetResult::progressResetAt));
} // namespace

PlanProgressResetResult PlanProgressResetResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planProgressResetResultFields, value);
}

QJsonValue PlanProgressResetResult::toJson() const
{
    return json::encodeFields(planProgressResetResultFields, *this);
}

size_t qHash(const PlanProgressResetResult& r, size_t seed)
{
    return json::hashFields(planProgressResetResultFields, r, seed);
}

namespace {
constexpr auto planSnapshotReadResultFields = json::fields(
    json::optional("snapshot", &PlanSnapshotReadResult::snapshot),
    json::optional("progressResetGeneration", &PlanSnapshotReadResult::progressResetGeneration),
    json::optional("progressResetAt", &PlanSnapshotReadResult::progressResetAt),
    json::optional("availability", &PlanSnapshotReadResult::availability),
    json::optional("nextPollAfterMilliseconds", &PlanSnapshotReadResult::nextPollAfterMilliseconds));
} // namespace

PlanSnapshotReadResult PlanSnapshotReadResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planSnapshotReadResultFields, value);
}

QJsonValue PlanSnapshotReadResult::toJson() const
{
    return json::encodeFields(planSnapshotReadResultFields, *this);
}

size_t qHash(const PlanSnapshotReadResult& r, size_t seed)
{
    // The enum is turned into its raw text first, with absent staying absent, so hashOptional is
    // given an optional QString.
    const std::optional<QString> availability = r.availability ? std::optional(toRaw(*r.availability)) : std::nullopt;
    // The members are listed by hand, so a new row in the table above does not reach this hash by
    // itself. Results that differ only in an unlisted member would collide, though equal results
    // would still hash equal.
    return qHashMulti(seed, hashOptional(r.snapshot), hashOptional(r.progressResetGeneration),
                      hashOptional(r.progressResetAt), hashOptional(availability),
                      hashOptional(r.nextPollAfterMilliseconds));
}

} // namespace sorvel
