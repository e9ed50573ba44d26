#include "SorvelDomain/Plan/PlanTaskCompletionRule.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

PlanTaskCompletionRule PlanTaskCompletionRule::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.type = in.required<QString>("type"),
            .targetCount = in.optional<qint64>("targetCount"),
            .minAccuracy = in.optional<double>("minAccuracy"),
            .minWordCount = in.optional<qint64>("minWordCount")};
}

QJsonValue PlanTaskCompletionRule::toJson() const
{
    return json::Writer()
        .set("type", type)
        .setIfPresent("targetCount", targetCount)
        .setIfPresent("minAccuracy", minAccuracy)
        .setIfPresent("minWordCount", minWordCount)
        .value();
}

size_t qHash(const PlanTaskCompletionRule& r, size_t seed)
{
    seed = qHashMulti(seed, r.type);
    seed = qHash(hashOptional(r.targetCount), seed);
    seed = qHash(hashOptional(r.minAccuracy), seed);
    return qHash(hashOptional(r.minWordCount), seed);
}

PlannerActivityOffer PlannerActivityOffer::fromJson(const json::Value& value)
{
    const json::Reader in(value);
    return {.state = in.required<QString>("state"),
            .activityId = in.optional<QString>("activityId"),
            .offer = in.optional<QString>("offer")};
}

QJsonValue PlannerActivityOffer::toJson() const
{
    return json::Writer().set("state", state).setIfPresent("activityId", activityId).setIfPresent("offer", offer).value();
}

size_t qHash(const PlannerActivityOffer& o, size_t seed)
{
    seed = qHashMulti(seed, o.state);
    seed = qHash(hashOptional(o.activityId), seed);
    return qHash(hashOptional(o.offer), seed);
}

} // namespace sorvel
