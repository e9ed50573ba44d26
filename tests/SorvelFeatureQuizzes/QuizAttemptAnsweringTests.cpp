/*
 * Exercises the quiz attempt view model from load to finished results: answering, drafts,
 * navigation, timing, grading, figures, source pages, planner checks and syncing. The fixture
 * builds the model over shared in-memory fakes and a hand-driven clock, so a test moves time
 * itself and then pumps events until a callback, phase or recorded call shows that the work is
 * done. The usual path is load, choose mode and timer while still in preparation, start, then
 * select and submit; what follows a submit depends on the mode. Test mode moves straight to the
 * next question, while quiz mode stays on the locked answer until Next. Two tests swap the fake
 * quiz repository for a durable one talking to a loopback server, and these must drop the model
 * before their local server objects go.
 */
#include "QuizAttemptFakes.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptFigures.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsAnswers.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using Phase = QuizAttemptPhase;
using Look = QuizOptionVisualState;
using Kind = PlannerCompletionRefusal::Kind;
using namespace sorvel::testing::attemptSamples;

namespace {

const QString setId = QStringLiteral("set-1");
const QString quizId = QStringLiteral("quiz-1");
const QString taskId = QStringLiteral("task-1");
// Compared word for word with the model's error message, so a change to the wording shown to the
// learner has to be made here too.
const QString saveFailedText =
    QStringLiteral("Your answer could not be saved on this device. Try submitting it again.");
// Four distinct well-formed figure hashes: 64 characters, each a hex digit. The figure test sets
// them against a 63-character string and one ending in "g", which the prefetch has to leave out.
const QString hashA = QString(64, QLatin1Char('a'));
const QString hashB = QString(64, QLatin1Char('b'));
const QString hashC = QString(64, QLatin1Char('c'));
const QString hashD = QString(64, QLatin1Char('d'));

// Two of the four options are right, so ticking just one of them gives a partial outcome, which
// the scoring test counts as half a question.
QuizQuestion multiple(const QString& id)
{
    QuizQuestion::MCQMultiple question{};
    question.id = id;
    question.question = QStringLiteral("Question ") + id;
    question.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    question.correctAnswers = {QStringLiteral("a"), QStringLiteral("c")};
    return question;
}

// Ids count from one, so choices(3) gives q1, q2 and q3 in that order. Across these tests option A
// grades as correct and B as incorrect.
QList<QuizQuestion> choices(int count)
{
    QList<QuizQuestion> questions;
    for (int i = 1; i <= count; ++i)
        questions.append(single(QStringLiteral("q%1").arg(i)));
    return questions;
}

// Preloading this tells the loader that the server holds no attempt, so what the model resumes
// from comes from the progress store alone.
QuizAttemptReadResult noServerAttempt()
{
    return QuizAttemptReadResult{.attempt = std::nullopt, .answers = {}, .attemptResetEpoch = std::nullopt,
                                 .migratedLegacyProgress = false};
}

// The context and its attachment repeat the same task, run, quiz and spec, so the default passes
// the planner gate once enough questions are answered. A test that wants a refusal changes one
// field and leaves the rest in agreement.
PlannedQuizContext plannedContext(qint64 target, QList<QString> required = {})
{
    PlanTaskAttemptAttachment attachment;
    attachment.taskId = taskId;
    attachment.runId = QStringLiteral("run-1");
    attachment.quizId = quizId;
    attachment.completionSpecHash = QStringLiteral("spec");
    attachment.attemptSessionId = QStringLiteral("plan-session");
    attachment.attemptResetEpoch = 2;
    PlannedQuizContext context;
    context.setId = setId;
    context.taskId = taskId;
    context.runId = QStringLiteral("run-1");
    context.completionSpecHash = QStringLiteral("spec");
    context.quizId = quizId;
    context.targetQuestionCount = target;
    context.requiredQuestionIds = std::move(required);
    context.attachment = attachment;
    return context;
}

// Holds the fakes and the current model. The fakes are shared pointers, so a test can script them
// before a step, read them afterwards and keep them across several models.
class QuizAttemptAnswering : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }
    // Destroys the model while the fakes are still there. Locals of a test body are already gone
    // when this runs, which is why tests that give the model a local repository stack reset it
    // themselves at their end.
    void TearDown() override { model.reset(); }

    // Builds a model on the fixture's fakes and replaces the current one. Only the quiz repository
    // can be supplied by the caller; the activity, progress, ids, clock and random source in the
    // inputs are overwritten. Fakes are picked up at the time of the call, so a test that wants a
    // fresh one must assign it first.
    QuizAttemptViewModel& make(QuizAttemptInputs inputs = {})
    {
        if (!inputs.dependencies.quizzesRepository)
            inputs.dependencies.quizzesRepository = repository;
        inputs.dependencies.studyActivityRepository = activity;
        inputs.dependencies.progressRepository = progress;
        inputs.setId = setId;
        inputs.quizId = quizId;
        inputs.clock = clock;
        inputs.random = random;
        model = std::make_unique<QuizAttemptViewModel>(std::move(inputs));
        return *model;
    }

    // Loads `quiz` with no saved progress and no server attempt, then starts it in `mode`.
    QuizAttemptViewModel& started(const Quiz& quiz, QuizReviewMode mode = QuizReviewMode::quiz,
                                  QuizAttemptInputs inputs = {}, qint64 timerMinutes = 30)
    {
        // A new store for each start, so that a second attempt in the same test does not resume
        // the progress left by the first.
        progress = std::make_shared<MemoryQuizProgress>();
        inputs.preloadedQuiz = quiz;
        inputs.preloadedAttempt = noServerAttempt();
        make(std::move(inputs));
        bool done = false;
        // Loading reports through a callback, so events are pumped until it fires; starting
        // earlier would act on a model still without its quiz.
        model->loading().load([&done] { done = true; });
        EXPECT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_EQ(model->state().phase, Phase::preparation);
        // Mode and timer are chosen in the preparation phase because the start is what puts them
        // to use: a five-minute test shows 300 seconds right after it.
        model->setSelectedMode(mode);
        model->setSelectedTimerDurationMinutes(timerMinutes);
        model->session().start();
        return *model;
    }

    // Returns once the submit has called back, which covers the durable save but not the grading
    // of a long answer; tests that need the grade wait for it separately. A failed assertion here
    // leaves only this helper, not the calling test.
    void submit(QuizAnswerConfidence confidence = QuizAnswerConfidence::sure)
    {
        bool done = false;
        model->answers().submitAnswer(confidence, [&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    // Chooses an option and submits it for the current question. In test mode this already moves
    // on, or ends the attempt after the last question; in quiz mode the caller still has to go to
    // the next one.
    void answer(const QString& option, QuizAnswerConfidence confidence = QuizAnswerConfidence::sure)
    {
        model->answers().selectOption(option);
        submit(confidence);
    }

    const QuizAttemptState& state() const { return model->state(); }
    // Gives "none" when there is no current question, so a failed comparison prints readable text
    // instead of an empty optional.
    QString current() const { return state().currentQuestionId.value_or(QStringLiteral("none")); }
    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }
    // Counts save calls, not answers: each entry is the batch handed over by one call. A call that
    // was scripted to fail is counted as well, so one failure and its retry give 2.
    int saveCalls()
    {
        return repository->recorded([](AttemptQuizzesRepository& r) { return int(r.savedAnswers.size()); });
    }

    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    std::shared_ptr<MemoryQuizProgress> progress = std::make_shared<MemoryQuizProgress>();
    std::shared_ptr<RecordingStudyActivity> activity = std::make_shared<RecordingStudyActivity>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // A fixed seed keeps what the model draws from this source the same on each run.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    FeatureLogEntries log;
    // Declared after the fakes, so it is destroyed before them even without the explicit reset.
    std::unique_ptr<QuizAttemptViewModel> model;
};

// Orders computed with an independent script of the seeded hash over "session:question:answers".
TEST_F(QuizAttemptAnswering, OptionsFollowTheSessionsSeededOrder)
{
    const QList<QString> options{QStringLiteral("Mitochondria"), QStringLiteral("Ribosome"), QStringLiteral("Nucleus"),
                                 QStringLiteral("Golgi apparatus"), QStringLiteral("Lysosome")};
    // q3 holds "x" twice, to check that the shuffle keeps both copies and does not fold them into
    // one.
    const Quiz quiz
        = quizOf({single(QStringLiteral("q1"), options), single(QStringLiteral("q2"), options),
                  single(QStringLiteral("q3"), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")})});
    // The option order is derived from the session id, so the test resumes saved progress with a
    // known id; a fresh start would not give one that fixed expectations can rely on. Because the
    // saved attempt has begun, loading goes straight to the reviewing phase and no start is
    // needed.
    QuizProgressSnapshot saved;
    saved.v = 2;
    saved.startedAt = nowMs() - 1000;
    saved.setId = setId;
    saved.quizId = quizId;
    saved.sessionId = QStringLiteral("local-session");
    saved.questionOrderIds = {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")};
    saved.currentQuestionId = QStringLiteral("q1");
    saved.shuffleAnswers = true;
    progress->saveProgress(saved);
    make({.preloadedQuiz = quiz, .preloadedAttempt = noServerAttempt()});
    bool done = false;
    model->loading().load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    ASSERT_EQ(state().phase, Phase::reviewing);
    ASSERT_EQ(state().sessionId, QStringLiteral("local-session"));

    const auto q = [&](const char* id) { return *model->question(QString::fromLatin1(id)); };
    EXPECT_EQ(model->answers().shuffledOptions(q("q1")),
              (QList<QString>{QStringLiteral("Golgi apparatus"), QStringLiteral("Lysosome"),
                              QStringLiteral("Mitochondria"), QStringLiteral("Nucleus"), QStringLiteral("Ribosome")}));
    EXPECT_EQ(model->answers().shuffledOptions(q("q2")),
              (QList<QString>{QStringLiteral("Lysosome"), QStringLiteral("Ribosome"), QStringLiteral("Golgi apparatus"),
                              QStringLiteral("Mitochondria"), QStringLiteral("Nucleus")}));
    // Equal options come out side by side. Of the possible orders, x x y and y x x put the two
    // copies 1 apart, while x y x would put them 2 apart and fail.
    const QList<QString> twins = model->answers().shuffledOptions(q("q3"));
    EXPECT_EQ(twins.size(), 3);
    EXPECT_EQ(std::abs(twins.indexOf(QStringLiteral("x")) - twins.lastIndexOf(QStringLiteral("x"))), 1);
    // Turning shuffling off brings back the stored order at once, within the same session.
    model->setShuffleAnswers(false);
    EXPECT_EQ(model->answers().shuffledOptions(q("q1")), options);
    EXPECT_TRUE(model->answers().shuffledOptions(longAnswer(QStringLiteral("l"))).isEmpty());
}

// Follows one question through its two stages. Before the submit the looks mirror the learner's
// own choices and no note is given; after it they show how the chosen option compares with the
// right one.
TEST_F(QuizAttemptAnswering, OptionLooksAndNotesFollowTheLockedAnswer)
{
    // Copied out of the question so that reasons can be added. The spaces around "Not this" are
    // there to show that a note comes back trimmed.
    QuizQuestion::MCQSingle withReasons = *single(QStringLiteral("q1")).mcqSingle();
    withReasons.optionReasons = QList<QuizOptionReason>{{QStringLiteral("A"), QStringLiteral("Right one")},
                                                        {QStringLiteral("B"), QStringLiteral(" Not this ")},
                                                        {QStringLiteral("C"), QStringLiteral("Nor this")}};
    started(quizOf({withReasons, single(QStringLiteral("q2"))}));
    const QuizQuestion q1 = *model->question(QStringLiteral("q1"));

    model->answers().selectOption(QStringLiteral("B"));
    model->answers().toggleOptionElimination(QStringLiteral("C"));
    EXPECT_EQ(model->answers().optionVisualState(QStringLiteral("A"), q1), Look::normal);
    EXPECT_EQ(model->answers().optionVisualState(QStringLiteral("B"), q1), Look::selected);
    EXPECT_EQ(model->answers().optionVisualState(QStringLiteral("C"), q1), Look::eliminated);
    EXPECT_FALSE(model->answers().optionNote(QStringLiteral("B"), q1));
    // Eliminating the chosen option unchooses it; choosing an eliminated one restores it.
    model->answers().toggleOptionElimination(QStringLiteral("B"));
    EXPECT_TRUE(state().selectedOptions.isEmpty());
    model->answers().selectOption(QStringLiteral("C"));
    EXPECT_EQ(model->answers().optionVisualState(QStringLiteral("C"), q1), Look::selected);
    // Choosing C took it off the eliminated set, while B, eliminated just before, stays on it.
    EXPECT_EQ(state().eliminatedByQuestionId.value(QStringLiteral("q1")), QSet<QString>{QStringLiteral("B")});

    submit();
    ASSERT_TRUE(state().showingAnswer);
    // Expected after submitting C when A is right. A was not chosen, so it is missed; C was
    // chosen, so it is wrong with a danger tone; B is wrong but untouched, so it is neutral. B had
    // been eliminated, yet it looks normal here because the lock replaces that look.
    const struct {
        QString option;
        Look look;
        std::optional<QuizOptionNote> note;
    } rows[] = {
        {QStringLiteral("A"), Look::missed,
         QuizOptionNote{QuizOptionNote::Verdict::right, QuizOptionNote::Tone::success, QStringLiteral("Right one")}},
        {QStringLiteral("B"), Look::normal,
         QuizOptionNote{QuizOptionNote::Verdict::wrong, QuizOptionNote::Tone::neutral, QStringLiteral("Not this")}},
        {QStringLiteral("C"), Look::wrong,
         QuizOptionNote{QuizOptionNote::Verdict::wrong, QuizOptionNote::Tone::danger, QStringLiteral("Nor this")}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(model->answers().optionVisualState(row.option, q1), row.look) << row.option.toStdString();
        EXPECT_EQ(model->answers().optionNote(row.option, q1), row.note) << row.option.toStdString();
    }
    // Locked: option intents change nothing.
    model->answers().selectOption(QStringLiteral("A"));
    model->answers().toggleOptionElimination(QStringLiteral("A"));
    EXPECT_EQ(state().selectedOptions, QSet<QString>{QStringLiteral("C")});
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("q1")), QuizQuestionOutcome::incorrect);
}

// Moves back and forth without submitting, to show that a draft belongs to its question and not to
// the screen: each move stores the one being left and restores the one being entered.
TEST_F(QuizAttemptAnswering, DraftsFollowTheLearnerAndAreSavedOnTheDevice)
{
    started(quizOf({single(QStringLiteral("q1")), longAnswer(QStringLiteral("l2")), single(QStringLiteral("q3"))}));
    model->answers().selectOption(QStringLiteral("B"));
    // Selecting alone writes a snapshot; neither a submit nor a move is needed for the choice to
    // be kept.
    EXPECT_EQ(progress->saves.last().selectedOptionsByQuestionId.value(QStringLiteral("q1")),
              QList<QString>{QStringLiteral("B")});
    model->answers().goToNextQuestion();
    ASSERT_EQ(current(), QStringLiteral("l2"));
    EXPECT_TRUE(state().selectedOptions.isEmpty());
    model->setLongAnswerText(QStringLiteral("  Osmosis moves water "));
    // An unsent draft is told differently by kind. Typed text on a long answer reads as pending,
    // while a chosen option on a single choice still reads as unanswered.
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("l2")), QuizQuestionOutcome::pending);
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("q1")), QuizQuestionOutcome::unanswered);
    model->answers().goToPreviousQuestion();
    EXPECT_EQ(state().selectedOptions, QSet<QString>{QStringLiteral("B")});
    EXPECT_TRUE(state().longAnswerText.isEmpty());
    // The text typed on the question left is not stored under the question arrived at.
    EXPECT_FALSE(state().longAnswerByQuestionId.contains(QStringLiteral("q1")));

    model->answers().goToNextQuestion();
    EXPECT_EQ(state().longAnswerText, QStringLiteral("  Osmosis moves water "));
    model->setLongAnswerText(QStringLiteral("   "));
    model->answers().goToNextQuestion();
    ASSERT_EQ(current(), QStringLiteral("q3"));
    model->answers().goToPreviousQuestion();
    // Blanking the field kept the answer stored before.
    EXPECT_EQ(state().longAnswerText, QStringLiteral("  Osmosis moves water "));

    // Taken after stepping back from q3 to l2. The index counts from zero, so l2 is 1, and q3 is
    // in the queue again because it lies ahead once more.
    const QuizProgressSnapshot last = progress->saves.last();
    EXPECT_EQ(last.v, 2);
    EXPECT_EQ(last.phase, QStringLiteral("reviewing"));
    EXPECT_EQ(last.index, 1);
    EXPECT_EQ(last.currentQuestionId, QStringLiteral("l2"));
    EXPECT_EQ(last.longAnswerByQuestionId.value(QStringLiteral("l2")), QStringLiteral("  Osmosis moves water "));
    EXPECT_EQ(last.queueIds, QList<QString>{QStringLiteral("q3")});
    EXPECT_EQ(last.questionOrderIds,
              (QList<QString>{QStringLiteral("q1"), QStringLiteral("l2"), QStringLiteral("q3")}));
    // The start was given 30 minutes, but quiz mode has no timer, so no duration is stored.
    EXPECT_FALSE(last.timerDurationMinutes);
    EXPECT_EQ(last.sessionId, state().sessionId);
}

