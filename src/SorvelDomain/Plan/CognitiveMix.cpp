#include "SorvelDomain/Plan/CognitiveMix.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

CognitiveMix CognitiveMix::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.knowledge = in.optional<double>("knowledge"),
            .understanding = in.optional<double>("understanding"),
            .thinking = in.optional<double>("thinking")};
}

QJsonValue CognitiveMix::toJson() const
{
    return json::Writer()
        .setIfPresent("knowledge", knowledge)
        .setIfPresent("understanding", understanding)
        .setIfPresent("thinking", thinking)
        .value();
}

size_t qHash(const CognitiveMix& mix, size_t seed)
{
    seed = qHash(hashOptional(mix.knowledge), seed);
    seed = qHash(hashOptional(mix.understanding), seed);
    return qHash(hashOptional(mix.thinking), seed);
}

} // namespace sorvel
