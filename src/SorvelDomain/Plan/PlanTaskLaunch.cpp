/*
 * Converts the run summary and the start error of a task launch to and from JSON, each through a
 * one-entry table.
 */
#include "SorvelDomain/Plan/PlanTaskLaunch.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The id is optional, so a run without one still decodes and callers must check before using it.
constexpr auto planTaskRunSummaryFields = json::fields(json::optional("id", &PlanTaskRunSummary::id));
} // namespace

PlanTaskRunSummary PlanTaskRunSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskRunSummaryFields, value);
}

QJsonValue PlanTaskRunSummary::toJson() const { return json::encodeFields(planTaskRunSummaryFields, *this); }

size_t qHash(const PlanTaskRunSummary& run, size_t seed)
{
    return json::hashFields(planTaskRunSummaryFields, run, seed);
}

namespace {
// A failed start may come without a message, which leaves the member unset and is not a decoding
// error.
constexpr auto planTaskStartErrorFields = json::fields(json::optional("message", &PlanTaskStartError::message));
} // namespace

PlanTaskStartError PlanTaskStartError::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskStartErrorFields, value);
}

QJsonValue PlanTaskStartError::toJson() const { return json::encodeFields(planTaskStartErrorFields, *this); }

size_t qHash(const PlanTaskStartError& error, size_t seed)
{
    return json::hashFields(planTaskStartErrorFields, error, seed);
}

} // namespace sorvel
