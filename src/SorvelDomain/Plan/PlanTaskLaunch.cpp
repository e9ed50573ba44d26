#include "SorvelDomain/Plan/PlanTaskLaunch.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

PlanTaskRunSummary PlanTaskRunSummary::fromJson(const QJsonValue& value)
{
    return {.id = json::Reader(value).optional<QString>("id")};
}

QJsonValue PlanTaskRunSummary::toJson() const
{
    return json::Writer().setIfPresent("id", id).value();
}

size_t qHash(const PlanTaskRunSummary& run, size_t seed)
{
    return qHash(hashOptional(run.id), seed);
}

PlanTaskStartError PlanTaskStartError::fromJson(const QJsonValue& value)
{
    return {.message = json::Reader(value).optional<QString>("message")};
}

QJsonValue PlanTaskStartError::toJson() const
{
    return json::Writer().setIfPresent("message", message).value();
}

size_t qHash(const PlanTaskStartError& error, size_t seed)
{
    return qHash(hashOptional(error.message), seed);
}

} // namespace sorvel
