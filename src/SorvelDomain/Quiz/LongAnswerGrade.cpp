#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

LongAnswerGrade::Criterion LongAnswerGrade::Criterion::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.criterionId = in.required<QString>("criterionId"),
            .label = in.optional<QString>("label"),
            .awardedPoints = in.required<double>("awardedPoints"),
            .maxPoints = in.optional<double>("maxPoints"),
            .feedback = in.optional<QString>("feedback")};
}

QJsonValue LongAnswerGrade::Criterion::toJson() const
{
    return json::Writer()
        .set("criterionId", criterionId)
        .setIfPresent("label", label)
        .set("awardedPoints", awardedPoints)
        .setIfPresent("maxPoints", maxPoints)
        .setIfPresent("feedback", feedback)
        .value();
}

LongAnswerGrade LongAnswerGrade::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.score = in.required<double>("score"),
            .maxScore = in.lenientValue<double>("maxScore", 1.0),
            .scoreSource = in.optional<QString>("scoreSource"),
            .feedback = in.optional<QString>("feedback"),
            .criteria = in.optional<QList<Criterion>>("criteria")};
}

QJsonValue LongAnswerGrade::toJson() const
{
    return json::Writer()
        .set("score", score)
        .set("maxScore", maxScore)
        .setIfPresent("scoreSource", scoreSource)
        .setIfPresent("feedback", feedback)
        .setIfPresent("criteria", criteria)
        .value();
}

} // namespace sorvel
