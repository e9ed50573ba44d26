#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <utility>

namespace sorvel {

struct QuizCompletionResults;

// How one question of a quiz went. Grading never gives `pending`; the attempt uses it for an answer
// the server is still marking.
enum class QuizQuestionOutcome { unanswered, pending, correct, partial, incorrect };

// Per question of a quiz, in quiz order: the credit (0 to 1) and the outcome.
struct QuizQuestionScores {
    QList<double> fractions;
    QList<QuizQuestionOutcome> outcomes;
    bool operator==(const QuizQuestionScores&) const = default;
};

// The outcome of a graded question and its raw fraction (score over a positive maximum, else the
// score itself; not held to 0...1). Choices need 0.999 to be correct; long answers 0.8, and 0.4 to
// be partly right.
std::pair<QuizQuestionOutcome, double> quizQuestionOutcome(const QuizQuestion& question, const LongAnswerGrade& grade);

// Questions without a grade are unanswered with credit 0; graded ones get their raw fraction held
// to 0...1.
QuizQuestionScores quizQuestionScoreFractions(const QList<QuizQuestion>& questions,
                                              const QHash<QString, LongAnswerGrade>& grades);

// A grade made on this device for the chosen options (exact texts), out of 1, "local". A single
// choice scores only the correct option alone; a multiple choice scores the share of correct
// options chosen less the share of wrong ones chosen, held to 0...1. A long answer scores 0.
LongAnswerGrade localChoiceGrade(const QuizQuestion& question, const QSet<QString>& chosen);

// The questions of the completion's quiz graded by the first answer record of each: the server's
// grading when it has one, else a local grade of a choice; a long answer without grading and a
// question without a record are unanswered.
QuizQuestionScores quizCompletionGrading(const QuizCompletionResults& completion);

qsizetype outcomeCount(QuizQuestionOutcome outcome, const QList<QuizQuestionOutcome>& outcomes);

} // namespace sorvel
