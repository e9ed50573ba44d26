/*
 * Turns answers and grades into a credit and an outcome per question. For a completion,
 * quizCompletionGrading picks a grade from each question's answer record, making a local one for a
 * choice the server did not grade, and passes the grades to quizQuestionScoreFractions. That takes
 * each outcome from quizQuestionOutcome and holds the credit to 0...1.
 */
#include "SorvelDomain/Quiz/QuizGrading.h"

#include "SorvelDomain/Quiz/QuizCompletionResults.h"

#include <algorithm>

namespace sorvel {

namespace {

// Avoids dividing by a maximum of 0 or less: 3 out of 4 gives 0.75, while 3 out of 0 gives 3.
double rawFraction(const LongAnswerGrade& grade) { return grade.maxScore > 0 ? grade.score / grade.maxScore : grade.score; }

double clampedUnit(double value) { return std::clamp(value, 0.0, 1.0); }

} // namespace

std::pair<QuizQuestionOutcome, double> quizQuestionOutcome(const QuizQuestion& question, const LongAnswerGrade& grade)
{
    const double f = rawFraction(grade);
    if (question.isLongAnswer()) {
        if (f >= 0.8)
            return {QuizQuestionOutcome::correct, f};
        // 7 out of 10 is partial. 3 out of 10 is incorrect, yet its fraction of 0.3 is still
        // returned and counts as credit.
        return {f >= 0.4 ? QuizQuestionOutcome::partial : QuizQuestionOutcome::incorrect, f};
    }
    // The margin below 1 lets a full score count as correct even when floating-point arithmetic
    // leaves it slightly short.
    if (f >= 0.999)
        return {QuizQuestionOutcome::correct, f};
    return {f > 0 ? QuizQuestionOutcome::partial : QuizQuestionOutcome::incorrect, f};
}

QuizQuestionScores quizQuestionScoreFractions(const QList<QuizQuestion>& questions,
                                              const QHash<QString, LongAnswerGrade>& grades)
{
    QuizQuestionScores scores;
    scores.fractions.reserve(questions.size());
    scores.outcomes.reserve(questions.size());
    for (const QuizQuestion& question : questions) {
        const auto grade = grades.constFind(question.id());
        if (grade == grades.cend()) {
            // Both lists get an entry even without a grade, so that an index means the same
            // question in each. A grade of 0 takes the other path and is incorrect, not
            // unanswered.
            scores.fractions.append(0);
            scores.outcomes.append(QuizQuestionOutcome::unanswered);
            continue;
        }
        const auto [outcome, fraction] = quizQuestionOutcome(question, *grade);
        // Only the credit is clamped. The outcome was already chosen from the raw fraction.
        scores.fractions.append(clampedUnit(fraction));
        scores.outcomes.append(outcome);
    }
    return scores;
}

LongAnswerGrade localChoiceGrade(const QuizQuestion& question, const QSet<QString>& chosen)
{
    LongAnswerGrade grade;
    grade.maxScore = 1;
    if (const auto* single = question.mcqSingle()) {
        grade.score = chosen.size() == 1 && chosen.contains(single->correctAnswer) ? 1 : 0;
        grade.scoreSource = QStringLiteral("local");
        grade.feedback = single->reason;
    } else if (const auto* multiple = question.mcqMultiple()) {
        const QSet<QString> correct(multiple->correctAnswers.cbegin(), multiple->correctAnswers.cend());
        QSet<QString> wrong(multiple->options.cbegin(), multiple->options.cend());
        // An option listed as correct is removed from the wrong ones, so it cannot count on both
        // sides. A chosen text that is in neither set changes nothing.
        wrong.subtract(correct);
        const auto hits = [&chosen](const QSet<QString>& options) {
            return double(std::count_if(options.cbegin(), options.cend(),
                                        [&chosen](const QString& option) { return chosen.contains(option); }));
        };
        // With two correct and two wrong options, choosing both correct ones and one wrong one
        // gives 2/2 - 1/2 = 0.5. The minimum of 1 prevents a division by zero when either set is
        // empty.
        const double score = hits(correct) / double(std::max<qsizetype>(correct.size(), 1))
            - hits(wrong) / double(std::max<qsizetype>(wrong.size(), 1));
        grade.score = clampedUnit(score);
        grade.scoreSource = QStringLiteral("local");
        grade.feedback = multiple->reason;
    }
    return grade;
}

QuizQuestionScores quizCompletionGrading(const QuizCompletionResults& completion)
{
    const QList<QuizQuestion> questions = completion.quiz.questions.value_or(QList<QuizQuestion>{});
    QHash<QString, LongAnswerGrade> grades;
    for (const QuizQuestion& question : questions) {
        const auto record = std::find_if(completion.answers.cbegin(), completion.answers.cend(),
                                         [&question](const auto& answer) { return answer.questionId == question.id(); });
        // Without an entry in the map, the question comes out as unanswered.
        if (record == completion.answers.cend())
            continue;
        if (record->grading) {
            grades.insert(question.id(), *record->grading);
        } else if (!question.isLongAnswer()) {
            // If the record yields no values, the local grade is 0, so the question counts as
            // incorrect and not as unanswered.
            const QList<QString> values = record->userAnswer.answerValues();
            grades.insert(question.id(), localChoiceGrade(question, QSet<QString>(values.cbegin(), values.cend())));
        }
    }
    return quizQuestionScoreFractions(questions, grades);
}

qsizetype outcomeCount(QuizQuestionOutcome outcome, const QList<QuizQuestionOutcome>& outcomes)
{
    return std::count(outcomes.cbegin(), outcomes.cend(), outcome);
}

} // namespace sorvel
