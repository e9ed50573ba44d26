#include "SorvelData/Wire/LongAnswerGradeDTO.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

LongAnswerGradeDTO LongAnswerGradeDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.score = in.required<double>("score"),
            .maxScore = in.optional<double>("maxScore"),
            .scoreSource = in.optional<QString>("scoreSource"),
            .feedback = in.optional<QString>("feedback"),
            .criteria = in.optional<QList<CriterionDTO>>("criteria")};
}

QJsonValue LongAnswerGradeDTO::toJson() const
{
    return json::Writer()
        .set("score", score)
        .setIfPresent("maxScore", maxScore)
        .setIfPresent("scoreSource", scoreSource)
        .setIfPresent("feedback", feedback)
        .setIfPresent("criteria", criteria)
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
    return {._seconds = in.optional<double>("_seconds"),
            ._nanoseconds = in.optional<double>("_nanoseconds"),
            .seconds = in.optional<double>("seconds"),
            .nanoseconds = in.optional<double>("nanoseconds")};
}

QJsonValue FirestoreTimestampDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("_seconds", _seconds)
        .setIfPresent("_nanoseconds", _nanoseconds)
        .setIfPresent("seconds", seconds)
        .setIfPresent("nanoseconds", nanoseconds)
        .value();
}

} // namespace sorvel
