#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto criterionFields = json::fields(
    json::required("criterionId", &LongAnswerGrade::Criterion::criterionId),
    json::optional("label", &LongAnswerGrade::Criterion::label),
    json::required("awardedPoints", &LongAnswerGrade::Criterion::awardedPoints),
    json::optional("maxPoints", &LongAnswerGrade::Criterion::maxPoints),
    json::optional("feedback", &LongAnswerGrade::Criterion::feedback));
} // namespace

LongAnswerGrade::Criterion LongAnswerGrade::Criterion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(criterionFields, value);
}

QJsonValue LongAnswerGrade::Criterion::toJson() const
{
    return json::encodeFields(criterionFields, *this);
}

namespace {
constexpr auto longAnswerGradeFields = json::fields(
    json::required("score", &LongAnswerGrade::score),
    json::lenientValue("maxScore", &LongAnswerGrade::maxScore, 1.0),
    json::optional("scoreSource", &LongAnswerGrade::scoreSource),
    json::optional("feedback", &LongAnswerGrade::feedback),
    json::optional("criteria", &LongAnswerGrade::criteria));
} // namespace

LongAnswerGrade LongAnswerGrade::fromJson(const QJsonValue& value)
{
    return json::decodeFields(longAnswerGradeFields, value);
}

QJsonValue LongAnswerGrade::toJson() const
{
    return json::encodeFields(longAnswerGradeFields, *this);
}

} // namespace sorvel
