#include "SorvelDomain/Diagnostics/ClientFailureReport.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QJsonValue ClientFailureReport::toJson() const
{
    return json::Writer()
        .set("feature", feature)
        .set("route", route)
        .set("message", message)
        .set("userMessage", userMessage)
        .set("name", name)
        .set("code", code)
        .setIfPresent("status", status)
        .setIfPresent("setId", setId)
        .setIfPresent("taskId", taskId)
        .setIfPresent("quizId", quizId)
        .setIfPresent("extra", extra)
        .set("severity", severity)
        .value();
}

} // namespace sorvel
