#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

LongAnswerGrade::Criterion LongAnswerGrade::Criterion::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.criterionId = in.required<QString>(QStringLiteral("criterionId")),
            .label = in.optional<QString>(QStringLiteral("label")),
            .awardedPoints = in.required<double>(QStringLiteral("awardedPoints")),
            .maxPoints = in.optional<double>(QStringLiteral("maxPoints")),
            .feedback = in.optional<QString>(QStringLiteral("feedback"))};
}

QJsonValue LongAnswerGrade::Criterion::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("criterionId"), criterionId)
        .setIfPresent(QStringLiteral("label"), label)
        .set(QStringLiteral("awardedPoints"), awardedPoints)
        .setIfPresent(QStringLiteral("maxPoints"), maxPoints)
        .setIfPresent(QStringLiteral("feedback"), feedback)
        .value();
}

LongAnswerGrade LongAnswerGrade::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.score = in.required<double>(QStringLiteral("score")),
            .maxScore = in.lenientValue<double>(QStringLiteral("maxScore"), 1.0),
            .scoreSource = in.optional<QString>(QStringLiteral("scoreSource")),
            .feedback = in.optional<QString>(QStringLiteral("feedback")),
            .criteria = in.optional<QList<Criterion>>(QStringLiteral("criteria"))};
}

QJsonValue LongAnswerGrade::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("score"), score)
        .set(QStringLiteral("maxScore"), maxScore)
        .setIfPresent(QStringLiteral("scoreSource"), scoreSource)
        .setIfPresent(QStringLiteral("feedback"), feedback)
        .setIfPresent(QStringLiteral("criteria"), criteria)
        .value();
}

} // namespace sorvel