// Checks what leaves the model for each kind of question: the text for a single choice, a list for
// multiple choice, and trimmed text for a long answer.
TEST_F(QuizAttemptAnswering, SubmissionsCarryTheStoredAnswerAndItsTelemetry)
{
    started(quizOf({single(QStringLiteral("s")), multiple(QStringLiteral("m")), longAnswer(QStringLiteral("l")),
                    longAnswer(QStringLiteral("p"))}));
    model->answers().selectOption(QStringLiteral("B"));
    // The only time spent on the question, and so the 4000 ms expected in its telemetry.
    clock->advance(4s);
    submit(QuizAnswerConfidence::unsure);
    const auto sent = repository->recorded([](AttemptQuizzesRepository& r) { return r.savedAnswers; });
    ASSERT_EQ(sent.size(), 1);
    ASSERT_EQ(sent.first().size(), 1);
    const QuizAttemptAnswerSubmission& first = sent.first().first();
    EXPECT_EQ(first.question.id(), QStringLiteral("s"));
    EXPECT_EQ(first.answer, QuizAttemptUserAnswer::text(QStringLiteral("B")));
    EXPECT_EQ(first.telemetry, QuizAnswerTelemetry(0, QuizAnswerConfidence::unsure, 4000));
    EXPECT_EQ(first.submissionId, first.submissionId.toLower());
    EXPECT_EQ(first.submissionId.size(), 36);

    model->answers().goToNextQuestion();
    // c and a are ticked in that order and d is ticked and unticked again. The submission lists a
    // before c, so it does not follow the order of the clicks.
    model->answers().toggleOption(QStringLiteral("c"));
    model->answers().toggleOption(QStringLiteral("a"));
    model->answers().toggleOption(QStringLiteral("d"));
    model->answers().toggleOption(QStringLiteral("d"));
    EXPECT_EQ(QuizAttemptProgress::submission(*model, QStringLiteral("m"))->answer,
              QuizAttemptUserAnswer::options({QStringLiteral("a"), QStringLiteral("c")}));
    model->answers().goToNextQuestion();
    model->setLongAnswerText(QStringLiteral(" \n "));
    // Text made only of whitespace is no answer, so there is no submission to send. Real text is
    // trimmed for the submission, although the draft itself keeps its spaces.
    EXPECT_FALSE(QuizAttemptProgress::submission(*model, QStringLiteral("l")));
    model->setLongAnswerText(QStringLiteral("  Water moves \n"));
    EXPECT_EQ(QuizAttemptProgress::submission(*model, QStringLiteral("l"))->answer,
              QuizAttemptUserAnswer::text(QStringLiteral("Water moves")));
    // The id is given with spaces and still found. The call jumps to the question directly, but
    // just for a long answer: the attempt to open "s" is refused and the position stays on "p".
    ASSERT_TRUE(model->navigation().openPhotoAnswer(QStringLiteral(" p ")));
    EXPECT_EQ(current(), QStringLiteral("p"));
    EXPECT_FALSE(model->navigation().openPhotoAnswer(QStringLiteral("s")));
    EXPECT_EQ(current(), QStringLiteral("p"));
    // The jump queues the questions still open. m and l were passed without a submit and are in
    // it; s is already answered and stays out, as does p, which is now current.
    EXPECT_EQ(state().queueIds, (QList<QString>{QStringLiteral("m"), QStringLiteral("l")}));
    EXPECT_FALSE(QuizAttemptProgress::submission(*model, QStringLiteral("unknown")));
    // Three ids give two submissions: the unknown one is dropped without spoiling the others, and
    // s can still be built although it has been sent.
    EXPECT_EQ(
        QuizAttemptProgress::submissions(*model, {QStringLiteral("unknown"), QStringLiteral("l"), QStringLiteral("s")})
            .size(),
        2);
}

