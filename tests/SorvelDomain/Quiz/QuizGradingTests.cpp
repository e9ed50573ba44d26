/*
 * Pins how picks and grades turn into scores and outcomes. A grade becomes a fraction from 0 to 1,
 * and the kind of question then decides whether that fraction counts as correct, partial or
 * incorrect. Choice questions can be graded on the spot from the picks, while a long answer needs
 * a grade handed in. The last test joins these steps over a whole completion, pairing answer
 * records with questions by id.
 */
#include "SorvelDomain/Quiz/QuizCompletionResults.h"
#include "SorvelDomain/Quiz/QuizGrading.h"

#include <gtest/gtest.h>

using namespace sorvel;
using Outcome = QuizQuestionOutcome;

namespace {

// The reason is set so that a test can see it come back as the feedback of a local grade.
QuizQuestion single(const QString& id, const QString& correct = QStringLiteral("a"))
{
    QuizQuestion::MCQSingle q;
    q.id = id;
    q.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    q.correctAnswer = correct;
    q.reason = QStringLiteral("because");
    return q;
}

QuizQuestion multiple(const QString& id, QList<QString> options, QList<QString> correct)
{
    QuizQuestion::MCQMultiple q;
    q.id = id;
    q.options = std::move(options);
    q.correctAnswers = std::move(correct);
    return q;
}

QuizQuestion longAnswer(const QString& id)
{
    QuizQuestion::LongAnswer q;
    q.id = id;
    return q;
}

// Takes the numbers as given, even 3 of 2 or -1 of 1, so any limiting seen in a test is done by
// the grading code.
LongAnswerGrade grade(double score, double maxScore)
{
    LongAnswerGrade g;
    g.score = score;
    g.maxScore = maxScore;
    return g;
}

// Leaves grading unset, so a choice question answered this way is scored from its picks.
QuizAttemptAnswerRecord answer(const QString& questionId, QList<QString> options)
{
    QuizAttemptAnswerRecord record;
    record.questionId = questionId;
    record.userAnswer = QuizAttemptUserAnswer::options(std::move(options));
    return record;
}

} // namespace

// A long answer is correct from 0.8 and partial from 0.4, while a choice question needs nearly
// full credit: 0.9995 passes but 0.998 is still partial. The cut is made on the fraction, so 8 of
// 10 counts as 0.8.
TEST(QuizGrading, ThresholdsDifferByKind)
{
    struct Case {
        bool longAnswer;
        double score, maxScore;
        Outcome outcome;
    };
    const Case cases[] = {
        {false, 0.9995, 1, Outcome::correct}, {false, 0.998, 1, Outcome::partial}, {false, 0.5, 1, Outcome::partial},
        {false, 0, 1, Outcome::incorrect},    {false, -1, 1, Outcome::incorrect},  {false, 3, 2, Outcome::correct},
        {true, 0.8, 1, Outcome::correct},     {true, 0.79, 1, Outcome::partial},   {true, 0.4, 1, Outcome::partial},
        {true, 0.39, 1, Outcome::incorrect},  {true, 8, 10, Outcome::correct},     {true, 5, 0, Outcome::correct},
        // A maximum of 0 takes the score itself as the fraction.
        {false, 1, 0, Outcome::correct},      {false, 0.5, 0, Outcome::partial},   {true, 0.5, 0, Outcome::partial},
    };
    for (const Case& c : cases) {
        const QuizQuestion question = c.longAnswer ? longAnswer(QStringLiteral("q")) : single(QStringLiteral("q"));
        EXPECT_EQ(quizQuestionOutcome(question, grade(c.score, c.maxScore)).first, c.outcome)
            << c.longAnswer << " " << c.score << "/" << c.maxScore;
    }
}

TEST(QuizGrading, CreditsAreHeldToUnitAndUngradedQuestionsAreUnanswered)
{
    const QList<QuizQuestion> questions = {single(QStringLiteral("a")), single(QStringLiteral("b")),
                                           longAnswer(QStringLiteral("c")), single(QStringLiteral("d"))};
    // Question d gets no grade on purpose: it must come out as unanswered, not incorrect, though
    // its fraction is 0 like that of b.
    const QHash<QString, LongAnswerGrade> grades = {
        {QStringLiteral("a"), grade(3, 2)}, {QStringLiteral("b"), grade(-1, 1)}, {QStringLiteral("c"), grade(6, 10)}};
    const QuizQuestionScores scores = quizQuestionScoreFractions(questions, grades);
    EXPECT_EQ(scores.fractions, (QList<double>{1, 0, 0.6, 0}));
    EXPECT_EQ(scores.outcomes, (QList<Outcome>{Outcome::correct, Outcome::incorrect, Outcome::partial, Outcome::unanswered}));
    EXPECT_EQ(outcomeCount(Outcome::partial, scores.outcomes), 1);
    EXPECT_EQ(outcomeCount(Outcome::pending, scores.outcomes), 0);
}

