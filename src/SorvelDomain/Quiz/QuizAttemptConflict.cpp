/*
 * Converts attempt conflicts, restart limits, reset commands and reset results to and from JSON
 * and hashes them, with one constexpr field table per type. The constructors of the restart limit
 * and the reset result raise negative numbers to 0, whereas decoding takes numbers as they stand.
 * The canonical adoption error has no JSON form: it keeps the outcome of a cursor write and builds
 * a conflict from it on request, so that code which handles conflicts can treat it as one.
 */
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <algorithm>

namespace sorvel {

namespace {
// {"state": "conflict"} alone is enough to decode; the remaining members then stay absent.
constexpr auto quizAttemptConflictFields = json::fields(
    json::required("state", &QuizAttemptConflict::state),
    json::optional("reason", &QuizAttemptConflict::reason),
    json::optional("currentRevision", &QuizAttemptConflict::currentRevision),
    json::optional("currentCommandId", &QuizAttemptConflict::currentCommandId),
    json::optional("attemptResetEpoch", &QuizAttemptConflict::attemptResetEpoch),
    json::optional("suppliedAttemptResetEpoch", &QuizAttemptConflict::suppliedAttemptResetEpoch),
    json::optional("attempt", &QuizAttemptConflict::attempt));
} // namespace

QuizAttemptConflict QuizAttemptConflict::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptConflictFields, value);
}

QJsonValue QuizAttemptConflict::toJson() const
{
    return json::encodeFields(quizAttemptConflictFields, *this);
}

size_t qHash(const QuizAttemptConflict& conflict, size_t seed)
{
    return json::hashFields(quizAttemptConflictFields, conflict, seed);
}

QuizAttemptRestartLimit::QuizAttemptRestartLimit(qint64 restartsRemaining)
    : restartsRemaining(std::max<qint64>(restartsRemaining, 0))
{
}

namespace {
constexpr auto restartLimitFields =
    json::fields(json::required("restartsRemaining", &QuizAttemptRestartLimit::restartsRemaining));
} // namespace

QuizAttemptRestartLimit QuizAttemptRestartLimit::fromJson(const QJsonValue& value)
{
    return json::decodeFields(restartLimitFields, value);
}

QJsonValue QuizAttemptRestartLimit::toJson() const
{
    return json::encodeFields(restartLimitFields, *this);
}

size_t qHash(const QuizAttemptRestartLimit& limit, size_t seed)
{
    return json::hashFields(restartLimitFields, limit, seed);
}

namespace {
// The authority is an object with a field table of its own, so its required "attemptResetEpoch"
// must be there as well for a command to decode.
constexpr auto resetCommandFields = json::fields(
    json::required("authority", &QuizAttemptResetCommand::authority),
    json::required("resetCommandId", &QuizAttemptResetCommand::resetCommandId),
    json::optional("restartReason", &QuizAttemptResetCommand::restartReason));
} // namespace

QuizAttemptResetCommand QuizAttemptResetCommand::fromJson(const QJsonValue& value)
{
    return json::decodeFields(resetCommandFields, value);
}

QJsonValue QuizAttemptResetCommand::toJson() const
{
    return json::encodeFields(resetCommandFields, *this);
}

size_t qHash(const QuizAttemptResetCommand& command, size_t seed)
{
    return json::hashFields(resetCommandFields, command, seed);
}

// The count is tested before it is dereferenced, since reading an empty optional is undefined.
// Absent stays absent, so "no count given" is not confused with "none left": -1 becomes 0, but
// nullopt stays nullopt.
QuizAttemptResetResult::QuizAttemptResetResult(std::optional<QuizAttemptRecord> attempt,
                                               QList<QuizAttemptAnswerRecord> answers, qint64 attemptResetEpoch,
                                               std::optional<qint64> restartsRemaining)
    : attempt(std::move(attempt)), answers(std::move(answers)), attemptResetEpoch(std::max<qint64>(attemptResetEpoch, 0)),
      restartsRemaining(restartsRemaining ? std::optional<qint64>(std::max<qint64>(*restartsRemaining, 0))
                                          : std::nullopt)
{
}

namespace {
// The "answers" key must be present, yet the records inside it read leniently and fill their own
// gaps.
constexpr auto quizAttemptResetResultFields = json::fields(
    json::optional("attempt", &QuizAttemptResetResult::attempt),
    json::required("answers", &QuizAttemptResetResult::answers),
    json::required("attemptResetEpoch", &QuizAttemptResetResult::attemptResetEpoch),
    json::optional("restartsRemaining", &QuizAttemptResetResult::restartsRemaining));
} // namespace

QuizAttemptResetResult QuizAttemptResetResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptResetResultFields, value);
}

QJsonValue QuizAttemptResetResult::toJson() const
{
    return json::encodeFields(quizAttemptResetResultFields, *this);
}

size_t qHash(const QuizAttemptResetResult& result, size_t seed)
{
    return json::hashFields(quizAttemptResetResultFields, result, seed);
}

// The message is looked up when the error is built, so a translator has to be installed by then to
// take effect. The text stays a literal so that Qt's translation tools can extract it.
QuizAttemptCanonicalAdoptionError::QuizAttemptCanonicalAdoptionError(QuizAttemptCursorWriteOutcome outcome)
    : Error(QCoreApplication::translate("sorvel", "The server retained a different canonical quiz attempt.")),
      outcome_(std::move(outcome))
{
}

// Builds a new conflict on each call and never returns nullopt. The state is set to conflict
// without consulting the outcome's own state, and the supplied epoch stays absent because the
// outcome does not carry the epoch the client sent.
std::optional<QuizAttemptConflict> QuizAttemptCanonicalAdoptionError::quizAttemptConflict() const
{
    // Designated initialisers must follow the order in which QuizAttemptConflict declares its
    // members. The reason changes from an enum to its raw string, since a conflict keeps its
    // reason as free text.
    return QuizAttemptConflict{
        .state = QuizAttemptConflictState::conflict,
        .reason = outcome_.reason ? std::optional<QString>(toRaw(*outcome_.reason)) : std::nullopt,
        .currentRevision = outcome_.currentRevision,
        .currentCommandId = outcome_.attempt.lastCommandId,
        .attemptResetEpoch = outcome_.attemptResetEpoch,
        .suppliedAttemptResetEpoch = std::nullopt,
        .attempt = outcome_.attempt,
    };
}

} // namespace sorvel
