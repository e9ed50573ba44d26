/*
 * Carries a cursor write in both directions: a command bundles the position with its base
 * revision, ids and authority, and an outcome brings back the attempt with its current revision
 * and reset epoch. Before sending, requestCursor folds the command's own values into a copy of the
 * cursor. The constructors raise negative numbers to 0, and one field table per type serves JSON
 * and hashing.
 */
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <algorithm>

namespace sorvel {

// A generation that was not observed stays nullopt and does not become 0, so the two remain
// distinct: -4 is stored as 0, nullopt as nullopt.
QuizAttemptAuthorityContext::QuizAttemptAuthorityContext(qint64 attemptResetEpoch,
                                                         std::optional<qint64> observedProgressResetGeneration)
    : attemptResetEpoch(std::max<qint64>(attemptResetEpoch, 0)),
      observedProgressResetGeneration(observedProgressResetGeneration
                                          ? std::optional<qint64>(std::max<qint64>(*observedProgressResetGeneration, 0))
                                          : std::nullopt)
{
}

namespace {
constexpr auto authorityFields = json::fields(
    json::required("attemptResetEpoch", &QuizAttemptAuthorityContext::attemptResetEpoch),
    json::optional("observedProgressResetGeneration", &QuizAttemptAuthorityContext::observedProgressResetGeneration));
} // namespace

QuizAttemptAuthorityContext QuizAttemptAuthorityContext::fromJson(const QJsonValue& value)
{
    return json::decodeFields(authorityFields, value);
}

QJsonValue QuizAttemptAuthorityContext::toJson() const
{
    return json::encodeFields(authorityFields, *this);
}

void QuizAttemptAuthorityContext::toJson(json::CompactWriter& out) const
{
    json::writeFields(authorityFields, *this, out);
}

size_t qHash(const QuizAttemptAuthorityContext& authority, size_t seed)
{
    return json::hashFields(authorityFields, authority, seed);
}

// Only the base revision is adjusted here: -1 becomes 0. The cursor is stored as passed, even if
// it already has a revision or ids of its own; requestCursor settles those later.
QuizAttemptCursorCommand::QuizAttemptCursorCommand(QuizAttemptCursor cursor, qint64 baseRevision, QString commandId,
                                                   QString clientSessionId, QuizAttemptAuthorityContext authority)
    : cursor(std::move(cursor)), baseRevision(std::max<qint64>(baseRevision, 0)), commandId(std::move(commandId)),
      clientSessionId(std::move(clientSessionId)), authority(authority)
{
}

// The command's values win over whatever the cursor held: with a cursor at baseRevision 4 in a
// command at 7, the request says 7.
QuizAttemptCursor QuizAttemptCursorCommand::requestCursor() const
{
    // Changing a copy leaves the command as it was, so it can be stored or asked for its request
    // again with the same result.
    QuizAttemptCursor request = cursor;
    request.baseRevision = baseRevision;
    request.commandId = commandId;
    request.clientSessionId = clientSessionId;
    // The cursor's observed generation is dropped from the request; the one in authority is a
    // separate value and is not touched.
    request.observedProgressResetGeneration.reset();
    return request;
}

namespace {
// All five keys are required, but the cursor may be {} since its own fields are optional. The
// cursor is written as stored, not as requestCursor would shape it, so the command's revision and
// ids stand beside it.
constexpr auto commandFields = json::fields(
    json::required("cursor", &QuizAttemptCursorCommand::cursor),
    json::required("baseRevision", &QuizAttemptCursorCommand::baseRevision),
    json::required("commandId", &QuizAttemptCursorCommand::commandId),
    json::required("clientSessionId", &QuizAttemptCursorCommand::clientSessionId),
    json::required("authority", &QuizAttemptCursorCommand::authority));
} // namespace

QuizAttemptCursorCommand QuizAttemptCursorCommand::fromJson(const QJsonValue& value)
{
    return json::decodeFields(commandFields, value);
}

QJsonValue QuizAttemptCursorCommand::toJson() const
{
    return json::encodeFields(commandFields, *this);
}

void QuizAttemptCursorCommand::toJson(json::CompactWriter& out) const
{
    json::writeFields(commandFields, *this, out);
}

size_t qHash(const QuizAttemptCursorCommand& command, size_t seed)
{
    return json::hashFields(commandFields, command, seed);
}

// Revision and epoch are raised to 0 separately, so a negative value in one does not affect the
// other.
QuizAttemptCursorWriteOutcome::QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState state, QuizAttemptRecord attempt,
                                                             qint64 currentRevision, qint64 attemptResetEpoch,
                                                             std::optional<QuizAttemptCanonicalAdoptionReason> reason)
    : state(state), attempt(std::move(attempt)), currentRevision(std::max<qint64>(currentRevision, 0)),
      attemptResetEpoch(std::max<qint64>(attemptResetEpoch, 0)), reason(reason)
{
}

namespace {
// The attempt is required whatever the state, and only the reason may be missing.
// QuizAttemptCanonicalAdoptionError relies on these members to build its conflict, including the
// last command id inside the attempt.
constexpr auto quizAttemptCursorWriteOutcomeFields = json::fields(
    json::required("state", &QuizAttemptCursorWriteOutcome::state),
    json::required("attempt", &QuizAttemptCursorWriteOutcome::attempt),
    json::required("currentRevision", &QuizAttemptCursorWriteOutcome::currentRevision),
    json::required("attemptResetEpoch", &QuizAttemptCursorWriteOutcome::attemptResetEpoch),
    json::optional("reason", &QuizAttemptCursorWriteOutcome::reason));
} // namespace

QuizAttemptCursorWriteOutcome QuizAttemptCursorWriteOutcome::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptCursorWriteOutcomeFields, value);
}

QJsonValue QuizAttemptCursorWriteOutcome::toJson() const
{
    return json::encodeFields(quizAttemptCursorWriteOutcomeFields, *this);
}

size_t qHash(const QuizAttemptCursorWriteOutcome& outcome, size_t seed)
{
    return json::hashFields(quizAttemptCursorWriteOutcomeFields, outcome, seed);
}

} // namespace sorvel
