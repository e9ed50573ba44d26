#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

enum class QuizAttemptConflictState { conflict, restartRequired };
SORVEL_ENUM_STRINGS(QuizAttemptConflictState, {QuizAttemptConflictState::conflict, "conflict"},
                    {QuizAttemptConflictState::restartRequired, "restart_required"})

// The server refused an attempt write: the attempt moved on, or was reset elsewhere.
struct QuizAttemptConflict {
    QuizAttemptConflictState state = QuizAttemptConflictState::conflict;
    std::optional<QString> reason;
    std::optional<qint64> currentRevision;
    std::optional<QString> currentCommandId;
    std::optional<qint64> attemptResetEpoch;
    std::optional<qint64> suppliedAttemptResetEpoch;
    std::optional<QuizAttemptRecord> attempt;

    // "state" is required and must be one of the two words.
    static QuizAttemptConflict fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptConflict&) const = default;
};

size_t qHash(const QuizAttemptConflict& conflict, size_t seed = 0);

// How many restarts remain after the server refused one because the limit is reached.
struct QuizAttemptRestartLimit {
    qint64 restartsRemaining = 0;

    QuizAttemptRestartLimit() = default;
    // A negative count becomes 0.
    explicit QuizAttemptRestartLimit(qint64 restartsRemaining);

    // Decoding keeps the number as sent.
    static QuizAttemptRestartLimit fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptRestartLimit&) const = default;
};

size_t qHash(const QuizAttemptRestartLimit& limit, size_t seed = 0);

// Ports through which any layer recognises attempt refusals in an arbitrary error.
class QuizAttemptConflictProviding {
public:
    virtual ~QuizAttemptConflictProviding() = default;
    virtual std::optional<QuizAttemptConflict> quizAttemptConflict() const = 0;
};

class QuizAttemptRestartLimitProviding {
public:
    virtual ~QuizAttemptRestartLimitProviding() = default;
    virtual std::optional<QuizAttemptRestartLimit> restartLimitRemaining() const = 0;
};

enum class QuizAttemptRestartReason { userRetake };
SORVEL_ENUM_STRINGS(QuizAttemptRestartReason, {QuizAttemptRestartReason::userRetake, "user_retake"})

// A restart of a quiz attempt under the authority the client acts with. Journals keep it in its
// JSON form.
struct QuizAttemptResetCommand {
    QuizAttemptAuthorityContext authority;
    // A repeated delivery of the same reset carries the same id.
    QString resetCommandId;
    std::optional<QuizAttemptRestartReason> restartReason;

    // "authority" and "resetCommandId" are required; any reason but "user_retake" fails.
    static QuizAttemptResetCommand fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptResetCommand&) const = default;
};

size_t qHash(const QuizAttemptResetCommand& command, size_t seed = 0);

// The fresh attempt after a reset, with the epoch later writes act under.
struct QuizAttemptResetResult {
    std::optional<QuizAttemptRecord> attempt;
    QList<QuizAttemptAnswerRecord> answers;
    qint64 attemptResetEpoch = 0;
    // Absent when the server gives no count.
    std::optional<qint64> restartsRemaining;

    QuizAttemptResetResult() = default;
    // A negative epoch or count becomes 0.
    QuizAttemptResetResult(std::optional<QuizAttemptRecord> attempt, QList<QuizAttemptAnswerRecord> answers,
                           qint64 attemptResetEpoch, std::optional<qint64> restartsRemaining);

    // "answers" and "attemptResetEpoch" are required; numbers are taken as they stand.
    static QuizAttemptResetResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptResetResult&) const = default;
};

size_t qHash(const QuizAttemptResetResult& result, size_t seed = 0);

// Raised where a cursor write had to apply but the server kept its own canonical attempt; presents
// itself as a conflict built from the write's outcome.
class QuizAttemptCanonicalAdoptionError : public Error, public QuizAttemptConflictProviding {
public:
    explicit QuizAttemptCanonicalAdoptionError(QuizAttemptCursorWriteOutcome outcome);

    const QuizAttemptCursorWriteOutcome& outcome() const { return outcome_; }
    std::optional<QuizAttemptConflict> quizAttemptConflict() const override;

private:
    QuizAttemptCursorWriteOutcome outcome_;
};

} // namespace sorvel
