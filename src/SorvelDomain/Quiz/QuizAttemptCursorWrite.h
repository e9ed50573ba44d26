#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/QuizAttemptCursor.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// The reset epoch and progress-reset generation an attempt write acts under, so that the server
// can refuse writes made against an attempt or a plan progress that has since been reset. Journals
// keep it in its JSON form.
struct QuizAttemptAuthorityContext {
    qint64 attemptResetEpoch = 0;
    // Absent when the client has observed none.
    std::optional<qint64> observedProgressResetGeneration;

    QuizAttemptAuthorityContext() = default;
    // Negative numbers become 0.
    QuizAttemptAuthorityContext(qint64 attemptResetEpoch, std::optional<qint64> observedProgressResetGeneration);

    // Epoch 0 and no generation: for writes with no known epoch or observed generation.
    static const QuizAttemptAuthorityContext initial;

    // Decoding keeps the numbers as sent.
    static QuizAttemptAuthorityContext fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // The same object, written straight (json::CompactWriter).
    void toJson(json::CompactWriter& out) const;
    bool operator==(const QuizAttemptAuthorityContext&) const = default;
};

inline const QuizAttemptAuthorityContext QuizAttemptAuthorityContext::initial{};

size_t qHash(const QuizAttemptAuthorityContext& authority, size_t seed = 0);

// One cursor write as the client queues it. Journals keep it in its JSON form (every key required).
struct QuizAttemptCursorCommand {
    QuizAttemptCursor cursor;
    // The attempt revision the write is based on.
    qint64 baseRevision = 0;
    // A repeated delivery of the same write carries the same id.
    QString commandId;
    QString clientSessionId;
    QuizAttemptAuthorityContext authority;

    QuizAttemptCursorCommand() = default;
    // A negative base revision becomes 0.
    QuizAttemptCursorCommand(QuizAttemptCursor cursor, qint64 baseRevision, QString commandId, QString clientSessionId,
                             QuizAttemptAuthorityContext authority);

    // The cursor a write of this command sends: the position of `cursor` with this command's base
    // revision, command id and client session id, and no observed progress-reset generation.
    QuizAttemptCursor requestCursor() const;

    // Decoding keeps the numbers as sent.
    static QuizAttemptCursorCommand fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // The same object, written straight (json::CompactWriter).
    void toJson(json::CompactWriter& out) const;
    bool operator==(const QuizAttemptCursorCommand&) const = default;
};

size_t qHash(const QuizAttemptCursorCommand& command, size_t seed = 0);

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

    QuizAttemptCursorWriteOutcome() = default;
    // Negative revisions and epochs become 0.
    QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState state, QuizAttemptRecord attempt, qint64 currentRevision,
                                  qint64 attemptResetEpoch, std::optional<QuizAttemptCanonicalAdoptionReason> reason);

    // Every key but "reason" is required; numbers are taken as they stand.
    static QuizAttemptCursorWriteOutcome fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptCursorWriteOutcome&) const = default;
};

size_t qHash(const QuizAttemptCursorWriteOutcome& outcome, size_t seed = 0);

} // namespace sorvel
