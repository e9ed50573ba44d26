/*
 * Reads and writes an attempt record as one flat JSON object in which the cursor's keys share a
 * level with the record's own. Decoding takes the record's keys, then gives the cursor's decoder a
 * copy of the object without three of its keys, and finally sets the start time by a more tolerant
 * route. Encoding starts from the cursor's object and adds the record's present values to it. The
 * completion seal is a nested object with its own field table.
 */
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <cmath>
#include <limits>

namespace sorvel {

namespace {
// Only the id is required. A seal without one fails to decode here, which the record's lenient
// read turns into an absent seal instead of a failed record.
constexpr auto quizCompletionSealFields = json::fields(
    json::optional("version", &QuizCompletionSeal::version),
    json::required("id", &QuizCompletionSeal::id),
    json::optional("quizId", &QuizCompletionSeal::quizId),
    json::optional("attemptSessionId", &QuizCompletionSeal::attemptSessionId),
    json::optional("attemptResetEpoch", &QuizCompletionSeal::attemptResetEpoch),
    json::optional("sealedAt", &QuizCompletionSeal::sealedAt));
} // namespace

QuizCompletionSeal QuizCompletionSeal::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizCompletionSealFields, value);
}

QJsonValue QuizCompletionSeal::toJson() const
{
    return json::encodeFields(quizCompletionSealFields, *this);
}

size_t qHash(const QuizCompletionSeal& seal, size_t seed)
{
    return json::hashFields(quizCompletionSealFields, seal, seed);
}

