#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

struct QuizCompletionResults;

// The time and score of one attempt, the same wherever the attempt is shown: its completion screen,
// the attempt opened again (from this device's progress or from the server's answers) and the
// server's record of the completion. Every view takes them from here and adds up nothing itself.
struct QuizAttemptTimeAndScore {
    // Percent, 0 to 100: the mean credit of the questions, 0 without questions.
    double scorePct = 0;
    std::optional<qint64> durationMs{};
    qint64 correct = 0;
    qint64 partial = 0;
    // Answered wrong; a question left unanswered (skipped, or open when a test's time ran out) is
    // counted apart. Both earned nothing.
    qint64 wrong = 0;
    qint64 unanswered = 0;

    // The questions in attempt order with the grades they have and the time each one took. The time
    // is `quizAttemptTimeMs` of those times: what the server keeps of an attempt is its answers, so a
    // time the device's clocks measured beside them could not be told again once the attempt is
    // read back from the server.
    static QuizAttemptTimeAndScore of(const QList<QuizQuestion>& ordered, const QMap<QString, LongAnswerGrade>& grades,
                                 const QMap<QString, qint64>& elapsedMsByQuestionId);
    // The server's record of a completion, graded by `quizCompletionGrading`; its time is the one
    // the record states (truncated; none when absent, not finite or out of range).
    static QuizAttemptTimeAndScore of(const QuizCompletionResults& completion);

    bool operator==(const QuizAttemptTimeAndScore&) const = default;
};

// The time an attempt took: the times of its answered questions added up, each held to 0...10
// minutes, so that one question left open for hours does not make the attempt hours long.
qint64 quizAttemptTimeMs(const QMap<QString, qint64>& elapsedMsByQuestionId);

} // namespace sorvel
