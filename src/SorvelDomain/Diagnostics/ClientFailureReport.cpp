#include "SorvelDomain/Diagnostics/ClientFailureReport.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QJsonValue ClientFailureReport::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("feature"), feature)
        .set(QStringLiteral("route"), route)
        .set(QStringLiteral("message"), message)
        .set(QStringLiteral("userMessage"), userMessage)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("code"), code)
        .setIfPresent(QStringLiteral("status"), status)
        .setIfPresent(QStringLiteral("setId"), setId)
        .setIfPresent(QStringLiteral("taskId"), taskId)
        .setIfPresent(QStringLiteral("quizId"), quizId)
        .setIfPresent(QStringLiteral("extra"), extra)
        .set(QStringLiteral("severity"), severity)
        .value();
}

} // namespace sorvel
