#include "SorvelDomain/Plan/PlanInputs.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

FinalizePlanTaskAttemptInput FinalizePlanTaskAttemptInput::fromJson(const QJsonValue& value)
{
    return {json::decode<QJsonObject>(value)};
}

size_t qHash(const FinalizePlanTaskAttemptInput& input, size_t seed)
{
    return qHash(input.json, seed);
}

} // namespace sorvel
