#include "SorvelData/Wire/LongAnswerGradeDTO.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

LongAnswerGradeDTO LongAnswerGradeDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.score = in.required<double>(QStringLiteral("score")),
            .maxScore = in.optional<double>(QStringLiteral("maxScore")),
            .scoreSource = in.optional<QString>(QStringLiteral("scoreSource")),
            .feedback = in.optional<QString>(QStringLiteral("feedback")),
            .criteria = in.optional<QList<CriterionDTO>>(QStringLiteral("criteria"))};
}

QJsonValue LongAnswerGradeDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("score"), score)
        .setIfPresent(QStringLiteral("maxScore"), maxScore)
        .setIfPresent(QStringLiteral("scoreSource"), scoreSource)
        .setIfPresent(QStringLiteral("feedback"), feedback)
        .setIfPresent(QStringLiteral("criteria"), criteria)
        .value();
}

LongAnswerGrade LongAnswerGradeDTO::toDomain() const
{
    return {.score = score,
            .maxScore = maxScore.value_or(1.0),
            .scoreSource = scoreSource,
            .feedback = feedback,
            .criteria = criteria};
}

FirestoreTimestampDTO FirestoreTimestampDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {._seconds = in.optional<double>(QStringLiteral("_seconds")),
            ._nanoseconds = in.optional<double>(QStringLiteral("_nanoseconds")),
            .seconds = in.optional<double>(QStringLiteral("seconds")),
            .nanoseconds = in.optional<double>(QStringLiteral("nanoseconds"))};
}

QJsonValue FirestoreTimestampDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("_seconds"), _seconds)
        .setIfPresent(QStringLiteral("_nanoseconds"), _nanoseconds)
        .setIfPresent(QStringLiteral("seconds"), seconds)
        .setIfPresent(QStringLiteral("nanoseconds"), nanoseconds)
        .value();
}

} // namespace sorvel
