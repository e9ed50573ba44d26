#include "SorvelDomain/Plan/PlanResults.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Plan/PlanDecoding.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlanTaskCompletionResult PlanTaskCompletionResult::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"_L1),
            .plan = in.optional<PlannerPlanVersion>("plan"_L1),
            .task = in.optional<SubjectPlanTask>("task"_L1),
            .completionReceipt = in.optional<PlannerCompletionReceipt>("completionReceipt"_L1),
            .progressResetInvalidated = in.optional<bool>("progressResetInvalidated"_L1)};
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
    const PlanDecoding::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"_L1),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"_L1),
            .progressResetAt = in.optional<QString>("progressResetAt"_L1)};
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
    const PlanDecoding::Reader in(value);
    return {.snapshot = in.optional<SubjectPlanSnapshot>("snapshot"_L1),
            .progressResetGeneration = in.optional<qint64>("progressResetGeneration"_L1),
            .progressResetAt = in.optional<QString>("progressResetAt"_L1),
            .availability = in.optional<PlanReadAvailability>("availability"_L1),
            .nextPollAfterMilliseconds = in.optional<qint64>("nextPollAfterMilliseconds"_L1)};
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
