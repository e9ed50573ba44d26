#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"
#include "SorvelDomain/Quiz/QuizCompletionAvailability.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The server's record of one completed quiz: when it ended, how long it took, the quiz as it was
// taken, the attempt and its answers in the server's order. No JSON form of its own. Texts compare
// by canonical equivalence.
struct QuizCompletionResults {
    QString completionEventId;
    // The server's timestamp text.
    QString completedAt;
    std::optional<double> durationMs;
    Quiz quiz;
    QuizAttemptRecord attempt;
    QList<QuizAttemptAnswerRecord> answers;

    bool operator==(const QuizCompletionResults& other) const;
};

size_t qHash(const QuizCompletionResults& results, size_t seed = 0);

using QuizCompletionReadResult = QuizCompletionAvailability<QuizCompletionResults>;

} // namespace sorvel
