/*
 * Converts a quiz launch request to and from JSON and hashes it, with all three operations driven
 * by one field table.
 */
#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A field added to the request must be listed here, or it is neither read, written nor hashed.
constexpr auto planQuizLaunchRequestFields = json::fields(
    json::optional("offeredTask", &PlanQuizLaunchRequest::offeredTask),
    json::optional("tappedAt", &PlanQuizLaunchRequest::tappedAt));
} // namespace

PlanQuizLaunchRequest PlanQuizLaunchRequest::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planQuizLaunchRequestFields, value);
}

QJsonValue PlanQuizLaunchRequest::toJson() const
{
    return json::encodeFields(planQuizLaunchRequestFields, *this);
}

size_t qHash(const PlanQuizLaunchRequest& request, size_t seed)
{
    return json::hashFields(planQuizLaunchRequestFields, request, seed);
}

} // namespace sorvel
