/*
 * Maps the three question shares to and from JSON through one field table that also feeds the
 * hash. A share may be absent, and nothing here checks that the shares add up to 1.
 */
#include "SorvelDomain/Plan/CognitiveMix.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto cognitiveMixFields = json::fields(
    json::optional("knowledge", &CognitiveMix::knowledge),
    json::optional("understanding", &CognitiveMix::understanding),
    json::optional("thinking", &CognitiveMix::thinking));
} // namespace

CognitiveMix CognitiveMix::fromJson(const QJsonValue& value)
{
    return json::decodeFields(cognitiveMixFields, value);
}

QJsonValue CognitiveMix::toJson() const
{
    return json::encodeFields(cognitiveMixFields, *this);
}

size_t qHash(const CognitiveMix& mix, size_t seed)
{
    return json::hashFields(cognitiveMixFields, mix, seed);
}

} // namespace sorvel
