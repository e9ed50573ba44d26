#include "SorvelDomain/Plan/CognitiveMix.h"

#include "SorvelDomain/Foundation/Json.h"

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

} // namespace sorvel
