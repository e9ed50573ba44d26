/*
 * Maps the long-answer grade and the timestamp object to and from JSON through one field table
 * each, and turns a decoded grade into its domain form.
 */
#include "SorvelData/Wire/LongAnswerGradeDTO.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto longAnswerGradeDTOFields = json::fields(
    json::required("score", &LongAnswerGradeDTO::score),
    json::optional("maxScore", &LongAnswerGradeDTO::maxScore),
    json::optional("scoreSource", &LongAnswerGradeDTO::scoreSource),
    json::optional("feedback", &LongAnswerGradeDTO::feedback),
    json::optional("criteria", &LongAnswerGradeDTO::criteria));
} // namespace

LongAnswerGradeDTO LongAnswerGradeDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(longAnswerGradeDTOFields, value);
}

QJsonValue LongAnswerGradeDTO::toJson() const
{
    return json::encodeFields(longAnswerGradeDTOFields, *this);
}

LongAnswerGrade LongAnswerGradeDTO::toDomain() const
{
    // Only an absent maximum is replaced: a score of 0.5 without one is 0.5 out of 1.0, while a
    // maximum sent as 0 stays 0.
    return {.score = score,
            .maxScore = maxScore.value_or(1.0),
            .scoreSource = scoreSource,
            .feedback = feedback,
            .criteria = criteria};
}

namespace {
// The two spellings fill separate members and are not merged. A reply with "_seconds" leaves
// seconds empty, so a reader has to look at both.
constexpr auto firestoreTimestampDTOFields = json::fields(
    json::optional("_seconds", &FirestoreTimestampDTO::_seconds),
    json::optional("_nanoseconds", &FirestoreTimestampDTO::_nanoseconds),
    json::optional("seconds", &FirestoreTimestampDTO::seconds),
    json::optional("nanoseconds", &FirestoreTimestampDTO::nanoseconds));
} // namespace

FirestoreTimestampDTO FirestoreTimestampDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(firestoreTimestampDTOFields, value);
}

QJsonValue FirestoreTimestampDTO::toJson() const
{
    return json::encodeFields(firestoreTimestampDTOFields, *this);
}

} // namespace sorvel
