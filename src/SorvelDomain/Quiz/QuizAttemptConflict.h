#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QJsonValue>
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

// Ports through which any layer recognises attempt refusals in an arbitrary error.
class QuizAttemptConflictProviding {
public:
    virtual ~QuizAttemptConflictProviding() = default;
    virtual std::optional<QuizAttemptConflict> quizAttemptConflict() const = 0;
};

class QuizAttemptRestartLimitProviding {
public:
    virtual ~QuizAttemptRestartLimitProviding() = default;
    virtual std::optional<qint64> restartLimitRemaining() const = 0;
};

} // namespace sorvel