// The save decides whether an answer counts. When it fails, the position, the answered list and
// the grades stay as they were, and the selection is kept so that the learner can submit again.
TEST_F(QuizAttemptAnswering, AFailedDurableSaveCountsNothingAndCanBeRetried)
{
    started(quizOf(choices(2)), QuizReviewMode::test);
    // Scripts one failure only, so the next submit goes through.
    repository->saves = {{std::make_exception_ptr(std::runtime_error("disk full"))}};
    answer(QStringLiteral("A"));
    EXPECT_EQ(state().errorMessage, saveFailedText);
    EXPECT_TRUE(state().answeredIds.isEmpty());
    EXPECT_TRUE(state().gradeByQuestionId.isEmpty());
    EXPECT_EQ(current(), QStringLiteral("q1"));
    EXPECT_EQ(state().selectedOptions, QSet<QString>{QStringLiteral("A")});
    EXPECT_FALSE(state().isAnswerInFlight);
    // The progress snapshot was written before the save was tried.
    EXPECT_EQ(progress->saves.last().confidenceByQuestionId.value(QStringLiteral("q1")), QuizAnswerConfidence::sure);

    // Submits without selecting again, which works only because the failed try left option A
    // chosen.
    submit();
    EXPECT_EQ(saveCalls(), 2);
    EXPECT_EQ(state().answeredIds, QList<QString>{QStringLiteral("q1")});
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("q1")), QuizQuestionOutcome::correct);
    EXPECT_EQ(current(), QStringLiteral("q2"));
    EXPECT_FALSE(state().showingAnswer);
}

// Walks a three-question quiz to its score and then through the answer review, trying at each stop
// the moves that must have no effect.
TEST_F(QuizAttemptAnswering, QuizModeShowsTheAnswerUntilNextAndTheEndScoresTheAttempt)
{
    started(quizOf({single(QStringLiteral("q1")), multiple(QStringLiteral("q2")), single(QStringLiteral("q3"))}));
    answer(QStringLiteral("A"));
    EXPECT_TRUE(state().showingAnswer);
    EXPECT_TRUE(model->navigation().isAnswerLocked(QStringLiteral("q1")));
    EXPECT_FALSE(model->navigation().isAnswerLocked(QStringLiteral("q2")));
    EXPECT_FALSE(model->navigation().isAnswerLocked(std::nullopt));
    // The question is locked after its first submit, so this one calls back without saving, and
    // the skip that follows does not leave the question either.
    submit();
    EXPECT_EQ(saveCalls(), 1);
    model->answers().skipQuestion();
    EXPECT_EQ(current(), QStringLiteral("q1"));
    model->answers().goToNextQuestion();
    EXPECT_EQ(current(), QStringLiteral("q2"));
    EXPECT_FALSE(state().showingAnswer);
    // One of the two right options, hence a partial outcome.
    model->answers().toggleOption(QStringLiteral("a"));
    submit();
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("q2")), QuizQuestionOutcome::partial);
    model->answers().goToPreviousQuestion();
    EXPECT_EQ(current(), QStringLiteral("q1"));
    // Coming back to an answered question shows its answer again; the flag follows the question
    // and is not simply cleared by moving.
    EXPECT_TRUE(state().showingAnswer);
    model->answers().goToNextQuestion();
    model->answers().goToNextQuestion();
    ASSERT_EQ(current(), QStringLiteral("q3"));
    model->answers().skipQuestion(); // nothing to skip to: the last question
    EXPECT_EQ(current(), QStringLiteral("q3"));
    // The clock moves nowhere else in this test, so the finished attempt lasts exactly 10000 ms.
    clock->advance(10s);
    answer(QStringLiteral("B"));
    // In quiz mode the last answer does not finish the attempt by itself; moving on from it does.
    model->answers().goToNextQuestion();
    EXPECT_EQ(state().phase, Phase::completed);
    EXPECT_FALSE(state().currentQuestionId);
    EXPECT_TRUE(state().queueIds.isEmpty());
    ASSERT_TRUE(state().scorePct);
    EXPECT_NEAR(*state().scorePct, 50.0, 1e-9); // 1 + 0.5 + 0 of 3
    EXPECT_EQ(state().durationMs, 10000);
    EXPECT_EQ(model->answers().correctCount(), 1);
    EXPECT_EQ(model->answers().partialCount(), 1);
    EXPECT_EQ(model->answers().incorrectCount(), 1);
    // A further Next on a finished attempt must not open a question or finish it twice.
    model->answers().goToNextQuestion();
    EXPECT_EQ(state().phase, Phase::completed);

    // The answer review walks the answered questions and stops at their ends.
    model->answers().startAnswerReview(QStringLiteral("not-answered"));
    EXPECT_EQ(state().phase, Phase::reviewingAnswers);
    EXPECT_EQ(state().reviewIndex, 0);
    EXPECT_EQ(current(), QStringLiteral("q1"));
    model->answers().goToPreviousQuestion();
    EXPECT_EQ(state().reviewIndex, 0);
    model->answers().startAnswerReview(QStringLiteral("q3"));
    model->answers().goToNextQuestion();
    EXPECT_EQ(state().reviewIndex, 2);
    EXPECT_EQ(current(), QStringLiteral("q3"));
    // Leaving the review returns to the completed phase but keeps the question last looked at,
    // whereas right after finishing there was no current question.
    model->navigation().finishReview();
    EXPECT_EQ(state().phase, Phase::completed);
    EXPECT_EQ(current(), QStringLiteral("q3"));
}

