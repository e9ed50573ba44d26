#include "SorvelDomain/Plan/PlanTaskCompletionRule.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

PlanTaskCompletionRule PlanTaskCompletionRule::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.type = in.required<QString>("type"_L1),
            .targetCount = in.optional<qint64>("targetCount"_L1),
            .minAccuracy = in.optional<double>("minAccuracy"_L1),
            .minWordCount = in.optional<qint64>("minWordCount"_L1)};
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

PlannerActivityOffer PlannerActivityOffer::fromJson(const QJsonValue& value)
{
    const PlanDecoding::Reader in(value);
    return {.state = in.required<QString>("state"_L1),
            .activityId = in.optional<QString>("activityId"_L1),
            .offer = in.optional<QString>("offer"_L1)};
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