namespace {

std::optional<qint64> lenientStartTime(const QJsonValue& value)
{
    // Text, booleans, null and a missing key all end here as an absent start time.
    if (!value.isDouble())
        return std::nullopt;
    // Whole numbers are tried before the conversion to double, which would round large ones such
    // as 9007199254740993.
    if (auto whole = json::wholeNumber(value))
        return whole;
    // 1500.9 becomes 1500 and -1500.9 becomes -1500.
    const double d = std::trunc(value.toDouble());
    // Converting a double outside the qint64 range is undefined behaviour, so it is ruled out
    // first. The upper bound is 2^63 and excluded, because the largest qint64 has no exact double;
    // the lower bound, -2^63, is exact and allowed.
    if (!std::isfinite(d) || d < double(std::numeric_limits<qint64>::min()) || d >= 9.2233720368547758e18)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QuizAttemptRecord QuizAttemptRecord::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // Fields are read one by one rather than through a table, so a new member must be added here,
    // in toJson and in qHash.
    QuizAttemptRecord record{
        .flashcardSetId = in.optional<QString>("flashcardSetId"),
        .quizId = in.optional<QString>("quizId"),
        .createdAt = in.optional<QString>("createdAt"),
        .updatedAt = in.optional<QString>("updatedAt"),
        .revision = in.optional<qint64>("revision"),
        .lastCommandId = in.optional<QString>("lastCommandId"),
        .attemptResetEpoch = in.optional<qint64>("attemptResetEpoch"),
        .plannerProgressResetGeneration = in.optional<qint64>("plannerProgressResetGeneration"),
        .plannerTaskId = in.optional<QString>("plannerTaskId"),
        .plannerArtifactSpecHash = in.optional<QString>("plannerArtifactSpecHash"),
        .masteryBaselineAvailable = in.optional<bool>("masteryBaselineAvailable"),
        .masteryBaselineRevisionId = in.optional<QString>("masteryBaselineRevisionId"),
        .masteryBaselineProjectionRevision = in.optional<qint64>("masteryBaselineProjectionRevision"),
        .masteryBaselineProgressResetGeneration =
            in.optional<qint64>("masteryBaselineProgressResetGeneration"),
        .masteryBaselineTopologyPublicationId =
            in.optional<QString>("masteryBaselineTopologyPublicationId"),
        .masteryTargetRevision = in.optional<qint64>("masteryTargetRevision"),
        .masteryTargetProgressResetGeneration =
            in.optional<qint64>("masteryTargetProgressResetGeneration"),
        .masteryTargetUpdatedAt = in.optional<QString>("masteryTargetUpdatedAt"),
        .masteryTargetTopologyPublicationId =
            in.optional<QString>("masteryTargetTopologyPublicationId"),
        .completionSeal = in.lenient<QuizCompletionSeal>("completionSeal"),
        .cursor = {},
    };
    // The cursor's keys, minus the two that only a cursor write carries and the lenient start time.
    QJsonObject cursorKeys = in.object();
    // The removals act on a copy, so the reader still holds the original start time for the
    // lenient read below.
    cursorKeys.remove(QStringLiteral("baseRevision"));
    cursorKeys.remove(QStringLiteral("commandId"));
    // Keeps a start time such as 12.7 or a text away from the cursor's own decoding, where it
    // could fail the whole record.
    cursorKeys.remove(QStringLiteral("startTime"));
    record.cursor = QuizAttemptCursor::fromJson(cursorKeys);
    // Has to follow the cursor assignment, which replaces the whole cursor and would wipe a start
    // time set earlier.
    record.cursor.startTime = lenientStartTime(in.raw("startTime"));
    return record;
}

QJsonValue QuizAttemptRecord::toJson() const
{
    // Works on a copy so that the record's cursor keeps both values in memory. They are lost in
    // the JSON, so a record that holds either one does not compare equal after a round trip.
    QuizAttemptCursor flat = cursor;
    flat.baseRevision.reset();
    flat.commandId.reset();
    return json::Writer(flat.toJson().toObject())
        .setIfPresent("flashcardSetId", flashcardSetId)
        .setIfPresent("quizId", quizId)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("updatedAt", updatedAt)
        .setIfPresent("revision", revision)
        .setIfPresent("lastCommandId", lastCommandId)
        .setIfPresent("attemptResetEpoch", attemptResetEpoch)
        .setIfPresent("plannerProgressResetGeneration", plannerProgressResetGeneration)
        .setIfPresent("plannerTaskId", plannerTaskId)
        .setIfPresent("plannerArtifactSpecHash", plannerArtifactSpecHash)
        .setIfPresent("masteryBaselineAvailable", masteryBaselineAvailable)
        .setIfPresent("masteryBaselineRevisionId", masteryBaselineRevisionId)
        .setIfPresent("masteryBaselineProjectionRevision", masteryBaselineProjectionRevision)
        .setIfPresent("masteryBaselineProgressResetGeneration", masteryBaselineProgressResetGeneration)
        .setIfPresent("masteryBaselineTopologyPublicationId", masteryBaselineTopologyPublicationId)
        .setIfPresent("masteryTargetRevision", masteryTargetRevision)
        .setIfPresent("masteryTargetProgressResetGeneration", masteryTargetProgressResetGeneration)
        .setIfPresent("masteryTargetUpdatedAt", masteryTargetUpdatedAt)
        .setIfPresent("masteryTargetTopologyPublicationId", masteryTargetTopologyPublicationId)
        .setIfPresent("completionSeal", completionSeal)
        .value();
}

size_t qHash(const QuizAttemptRecord& r, size_t seed)
{
    // Each batch feeds its result into the next as the seed, so every listed field affects the
    // final hash. A member left out here would still be compared by operator==: equal records
    // would keep equal hashes, but records differing only in that member would collide.
    seed = qHashMulti(seed, hashOptional(r.flashcardSetId), hashOptional(r.quizId), hashOptional(r.createdAt),
                      hashOptional(r.updatedAt), hashOptional(r.revision), hashOptional(r.lastCommandId),
                      hashOptional(r.attemptResetEpoch), hashOptional(r.plannerProgressResetGeneration),
                      hashOptional(r.plannerTaskId), hashOptional(r.plannerArtifactSpecHash));
    seed = qHashMulti(seed, hashOptional(r.masteryBaselineAvailable), hashOptional(r.masteryBaselineRevisionId),
                      hashOptional(r.masteryBaselineProjectionRevision),
                      hashOptional(r.masteryBaselineProgressResetGeneration),
                      hashOptional(r.masteryBaselineTopologyPublicationId), hashOptional(r.masteryTargetRevision),
                      hashOptional(r.masteryTargetProgressResetGeneration), hashOptional(r.masteryTargetUpdatedAt),
                      hashOptional(r.masteryTargetTopologyPublicationId), hashOptional(r.completionSeal));
    return qHash(r.cursor, seed);
}

} // namespace sorvel
