/*
 * Checks the quiz results in two halves: the view model that reads a completion and its
 * objectives, and the static functions that turn such data into scores, texts, rows and outlines.
 * The model tests script replies, call load and wait for its completion before they look at the
 * state. The rule tests need no repository or event loop; they pass hand-built values straight in,
 * often as tables that sit on the edges between cases. Both halves run under a fixed US English
 * default locale, so number texts do not depend on the machine.
 */
#include "QuizzesFakes.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsAnswers.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsGradingFeedback.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsSummary.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsViewModel.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using Status = QuizCompletionObjectives::Status;

namespace {

QuizQuestion::LongAnswer longAnswer(const QString& id)
{
    QuizQuestion::LongAnswer question;
    question.id = id;
    return question;
}

const QuizCompletionReference reference{QStringLiteral("set-1"), QStringLiteral("event-1")};

// Carries the event id of the reference the models are built with, so the reply matches what was
// asked for. The name is the only part that varies, and tests use it to tell two replies apart.
QuizCompletionResults completion(const QString& name)
{
    QuizCompletionResults results;
    results.completionEventId = reference.completionEventId;
    results.completedAt = QStringLiteral("2026-09-10T12:00:00Z");
    results.quiz.id = QStringLiteral("quiz");
    results.quiz.name = name;
    return results;
}

// Makes objectives "lo0", "lo1" and so on, as many as asked for, and none for 0. Current and
// baseline progress stay unset; a test that needs mastery values adds them.
QuizCompletionObjectives objectives(Status status, qsizetype assessed)
{
    QuizCompletionObjectives o;
    o.status = status;
    for (qsizetype i = 0; i < assessed; ++i)
        o.assessed.append({.loId = QStringLiteral("lo%1").arg(i), .text = QStringLiteral("Objective %1").arg(i)});
    return o;
}

class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        // The default locale holds for the whole process, so it is set before each test and the
        // system's locale is put back afterwards; otherwise it would leak into other tests in the
        // same binary.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

using QuizResultsModel = EnglishLocale;
using QuizResultsRules = EnglishLocale;

// Blocks until the load's completion has run. A failed assertion leaves only this helper, so the
// caller's own checks still run.
void loadAndWait(QuizResultsViewModel& model)
{
    bool done = false;
    model.load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
}

} // namespace

TEST_F(QuizResultsModel, OnlyTheLatestOfOverlappingReadsApplies)
{
    auto repository = std::make_shared<ScriptedQuizzesRepository>();
    std::promise<void> releaseFirst;
    std::promise<void> releaseSecond;
    repository->completions = {
        {QuizCompletionReadResult::available(completion(QStringLiteral("first"))), releaseFirst.get_future().share()},
        {QuizCompletionReadResult::available(completion(QStringLiteral("second"))), releaseSecond.get_future().share()}};
    repository->objectives = {{QuizCompletionObjectivesResult::available(objectives(Status::settled, 1))}};
    QuizResultsViewModel model(repository, reference);
    // The model counts as loading before the first load is even called, so there is no moment at
    // which it looks finished and empty.
    EXPECT_TRUE(model.isLoading());
    EXPECT_EQ(model.generation(), 0);

    bool firstDone = false, secondDone = false;
    model.load([&] { firstDone = true; });
    // The replies are handed out in call order: the first load must have taken the first one.
    ASSERT_TRUE(processEventsUntil([&] { return repository->completionCalls.load() == 1; }));
    model.load([&] { secondDone = true; });
    // The number goes up with each load and at once, before any reply: 0 after construction, 2
    // after the second call, while both reads are still held.
    EXPECT_EQ(model.generation(), 2);
    releaseSecond.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return secondDone; }));
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->quiz.name, "second");
    EXPECT_TRUE(model.objectives());
    releaseFirst.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return firstDone; }));
    // The first load has finished and called back, but its result came after a newer one and is
    // thrown away.
    EXPECT_EQ(model.result()->quiz.name, "second");
    EXPECT_FALSE(model.isLoading());
}

