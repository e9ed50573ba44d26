#pragma once

#include "SorvelDomain/Quiz/QuizAttemptTimeAndScore.h"
#include "SorvelDomain/Quiz/QuizCompletionResults.h"

#include <QWidget>
#include <optional>

namespace sorvel {

class ThemeColor;
class ThemedText;

// What the score card shows of a completion.
struct QuizResultsScore {
    // Percent, 0 to 100.
    std::optional<double> score{};
    std::optional<qint64> durationMs{};
    qint64 correct = 0;
    qint64 partial = 0;
    qint64 wrong = 0;
    // Left unanswered: no wrong answers, but questions all the same, so the counts add up to the
    // questions asked.
    qint64 unanswered = 0;
    bool operator==(const QuizResultsScore&) const = default;

    static QuizResultsScore of(const QuizAttemptTimeAndScore& attempt);
    // The figures of the server's record of a completion.
    static QuizResultsScore of(const QuizCompletionResults& completion);
};

// The score card: the percent coloured by band (success from 80, warning from 50, else
// destructive, on the unrounded score), "Quiz complete · 2m 5s", and the counts of correct,
// partial and wrong answers, then of the questions left unanswered when there are any.
class QuizResultsSummary : public QWidget {
    Q_OBJECT
public:
    explicit QuizResultsSummary(const QuizResultsScore& score, QWidget* parent = nullptr);

    // Shows `score` in place of the one shown.
    void setScore(const QuizResultsScore& score);
    const QuizResultsScore& score() const { return score_; }

    static const ThemeColor& scoreColor(double score);
    static QString percentText(double score);
    static QString subtitle(std::optional<qint64> durationMs);
    // The line beside the card for questions left unanswered, which earned nothing but are no
    // wrong answers: "1 question left unanswered: the score counts it as 0."
    static QString unansweredText(qint64 count);

private:
    QuizResultsScore score_;
    ThemedText* title_;
    ThemedText* subtitle_;
    ThemedText* correct_;
    ThemedText* partial_;
    ThemedText* wrong_;
    QWidget* unansweredRow_;
    ThemedText* unanswered_;
};

} // namespace sorvel
