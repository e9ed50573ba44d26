/*
 * Turns per-question scores into a percentage, outcome counts and a duration, either from a live
 * attempt's questions, grades and elapsed times or from stored completion results. Both routes
 * grade first and then share one summing helper; they differ in where the duration comes from.
 */
#include "SorvelDomain/Quiz/QuizAttemptTimeAndScore.h"

#include "SorvelDomain/Quiz/QuizCompletionResults.h"
#include "SorvelDomain/Quiz/QuizGrading.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sorvel {

namespace {

// Ten minutes, the most that one question can add to the attempt's time.
constexpr qint64 longestQuestionMs = 600000;

QuizAttemptTimeAndScore timeAndScoreOf(const QuizQuestionScores& scores, std::optional<qint64> durationMs)
{
    QuizAttemptTimeAndScore result;
    const double sum = std::accumulate(scores.fractions.cbegin(), scores.fractions.cend(), 0.0);
    // The empty case avoids dividing by zero. Fractions 1, 0.5 and 0 give 50.
    result.scorePct = scores.fractions.isEmpty() ? 0.0 : sum / double(scores.fractions.size()) * 100;
    result.durationMs = durationMs;
    result.correct = outcomeCount(QuizQuestionOutcome::correct, scores.outcomes);
    result.partial = outcomeCount(QuizQuestionOutcome::partial, scores.outcomes);
    // A question left unanswered is no wrong answer: the results tell it apart in words, as the
    // answers list does.
    result.wrong = outcomeCount(QuizQuestionOutcome::incorrect, scores.outcomes);
    result.unanswered = outcomeCount(QuizQuestionOutcome::unanswered, scores.outcomes);
    return result;
}

} // namespace

qint64 quizAttemptTimeMs(const QMap<QString, qint64>& elapsedMsByQuestionId)
{
    // Times of -5, 700000 and 30000 add 0, 600000 and 30000, giving 630000.
    qint64 total = 0;
    for (const qint64 each : elapsedMsByQuestionId)
        total += std::clamp<qint64>(each, 0, longestQuestionMs);
    return total;
}

QuizAttemptTimeAndScore QuizAttemptTimeAndScore::of(const QList<QuizQuestion>& ordered, const QMap<QString, LongAnswerGrade>& grades,
                                          const QMap<QString, qint64>& elapsedMsByQuestionId)
{
    // The grading call is given a hash, so the map is copied over; its keys are unique, so no
    // grade overwrites another.
    QHash<QString, LongAnswerGrade> byId;
    for (auto it = grades.cbegin(); it != grades.cend(); ++it)
        byId.insert(it.key(), it.value());
    return timeAndScoreOf(quizQuestionScoreFractions(ordered, byId), quizAttemptTimeMs(elapsedMsByQuestionId));
}

QuizAttemptTimeAndScore QuizAttemptTimeAndScore::of(const QuizCompletionResults& completion)
{
    std::optional<qint64> durationMs;
    // The limit lies just below 2^63, so the cast fits. 1234.9 becomes 1234; NaN, infinite or
    // larger values leave the duration absent. The per-question cap is not applied here.
    if (completion.durationMs && std::isfinite(*completion.durationMs) && std::abs(*completion.durationMs) < 9.2e18)
        durationMs = qint64(std::trunc(*completion.durationMs));
    return timeAndScoreOf(quizCompletionGrading(completion), durationMs);
}

} // namespace sorvel