// A long answer counts as soon as it is saved, and its grade arrives later. The first grade is
// held back by a promise, so the test can look at the state in between; the second one fails.
TEST_F(QuizAttemptAnswering, LongAnswersAreGradedInTheBackground)
{
    std::promise<void> release;
    LongAnswerGrade grade;
    grade.score = 4;
    grade.maxScore = 5;
    repository->grades = {{grade, release.get_future().share()},
                          {std::make_exception_ptr(std::runtime_error("grader down"))}};
    started(quizOf({longAnswer(QStringLiteral("l1")), longAnswer(QStringLiteral("l2")), single(QStringLiteral("q3"))}),
            QuizReviewMode::test);

    // A blank submit still stores the confidence and makes one save call, but the question is not
    // counted, not sent for grading and not left.
    model->setLongAnswerText(QStringLiteral(" \n\t"));
    submit();
    EXPECT_EQ(saveCalls(), 1);
    EXPECT_TRUE(state().confidenceByQuestionId.contains(QStringLiteral("l1")));
    EXPECT_TRUE(state().answeredIds.isEmpty());
    EXPECT_TRUE(model->answers().isGradingQuestionIds().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("l1"));

    model->setLongAnswerText(QStringLiteral("  Cells divide  "));
    submit();
    // Counted and moved on from while the grader is still waiting; until the release its outcome
    // is pending.
    EXPECT_EQ(state().answeredIds, QList<QString>{QStringLiteral("l1")});
    EXPECT_EQ(current(), QStringLiteral("l2"));
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("l1")), QuizQuestionOutcome::pending);
    release.set_value();
    ASSERT_TRUE(
        processEventsUntil([&] { return !model->answers().isGradingQuestionIds().contains(QStringLiteral("l1")); }));
    // 4 out of 5 reads as correct. The grade also reaches the saved progress, so it is there for a
    // later resume.
    EXPECT_EQ(model->answers().savedGrade(QStringLiteral("l1")), grade);
    EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("l1")), QuizQuestionOutcome::correct);
    EXPECT_EQ(progress->saves.last().gradeByQuestionId.value(QStringLiteral("l1")), grade);

    model->setLongAnswerText(QStringLiteral("Second"));
    submit();
    // A failed grade leaves a message for the question and ends its grading state. The answer
    // itself stays counted, since it was already saved.
    ASSERT_TRUE(
        processEventsUntil([&] { return model->answers().gradingErrorByQuestionId().contains(QStringLiteral("l2")); }));
    EXPECT_FALSE(model->answers().isGradingQuestionIds().contains(QStringLiteral("l2")));
    EXPECT_FALSE(model->answers().gradingErrorByQuestionId().value(QStringLiteral("l2")).isEmpty());
    EXPECT_TRUE(state().answeredIds.contains(QStringLiteral("l2")));
    // Two texts, both trimmed: the blank submit never reached the grader.
    EXPECT_EQ(repository->recorded([](AttemptQuizzesRepository& r) { return r.gradedAnswers; }),
              (QList<QString>{QStringLiteral("Cells divide"), QStringLiteral("Second")}));
}

// One submit at a time: while its durable save is suspended the other intents do nothing, and the
// answer is graded and counted under the question it was submitted for.
TEST_F(QuizAttemptAnswering, ASuspendedSaveHoldsBackEveryOtherIntent)
{
    // Both modes are tried because they part after the save: test mode goes on to q3 and quiz mode
    // stays on q2.
    for (const QuizReviewMode mode : {QuizReviewMode::test, QuizReviewMode::quiz}) {
        std::promise<void> release;
        started(quizOf(choices(3)), mode);
        answer(QStringLiteral("A")); // q1, so the review has something to open
        if (mode == QuizReviewMode::quiz)
            model->answers().goToNextQuestion();
        ASSERT_EQ(current(), QStringLiteral("q2"));
        // Scripted only now, after q1 has been saved; set any earlier, the held save would have
        // caught q1 instead of q2. The returned 0 is just a value for the helper to pass back.
        repository->recorded([&release](AttemptQuizzesRepository& r) {
            r.saves = {{true, release.get_future().share()}};
            return 0;
        });

        model->answers().selectOption(QStringLiteral("A"));
        bool first = false;
        bool second = false;
        model->answers().submitAnswer(QuizAnswerConfidence::sure, [&first] { first = true; });
        // The flag is up as soon as submitAnswer returns, with no events pumped, so there is no
        // gap in which another intent could slip in.
        ASSERT_TRUE(state().isAnswerInFlight);
        model->answers().submitAnswer(QuizAnswerConfidence::unsure, [&second] { second = true; });
        // The refused submit still calls back, and at once, so a caller waiting on it does not
        // hang.
        EXPECT_TRUE(second);
        model->answers().goToNextQuestion();
        model->answers().skipQuestion();
        model->answers().goToPreviousQuestion();
        model->answers().startAnswerReview();
        model->answers().selectOption(QStringLiteral("B"));
        model->answers().toggleOption(QStringLiteral("C"));
        model->answers().toggleOptionElimination(QStringLiteral("A"));
        EXPECT_EQ(current(), QStringLiteral("q2"));
        EXPECT_EQ(state().phase, Phase::reviewing);
        EXPECT_EQ(state().selectedOptions, QSet<QString>{QStringLiteral("A")});
        EXPECT_TRUE(state().eliminatedByQuestionId.value(QStringLiteral("q2")).isEmpty());

        release.set_value();
        ASSERT_TRUE(processEventsUntil([&first] { return first; }));
        // One save for q1 and one for q2. The second submit on q2 added none, and its "unsure" did
        // not replace the "sure" that was being saved.
        EXPECT_EQ(saveCalls(), 2);
        EXPECT_EQ(state().confidenceByQuestionId.value(QStringLiteral("q2")), QuizAnswerConfidence::sure);
        EXPECT_EQ(state().answeredIds, (QList<QString>{QStringLiteral("q1"), QStringLiteral("q2")}));
        EXPECT_EQ(model->answers().questionOutcome(QStringLiteral("q2")), QuizQuestionOutcome::correct);
        EXPECT_FALSE(state().gradeByQuestionId.contains(QStringLiteral("q3")));
        EXPECT_EQ(current(), mode == QuizReviewMode::test ? QStringLiteral("q3") : QStringLiteral("q2"));
        EXPECT_FALSE(state().isAnswerInFlight);
        // The repository outlives the round, so its record is emptied for the next mode; otherwise
        // the second round would count four saves instead of two.
        model.reset();
        repository->recorded([](AttemptQuizzesRepository& r) {
            r.savedAnswers.clear();
            return 0;
        });
    }
}

