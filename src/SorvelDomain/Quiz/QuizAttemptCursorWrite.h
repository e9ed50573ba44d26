#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/QuizAttemptCursor.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QString>
#include <optional>

namespace sorvel {

// The reset epoch and progress-reset generation an attempt write acts under, so that the server
// can refuse writes made against an attempt or a plan progress that has since been reset.
struct QuizAttemptAuthorityContext {
    qint64 attemptResetEpoch = 0;
    std::optional<qint64> observedProgressResetGeneration;

    bool operator==(const QuizAttemptAuthorityContext&) const = default;
};

// One cursor write as the client queues it.
struct QuizAttemptCursorCommand {
    QuizAttemptCursor cursor;
    // The attempt revision the write is based on.
    qint64 baseRevision = 0;
    // A repeated delivery of the same write carries the same id.
    QString commandId;
    QString clientSessionId;
    QuizAttemptAuthorityContext authority;

    // The cursor a write of this command sends: the position of `cursor` with this command's base
    // revision, command id and client session id, and no observed progress-reset generation.
    QuizAttemptCursor requestCursor() const;
    bool operator==(const QuizAttemptCursorCommand&) const = default;
};

enum class QuizAttemptCursorWriteState { written, canonicalAdopted };
SORVEL_ENUM_STRINGS(QuizAttemptCursorWriteState, {QuizAttemptCursorWriteState::written, "written"},
                    {QuizAttemptCursorWriteState::canonicalAdopted, "canonical_adopted"})

enum class QuizAttemptCanonicalAdoptionReason { baseRevisionMismatch, attemptSessionMismatch };
SORVEL_ENUM_STRINGS(QuizAttemptCanonicalAdoptionReason,
                    {QuizAttemptCanonicalAdoptionReason::baseRevisionMismatch, "base-revision-mismatch"},
                    {QuizAttemptCanonicalAdoptionReason::attemptSessionMismatch, "attempt-session-mismatch"})

// The server's answer to a cursor write: written, or it kept its own attempt, which it sends back.
struct QuizAttemptCursorWriteOutcome {
    QuizAttemptCursorWriteState state = QuizAttemptCursorWriteState::written;
    QuizAttemptRecord attempt;
    qint64 currentRevision = 0;
    qint64 attemptResetEpoch = 0;
    std::optional<QuizAttemptCanonicalAdoptionReason> reason;

    // Every key but "reason" is required; numbers are taken as they stand.
    static QuizAttemptCursorWriteOutcome fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptCursorWriteOutcome&) const = default;
};

} // namespace sorvel
