#include "SorvelDomain/Plan/CognitiveMix.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

namespace sorvel {

CognitiveMix CognitiveMix::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.knowledge = in.optional<double>(QStringLiteral("knowledge")),
            .understanding = in.optional<double>(QStringLiteral("understanding")),
            .thinking = in.optional<double>(QStringLiteral("thinking"))};
}

QJsonValue CognitiveMix::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("knowledge"), knowledge)
        .setIfPresent(QStringLiteral("understanding"), understanding)
        .setIfPresent(QStringLiteral("thinking"), thinking)
        .value();
}

size_t qHash(const CognitiveMix& mix, size_t seed)
{
    seed = detail::hashOptional(mix.knowledge, seed);
    seed = detail::hashOptional(mix.understanding, seed);
    return detail::hashOptional(mix.thinking, seed);
}

} // namespace sorvel
