#include "SorvelDomain/Diagnostics/ClientFailureReport.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto clientFailureReportFields = json::fields(
    json::required("feature", &ClientFailureReport::feature),
    json::required("route", &ClientFailureReport::route),
    json::required("message", &ClientFailureReport::message),
    json::required("userMessage", &ClientFailureReport::userMessage),
    json::required("name", &ClientFailureReport::name),
    json::required("code", &ClientFailureReport::code),
    json::optional("status", &ClientFailureReport::status),
    json::optional("setId", &ClientFailureReport::setId),
    json::optional("taskId", &ClientFailureReport::taskId),
    json::optional("quizId", &ClientFailureReport::quizId),
    json::optional("extra", &ClientFailureReport::extra),
    json::required("severity", &ClientFailureReport::severity));
} // namespace

QJsonValue ClientFailureReport::toJson() const
{
    return json::encodeFields(clientFailureReportFields, *this);
}

} // namespace sorvel