// With several correct answers the score is right picks less wrong picks, over the number of
// correct answers, and not below 0. Two right and one wrong of two gives (2 - 1) / 2 = 0.5; two
// wrong would give -1 and is held to 0. A single-answer question has no part credit: the right
// pick plus another scores 0.
TEST(QuizGrading, LocalChoiceGradesCountRightPicksLessWrongOnes)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c"), d = QStringLiteral("d");
    const QuizQuestion twoOfFour = multiple(QStringLiteral("m"), {a, b, c, d}, {a, b});
    const QuizQuestion allCorrect = multiple(QStringLiteral("m"), {a, b, c, d}, {a, b, c, d});
    struct Case {
        const char* name;
        QuizQuestion question;
        QSet<QString> chosen;
        double score;
    };
    const Case cases[] = {
        {"one of two right", twoOfFour, {a}, 0.5},
        {"both right", twoOfFour, {a, b}, 1},
        {"both right and one wrong", twoOfFour, {a, b, c}, 0.5},
        {"one right one wrong", twoOfFour, {a, c}, 0},
        {"only wrong ones", twoOfFour, {c, d}, 0},
        {"nothing", twoOfFour, {}, 0},
        {"all correct, three chosen", allCorrect, {a, b, c}, 0.75},
        {"single right", single(QStringLiteral("s")), {a}, 1},
        {"single right with another", single(QStringLiteral("s")), {a, b}, 0},
        {"single wrong", single(QStringLiteral("s")), {b}, 0},
        {"long answer", longAnswer(QStringLiteral("l")), {a}, 0},
    };
    for (const Case& c : cases) {
        const LongAnswerGrade g = localChoiceGrade(c.question, c.chosen);
        EXPECT_DOUBLE_EQ(g.score, c.score) << c.name;
        EXPECT_EQ(g.maxScore, 1) << c.name;
        EXPECT_FALSE(g.criteria) << c.name;
    }
    const LongAnswerGrade local = localChoiceGrade(single(QStringLiteral("s")), {a});
    EXPECT_EQ(local.scoreSource, QStringLiteral("local"));
    EXPECT_EQ(local.feedback, QStringLiteral("because"));
    // A long answer scores 0 here too, but the absent source tells that apart from a wrong pick.
    EXPECT_FALSE(localChoiceGrade(longAnswer(QStringLiteral("l")), {}).scoreSource);
}

TEST(QuizGrading, CompletionGradesByFirstRecordWithServerGradingFirst)
{
    QuizCompletionResults completion;
    completion.quiz.questions = QList<QuizQuestion>{single(QStringLiteral("s1")), single(QStringLiteral("s2")),
                                                    longAnswer(QStringLiteral("l1")), longAnswer(QStringLiteral("l2")),
                                                    single(QStringLiteral("none"))};
    QuizAttemptAnswerRecord graded = answer(QStringLiteral("s2"), {QStringLiteral("a")});
    graded.grading = grade(0, 1); // the server's word beats the locally right pick
    // No user answer is set: the grade alone decides, and 5 of 10 lies between 0.4 and 0.8, hence
    // partial.
    QuizAttemptAnswerRecord longGraded;
    longGraded.questionId = QStringLiteral("l1");
    longGraded.grading = grade(5, 10);
    QuizAttemptAnswerRecord longUngraded;
    longUngraded.questionId = QStringLiteral("l2");
    // The second record for s1 holds a wrong pick. If the last record won, the first outcome would
    // be incorrect.
    completion.answers = {answer(QStringLiteral("s1"), {QStringLiteral("a")}), graded, longGraded, longUngraded,
                          answer(QStringLiteral("s1"), {QStringLiteral("b")})};

    const QuizQuestionScores scores = quizCompletionGrading(completion);
    EXPECT_EQ(scores.outcomes, (QList<Outcome>{Outcome::correct, Outcome::incorrect, Outcome::partial,
                                               Outcome::unanswered, Outcome::unanswered}));
    EXPECT_EQ(scores.fractions, (QList<double>{1, 0, 0.5, 0, 0}));

    // Without a question list the scores are empty, even though the answers are still there.
    completion.quiz.questions.reset();
    EXPECT_EQ(quizCompletionGrading(completion), QuizQuestionScores{});
}
