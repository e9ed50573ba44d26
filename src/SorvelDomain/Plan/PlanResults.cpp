#include "SorvelDomain/Plan/PlanResults.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

PlanTaskCompletionResult PlanTaskCompletionResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"),
            .plan = in.optional<PlannerPlanVersion>("plan"),
            .task = in.optional<SubjectPlanTask>("task"),
            .completionReceipt = in.optional<PlannerCompletionReceipt>("completionReceipt"),
            .progressResetInvalidated = in.optional<bool>("progressResetInvalidated")};
}

QJsonValue PlanTaskCompletionResult::toJson() const
{
    return json::Writer()
        .setIfPresent("snapshot", snapshot)
        .setIfPresent("plan", plan)
        .setIfPresent("task", task)
        .setIfPresent("completionReceipt", completionReceipt)
        .setIfPresent("progressResetInvalidated", progressResetInvalidated)
        .value();
}

size_t qHash(const PlanTaskCompletionResult& r, size_t seed)
{
    return qHashMulti(seed, hashOptional(r.snapshot), hashOptional(r.plan), hashOptional(r.task),
                      hashOptional(r.completionReceipt), hashOptional(r.progressResetInvalidated));
}

PlanProgressResetResult PlanProgressResetResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt")};
}

QJsonValue PlanProgressResetResult::toJson() const
{
    return json::Writer()
        .setIfPresent("snapshot", snapshot)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .setIfPresent("progressResetAt", progressResetAt)
        .value();
}

size_t qHash(const PlanProgressResetResult& r, size_t seed)
{
    return qHashMulti(seed, hashOptional(r.snapshot), hashOptional(r.progressResetGeneration),
                      hashOptional(r.progressResetAt));
}

PlanSnapshotReadResult PlanSnapshotReadResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"),
            .progressResetAt = in.optional<QString>("progressResetAt"),
            .availability = in.optional<PlanReadAvailability>("availability"),
            .nextPollAfterMilliseconds = in.optional<qint64>("nextPollAfterMilliseconds")};
}

QJsonValue PlanSnapshotReadResult::toJson() const
{
    return json::Writer()
        .setIfPresent("snapshot", snapshot)
        .setIfPresent("progressResetGeneration", progressResetGeneration)
        .setIfPresent("progressResetAt", progressResetAt)
        .setIfPresent("availability", availability)
        .setIfPresent("nextPollAfterMilliseconds", nextPollAfterMilliseconds)
        .value();
}

size_t qHash(const PlanSnapshotReadResult& r, size_t seed)
{
    const std::optional<QString> availability = r.availability ? std::optional(toRaw(*r.availability)) : std::nullopt;
    return qHashMulti(seed, hashOptional(r.snapshot), hashOptional(r.progressResetGeneration),
                      hashOptional(r.progressResetAt), hashOptional(availability),
                      hashOptional(r.nextPollAfterMilliseconds));
}

} // namespace sorvel