// Moves through four questions without answering, so that only the queue and the order decide
// where Next and Previous lead.
TEST_F(QuizAttemptAnswering, TheNextQuestionComesFromTheQueueThenTheOrder)
{
    started(quizOf(choices(4)));
    EXPECT_EQ(state().queueIds, (QList<QString>{QStringLiteral("q2"), QStringLiteral("q3"), QStringLiteral("q4")}));
    model->answers().skipQuestion();
    // A skip takes the next queued question and remembers the one left. q1 does not go back into
    // the queue: only q3 and q4 are in it afterwards.
    EXPECT_EQ(current(), QStringLiteral("q2"));
    EXPECT_TRUE(state().skippedQuestionIds.contains(QStringLiteral("q1")));
    // Only a long answer opens for a photo.
    EXPECT_FALSE(model->navigation().openPhotoAnswer(QStringLiteral("q2")));
    EXPECT_EQ(state().queueIds, (QList<QString>{QStringLiteral("q3"), QStringLiteral("q4")}));
    model->answers().goToNextQuestion();
    model->answers().goToNextQuestion();
    EXPECT_EQ(current(), QStringLiteral("q4"));
    // At the last question there is nothing to go on to, even though the skipped q1 is still open.
    EXPECT_FALSE(model->resolveNextQuestion());
    // Four steps back from q4 where three are enough to reach q1; the extra one has no effect.
    model->answers().goToPreviousQuestion();
    model->answers().goToPreviousQuestion();
    model->answers().goToPreviousQuestion();
    model->answers().goToPreviousQuestion();
    EXPECT_EQ(current(), QStringLiteral("q1"));
}

