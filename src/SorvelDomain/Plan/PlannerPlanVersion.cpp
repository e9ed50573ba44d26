/*
 * Converts the plan version stamp to and from JSON and hashes it, all through one field table, so
 * the three agree on the set of fields.
 */
#include "SorvelDomain/Plan/PlannerPlanVersion.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A new member of the struct needs a row here too: the defaulted == covers it by itself, but
// without a row it is neither written nor read back nor hashed. The keys also stand in journals on
// disk, so a renamed required key would make older records fail.
constexpr auto plannerPlanVersionFields = json::fields(
    json::optional("version", &PlannerPlanVersion::version),
    json::required("subjectId", &PlannerPlanVersion::subjectId),
    json::required("date", &PlannerPlanVersion::date),
    json::required("asOf", &PlannerPlanVersion::asOf),
    json::optional("planRevision", &PlannerPlanVersion::planRevision),
    json::optional("projectionRevision", &PlannerPlanVersion::projectionRevision),
    json::optional("inputsRevision", &PlannerPlanVersion::inputsRevision),
    json::optional("artifactRevision", &PlannerPlanVersion::artifactRevision),
    json::optional("progressResetGeneration", &PlannerPlanVersion::progressResetGeneration),
    json::optional("progressResetAt", &PlannerPlanVersion::progressResetAt));
} // namespace

PlannerPlanVersion PlannerPlanVersion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerPlanVersionFields, value);
}

QJsonValue PlannerPlanVersion::toJson() const
{
    return json::encodeFields(plannerPlanVersionFields, *this);
}

size_t qHash(const PlannerPlanVersion& v, size_t seed)
{
    return json::hashFields(plannerPlanVersionFields, v, seed);
}

} // namespace sorvel