TEST_F(QuizResultsModel, UnavailableIsNotAFailure)
{
    struct Case {
        const char* name;
        HeldReply<QuizCompletionReadResult> completion;
        HeldReply<QuizCompletionObjectivesResult> objectives;
        bool unavailable, hasResult, failed, hasObjectives;
    };
    const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
    // An unavailable answer from either read makes the whole page unavailable, even when the
    // completion itself was read. A failed completion read gives the error message. A failed
    // objectives read costs only the objectives: the result stays and no results error is shown.
    const Case cases[] = {
        {"completion unavailable", {QuizCompletionReadResult::unavailable()}, {failure}, true, false, false, false},
        {"objectives unavailable", {QuizCompletionReadResult::available(completion(QStringLiteral("q")))},
         {QuizCompletionObjectivesResult::unavailable()}, true, false, false, false},
        {"completion failed", {failure}, {failure}, false, false, true, false},
        {"objectives failed", {QuizCompletionReadResult::available(completion(QStringLiteral("q")))}, {failure},
         false, true, false, false},
        {"both read", {QuizCompletionReadResult::available(completion(QStringLiteral("q")))},
         {QuizCompletionObjectivesResult::available(objectives(Status::pending, 0))}, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A repository and model for each case, so no reply or state is left over from the case
        // before.
        auto repository = std::make_shared<ScriptedQuizzesRepository>();
        repository->completions = {c.completion};
        repository->objectives = {c.objectives};
        QuizResultsViewModel model(repository, reference);
        loadAndWait(model);
        EXPECT_EQ(model.isUnavailable(), c.unavailable);
        EXPECT_EQ(model.result().has_value(), c.hasResult);
        EXPECT_EQ(model.errorMessage() == QStringLiteral("Results could not be loaded."), c.failed);
        EXPECT_EQ(model.objectives().has_value(), c.hasObjectives);
        EXPECT_FALSE(model.isLoading());
        EXPECT_FALSE(model.objectivesLoading());
    }
}

TEST_F(QuizResultsRules, ScoreCardValues)
{
    QuizCompletionResults results = completion(QStringLiteral("q"));
    // No questions at all: the score is 0 and not the outcome of a division by zero, every count
    // is 0 and there is no duration.
    EXPECT_EQ(QuizResultsScore::of(results), (QuizResultsScore{.score = 0.0}));

    QuizQuestion::MCQSingle right;
    right.id = QStringLiteral("a");
    right.options = {"x", "y"};
    right.correctAnswer = QStringLiteral("x");
    QuizQuestion::MCQSingle wrong = right;
    wrong.id = QStringLiteral("b");
    results.quiz.questions = QList<QuizQuestion>{right, wrong, longAnswer("c"), longAnswer("d")};
    QuizAttemptAnswerRecord graded;
    graded.questionId = QStringLiteral("c");
    // Half of the possible points: this counts as partial and adds 0.5 of a question to the score.
    graded.grading = LongAnswerGrade{.score = 5, .maxScore = 10};
    results.answers = {QuizAttemptAnswerRecord{.questionId = "a", .userAnswer = QuizAttemptUserAnswer::options({"x"})},
                       QuizAttemptAnswerRecord{.questionId = "b", .userAnswer = QuizAttemptUserAnswer::options({"y"})},
                       graded};
    // Fractions are cut towards zero, so 1500.9 gives 1500 and -2.5 gives -2. Infinity and 1e30 do
    // not fit a 64-bit integer and give no duration; converting them directly would be undefined.
    const std::pair<std::optional<double>, std::optional<qint64>> durations[] = {
        {std::nullopt, std::nullopt}, {1500.9, 1500}, {-2.5, -2}, {std::numeric_limits<double>::infinity(), std::nullopt},
        {1e30, std::nullopt}};
    // "b" was answered wrong and "d" not at all: both earned nothing, and only "b" is a wrong answer;
    // "d" is counted apart, so the card's counts add up to the questions asked.
    for (const auto& [given, shown] : durations) {
        results.durationMs = given;
        // One right answer, one worth half and two worth nothing: (1 + 0 + 0.5 + 0) / 4 = 37.5
        // percent.
        EXPECT_EQ(QuizResultsScore::of(results),
                  (QuizResultsScore{.score = 37.5, .durationMs = shown, .correct = 1, .partial = 1, .wrong = 1, .unanswered = 1}));
    }

    // Each band includes its lower limit: 80 is already success and 50 already warning, while 79.9
    // and 49.9 fall into the band below.
    const std::pair<double, const ThemeColor*> bands[] = {{80, &Theme::Colors::success()},   {79.9, &Theme::Colors::warning()},
                                                           {50, &Theme::Colors::warning()},   {49.9, &Theme::Colors::destructive()},
                                                           {100, &Theme::Colors::success()},  {0, &Theme::Colors::destructive()}};
    // Compares the addresses of the colors, so the function has to return the theme's own object
    // and not a copy with equal values.
    for (const auto& [score, color] : bands)
        EXPECT_EQ(&QuizResultsSummary::scoreColor(score), color) << score;
    // Text is rounded but the color is not: 79.9 reads "80%" and still gets the warning color
    // above.
    EXPECT_EQ(QuizResultsSummary::percentText(79.9), "80%");
    EXPECT_EQ(QuizResultsSummary::subtitle(std::nullopt), "Quiz complete");
    // 125,000 ms are 125 seconds, which is 2 minutes and 5 seconds.
    EXPECT_EQ(QuizResultsSummary::subtitle(125'000), "Quiz complete · 2m 5s");
}

TEST_F(QuizResultsRules, ObjectivesSummaryAndRetry)
{
    struct Case {
        std::optional<QuizCompletionObjectives> objectives;
        bool loading, retry;
        const char* summary;
        bool showsRetry;
    };
    // Loading wins over retry: the summary says "Updating mastery" and no retry is shown.
    // Otherwise retry is offered only where it can still change something, with no objectives read
    // or with a pending status; settled and unavailable ones do not get it. The count of assessed
    // objectives leads the text whenever it is above 0, with the singular for 1.
    const Case cases[] = {
        {std::nullopt, false, false, "Updating mastery", false},
        {std::nullopt, false, true, "Mastery could not be loaded", true},
        {objectives(Status::settled, 3), true, true, "3 objectives assessed · Updating mastery", false},
        {std::nullopt, true, true, "Updating mastery", false},
        {objectives(Status::pending, 0), false, true, "Updating mastery", true},
        {objectives(Status::pending, 2), false, false, "2 objectives assessed · Updating mastery", false},
        {objectives(Status::settled, 0), false, true, "No objectives mapped to this quiz", false},
        {objectives(Status::settled, 1), false, true, "1 objective assessed", false},
        {objectives(Status::unavailable, 2), false, false, "2 objectives assessed", false},
        {objectives(Status::unavailable, 2), false, true, "2 objectives assessed · Mastery unavailable", false},
        {objectives(Status::unavailable, 0), false, true, "Mastery unavailable for this completion", false},
    };
    for (const Case& c : cases) {
        // The expected texts contain a middle dot, which is not ASCII, so they are decoded as
        // UTF-8 explicitly.
        EXPECT_EQ(QuizResultsObjectivesPanel::summaryText(c.objectives, c.loading, c.retry), QString::fromUtf8(c.summary));
        EXPECT_EQ(QuizResultsObjectivesPanel::showsRetry(c.objectives, c.loading, c.retry), c.showsRetry) << c.summary;
    }
}

TEST_F(QuizResultsRules, ObjectiveRowsAndMasteryChanges)
{
    using Objective = QuizCompletionObjectives::Progress::Objective;
    // Four objectives are assessed but only three have progress below, so "lo3" shows what happens
    // to one that progress does not know.
    QuizCompletionObjectives o = objectives(Status::settled, 4);
    o.current = QuizCompletionObjectives::Progress{{
        Objective{.loId = "lo0", .mastery = 0.62, .masteryMeasured = true, .commandWord = "Explain", .pageStart = 2, .pageEnd = 3},
        Objective{.loId = "lo1", .mastery = 0.5, .masteryMeasured = true},
        Objective{.loId = "lo2", .mastery = 0.4, .masteryMeasured = true},
    }};
    o.baseline = QuizCompletionObjectives::Progress{{
        Objective{.loId = "lo0", .mastery = 0.5, .masteryMeasured = true},
        Objective{.loId = "lo1", .mastery = 0.5, .masteryMeasured = true},
        Objective{.loId = "lo2", .mastery = 0.3, .masteryMeasured = false},
    }};
    const auto rows = QuizResultsObjectivesPanel::objectiveRows(o);
    // The rows follow the assessed objectives and not the current progress, so there are four and
    // not three.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0), (SubjectLoOverview::Objective{"lo0", "Objective 0", "Explain", 0.62, true, 2, 3}));
    // Not in the current progress: mastery 0, not measured, no command word or pages.
    EXPECT_EQ(rows.at(3), (SubjectLoOverview::Objective{"lo3", "Objective 3", "", 0, false, std::nullopt, std::nullopt}));

    using Change = QuizResultsObjectivesPanel::MasteryChange;
    // 0.62 - 0.5 = 0.12, shown as "+12%". The flag is true only for a rise; no change and a drop
    // both give false.
    EXPECT_EQ(QuizResultsObjectivesPanel::masteryChange(o, "lo0"), (Change{"+12%", true}));
    EXPECT_EQ(QuizResultsObjectivesPanel::masteryChange(o, "lo1"), (Change{"0%", false}));
    // "lo2" went from 0.3 to 0.4, but the baseline was not measured, so there is nothing to
    // compare with. "lo3" has no progress on either side.
    EXPECT_EQ(QuizResultsObjectivesPanel::masteryChange(o, "lo2"), std::nullopt);
    EXPECT_EQ(QuizResultsObjectivesPanel::masteryChange(o, "lo3"), std::nullopt);
    // Raises the baseline of "lo1" above its current value: 0.5 - 0.55 = -0.05, shown as "-5%".
    o.baseline->los[1].mastery = 0.55;
    EXPECT_EQ(QuizResultsObjectivesPanel::masteryChange(o, "lo1"), (Change{"-5%", false}));
}

TEST_F(QuizResultsRules, AnswersOrderPointsAndOutlines)
{
    QuizCompletionResults results = completion(QStringLiteral("q"));
    results.quiz.questions = QList<QuizQuestion>{longAnswer("A"), longAnswer("B"), longAnswer("C")};
    // "X" names no question of the quiz and is passed over. "B" is missing from the stored order
    // and is put after the ordered ones, so no question is lost: C, A, B.
    results.attempt.cursor.questionOrderIds = QList<QString>{"C", "X", "A"};
    QStringList order;
    for (const QuizQuestion& q : QuizResultsAnswers::orderedQuestions(results))
        order << q.id();
    EXPECT_EQ(order, (QStringList{"C", "A", "B"}));

    // At most one decimal is shown, and none for whole numbers: 6.66 is rounded to "6.7", 8 stays
    // "8".
    const std::pair<double, const char*> points[] = {{8, "8"}, {10, "10"}, {0, "0"}, {7.5, "7.5"}, {6.66, "6.7"}, {2.5, "2.5"}};
    for (const auto& [value, text] : points)
        EXPECT_EQ(QuizResultsGradingFeedback::gradePointsText(value), text) << value;

    // Position and size are fractions of the given area: x 0.5 * 400 = 200, y 0.25 * 200 = 50,
    // width 0.1 * 400 = 40, height 0.2 * 200 = 40.
    const QRectF outline = QuizResultsAnswers::outline({.id = "m", .x = 0.5, .y = 0.25, .w = 0.1, .h = 0.2}, QSizeF(400, 200));
    EXPECT_EQ(outline, QRectF(200, 50, 40, 40));

    // An empty answer gets a visible placeholder instead of an empty line. Several chosen options
    // are joined with one on each line.
    EXPECT_EQ(QuizResultsAnswers::longAnswerText(QuizAttemptUserAnswer::text("")), "(blank)");
    EXPECT_EQ(QuizResultsAnswers::longAnswerText(QuizAttemptUserAnswer::options({"a", "b"})), "a\nb");
}
