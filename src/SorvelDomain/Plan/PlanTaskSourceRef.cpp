/*
 * Converts a task's source reference to and from JSON and hashes it, with a single field table
 * behind all three operations so that they cover the same members.
 */
#include "SorvelDomain/Plan/PlanTaskSourceRef.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Only `kind` must be present. A new member needs a row here, or it would vanish in a round trip
// and two references differing in it alone would hash alike while comparing unequal.
constexpr auto planTaskSourceRefFields = json::fields(
    json::required("kind", &PlanTaskSourceRef::kind),
    json::optional("fileHash", &PlanTaskSourceRef::fileHash),
    json::optional("topicId", &PlanTaskSourceRef::topicId),
    json::optional("sourceTitle", &PlanTaskSourceRef::sourceTitle),
    json::optional("moduleLabel", &PlanTaskSourceRef::moduleLabel),
    json::optional("headingPath", &PlanTaskSourceRef::headingPath),
    json::optional("pageStart", &PlanTaskSourceRef::pageStart),
    json::optional("pageEnd", &PlanTaskSourceRef::pageEnd),
    json::optional("coverageUnitIds", &PlanTaskSourceRef::coverageUnitIds));
} // namespace

PlanTaskSourceRef PlanTaskSourceRef::fromJson(const json::Value& value)
{
    return json::decodeFields(planTaskSourceRefFields, json::Reader(value));
}

QJsonValue PlanTaskSourceRef::toJson() const { return json::encodeFields(planTaskSourceRefFields, *this); }

size_t qHash(const PlanTaskSourceRef& r, size_t seed)
{
    return json::hashFields(planTaskSourceRefFields, r, seed);
}

} // namespace sorvel
