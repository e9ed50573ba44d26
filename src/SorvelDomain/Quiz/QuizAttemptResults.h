#pragma once

#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QList>
#include <optional>

namespace sorvel {

// What an attempt read returns.
struct QuizAttemptReadResult {
    std::optional<QuizAttemptRecord> attempt;
    QList<QuizAttemptAnswerRecord> answers;
    // The reset epoch the reply states beside the record.
    std::optional<qint64> attemptResetEpoch;
    bool migratedLegacyProgress = false;

    bool operator==(const QuizAttemptReadResult&) const = default;
};

// What an answer submission returns: the stored answer and, when sent, the attempt after it.
struct QuizAttemptAnswerSubmitResult {
    QuizAttemptAnswerRecord answer;
    std::optional<QuizAttemptRecord> attempt;

    bool operator==(const QuizAttemptAnswerSubmitResult&) const = default;
};

} // namespace sorvel