// Loads one figure, which also sets off a single prefetch of the others the quiz uses, and counts
// the calls that reach the repository.
TEST_F(QuizAttemptAnswering, FiguresLoadOncePerHashAndPrefetchTheRestOnce)
{
    QuizStimulus stimulus;
    stimulus.id = QStringLiteral("st");
    // Given in capitals, like the occlusion's hash below, while the prefetch is expected to ask in
    // small letters.
    stimulus.figures = QList<QuizFigure>{{.imageId = QStringLiteral("i"), .hash = hashB.toUpper()}};
    QuizQuestion::MCQSingle first = *single(QStringLiteral("q1")).mcqSingle();
    // Only the first of these is well formed: "short" has 63 characters, and "bad" has 64 but ends
    // in "g", which is not a hex digit.
    first.figures = QList<QuizFigure>{
        {.imageId = QStringLiteral("a"), .hash = hashA},
        {.imageId = QStringLiteral("short"), .hash = QString(63, QLatin1Char('e'))},
        {.imageId = QStringLiteral("bad"), .hash = QString(63, QLatin1Char('f')) + QLatin1Char('g')}};
    QuizQuestion::MCQSingle second = *single(QStringLiteral("q2")).mcqSingle();
    second.stimulusId = QStringLiteral("st");
    second.figures = QList<QuizFigure>{{.imageId = QStringLiteral("c"), .hash = hashC}};
    QuizOcclusion occlusion;
    occlusion.figure.hash = hashD.toUpper();
    second.occlusion = occlusion;
    Quiz quiz = quizOf({first, second});
    quiz.stimuli = QList<QuizStimulus>{stimulus};

    // Keeps the first load open, so the second request for the same hash meets it halfway.
    std::promise<void> release;
    repository->figures.insert(hashA, {std::optional<QString>(QStringLiteral("https://cdn.example/a.png")),
                                       release.get_future().share()});
    // The repository does answer for this hash, but with text that is no usable address, which
    // must end as a failed figure and not as an empty picture.
    repository->figures.insert(hashC, {std::optional<QString>(QStringLiteral("not a url"))});
    started(quiz);
    bool loaded = false;
    model->figures().loadFigure(hashA, [&loaded] { loaded = true; });
    bool again = false;
    model->figures().loadFigure(hashA, [&again] { again = true; });
    // A request for a hash already loading calls back immediately and leaves the running load to
    // finish; it does not wait for the figure.
    EXPECT_TRUE(again);
    EXPECT_TRUE(model->figures().loadingFigureHashes().contains(hashA));
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&loaded] { return loaded; }));
    EXPECT_EQ(model->figures().figureURLByHash().value(hashA), QUrl(QStringLiteral("https://cdn.example/a.png")));
    EXPECT_TRUE(model->figures().loadingFigureHashes().isEmpty());
    ASSERT_TRUE(processEventsUntil(
        [&] { return repository->recorded([](AttemptQuizzesRepository& r) { return !r.prewarms.isEmpty(); }); }));

    // Two ways to fail: an address that cannot be used, and a malformed hash for which nothing was
    // scripted. Asked for directly, the malformed one does go to the repository; only the prefetch
    // filters it.
    for (const QString& hash : {hashC, QString(63, QLatin1Char('e'))}) {
        bool done = false;
        model->figures().loadFigure(hash, [&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_TRUE(model->figures().failedFigureHashes().contains(hash));
    }
    // Already loaded, so this adds no call. hashA is requested three times in all and appears once
    // in the record.
    model->figures().loadFigure(hashA);
    const auto [calls, prewarms] = repository->recorded([](AttemptQuizzesRepository& r) {
        return std::pair(r.figureCalls, r.prewarms);
    });
    EXPECT_EQ(calls, (QList<QString>{hashA, hashC, QString(63, QLatin1Char('e'))}));
    // One batch, in small letters: the stimulus figure, then the second question's own figure,
    // then its occlusion. hashA is missing because it was the one being loaded, and the two
    // malformed hashes are missing as well.
    EXPECT_EQ(prewarms, (QList<QList<QString>>{{hashB, hashC, hashD}}));
}

TEST_F(QuizAttemptAnswering, SourcePagesComeFromTheQuestionElseThePlanAndGeneration)
{
    QuizQuestion::MCQSingle paged = *single(QStringLiteral("q1")).mcqSingle();
    // Page indices count from zero. The repeated 4 and the negative entry fall away, leaving pages
    // 3 and 5.
    paged.sourcePageIndices = QList<qint64>{4, 2, 4, -1};
    const QuizQuestion bare = single(QStringLiteral("q2"));
    // Traced from pages 3 and 5: copied verbatim, the range reaches two further on each side, 1 to
    // 7, and otherwise it is 3 to 5. It opens on page 3 both times. The question's own pages win
    // over the generation's, so index 9 is not used in the second row. Without its own, indices 8
    // and 6 give 7 to 9, index 0 gives the single "Page 1", and no pages at all give no request.
    const struct {
        QuizQuestion question;
        bool verbatim;
        std::optional<QList<qint64>> generationPages;
        std::optional<QuizPdfSourceRequest> expected;
    } rows[] = {
        {paged, true, std::nullopt,
         QuizPdfSourceRequest{QStringLiteral("file"), 1, 7, 3, QStringLiteral("q1"), QStringLiteral("Pages 1-7")}},
        {paged, false, QList<qint64>{9},
         QuizPdfSourceRequest{QStringLiteral("file"), 3, 5, 3, QStringLiteral("q1"), QStringLiteral("Pages 3-5")}},
        {bare, false, QList<qint64>{8, 6},
         QuizPdfSourceRequest{QStringLiteral("file"), 7, 9, 7, QStringLiteral("q2"), QStringLiteral("Pages 7-9")}},
        {bare, false, QList<qint64>{0},
         QuizPdfSourceRequest{QStringLiteral("file"), 1, 1, 1, QStringLiteral("q2"), QStringLiteral("Page 1")}},
        {bare, false, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        Quiz quiz = quizOf({row.question});
        // The whitespace must be gone from the request, which is expected to name plain "file".
        quiz.fileHash = QStringLiteral(" file \n");
        quiz.settings.copyVerbatim = row.verbatim;
        if (row.generationPages) {
            quiz.generation = QuizGeneration();
            quiz.generation->pageIndices = row.generationPages;
        }
        started(quiz);
        EXPECT_EQ(model->answers().pdfSourceRequest(), row.expected) << row.question.id().toStdString();
    }
    // Indices 3, -1, 0, 3 become 1 and 4: negatives dropped, repeats merged, the rest sorted and
    // raised by one.
    EXPECT_EQ(QuizAttemptAnswers::pageNumbers(QList<qint64>{3, -1, 0, 3}), (QList<qint64>{1, 4}));
}

// Asks the gate directly with a list of answered ids, so no row has to play through an attempt.
TEST_F(QuizAttemptAnswering, ThePlannerGateRefusesWhatTheTaskCannotAccept)
{
    const Quiz quiz = quizOf(choices(3));
    // Starts from a context the gate accepts, needing two answers with q3 among them, and applies
    // one change, so each refusal comes from that change alone.
    const auto withContext = [](auto change) {
        PlannedQuizContext context = plannedContext(2, {QStringLiteral("q3")});
        change(context);
        return std::optional<PlannedQuizContext>(context);
    };
    const QList<QString> answeredAll{QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")};
    // The last rows separate two rules. q1 and q2 meet the count of two but miss the required q3;
    // q3 alone meets the requirement but not the count, and that refusal carries the target, 2. q3
    // with q1 meets both. Rows about a wrong task, quiz, run or spec have all questions answered,
    // so the count cannot be what refuses them.
    const struct {
        const char* name;
        std::optional<QString> task;
        std::optional<PlannedQuizContext> context;
        QList<QString> answered;
        std::optional<PlannerCompletionRefusal> refusal;
    } rows[] = {
        {"not planned", std::nullopt, std::nullopt, {}, std::nullopt},
        {"no context", taskId, std::nullopt, answeredAll, PlannerCompletionRefusal{Kind::missingTaskProof}},
        {"other task", taskId, withContext([](auto& c) { c.taskId = QStringLiteral("task-9"); }), answeredAll,
         PlannerCompletionRefusal{Kind::taskMismatch}},
        {"blank quiz", taskId, withContext([](auto& c) { c.quizId = QStringLiteral("  "); }), answeredAll,
         PlannerCompletionRefusal{Kind::stale}},
        {"other run", taskId, withContext([](auto& c) { c.attachment->runId = QStringLiteral("run-2"); }), answeredAll,
         PlannerCompletionRefusal{Kind::missingTaskProof}},
        {"no spec", taskId, withContext([](auto& c) { c.completionSpecHash.reset(); }), answeredAll,
         PlannerCompletionRefusal{Kind::missingTaskProof}},
        {"required open", taskId, withContext([](auto&) {}), {QStringLiteral("q1"), QStringLiteral("q2")},
         PlannerCompletionRefusal{Kind::requiredQuestionsUnanswered}},
        {"too few", taskId, withContext([](auto&) {}), {QStringLiteral("q3")},
         PlannerCompletionRefusal{Kind::questionsUnanswered, 2}},
        {"accepted", taskId, withContext([](auto&) {}), {QStringLiteral("q3"), QStringLiteral("q1")}, std::nullopt},
    };
    for (const auto& row : rows) {
        // The model is neither loaded nor started: the gate needs only the task, the context and
        // the list passed in.
        make({.planTaskId = row.task, .plannedQuizContext = row.context, .preloadedQuiz = quiz});
        EXPECT_EQ(model->integrity().plannerRefusal(row.answered), row.refusal) << row.name;
    }
    // The number in the refusal goes into the text shown to the learner.
    EXPECT_EQ(QuizAttemptIntegrity::plannerValidationText({Kind::questionsUnanswered, 10}),
              QStringLiteral("Answer all 10 questions before completing this planner task."));
}

// A planned attempt with open questions must not finish. It is sent back to the first open
// question with a message, ready to go on, instead of ending with a score.
TEST_F(QuizAttemptAnswering, ARefusedPlannedEndReturnsToTheFirstMissingQuestion)
{
    QList<QuizQuestion> questions = choices(10);
    started(quizOf(questions), QuizReviewMode::test, {.planTaskId = taskId, .plannedQuizContext = plannedContext(10)});
    ASSERT_EQ(state().phase, Phase::reviewing);
    for (int i = 1; i <= 8; ++i)
        answer(QStringLiteral("A"));
    ASSERT_EQ(current(), QStringLiteral("q9"));
    // Passes q9 without answering, so that the next step tries to end the attempt from q10 with 8
    // of 10 answered.
    model->answers().goToNextQuestion();
    clock->advance(6min); // idle: the active clock stops counting
    model->answers().goToNextQuestion();
    EXPECT_EQ(state().phase, Phase::reviewing);
    EXPECT_EQ(state().planCompletionError,
              QStringLiteral("Answer all 10 questions before completing this planner task."));
    EXPECT_EQ(current(), QStringLiteral("q9"));
    EXPECT_FALSE(state().showingAnswer);
    // Active time starts anew at the refusal, so the six idle minutes before it are not carried
    // into what follows.
    EXPECT_EQ(state().activeTimingStartedAtMs, nowMs());
    EXPECT_EQ(state().queueIds, QList<QString>{QStringLiteral("q10")});

    // Answered everywhere: the planner counts each answered question once and the end is accepted.
    model.reset();
    started(quizOf(choices(2)), QuizReviewMode::test,
            {.planTaskId = taskId, .plannedQuizContext = plannedContext(2, {QStringLiteral("q2")})});
    // In test mode the second answer is also the last, so the attempt ends without a separate
    // Next.
    answer(QStringLiteral("A"));
    answer(QStringLiteral("A"));
    EXPECT_EQ(state().phase, Phase::completed);
    // The gate let it through; without the plan's repositories the recording itself is refused.
    ASSERT_TRUE(processEventsUntil([&] { return !model->completion().isRecordingCompletion(); }));
    EXPECT_EQ(state().planCompletionError,
              QStringLiteral("We couldn't save your answers. Keep this open and try again."));
    EXPECT_EQ(model->integrity().plannerAnsweredIds(), (QList<QString>{QStringLiteral("q1"), QStringLiteral("q2")}));
    // A refusal with no question left to send the learner to shows the results with its notice.
    model->integrity().refusePlannerCompletion({Kind::requiredQuestionsUnanswered},
                                               model->integrity().plannerAnsweredIds());
    EXPECT_EQ(state().phase, Phase::completed);
    EXPECT_EQ(state().planCompletionError,
              QStringLiteral("This quiz cannot be completed because its question list no longer matches the planner "
                             "requirement. Skip this task in the plan."));
}

// Drives the timer with the manual clock: the remaining time is worked out from the start of the
// attempt, so it also holds after a long jump.
TEST_F(QuizAttemptAnswering, TheTestTimerCountsFromTheStartAndEndsTheAttempt)
{
    started(quizOf(choices(3)), QuizReviewMode::test, {}, 5);
    EXPECT_EQ(model->clocks().timerRemainingSeconds(), 300);
    // Waits until the timer is really asleep and has asked for the given number of sleeps.
    // Advancing the clock before that would move time with nobody waiting on it, and the later
    // wake-up would not come where the test expects it.
    const auto sleeping = [this](qsizetype requests) {
        return processEventsUntil(
            [&] { return clock->sleeperCount() == 1 && clock->requestedSleeps().size() == requests; });
    };
    ASSERT_TRUE(sleeping(1));
    // 270.5 of 300 seconds have passed. The 29.5 left are shown as 30, so a part of a second
    // counts as a whole one.
    clock->advance(4min + 30500ms);
    ASSERT_TRUE(processEventsUntil([&] { return model->clocks().timerRemainingSeconds() == 30; }));
    answer(QStringLiteral("A"));
    ASSERT_TRUE(sleeping(2));
    // Takes the total to 300.5 seconds, past the end; the display must stop at 0 and not go below
    // it.
    clock->advance(30s);
    ASSERT_TRUE(processEventsUntil([&] { return state().phase == Phase::completed; }));
    EXPECT_EQ(model->clocks().timerRemainingSeconds(), 0);
    EXPECT_FALSE(state().currentQuestionId);
    EXPECT_EQ(state().answeredIds, QList<QString>{QStringLiteral("q1")});
    ASSERT_TRUE(state().scorePct);
    // One right answer of three: the two questions never reached count in the total.
    EXPECT_NEAR(*state().scorePct, 100.0 / 3, 1e-9);

    // A start in the future shows the whole time; quiz mode has no timer.
    model.reset();
    started(quizOf(choices(1)), QuizReviewMode::test, {}, 5);
    // Setting the clock back a minute puts the start ahead of now. The plain sum would give 360
    // seconds; the display is held at the full 300.
    clock->setNow(clock->now().addSecs(-60));
    model->clocks().updateTimerRemaining();
    EXPECT_EQ(model->clocks().timerRemainingSeconds(), 300);
    model->setSelectedMode(QuizReviewMode::quiz);
    model->clocks().startTimer();
    EXPECT_FALSE(model->clocks().timerRemainingSeconds());
}

// However a question is left without an answer, it is counted apart from the wrong ones at the
// end, and the answers list tells it unanswered (no text typed and never sent waits for a grade). The
// attempt's time is the time the learner spent in it, a question never answered included.
TEST_F(QuizAttemptAnswering, AQuestionLeftUnansweredIsCountedApartFromTheWrongOnes)
{
    // One way of leaving a question open: the steps to take and the time and counts expected when
    // the attempt ends.
    struct Case {
        const char* name;
        qint64 timerMinutes;
        std::function<void()> walk;
        qint64 durationMs;
        qint64 correct;
        qint64 wrong;
        qint64 unanswered;
    };
    // Wraps the assertion in a function without a result, which the assertion macro needs. A
    // failure ends only this call, so the phase is checked again after each walk.
    const auto until = [this](auto&& done) { ASSERT_TRUE(processEventsUntil(done)); };
    const std::vector<Case> cases{
        {"the test's time runs out on the first question", 1,
         [&] {
             // The timer must be asleep before the clock moves, or the minute would pass without
             // waking it.
             until([&] { return clock->sleeperCount() == 1; });
             clock->advance(60s);
             until([&] { return state().phase == Phase::completed; });
         },
         60000, 0, 0, 2},
        {"the time runs out after one answer", 1,
         [&] {
             // 15 seconds to the answer and 45 more to the end make the full minute, although the
             // second question was never answered.
             clock->advance(15s);
             answer(QStringLiteral("A"));
             until([&] { return clock->sleeperCount() == 1; });
             clock->advance(45s);
             until([&] { return state().phase == Phase::completed; });
         },
         60000, 1, 0, 1},
        {"a skipped question", 30,
         [&] {
             // The 40 seconds on the skipped question count as well: 40 + 20 gives 60000 ms.
             // Answering q2 ends the test although q1 is still open.
             clock->advance(40s);
             model->answers().skipQuestion();
             ASSERT_EQ(current(), QStringLiteral("q2"));
             clock->advance(20s);
             answer(QStringLiteral("A"));
         },
         60000, 1, 0, 1},
        {"a question left for the one before", 30,
         [&] {
             // Adds up to 10 + 30 + 5 = 45 seconds. The half minute on q2 before stepping back is
             // kept, and both questions end up answered.
             clock->advance(10s);
             answer(QStringLiteral("A"));
             clock->advance(30s);
             model->answers().goToPreviousQuestion();
             ASSERT_EQ(current(), QStringLiteral("q1"));
             model->answers().goToNextQuestion();
             ASSERT_EQ(current(), QStringLiteral("q2"));
             clock->advance(5s);
             answer(QStringLiteral("A"));
         },
         45000, 2, 0, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        model.reset();
        started(quizOf(choices(2)), QuizReviewMode::test, {}, each.timerMinutes);
        each.walk();
        ASSERT_EQ(state().phase, Phase::completed);
        EXPECT_EQ(state().durationMs, each.durationMs);
        EXPECT_EQ(model->answers().correctCount(), each.correct);
        EXPECT_EQ(model->answers().partialCount(), 0);
        EXPECT_EQ(model->answers().incorrectCount(), each.wrong);
        EXPECT_EQ(model->completion().timeAndScore().unanswered, each.unanswered);
        // Counted again from each question's own outcome, so the total in the results and the list
        // of answers cannot drift apart unnoticed.
        qsizetype told = 0;
        for (const auto& question : model->orderedQuestions())
            told += model->answers().questionOutcome(question.id()) == QuizQuestionOutcome::unanswered;
        EXPECT_EQ(told, each.unanswered) << "the answers list tells the same questions unanswered";
    }
}

// The finished quiz's answers list each question's options as its attempt did, from what the
// attempt's cursor tells the server: shuffled by the session, or as stored when not shuffled.
TEST_F(QuizAttemptAnswering, TheAnswersOfAFinishedQuizListTheOptionsAsTheAttemptDid)
{
    const QList<QString> stored{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                QStringLiteral("E")};
    for (const bool shuffled : {true, false}) {
        SCOPED_TRACE(shuffled ? "shuffled" : "as stored");
        model.reset();
        progress = std::make_shared<MemoryQuizProgress>();
        // Built by hand because shuffling has to be set between the load and the start, which the
        // shared helper does in one go.
        make({.preloadedQuiz = quizOf({single(QStringLiteral("q1"), stored)}), .preloadedAttempt = noServerAttempt()});
        bool done = false;
        model->loading().load([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        model->session().setShuffleAnswers(shuffled);
        model->session().start();
        const QuizQuestion question = *model->question(QStringLiteral("q1"));
        const QList<QString> attempt = model->answers().shuffledOptions(question);
        // Guards the comparison at the end: if shuffling had quietly done nothing, the results
        // would match the attempt without proving anything.
        EXPECT_EQ(attempt != stored, shuffled);
        answer(QStringLiteral("A"));
        model->answers().goToNextQuestion();
        ASSERT_EQ(state().phase, Phase::completed);

        // The results get only the quiz and the cursor, so the order they show can come from
        // nothing else in the finished model.
        QuizCompletionResults results;
        results.quiz = *state().quiz;
        results.attempt.cursor = model->cursorSync().remoteCursor(QuizAttemptProgress::snapshot(*model, nowMs()));
        EXPECT_EQ(QuizResultsAnswers::shownOptions(results, question), attempt);
    }
}

// The finished attempt's time is its active time, not the sum of its answers' times: it is what the
// results show, what the completion's activity tells and what the saved progress keeps.
TEST_F(QuizAttemptAnswering, TheFinishedAttemptsTimeIsTheTimeTheLearnerWasActiveInIt)
{
    // Carries two expected times: the attempt's active time and the sum of the answers' own times.
    // They differ in each case, so a mix-up of the two would show.
    struct Case {
        const char* name;
        QuizReviewMode mode;
        std::function<void()> walk;
        qint64 durationMs;
        qint64 answersMs;
    };
    const auto until = [this](auto&& done) { ASSERT_TRUE(processEventsUntil(done)); };
    const auto next = [this] { model->answers().goToNextQuestion(); };
    const std::vector<Case> cases{
        {"a test left idle until its time ran out", QuizReviewMode::test,
         [&] {
             // 20 + 280 seconds fill the five-minute test. Only q1 was answered, so the answers
             // add up to just 20000 ms.
             clock->advance(20s);
             answer(QStringLiteral("A"));
             until([&] { return clock->sleeperCount() == 1; });
             clock->advance(280s);
             until([&] { return state().phase == Phase::completed; });
         },
         300000, 20000},
        {"idle for longer than five minutes counts five minutes after the last activity", QuizReviewMode::quiz,
         [&] {
             // The attempt counts 10 seconds and then five minutes of the twenty, 310000 ms in
             // all. The answers' own sum is 610000, so q2 is entered with 600 seconds: its limit
             // differs from the attempt's.
             clock->advance(10s);
             answer(QStringLiteral("A"));
             next();
             clock->advance(20min);
             answer(QStringLiteral("A"));
             next();
         },
         310000, 610000},
        {"time reading an answer counts and a pause does not", QuizReviewMode::quiz,
         [&] {
             // 30 + 40 + 20 + 5 = 95 seconds for the attempt, without the ten paused minutes. The
             // answers get 30 and 20, since reading an answer and the last 5 seconds come after
             // the submits.
             clock->advance(30s);
             answer(QStringLiteral("A"));
             clock->advance(40s);
             next();
             model->clocks().pauseTiming();
             clock->advance(10min);
             model->clocks().resumeTiming();
             clock->advance(20s);
             answer(QStringLiteral("A"));
             clock->advance(5s);
             next();
         },
         95000, 50000},
        {"a clock that goes back counts on from where it went", QuizReviewMode::quiz,
         [&] {
             // Going back a minute takes nothing away: 30 seconds before it and 10 after it give
             // 40000 ms. The answer sent right after the jump gets 0, not a negative time, so the
             // answers add up to 30000.
             clock->advance(30s);
             answer(QStringLiteral("A"));
             next();
             clock->setNow(clock->now().addSecs(-60));
             answer(QStringLiteral("A"));
             clock->advance(10s);
             next();
         },
         40000, 30000},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        model.reset();
        // A fresh recorder for each case, so that the wait below for one attempt event cannot be
        // met by an earlier case.
        activity = std::make_shared<RecordingStudyActivity>();
        // The five minutes matter only to the test-mode case, whose walk lets exactly that much
        // time pass.
        started(quizOf(choices(2)), each.mode, {}, 5);
        each.walk();
        ASSERT_EQ(state().phase, Phase::completed);
        EXPECT_EQ(state().durationMs, each.durationMs);
        EXPECT_EQ(model->completion().timeAndScore().durationMs, each.durationMs) << "the results show it";
        EXPECT_EQ(quizAttemptTimeMs(state().elapsedMsByQuestionId), each.answersMs) << "the answers' own times";
        EXPECT_EQ(progress->saves.last().durationMs, each.durationMs) << "the saved progress keeps it";
        const QuizAttemptCursor cursor
            = model->cursorSync().remoteCursor(QuizAttemptProgress::snapshot(*model, nowMs()));
        EXPECT_EQ(cursor.durationMs, each.durationMs) << "the finished attempt's position carries it";
        // The activity event arrives after the attempt is finished, so the test waits for it
        // before reading what was recorded.
        until([&] { return activity->attemptsArrived == 1; });
        for (const auto& event : activity->recorded())
            if (event.type == StudyActivityEventType::attempt)
                EXPECT_EQ(event.meta.value_or(QMap<QString, QString>{}).value(QStringLiteral("durationMs")),
                          QString::number(each.durationMs))
                    << "the completion's activity tells it";
    }
}

// Checks the two clocks side by side: active time for the attempt, which allows five idle minutes,
// and the question clock, which here keeps the whole ten.
TEST_F(QuizAttemptAnswering, ActiveTimeStopsAfterFiveIdleMinutesAndTheQuestionClockPerQuestion)
{
    make({.preloadedQuiz = quizOf(choices(2))});
    // Before the start there is no active time at all, which is told apart from zero.
    EXPECT_FALSE(model->clocks().activeDuration(nowMs()));
    model.reset();
    started(quizOf(choices(2)));
    const qint64 start = nowMs();
    clock->advance(10min);
    // Ten minutes have passed since the last activity, of which five are counted. The touch also
    // makes this moment the new starting point, so the next minute adds 60000 ms on top of 300000.
    model->clocks().touchActivity(nowMs());
    EXPECT_EQ(model->clocks().activeDuration(nowMs()), 300000);
    EXPECT_EQ(state().activeTimingStartedAtMs, start + 600000);
    clock->advance(1min);
    EXPECT_EQ(model->clocks().activeDuration(nowMs()), 360000);
    model->clocks().pauseTiming();
    // A minute inside the pause: the figure stays at 360000, and the pause has already written it
    // to the saved progress.
    clock->advance(1min);
    EXPECT_EQ(model->clocks().activeDuration(nowMs()), 360000);
    EXPECT_EQ(progress->saves.last().activeDurationMs, 360000);
    model->clocks().resumeTiming();
    clock->advance(2s);
    model->answers().selectOption(QStringLiteral("A"));
    submit();
    // The question clock ran for the first 11 minutes and the 2 s after the resume.
    EXPECT_EQ(state().elapsedMsByQuestionId.value(QStringLiteral("q1")), 662000);
    model->answers().goToNextQuestion();
    // Moving on starts the question clock again from zero for q2; nothing is carried over from q1.
    EXPECT_EQ(model->clocks().questionTimingQuestionId(), QStringLiteral("q2"));
    EXPECT_EQ(model->clocks().questionTimingStartedAtMs(), nowMs());
    EXPECT_EQ(model->clocks().questionTimingAccumulatedMs(), 0);
}

TEST_F(QuizAttemptAnswering, NothingIsSavedBeforeTheStart)
{
    make({.preloadedQuiz = quizOf(choices(2)), .preloadedAttempt = noServerAttempt()});
    bool done = false;
    model->loading().load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    // The comparison is with the count after loading rather than with zero, so the test depends
    // only on what the two save calls do.
    const qsizetype before = progress->saves.size();
    model->persistProgress();
    model->saveProgressLocally();
    EXPECT_EQ(progress->saves.size(), before);
    model->session().start();
    EXPECT_GT(progress->saves.size(), before);
    EXPECT_EQ(progress->saves.last().startedAt, nowMs());
}

// Through the durable repository over the loopback quiz server: the answer is in the device's
// journal before the attempt counts it, while the server still refuses to take it.
TEST_F(QuizAttemptAnswering, AnAnswerIsJournalledBeforeItCounts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LoopbackServer http;
    LoopbackQuizServer server(http);
    // Only the answer endpoint is made to refuse, so the attempt can load and start as usual while
    // the answer cannot reach the server.
    http.respond("POST", "/api/quiz/attempt/answer", 503, R"({"error":"busy"})");
    DurableQuizStack stack(folder.path(), http.baseUrl());
    started(quizOf(choices(2)), QuizReviewMode::test,
            {.dependencies = {.quizzesRepository = stack.repository}});
    ASSERT_EQ(state().phase, Phase::reviewing);

    // Empty means the answer never counted; an empty byte array means that it did but the journal
    // could not be opened. The two failures show up in different assertions.
    std::optional<QByteArray> journalWhenCounted;
    // Reads the file inside the change signal that first shows q1 as answered. Reading it after
    // the submit would prove only that the journal was written at some point, not that it came
    // first.
    QObject::connect(model.get(), &QuizAttemptViewModel::changed, [&] {
        if (!journalWhenCounted && state().answeredIds.contains(QStringLiteral("q1"))) {
            QFile file(folder.filePath(QStringLiteral("quiz-answers-v2.json")));
            journalWhenCounted = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
    });
    model->answers().selectOption(QStringLiteral("B"));
    submit();
    ASSERT_TRUE(journalWhenCounted);
    EXPECT_TRUE(journalWhenCounted->contains("\"q1\"")) << journalWhenCounted->toStdString();
    EXPECT_TRUE(journalWhenCounted->contains("\"B\""));
    EXPECT_EQ(server.appliedAnswerCount(setId, quizId, QStringLiteral("q1")), 0);
    EXPECT_EQ(current(), QStringLiteral("q2"));
    // The model still uses the stack's repository, and the handler above refers to locals. Both
    // must end before the stack, the server and the folder are destroyed at the end of the body.
    model.reset();
}

// Checks that the position sent to the server and the revision held by the attempt end up in step,
// first after the start and again after an answer and a move.
TEST_F(QuizAttemptAnswering, TheAttemptsPositionReachesTheServer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LoopbackServer http;
    LoopbackQuizServer server(http);
    DurableQuizStack stack(folder.path(), http.baseUrl());
    started(quizOf(choices(2)), QuizReviewMode::quiz, {.dependencies = {.quizzesRepository = stack.repository}});
    ASSERT_TRUE(processEventsUntil([&] { return server.cursorValue(setId, quizId) == QStringLiteral("reviewing"); }));
    // The cursor can be on the server before the attempt has learned its new revision, so this is
    // a wait of its own; reading the revision too early could give an old or empty one.
    ASSERT_TRUE(processEventsUntil([&] { return state().currentAttemptRevision == server.revision(setId, quizId); }));
    const qint64 afterStart = *state().currentAttemptRevision;
    EXPECT_GE(afterStart, 1);

    answer(QStringLiteral("A"));
    model->answers().goToNextQuestion();
    // Needs all three conditions: the queue is idle, the revision is newer than after the start,
    // and it equals the server's. An empty revision compares as smaller than any number, so it
    // cannot pass by accident.
    ASSERT_TRUE(processEventsUntil([&] {
        return !model->cursorSync().remoteCursorSyncQueue().isDraining() && state().currentAttemptRevision > afterStart
            && state().currentAttemptRevision == server.revision(setId, quizId);
    }));
    EXPECT_EQ(state().currentQuestionId, QStringLiteral("q2"));
    // The syncing of the position must not send the answer again: the server has applied it
    // exactly once.
    EXPECT_EQ(server.appliedAnswerCount(setId, quizId, QStringLiteral("q1")), 1);
    model.reset();
}

} // namespace
