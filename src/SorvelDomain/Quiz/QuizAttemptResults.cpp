/*
 * Maps the replies to an attempt read and to an answer submission to and from JSON, each through
 * one field table that also serves hashing. The read reply can further combine its nested record
 * with its own epoch into a QuizAttemptMasteryAuthority, which then makes the judgements about
 * baseline and target.
 */
#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto quizAttemptReadResultFields = json::fields(
    json::optional("attempt", &QuizAttemptReadResult::attempt),
    json::required("answers", &QuizAttemptReadResult::answers),
    json::optional("attemptResetEpoch", &QuizAttemptReadResult::attemptResetEpoch),
    json::required("migratedLegacyProgress", &QuizAttemptReadResult::migratedLegacyProgress));
} // namespace

QuizAttemptReadResult QuizAttemptReadResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptReadResultFields, value);
}

QJsonValue QuizAttemptReadResult::toJson() const
{
    return json::encodeFields(quizAttemptReadResultFields, *this);
}

std::optional<QuizAttemptMasteryAuthority> QuizAttemptReadResult::masteryAuthority() const
{
    // An epoch in the reply is not enough on its own, since the baseline and target come from the
    // record.
    if (!attempt)
        return std::nullopt;
    // Presence decides, not size: a record epoch of 0 wins over a reply epoch of 5, which is used
    // only when the record has none.
    const std::optional<qint64> epoch = attempt->attemptResetEpoch ? attempt->attemptResetEpoch : attemptResetEpoch;
    if (!epoch)
        return std::nullopt;
    const QuizAttemptRecord& r = *attempt;
    // The arguments are matched by position and several neighbours share a type, so swapping two
    // would still compile. The constructor raises a negative epoch to 0.
    return QuizAttemptMasteryAuthority(*epoch, r.cursor.sessionId, r.updatedAt, r.masteryBaselineAvailable,
                                       r.masteryBaselineRevisionId, r.masteryBaselineProjectionRevision,
                                       r.masteryBaselineProgressResetGeneration, r.masteryBaselineTopologyPublicationId,
                                       r.masteryTargetRevision, r.masteryTargetProgressResetGeneration,
                                       r.masteryTargetUpdatedAt, r.masteryTargetTopologyPublicationId);
}

size_t qHash(const QuizAttemptReadResult& result, size_t seed)
{
    return json::hashFields(quizAttemptReadResultFields, result, seed);
}

namespace {
// A reply without an attempt still decodes and leaves that member empty.
constexpr auto quizAttemptAnswerSubmitResultFields = json::fields(
    json::required("answer", &QuizAttemptAnswerSubmitResult::answer),
    json::optional("attempt", &QuizAttemptAnswerSubmitResult::attempt));
} // namespace

QuizAttemptAnswerSubmitResult QuizAttemptAnswerSubmitResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptAnswerSubmitResultFields, value);
}

QJsonValue QuizAttemptAnswerSubmitResult::toJson() const
{
    return json::encodeFields(quizAttemptAnswerSubmitResultFields, *this);
}

size_t qHash(const QuizAttemptAnswerSubmitResult& result, size_t seed)
{
    return json::hashFields(quizAttemptAnswerSubmitResultFields, result, seed);
}

} // namespace sorvel
