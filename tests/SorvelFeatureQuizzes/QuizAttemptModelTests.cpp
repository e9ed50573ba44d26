/*
 * Drives the quiz attempt view model and its parts (loading, session, answers, cursor sync,
 * restore, import, tutor help) against scripted fakes, then checks state, saved progress, recorded
 * server calls and log lines. The builders at the top make quizzes, saved snapshots and server
 * replies that share one set of ids; the fixture owns the fakes, builds a model from them and runs
 * a load to its end. A test scripts the repository first, because the load reads from it, then
 * acts on the model and pumps the event loop until the expected state shows. The fakes live in the
 * fixture and not in the model, so progress saved through one model is seen by the next, unless
 * the test swaps the fake in between.
 */
#include "QuizAttemptFakes.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorRecords.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptHelp.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptRestore.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using Phase = QuizAttemptPhase;

namespace {

// The builders below put these ids into the quiz, the snapshot and the planned context alike. They
// must stay equal across the three, since a load drops or refuses parts that name another quiz,
// set or task.
const QString setId = QStringLiteral("set-1");
const QString quizId = QStringLiteral("quiz-1");
const QString taskId = QStringLiteral("task-1");
// The session id inside the plan's attachment. It also seeds the question order of a planned
// attempt, so changing it breaks the literal order expected in
// StartingFixesTheOrderAndANewSession.
const QString planSession = QStringLiteral("5B9D0B3A-1C2E-4F60-8A7B-9C0D1E2F3A4B");
// The tail of the sentence for an empty quiz outside a plan; inside a plan the sentence ends with
// advice to skip the task instead.
const QString noQuestionsHint = QStringLiteral("Make a new one with Make Quizzes in the Quiz tab.");
const QString badIdsText = QStringLiteral(
    "This quiz has duplicate or invalid question IDs and cannot be completed reliably. Make a new one with Make "
    "Quizzes in the Quiz tab.");

// The correct answer is "A" for each question made here, so choosing "A" scores 1 and "B" scores 0
// in the grading checks. An origin of "missing" marks a question without a source answer, which
// the model leaves out of play and out of the planner's counts.
QuizQuestion choice(const QString& id, std::optional<QString> origin = std::nullopt)
{
    QuizQuestion::MCQSingle question{};
    question.id = id;
    question.question = QStringLiteral("Question ") + id;
    question.options = {QStringLiteral("A"), QStringLiteral("B")};
    question.correctAnswer = QStringLiteral("A");
    question.answerOrigin = std::move(origin);
    return question;
}

// Counts from 1: numbered(3) gives q1, q2, q3, and a count of 0 gives an empty list. Tests combine
// it with mid() to write a queue, so numbered(4).mid(1) is q2, q3, q4.
QList<QString> numbered(int count, const QString& prefix = QStringLiteral("q"))
{
    QList<QString> ids;
    for (int i = 1; i <= count; ++i)
        ids.append(prefix + QString::number(i));
    return ids;
}

// Questions without a source answer follow the answerable ones, and the settings count both
// groups: seven ids plus three without an answer give a question count of 10.
Quiz quizOf(const QList<QString>& ids, const QList<QString>& withoutAnswer = {})
{
    Quiz quiz;
    quiz.id = quizId;
    quiz.name = QStringLiteral("Cells");
    quiz.settings.questionCount = ids.size() + withoutAnswer.size();
    QList<QuizQuestion> questions;
    for (const auto& id : ids)
        questions.append(choice(id));
    for (const auto& id : withoutAnswer)
        questions.append(choice(id, QStringLiteral("missing")));
    // Assigned even when both lists are empty, so quizOf({}) has a question list that is present
    // but empty. That differs from an absent list, which the log fields report as "nil" and not
    // "0".
    quiz.questions = questions;
    return quiz;
}

// The import intent is what gives the quiz a practice count and keeps its answer options in order
// when it starts.
Quiz importedQuiz(int count)
{
    Quiz quiz = quizOf(numbered(count));
    quiz.settings.intent = QStringLiteral("import");
    return quiz;
}

// Questions announced but not there yet.
Quiz pendingQuiz(qint64 announced)
{
    Quiz quiz = quizOf({});
    quiz.questions = QList<QuizQuestion>();
    // This announced count decides what a load does with the empty list. Above zero, the load
    // waits and reads again; at zero it refuses the quiz at once.
    quiz.questionCount = announced;
    return quiz;
}

// A context that passes the planned checks: the attachment repeats the task, run, quiz and spec
// hash of the context around it. A refusal test alters a single field to break that agreement. The
// quiz loaded with a task id needs three playable questions or more to meet the target set here.
PlannedQuizContext plannedContext()
{
    PlanTaskAttemptAttachment attachment;
    attachment.taskId = taskId;
    attachment.runId = QStringLiteral("run-1");
    attachment.quizId = quizId;
    attachment.completionSpecHash = QStringLiteral("spec");
    attachment.attemptSessionId = planSession;
    // The epoch and the generation are different counters with different values on purpose, so a
    // test that expects 2 or 4 shows which of them was read.
    attachment.attemptResetEpoch = 2;
    attachment.progressResetGeneration = 4;
    PlannedQuizContext context;
    context.setId = setId;
    context.taskId = taskId;
    context.runId = QStringLiteral("run-1");
    context.completionSpecHash = QStringLiteral("spec");
    context.artifactSpecHash = QStringLiteral("art");
    context.quizId = quizId;
    context.targetQuestionCount = 3;
    context.observedProgressResetGeneration = 4;
    context.attachment = attachment;
    return context;
}

// A saved attempt in progress: three questions, the first answered, on the second.
QuizProgressSnapshot savedProgress()
{
    QuizProgressSnapshot snapshot;
    snapshot.v = 2;
    snapshot.savedAt = 1;
    snapshot.startedAt = 1767614000000;
    snapshot.setId = setId;
    snapshot.quizId = quizId;
    snapshot.phase = QStringLiteral("reviewing");
    snapshot.sessionId = QStringLiteral("local-session");
    // The answered, current and queued ids below split this order without overlap: q1 is done, q2
    // is on screen and q3 is still to come. A test that moves one of them has to keep the others
    // in step.
    snapshot.questionOrderIds = {QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q3")};
    snapshot.answeredIds = {QStringLiteral("q1")};
    snapshot.queueIds = {QStringLiteral("q3")};
    snapshot.currentQuestionId = QStringLiteral("q2");
    snapshot.selectedOptionsByQuestionId = {{QStringLiteral("q1"), {QStringLiteral("A")}}};
    // Both options of q1 are listed as eliminated although "A" is its selected answer. Restoring
    // is expected to bring back "B" alone, which WithoutAServerAttemptTheSavedProgressDecides
    // checks.
    snapshot.eliminatedOptionsByQuestionId = {{QStringLiteral("q1"), {QStringLiteral("A"), QStringLiteral("B")}}};
    snapshot.shuffleAnswers = true;
    return snapshot;
}

// The server can report a reset epoch without holding an attempt. That epoch still matters,
// because saved progress from an older epoch is then deleted and not resumed.
QuizAttemptReadResult noServerAttempt(std::optional<qint64> epoch = std::nullopt)
{
    return QuizAttemptReadResult{.attempt = std::nullopt, .answers = {}, .attemptResetEpoch = epoch,
                                 .migratedLegacyProgress = false};
}

// The epoch goes into both the record and the result around it, as the two must agree. Passing a
// value such as "paused" makes an attempt whose position the model does not know, and the saved
// progress then decides.
QuizAttemptReadResult serverAttempt(qint64 epoch, const QString& session,
                                    const QString& value = QStringLiteral("reviewing"))
{
    QuizAttemptRecord record;
    record.revision = 5;
    record.attemptResetEpoch = epoch;
    record.cursor.sessionId = session;
    record.cursor.value = value;
    return QuizAttemptReadResult{.attempt = record, .answers = {}, .attemptResetEpoch = epoch,
                                 .migratedLegacyProgress = false};
}

// Holds the fakes and one model at a time. Tests reach the fakes directly to script replies before
// an action and to inspect what was recorded after it.
class QuizAttemptModel : public ::testing::Test {
protected:
    // Load, restart and cursor results reach the model through the event loop, so an application
    // object has to exist before a test can pump events.
    void SetUp() override { ensureCoreApplication(); }
    // Ends the model while the fakes, the clock and the log it works with are still alive.
    void TearDown() override { model.reset(); }

    // Overwrites the dependencies, ids, clock and random source in the inputs, so values a caller
    // sets for those are lost; the other inputs pass through. The returned reference lasts until
    // the next call, which replaces the model behind it.
    QuizAttemptViewModel& make(QuizAttemptInputs inputs = {})
    {
        // Reads the fixture's pointers at this moment. A test that wants a fresh repository or
        // progress store has to assign it before calling this.
        inputs.dependencies = {.quizzesRepository = repository, .studyActivityRepository = activity,
                               .progressRepository = progress};
        inputs.setId = setId;
        inputs.quizId = quizId;
        inputs.clock = clock;
        inputs.random = random;
        // The new model is complete before the assignment destroys the old one, so for a short
        // time both exist on the same fakes.
        model = std::make_unique<QuizAttemptViewModel>(std::move(inputs));
        return *model;
    }

    // Scripts the quiz reads and an empty server attempt, makes a model and loads it.
    QuizAttemptViewModel& loaded(const Quiz& quiz, QuizAttemptInputs inputs = {})
    {
        repository->quizzes = {{quiz}};
        // Attempts scripted by the test are kept, and so are those left from an earlier load in
        // the same test. A loop that needs another server answer per case therefore assigns,
        // clears or replaces the script itself.
        if (repository->attempts.isEmpty())
            repository->attempts = {{noServerAttempt()}};
        make(std::move(inputs));
        load();
        return *model;
    }

    // Returns nothing because a fatal assertion can only be used in a void function. A load that
    // never ends fails here, but the test that called this continues with its next line. It suits
    // loads that need no clock movement; one that sleeps has to be started by hand and helped
    // along with passWait.
    void load()
    {
        bool done = false;
        model->loading().load([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    // Lets a load that sleeps on the clock move past its `nth` wait (from 1), of `duration`.
    void passWait(qsizetype nth, std::chrono::nanoseconds duration)
    {
        // Both conditions are needed before the clock moves. The count of requested sleeps tells
        // this wait from the one before it, and the sleeper count shows that the load is really
        // waiting now and not still on its way there.
        ASSERT_TRUE(processEventsUntil(
            [&] { return clock->requestedSleeps().size() == nth && clock->sleeperCount() == 1; }));
        clock->advance(duration);
    }

    // Tests compare this with stored times for equality, which works because the manual clock
    // stands still until a test advances it.
    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }

    // These are shared pointers so that a test can point them at new fakes halfway through. A
    // model already made keeps the ones it was given; the change reaches the next one.
    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    std::shared_ptr<MemoryQuizProgress> progress = std::make_shared<MemoryQuizProgress>();
    std::shared_ptr<RecordingStudyActivity> activity = std::make_shared<RecordingStudyActivity>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // A fixed seed gives the same random choices on each run.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    // Not replaced along with the fakes: it gathers lines over all the models of one test. Loops
    // therefore look at the last line of a name, and total counts cover the whole test.
    FeatureLogEntries log;
    std::unique_ptr<QuizAttemptViewModel> model;
};

// Covers what the constructor settles before any load. The planned context supplies epoch, session
// and generation, and a preloaded quiz with another id is discarded together with its attempt.
TEST_F(QuizAttemptModel, ConstructionTakesThePlansAttemptAndDropsAForeignPreloadedQuiz)
{
    // This reference dies at the next make call, so the checks on it come before that.
    const auto& plain = make();
    EXPECT_EQ(plain.state().phase, Phase::loading);
    EXPECT_FALSE(plain.completion().planAttemptAttachment());
    EXPECT_FALSE(plain.state().currentAttemptResetEpoch);
    EXPECT_TRUE(plain.state().sessionId.isEmpty());

    // A task id of blanks counts as none, yet the context is still used. Its generation 4 beats
    // the 9 passed beside it.
    const auto& planned = make({.planTaskId = QStringLiteral(" \n"), .plannedQuizContext = plannedContext(),
                                .sessionProgressResetGeneration = 9});
    EXPECT_FALSE(planned.planTaskId());
    EXPECT_EQ(planned.state().currentAttemptResetEpoch, 2);
    EXPECT_EQ(planned.state().sessionId, planSession);
    EXPECT_EQ(planned.sessionProgressResetGeneration(), 4);
    PlannedQuizContext withoutGeneration = plannedContext();
    withoutGeneration.observedProgressResetGeneration.reset();
    // With no generation in the context, the value passed in the inputs is the fallback, here 9.
    EXPECT_EQ(make({.plannedQuizContext = withoutGeneration, .sessionProgressResetGeneration = 9})
                  .sessionProgressResetGeneration(),
              9);

    // The preloaded quiz has the id quiz-2 while the model is made for quiz-1. Using it would show
    // the wrong quiz, so the load has to go to the repository, and its resume has no earlier
    // attempt read to reuse.
    Quiz foreign = quizOf(numbered(2));
    foreign.id = QStringLiteral("quiz-2");
    repository->quizzes = {{quizOf(numbered(2))}};
    repository->attempts = {{noServerAttempt()}};
    make({.preloadedQuiz = foreign, .preloadedAttempt = noServerAttempt()});
    EXPECT_FALSE(model->loading().preloadedQuiz());
    EXPECT_FALSE(model->loading().preloadedAttempt());
    load();
    EXPECT_EQ(repository->quizReads.load(), 1);
    EXPECT_EQ(repository->earlierReads, QList<bool>{false});
    EXPECT_EQ(model->state().quiz->id, quizId);
}

TEST_F(QuizAttemptModel, TheFirstLoadReadsTheAttemptBesideTheQuizAndARetryDoesNot)
{
    // The gate holds the quiz read open until the promise is set. If the attempt read starts while
    // the gate is shut, the two run side by side and not one after the other.
    std::promise<void> release;
    repository->quizzes = {{.outcome = quizOf(numbered(3)), .gate = release.get_future().share()}};
    repository->attempts = {{noServerAttempt()}};
    make();
    bool done = false;
    model->loading().load([&done] { done = true; });
    EXPECT_TRUE(model->loading().isLoading());
    ASSERT_TRUE(processEventsUntil([this] { return repository->attemptReads.load() == 1; }));
    EXPECT_EQ(repository->quizReads.load(), 1); // the quiz read still waits
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(repository->attemptReads.load(), 1); // the prefetch was taken
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_FALSE(model->loading().isLoading());
    EXPECT_TRUE(
        log.of(QStringLiteral("quiz.attempt.load.start")).first().contains(QStringLiteral("hasOpenedBefore=false")));

    load(); // a retry: the quiz is known, so the attempt is read when resuming
    EXPECT_EQ(repository->quizReads.load(), 2);
    EXPECT_EQ(repository->attemptReads.load(), 2);
    EXPECT_TRUE(
        log.of(QStringLiteral("quiz.attempt.load.start")).last().contains(QStringLiteral("hasOpenedBefore=true")));
    // Two loads ran but one open is expected, so a retry does not count as opening the quiz again.
    const auto opens = activity->recorded();
    ASSERT_EQ(opens.size(), 1);
    EXPECT_EQ(opens.first().type, StudyActivityEventType::open);
    EXPECT_EQ(opens.first().at, nowMs());
    EXPECT_EQ(std::get<StudyActivityItem::Quizzes>(opens.first().item.value).quizName, QStringLiteral("Cells"));
    // The id of the activity event is a UUID in upper case: eight hex digits, three groups of
    // four, then twelve.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(opens.first().id)
                    .hasMatch());
}

// A preload is good for one load. The first load makes no quiz read, and the second finds the
// preload gone and reads the repository once.
TEST_F(QuizAttemptModel, APreloadedQuizIsUsedOnceWithoutAPrefetch)
{
    repository->quizzes = {{quizOf(numbered(2))}};
    repository->attempts = {{noServerAttempt()}};
    make({.preloadedQuiz = quizOf(numbered(3)), .preloadedAttempt = noServerAttempt(1)});
    load();
    EXPECT_EQ(repository->quizReads.load(), 0);
    EXPECT_EQ(repository->earlierReads, QList<bool>{true}); // the resume reused the opener's read
    EXPECT_FALSE(model->loading().preloadedQuiz());
    EXPECT_FALSE(model->loading().preloadedAttempt());
    // The repository's scripted reply carries no epoch, so this 1 shows that the preloaded attempt
    // was the one used.
    EXPECT_EQ(model->state().currentAttemptResetEpoch, 1);
    load();
    EXPECT_EQ(repository->quizReads.load(), 1);
    EXPECT_EQ(repository->earlierReads, (QList<bool>{true, false}));
}

// The quiz announces zero questions, so the load refuses it while the attempt read it started is
// still held by its own gate. The error shows at once, but the load stays open until that read is
// over, which keeps a second load from overlapping it.
TEST_F(QuizAttemptModel, ARefusedLoadEndsOnlyOnceItsAttemptReadHasEnded)
{
    std::promise<void> release;
    std::promise<void> refuse;
    // The refusal waits until the attempt read is under way: a read not yet begun is dropped instead.
    repository->quizzes = {{.outcome = pendingQuiz(0), .gate = refuse.get_future().share()}};
    repository->attempts = {{.outcome = noServerAttempt(), .gate = release.get_future().share()}};
    make();
    bool done = false;
    model->loading().load([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([this] { return repository->attemptReads.load() == 1; }));
    refuse.set_value();
    ASSERT_TRUE(processEventsUntil([this] { return model->state().phase == Phase::error; }));
    // Lets everything that can run do so while the attempt read is still held. Without this pause,
    // the two checks below could pass just because the load had not yet got round to ending.
    settleOrFail(Settling::Held::work);
    EXPECT_TRUE(model->loading().isLoading());
    EXPECT_FALSE(done);
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_FALSE(model->loading().isLoading());
    EXPECT_FALSE(progress->hasOpenedQuiz(setId, quizId)); // refused before it was opened
}

// Destroying the model in the middle of a load has to cancel what follows: no completion callback,
// no opened mark and no activity, even though the quiz read succeeds later.
TEST_F(QuizAttemptModel, AModelGoneDuringItsLoadStopsIt)
{
    std::promise<void> release;
    repository->quizzes = {{.outcome = quizOf(numbered(2)), .gate = release.get_future().share()}};
    repository->attempts = {{noServerAttempt()}};
    make();
    bool done = false;
    model->loading().load([&done] { done = true; });
    // Waits until the load is really under way. The model is destroyed before the gate opens, so
    // the quiz arrives for a model that no longer exists.
    ASSERT_TRUE(processEventsUntil([this] { return repository->attemptReads.load() == 1; }));
    model.reset();
    release.set_value();
    settleOrFail();
    EXPECT_FALSE(done);
    EXPECT_FALSE(progress->hasOpenedQuiz(setId, quizId));
    EXPECT_TRUE(activity->recorded().isEmpty());
}

TEST_F(QuizAttemptModel, QuestionsStillArrivingAreAwaitedThenRefusedWithTheirSentence)
{
    // The number of waits also fixes the number of reads, as one read comes before the first wait
    // and one after each. An empty message stands for a quiz that loads in the end.
    struct Case {
        QList<Quiz> reads;
        std::optional<QString> planTaskId;
        QList<std::chrono::nanoseconds> waits;
        std::optional<QString> message;
    };
    const QString stillLoading = QStringLiteral("This quiz's questions are still loading. Try again in a moment.");
    // The first case reads 5 announced questions twice without getting them and has them at the
    // third read, after 500 and 1500 ms. The second adds a wait of 3000 ms and gives up after its
    // fourth read; its one scripted reply answers all four. An announced count of zero is refused
    // with no wait, with a different sentence inside a plan.
    const Case cases[] = {
        {{pendingQuiz(5), pendingQuiz(5), quizOf(numbered(5))}, std::nullopt, {500ms, 1500ms}, std::nullopt},
        {{pendingQuiz(3)}, std::nullopt, {500ms, 1500ms, 3000ms}, stillLoading},
        {{pendingQuiz(0)}, std::nullopt, {}, QStringLiteral("This quiz has no questions. ") + noQuestionsHint},
        {{pendingQuiz(0)}, taskId, {}, QStringLiteral("This quiz has no questions. Skip this task in the plan.")},
    };
    for (const auto& c : cases) {
        // A new clock starts with an empty list of sleeps, which passWait and the comparison of
        // waits below rely on.
        clock = std::make_shared<ManualClock>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        for (const auto& quiz : c.reads)
            repository->quizzes.append({quiz});
        repository->attempts = {{noServerAttempt()}};
        make({.planTaskId = c.planTaskId});
        bool done = false;
        // Started by hand because load() would sit waiting for an end that cannot come until the
        // clock is advanced.
        model->loading().load([&done] { done = true; });
        for (qsizetype i = 0; i < c.waits.size(); ++i)
            passWait(i + 1, c.waits.at(i));
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_EQ(clock->requestedSleeps(), c.waits);
        EXPECT_EQ(repository->quizReads.load(), c.waits.size() + 1);
        EXPECT_EQ(model->state().errorMessage, c.message);
        EXPECT_EQ(model->state().phase, c.message ? Phase::error : Phase::preparation);
    }
    const auto blocked = log.of(QStringLiteral("quiz.attempt.load.blocked"));
    // Three of the four cases are refused. The first line belongs to the quiz whose questions did
    // not arrive in time, and that is logged as empty questions too.
    ASSERT_EQ(blocked.size(), 3);
    EXPECT_TRUE(blocked.first().startsWith(QStringLiteral("WARN ")));
    EXPECT_TRUE(blocked.first().contains(QStringLiteral("reason=empty_questions")));
}

// Three ways into the error phase: an error stored in the quiz, a first read that fails, and a
// later read that fails while questions are awaited. They differ in what is logged and in whether
// a quiz remains in the state.
TEST_F(QuizAttemptModel, GenerationErrorsAndFailedReadsEndInTheErrorPhase)
{
    Quiz failed = quizOf(numbered(2));
    failed.generationError = QStringLiteral("Generation failed on page 3.");
    loaded(failed);
    EXPECT_EQ(model->state().errorMessage, QStringLiteral("Generation failed on page 3."));
    EXPECT_EQ(model->state().phase, Phase::error);
    // A stored generation error shows its own text even though the quiz has two questions, and it
    // is not logged as a blocked load.
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked")).isEmpty());

    repository->quizzes = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    make();
    load();
    // The expected text comes from the same mapping the model uses for failures, so the test holds
    // even if the wording for this status changes.
    const QString sentence = FeatureLog::userMessage(std::make_exception_ptr(HttpFailure(503)));
    EXPECT_EQ(model->state().errorMessage, sentence);
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_FALSE(model->state().quiz);
    const auto failures = log.of(QStringLiteral("quiz.attempt.load.failed"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().startsWith(QStringLiteral("ERROR ")));

    // A re-read that fails keeps the quiz read before it.
    repository->quizzes = {{pendingQuiz(2)}, {.outcome = std::make_exception_ptr(HttpFailure(503))}};
    make();
    bool done = false;
    model->loading().load([&done] { done = true; });
    passWait(1, 500ms);
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_EQ(model->state().errorMessage, sentence);
    EXPECT_TRUE(model->state().quiz);
}

// Answers, queue and history are all keyed by question id, so a blank, padded or repeated id would
// mix up questions. The load refuses such a quiz before any question becomes current.
TEST_F(QuizAttemptModel, QuestionIdsMustBeTrimmedAndUnique)
{
    struct Case {
        QList<QString> ids;
        QString reason;
        QString mismatches;
        QString duplicates;
    };
    // The duplicates list names an id once for each repeat after its first use: q1 three times
    // gives [q1,q1]. The last quiz has both faults, an empty id and a repeated q1; the invalid id
    // gives the reason, while the repeat is still listed.
    const Case cases[] = {
        {{QStringLiteral(" q1"), QStringLiteral("q2")},
         QStringLiteral("invalid_id"),
         QStringLiteral("1"),
         QStringLiteral("[]")},
        {{QStringLiteral("q1"), QStringLiteral("q2"), QStringLiteral("q1"), QStringLiteral("q1")},
         QStringLiteral("duplicate_id"),
         QStringLiteral("0"),
         QStringLiteral("[q1,q1]")},
        {{QString(), QStringLiteral("q1"), QStringLiteral("q1")},
         QStringLiteral("invalid_id"),
         QStringLiteral("1"),
         QStringLiteral("[q1]")},
    };
    for (const auto& c : cases) {
        loaded(quizOf(c.ids));
        EXPECT_EQ(model->state().phase, Phase::error);
        EXPECT_EQ(model->state().errorMessage, badIdsText);
        EXPECT_FALSE(model->state().currentQuestionId);
        // The log keeps the lines of earlier cases, so the last one is the line for this quiz.
        const QString failure = log.of(QStringLiteral("quiz.attempt.validation.question_ids.failed")).last();
        EXPECT_TRUE(failure.contains(QStringLiteral("reason=") + c.reason)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("blankOrTrimmedMismatchCount=") + c.mismatches));
        EXPECT_TRUE(failure.contains(QStringLiteral("duplicateIds=") + c.duplicates));
        EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked"))
                        .last()
                        .contains(QStringLiteral("reason=invalid_question_ids")));
    }
}

// One way to spoil a valid planned context, with the refusal it must lead to. The name becomes
// part of the test's name, so it has to be a plain identifier and unique among the cases.
struct PlannedCase {
    std::string name;
    std::function<void(PlannedQuizContext&)> change;
    QString reason;
    QString message;
    // Further text the log line must contain; empty by default, so a case can leave it off.
    QStringList extra{};
};

// Adds a parameter to the fixture, so each case runs as a separate test with fresh fakes and an
// empty log.
class PlannedQuizRefusals : public QuizAttemptModel, public ::testing::WithParamInterface<PlannedCase> {};

TEST_P(PlannedQuizRefusals, RefuseWithTheirSentenceAndReason)
{
    const auto& c = GetParam();
    PlannedQuizContext context = plannedContext();
    c.change(context);
    QuizAttemptInputs inputs{.planTaskId = taskId, .plannedQuizContext = context};
    // A change function can edit the context but cannot take it away, so this reason is the sign
    // to drop it altogether.
    if (c.reason == QStringLiteral("missing_context"))
        inputs.plannedQuizContext.reset();
    // Seven questions are enough for the default target of three, so a case fails for its own
    // change and not for the size of the quiz. TooFewQuestions raises the target to 10 to get its
    // refusal.
    loaded(quizOf(numbered(7)), std::move(inputs));
    EXPECT_EQ(model->state().phase, Phase::error);
    EXPECT_EQ(model->state().errorMessage, c.message);
    const auto failed = log.of(QStringLiteral("quiz.attempt.validation.planned.failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.first().contains(QStringLiteral("reason=") + c.reason)) << failed.first().toStdString();
    for (const auto& field : c.extra)
        EXPECT_TRUE(failed.first().contains(field)) << failed.first().toStdString();
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.load.blocked"))
                    .first()
                    .contains(QStringLiteral("reason=planned_identity_invalid")));
}

// Shared by the set and the task mismatch. The reader sees the same sentence for both; the logged
// reason tells them apart.
const QString mismatchText = QStringLiteral("This quiz no longer matches the current planner task.");

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannedQuizRefusals,
    ::testing::Values(
        PlannedCase{
            "MissingContext", [](PlannedQuizContext&) {}, QStringLiteral("missing_context"),
            QStringLiteral(
                "This planner quiz is missing its current task proof. Return to the plan and launch it again.")},
        PlannedCase{"BlankSet", [](PlannedQuizContext& c) { c.setId = QStringLiteral("  "); },
                    QStringLiteral("set_mismatch"), mismatchText},
        PlannedCase{"OtherTask", [](PlannedQuizContext& c) { c.taskId = QStringLiteral("task-2"); },
                    QStringLiteral("task_mismatch"), mismatchText},
        PlannedCase{"OtherQuiz", [](PlannedQuizContext& c) { c.quizId = QStringLiteral("quiz-0"); },
                    QStringLiteral("quiz_mismatch"),
                    QStringLiteral("This quiz is stale. Return to the plan to generate the current quiz.")},
        PlannedCase{"NoRun", [](PlannedQuizContext& c) { c.runId.reset(); }, QStringLiteral("missing_admission_proof"),
                    QStringLiteral("This quiz is missing its admitted occurrence. Reopen it from the plan.")},
        PlannedCase{"ForeignAttachment", [](PlannedQuizContext& c) { c.attachment->quizId = QStringLiteral("quiz-0"); },
                    QStringLiteral("missing_admission_proof"),
                    QStringLiteral("This quiz is missing its admitted occurrence. Reopen it from the plan.")},
        PlannedCase{"TooFewQuestions", [](PlannedQuizContext& c) { c.targetQuestionCount = 10; },
                    QStringLiteral("insufficient_question_count"),
                    QStringLiteral("This quiz no longer has enough questions for the current planner task.")},
        PlannedCase{"MissingRequired",
                    [](PlannedQuizContext& c) {
                        // q1 is in the quiz, so q9 alone is reported as missing. Its id is written
                        // with blanks around it to show that required ids are trimmed before they
                        // are compared and logged; the count of 2 covers both.
                        c.requiredQuestionIds = {QStringLiteral("q1"), QStringLiteral(" q9 ")};
                    },
                    QStringLiteral("missing_required_questions"),
                    QStringLiteral("This quiz is missing required planner questions."),
                    {QStringLiteral("missingRequiredQuestionIds=[q9]"), QStringLiteral("requiredQuestionCount=2")}}),
    sorvel::testing::CaseName());

// The quiz has q1 to q7 with answers and m1 to m3 without. A target of 10 drops by those three to
// 7, and m1 leaves the required ids, so the quiz passes although it could not satisfy the plan as
// written.
TEST_F(QuizAttemptModel, QuestionsWithoutASourceAnswerLowerWhatAPlannedQuizMustHold)
{
    PlannedQuizContext context = plannedContext();
    context.targetQuestionCount = 10;
    context.requiredQuestionIds = {QStringLiteral("q1"), QStringLiteral("m1")};
    loaded(quizOf(numbered(7), numbered(3, QStringLiteral("m"))),
           {.planTaskId = taskId, .plannedQuizContext = context});
    EXPECT_EQ(model->integrity().targetQuestionCount(), 7);
    EXPECT_EQ(model->integrity().requiredQuestionIds(), QList<QString>{QStringLiteral("q1")});
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(model->state().sessionId, planSession);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.validation.planned.ok")).size(), 1);

    // A fresh store forgets that this quiz was opened before. With that mark still present, the
    // load would start the attempt at once and the phase would not be preparation.
    progress = std::make_shared<MemoryQuizProgress>();
    loaded(quizOf(numbered(2)), {.plannedQuizContext = plannedContext()});
    EXPECT_EQ(model->state().phase, Phase::preparation);
    // The second load has a planned context but no task id, and the planner checks do not run for
    // it. The count stays at the one from the first load.
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.validation.planned.start")).size(), 1); // only the planner quiz
}

// Starting freezes the question order, makes the first question current, queues the rest and opens
// a new session. An attempt outside a plan gets a new id at each start, whereas a planned one
// keeps the plan's.
TEST_F(QuizAttemptModel, StartingFixesTheOrderAndANewSession)
{
    loaded(quizOf(numbered(4)));
    model->setShuffleQuestions(false);
    model->session().start();
    const auto& state = model->state();
    EXPECT_EQ(state.phase, Phase::reviewing);
    EXPECT_EQ(state.orderedQuestionIds, numbered(4));
    EXPECT_EQ(state.currentQuestionId, QStringLiteral("q1"));
    // The current question is not in the queue: with q1 on screen, the queue is q2, q3, q4.
    EXPECT_EQ(state.queueIds, numbered(4).mid(1));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(state.sessionId)
                    .hasMatch());
    EXPECT_EQ(state.startedAtMs, nowMs());
    EXPECT_EQ(state.activeTimingStartedAtMs, nowMs());
    // Revision 0 means a new attempt the server has not yet answered for; the first accepted
    // cursor write makes it 1. The sync queue holds its own copy, which has to match.
    EXPECT_EQ(state.currentAttemptRevision, 0);
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().revision(), 0);
    // The queue's generation rises with each start, so work queued for the attempt before can be
    // told from the new one.
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().generation(), 1);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.start.entered_review"))
                    .first()
                    .contains(QStringLiteral("sessionId=") + state.sessionId));
    const QString first = state.sessionId;
    model->session().start();
    EXPECT_NE(model->state().sessionId, first);
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().generation(), 2);

    // The plan's session seeds the same order on every device; a planned quiz keeps its revision.
    const QList<QString> ids{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                             QStringLiteral("delta"), QStringLiteral("q10"), QStringLiteral("q2"),
                             QStringLiteral("épée"), QStringLiteral("z")};
    progress = std::make_shared<MemoryQuizProgress>();
    loaded(quizOf(ids), {.planTaskId = taskId, .plannedQuizContext = plannedContext()});
    model->setShuffleQuestions(true);
    model->session().start();
    // A literal order, because a comparison with a second shuffle would not notice if the
    // algorithm changed. Devices that share this session have to agree on it, including for ids
    // such as q10 beside q2 and the accented one.
    EXPECT_EQ(model->state().orderedQuestionIds,
              (QList<QString>{QStringLiteral("épée"), QStringLiteral("gamma"), QStringLiteral("beta"),
                              QStringLiteral("q10"), QStringLiteral("z"), QStringLiteral("alpha"), QStringLiteral("q2"),
                              QStringLiteral("delta")}));
    EXPECT_EQ(model->state().sessionId, planSession);
    // No revision here, unlike the 0 of an unplanned start: the server reported none and a planned
    // start does not invent one.
    EXPECT_FALSE(model->state().currentAttemptRevision);
    EXPECT_FALSE(model->cursorSync().remoteCursorSyncQueue().revision());
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().generation(), 1);
}

// An import is practised in part. The load proposes a count, the learner may change it, and the
// start takes that many questions.
TEST_F(QuizAttemptModel, AnImportedQuizIsPractisedWithItsCount)
{
    struct Case {
        int questions;
        std::optional<qint64> chosen;
        qint64 loadedCount;
        qsizetype started;
    };
    // Each run starts without the progress the run before saved.
    for (const auto& c : {Case{50, std::nullopt, 20, 20}, Case{7, std::nullopt, 7, 7}, Case{50, 0, 20, 1}}) {
        progress = std::make_shared<MemoryQuizProgress>();
        loaded(importedQuiz(c.questions));
        EXPECT_EQ(model->state().importPracticeCount, c.loadedCount);
        if (c.chosen)
            model->setImportPracticeCount(*c.chosen);
        model->session().start();
        EXPECT_EQ(model->state().orderedQuestionIds.size(), c.started);
        EXPECT_EQ(model->orderedQuestions().size(), c.started);
        EXPECT_FALSE(model->state().shuffleAnswers); // an import keeps its options in order
    }

    // While an import retry is pending, its questions may still change.
    Quiz retrying = importedQuiz(3);
    retrying.importRetryRequestId = QStringLiteral("retry-1");
    progress = std::make_shared<MemoryQuizProgress>();
    loaded(retrying);
    // The count is taken before the start, since earlier runs in this test already logged
    // requests. An unchanged count shows that the start was turned away before it did anything.
    const auto requested = log.of(QStringLiteral("quiz.attempt.start.requested")).size();
    model->session().start();
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.start.requested")).size(), requested);

    // Only questions without a source answer: nothing to play.
    Quiz unanswerable = importedQuiz(0);
    unanswerable.questions = QList<QuizQuestion>{choice(QStringLiteral("m1"), QStringLiteral("missing"))};
    loaded(unanswerable);
    EXPECT_EQ(model->state().phase, Phase::preparation);
    // The practice count stays at 1 even with nothing playable, so it cannot be used to tell
    // whether a start will work. The start itself has to check, and it logs that the questions are
    // empty.
    EXPECT_EQ(model->state().importPracticeCount, 1);
    model->session().start();
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_TRUE(
        log.of(QStringLiteral("quiz.attempt.start.blocked")).last().contains(QStringLiteral("reason=empty_questions")));
}

// The same quiz is started twice, with and without a policy. By default a practice set turns test
// mode into quiz mode and keeps the answer order; a policy that allows test mode and does not
// preserve the order lifts both limits.
TEST_F(QuizAttemptModel, APracticeSetStartsInQuizModeUnlessItsPolicySaysOtherwise)
{
    Quiz practice = quizOf(numbered(2));
    practice.planTaskKind = QStringLiteral("practice_set");
    loaded(practice);
    model->setSelectedMode(QuizReviewMode::test);
    model->session().start();
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::quiz);
    EXPECT_FALSE(model->state().shuffleAnswers);

    practice.attemptPolicy = QuizAttemptPolicy{.allowTestMode = true, .preserveAnswerOrder = false};
    progress = std::make_shared<MemoryQuizProgress>(); // not the attempt the first start saved
    loaded(practice);
    model->setSelectedMode(QuizReviewMode::test);
    model->session().start();
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::test);
    EXPECT_TRUE(model->state().shuffleAnswers);
}

// A quiz that was opened before skips the preparation screen: its load starts the attempt itself,
// with the default options.
TEST_F(QuizAttemptModel, AutoStartUsesTheDefaultOptionsAndLogsItsLaunchOnce)
{
    progress->markQuizOpened(setId, quizId);
    repository->quizzes = {{quizOf(numbered(3))}};
    repository->attempts = {{noServerAttempt()}};
    // The launch lies 2500 ms in the past and the clock does not move during the load, so the
    // logged elapsed time is exactly 2500.
    make({.launchStartedAt = clock->now().addMSecs(-2500)});
    // These choices are made before the load to show that an automatic start does not use them. It
    // ends in quiz mode, unshuffled, with a timer of 30 minutes.
    model->setSelectedMode(QuizReviewMode::test);
    model->setShuffleQuestions(true);
    model->setSelectedTimerDurationMinutes(10);
    load();
    const auto& state = model->state();
    EXPECT_EQ(state.phase, Phase::reviewing);
    EXPECT_EQ(state.selectedMode, QuizReviewMode::quiz);
    EXPECT_FALSE(state.shuffleQuestions);
    EXPECT_EQ(state.selectedTimerDurationMinutes, 30);
    EXPECT_EQ(state.orderedQuestionIds, numbered(3));
    // A second start and a repeated milestone must not log again, or one launch would be measured
    // twice.
    model->session().start();
    model->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
    model->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
    const auto ready = log.of(QStringLiteral("quiz.launch.question_ready"));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready.first().contains(QStringLiteral("elapsedMs=2500")));
    EXPECT_EQ(log.of(QStringLiteral("quiz.launch.question_visible")).size(), 1);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.autostart.begin"))
                    .first()
                    .contains(QStringLiteral("openDirectlyBecausePreviouslyOpened=true")));

    // A resumed attempt is already under way; without a launch time no milestone is logged.
    progress->saveProgress(savedProgress());
    // Both the request to start and the saved attempt are present, and the saved one wins: its
    // session id survives and the automatic start is logged as skipped.
    loaded(quizOf(numbered(3)), {.autoStartOnLoad = true});
    EXPECT_EQ(model->state().phase, Phase::reviewing);
    EXPECT_EQ(model->state().sessionId, QStringLiteral("local-session"));
    EXPECT_TRUE(
        log.of(QStringLiteral("quiz.attempt.autostart.skipped")).last().contains(QStringLiteral("hasQuestions=true")));
    EXPECT_EQ(log.of(QStringLiteral("quiz.launch.question_ready")).size(), 1);
}

// The server has no usable attempt in these cases, so the progress on the device is either resumed
// or deleted. It is deleted when it belongs to an older epoch or to another progress generation.
TEST_F(QuizAttemptModel, WithoutAServerAttemptTheSavedProgressDecides)
{
    struct Case {
        std::string name;
        std::function<void(QuizProgressSnapshot&)> change;
        // The server's side of the case: an answer to the read, or the failure it ends with.
        std::variant<QuizAttemptReadResult, std::exception_ptr> server;
        std::optional<qint64> generation;
        Phase phase;
        bool cleared;
    };
    const auto same = [](QuizProgressSnapshot&) {};
    // A failed read is no reason to lose work, so the saved attempt is resumed. Epoch 1 on the
    // device against 2 on the server means the attempt was reset since, and generation 3 against 4
    // means the same for the progress as a whole; both are cleared. An unknown position such as
    // "paused" gives no usable cursor, so the device's attempt stands.
    const Case cases[] = {
        {"FailedReadRestores", same, std::make_exception_ptr(HttpFailure(500)), std::nullopt, Phase::reviewing, false},
        {"NoAttemptRestores", same, noServerAttempt(), std::nullopt, Phase::reviewing, false},
        {"OlderThanTheServersEpochIsDeleted", [](QuizProgressSnapshot& s) { s.attemptResetEpoch = 1; },
         noServerAttempt(2), std::nullopt, Phase::preparation, true},
        {"AServerAttemptWithAnUnknownPositionLeavesItToTheDevice", same,
         serverAttempt(0, QStringLiteral("local-session"), QStringLiteral("paused")), std::nullopt, Phase::reviewing,
         false},
        {"OtherGenerationIsDeleted", [](QuizProgressSnapshot& s) { s.observedProgressResetGeneration = 3; },
         noServerAttempt(), 4, Phase::preparation, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        QuizProgressSnapshot saved = savedProgress();
        c.change(saved);
        progress->saveProgress(saved);
        repository->attempts = {{.outcome = c.server}};
        loaded(quizOf(numbered(3)), {.sessionProgressResetGeneration = c.generation});
        const auto& state = model->state();
        EXPECT_EQ(state.phase, c.phase);
        EXPECT_EQ(progress->clears.size(), c.cleared ? 1 : 0);
        EXPECT_EQ(progress->snapshots.size(), c.cleared ? 0 : 1);
        if (c.phase == Phase::reviewing) {
            EXPECT_EQ(state.sessionId, QStringLiteral("local-session"));
            EXPECT_EQ(state.currentQuestionId, QStringLiteral("q2"));
            EXPECT_EQ(state.answeredIds, QList<QString>{QStringLiteral("q1")});
            EXPECT_EQ(state.queueIds, QList<QString>{QStringLiteral("q3")});
            // The start time comes from the snapshot, while the timing of the current question
            // below begins anew, so the time the quiz was closed is not counted as time on that
            // question.
            EXPECT_EQ(state.startedAtMs, saved.startedAt);
            EXPECT_EQ(state.selectedTimerDurationMinutes, 30);
            EXPECT_EQ(state.eliminatedByQuestionId.value(QStringLiteral("q1")), QSet<QString>{QStringLiteral("B")});
            EXPECT_EQ(state.activeTimingStartedAtMs, nowMs());
        } else {
            // Without an attempt to resume, the session id is the current time in milliseconds as
            // text. It is a placeholder until a start replaces it with a UUID.
            EXPECT_EQ(state.sessionId, QString::number(nowMs()));
            EXPECT_EQ(state.startedAtMs, nowMs());
        }
        repository->attempts.clear();
    }
}

// Restores three kinds of snapshot with one progress store: an older one that knows just an index,
// one with an unknown phase name, and a finished one that is then started again.
TEST_F(QuizAttemptModel, RestoringOlderAndFinishedSnapshots)
{
    QuizProgressSnapshot legacy;
    legacy.v = 1;
    legacy.setId = setId;
    legacy.quizId = quizId;
    // The index counts from zero, so 3 means the fourth question. Restoring derives the rest from
    // it: q1 to q3 answered, q4 current and q5 to q10 queued.
    legacy.index = 3;
    legacy.sessionId = QStringLiteral("old");
    progress->saveProgress(legacy);
    loaded(quizOf(numbered(10)));
    EXPECT_EQ(model->state().phase, Phase::reviewing);
    EXPECT_EQ(model->state().currentQuestionId, QStringLiteral("q4"));
    EXPECT_EQ(model->state().answeredIds, numbered(3));
    EXPECT_EQ(model->state().queueIds, numbered(10).mid(4));

    // An unknown phase name reads as an older snapshot; test mode of a practice set comes back as quiz.
    QuizProgressSnapshot unknown = savedProgress();
    unknown.phase = QStringLiteral("paused");
    unknown.index = 1;
    unknown.mode = QuizReviewMode::test;
    unknown.timerDurationMinutes = 12;
    progress->saveProgress(unknown);
    Quiz practice = quizOf(numbered(3));
    practice.planTaskKind = QStringLiteral("practice_set");
    loaded(practice);
    EXPECT_EQ(model->state().currentQuestionId, QStringLiteral("q2"));
    EXPECT_EQ(model->state().selectedMode, QuizReviewMode::quiz);
    // The timer belongs to test mode. When the practice set turns the snapshot's mode back to
    // quiz, its 12 minutes go as well.
    EXPECT_FALSE(model->restore().snapshotForSelectedMode(unknown).timerDurationMinutes);

    QuizProgressSnapshot finished = savedProgress();
    finished.phase = QStringLiteral("completed");
    finished.currentQuestionId.reset();
    finished.answeredIds = numbered(2);
    finished.durationMs = 90000;
    // The time is the one the answers keep, as the server would tell it again.
    finished.elapsedMsByQuestionId = {{QStringLiteral("q1"), 50000}, {QStringLiteral("q2"), 40000}};
    finished.gradeByQuestionId = {
        {QStringLiteral("q1"), LongAnswerGrade{.score = 1, .maxScore = 1}},
        {QStringLiteral("q2"), LongAnswerGrade{.score = 1, .maxScore = 2}},
    };
    progress->saveProgress(finished);
    loaded(quizOf(numbered(4)));
    EXPECT_EQ(model->state().phase, Phase::completed);
    // Each question weighs the same, whatever its maximum score. q1 has 1 of 1, q2 has 1 of 2, and
    // q3 and q4 were not answered: (1 + 0.5 + 0 + 0) / 4 is 37.5 percent.
    EXPECT_DOUBLE_EQ(*model->state().scorePct, 37.5);
    EXPECT_EQ(model->state().durationMs, 90000);

    // A new run over a finished one clears its results.
    model->session().start();
    EXPECT_FALSE(model->state().scorePct);
    EXPECT_FALSE(model->state().durationMs);
    EXPECT_TRUE(model->state().gradeByQuestionId.isEmpty());
    EXPECT_FALSE(model->state().didPersistCompletion);
}

// A finished attempt opened again minutes later shows the time it took, in either mode: a test's
// clock ran from its start to its end, never on to the moment it is opened again.
TEST_F(QuizAttemptModel, AFinishedAttemptOpenedAgainKeepsTheTimeItTook)
{
    const struct {
        const char* name;
        QuizReviewMode mode;
    } cases[] = {{"quiz mode", QuizReviewMode::quiz}, {"test mode", QuizReviewMode::test}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        repository = std::make_shared<AttemptQuizzesRepository>();
        progress = std::make_shared<MemoryQuizProgress>();
        QuizProgressSnapshot finished = savedProgress();
        finished.phase = QStringLiteral("completed");
        finished.mode = c.mode;
        // The timer goes with test mode alone, as in a snapshot saved by the model; quiz mode has
        // none.
        finished.timerDurationMinutes = c.mode == QuizReviewMode::test ? std::optional<qint64>(20) : std::nullopt;
        finished.currentQuestionId.reset();
        finished.answeredIds = numbered(2);
        // Started 13 minutes ago but finished after 50 seconds. A duration measured up to now
        // would be 780,000 ms, far from the 50,000 expected in both modes.
        finished.startedAt = nowMs() - 13 * 60'000;
        finished.durationMs = 50'000;
        progress->saveProgress(finished);
        loaded(quizOf(numbered(2)));
        ASSERT_EQ(model->state().phase, Phase::completed);
        EXPECT_EQ(model->state().durationMs, 50'000);
        EXPECT_EQ(model->completion().timeAndScore().durationMs, 50'000);
    }
}

// The progress was saved without a task and is now opened from the plan. It is taken over just
// when its session is the one the plan names; progress from another session stays out of the
// planned attempt.
TEST_F(QuizAttemptModel, APlanTaskTakesOverProgressSavedBeforeItsAttemptWasTied)
{
    for (const QString& session : {planSession, QStringLiteral("someone-else")}) {
        progress = std::make_shared<MemoryQuizProgress>();
        QuizProgressSnapshot unscoped = savedProgress();
        unscoped.sessionId = session;
        // Epoch and generation match the planned context in both runs, so the session id alone
        // decides the outcome.
        unscoped.attemptResetEpoch = 2;
        unscoped.observedProgressResetGeneration = 4;
        progress->saveProgress(unscoped);
        repository->attempts = {{noServerAttempt(2)}};
        loaded(quizOf(numbered(3)), {.planTaskId = taskId, .plannedQuizContext = plannedContext()});
        const bool taken = session == planSession;
        EXPECT_EQ(model->state().phase, taken ? Phase::reviewing : Phase::preparation);
        // The key includes the task and the artifact hash. Taking over means the progress is saved
        // again under this scoped key.
        EXPECT_EQ(progress->snapshots.contains(MemoryQuizProgress::key(setId, quizId, taskId, QStringLiteral("art"))),
                  taken);
        // Only a restored attempt writes its cursor (and learns the revision the write made).
        EXPECT_TRUE(processEventsUntil([&] {
            return model->cursorSync().remoteCursorSyncQueue().revision()
                == (taken ? std::optional<qint64>(1) : std::nullopt);
        }));
        repository->attempts.clear();
    }
}

// Log fields are built in layers: the caller's values replace the progress values, which replace
// the base ones. A caller can thus override a field such as the phase for one line.
TEST_F(QuizAttemptModel, LogFieldsMergeCallerOverProgressOverBase)
{
    make({.planTaskId = QStringLiteral("wk:abc")});
    const auto fields = QuizAttemptLogFields::progress(*model, {{QStringLiteral("phase"), QStringLiteral("custom")}});
    EXPECT_EQ(fields.value(QStringLiteral("phase")), QStringLiteral("custom"));
    EXPECT_EQ(fields.value(QStringLiteral("questionCount")), QStringLiteral("0"));
    EXPECT_EQ(fields.value(QStringLiteral("currentQuestionIndex")), QStringLiteral("nil"));
    EXPECT_EQ(QuizAttemptLogFields::progress(*model, {{QStringLiteral("questionCount"), QStringLiteral("9")}})
                  .value(QStringLiteral("questionCount")),
              QStringLiteral("9"));
    // The prefix of the task id "wk:abc" decides which id space is logged.
    EXPECT_EQ(QuizAttemptLogFields::plannedQuiz(*model).value(QStringLiteral("planTaskIdSpace")),
              QStringLiteral("workKey"));
    EXPECT_EQ(QuizAttemptLogFields::plannedQuiz(*model).value(QStringLiteral("contextTaskId")), QStringLiteral("nil"));

    Quiz quiz = quizOf(numbered(30));
    // The comma in this id shows that ids are joined as they are, without quotes or escapes.
    quiz.questions->first() = choice(QStringLiteral("a,b"));
    const auto loadedFields = QuizAttemptLogFields::loadedQuiz(quiz);
    // Of 30 ids the log keeps the first twelve: "a,b" and then q2 to q12. That bounds the length
    // of a line for a large quiz.
    EXPECT_EQ(loadedFields.value(QStringLiteral("questionIds")),
              QStringLiteral("[a,b,") + numbered(12).mid(1).join(QLatin1Char(',')) + QLatin1Char(']'));
    // An empty list logs a count of 0 and an absent one logs "nil", which tells a quiz without
    // questions from one that did not bring them.
    quiz.questions = QList<QuizQuestion>();
    EXPECT_EQ(QuizAttemptLogFields::loadedQuiz(quiz).value(QStringLiteral("embeddedQuestionCount")),
              QStringLiteral("0"));
    quiz.questions.reset();
    EXPECT_EQ(QuizAttemptLogFields::loadedQuiz(quiz).value(QStringLiteral("embeddedQuestionCount")),
              QStringLiteral("nil"));
    EXPECT_EQ(QuizAttemptLogFields::loadedQuiz(quiz).value(QStringLiteral("questionIds")), QStringLiteral("[]"));
}

TEST_F(QuizAttemptModel, DerivedValuesBeforeAndDuringAnAttempt)
{
    loaded(quizOf({QStringLiteral("q1")}));
    // Before a start there is no current question, yet the number shown is 1 and not 0.
    EXPECT_EQ(model->displayQuestionNumber(), 1);
    EXPECT_FALSE(model->canGoBack());
    EXPECT_FALSE(model->hasNextQuestion());
    model->session().start();
    EXPECT_FALSE(model->canSubmitAnswer());
    model->setSelectedOptions({QStringLiteral("A")});
    EXPECT_TRUE(model->canSubmitAnswer());

    QuizQuestion::LongAnswer essay{};
    essay.id = QStringLiteral("e1");
    essay.question = QStringLiteral("Explain osmosis.");
    Quiz quiz = quizOf({});
    quiz.questions = QList<QuizQuestion>{essay, choice(QStringLiteral("q2"))};
    loaded(quiz);
    model->session().start();
    // Text made of blanks, a newline and a tab is no answer. Skipping stays possible, because it
    // does not depend on what was typed.
    model->setLongAnswerText(QStringLiteral(" \n\t"));
    EXPECT_FALSE(model->canSubmitAnswer());
    EXPECT_TRUE(model->hasNextQuestion());
    EXPECT_TRUE(model->canSkipQuestion());
    EXPECT_EQ(model->displayQuestionNumber(), 1);
}

// The order is q1 to q3 whatever the other arguments are, so a test that uses this needs a quiz
// with those ids or has to ignore the order.
QuizAttemptCursor cursorAt(const QString& session, const QString& current, QList<QString> answered,
                           QList<QString> queue = {})
{
    QuizAttemptCursor cursor;
    cursor.value = QStringLiteral("reviewing");
    cursor.sessionId = session;
    cursor.currentQuestionId = current;
    cursor.answeredQuestionIds = std::move(answered);
    cursor.queueQuestionIds = std::move(queue);
    cursor.questionOrderIds = numbered(3);
    cursor.startTime = 1767000000000;
    return cursor;
}

// Wraps a cursor as the server would return it. The epoch is written to the record and to the
// result, and revision 5 is the default that the load cases count from.
QuizAttemptReadResult readOf(const QuizAttemptCursor& cursor, qint64 revision = 5, qint64 epoch = 0,
                             QList<QuizAttemptAnswerRecord> answers = {})
{
    QuizAttemptRecord record;
    record.revision = revision;
    record.attemptResetEpoch = epoch;
    record.cursor = cursor;
    return QuizAttemptReadResult{.attempt = record, .answers = std::move(answers), .attemptResetEpoch = epoch,
                                 .migratedLegacyProgress = false};
}

// Graded by default, so a test names the status just where an answer is still being graded or has
// failed.
QuizAttemptAnswerRecord answerRecord(const QString& id, QuizAttemptUserAnswer answer,
                                     QuizAttemptAnswerStatus status = QuizAttemptAnswerStatus::graded)
{
    QuizAttemptAnswerRecord record;
    record.questionId = id;
    record.userAnswer = std::move(answer);
    record.status = status;
    return record;
}

// The signature is how two cursors are compared by position. Fifteen fields joined by bars leave
// fourteen bars, and an absent field keeps its empty place so that later ones do not shift.
TEST_F(QuizAttemptModel, CursorSignatureJoinsFifteenFields)
{
    QuizAttemptCursor full;
    full.value = QStringLiteral("reviewing");
    full.currentQuestionId = QStringLiteral("q2");
    full.questionOrderIds = numbered(3);
    full.historyQuestionIds = numbered(1);
    full.skippedQuestionIds = QList<QString>{QStringLiteral("q3")};
    full.hintRevealedQuestionIds = numbered(2);
    full.queueQuestionIds = QList<QString>{QStringLiteral("q3")};
    full.answeredQuestionIds = numbered(1);
    full.reviewingIndex = 0;
    full.mode = QStringLiteral("test");
    full.timerDuration = 30;
    full.showingAnswer = false;
    full.startTime = 1767000000000;
    full.sessionId = QStringLiteral("s1");
    full.shuffleAnswers = true;
    // These fields differ between writes of the same position. If they took part in the signature,
    // no two writes would look alike and an unchanged position would be sent again.
    QuizAttemptCursor identityOnly;
    identityOnly.baseRevision = 4;
    identityOnly.commandId = QStringLiteral("cursor_x");
    identityOnly.clientSessionId = QStringLiteral("ios_s1");
    identityOnly.observedProgressResetGeneration = 2;
    identityOnly.suppressLongAnswerGradingNotice = true;
    identityOnly.longAnswerGradingNoticeVisible = true;
    QuizAttemptCursor emptyLists;
    emptyLists.questionOrderIds = QList<QString>();
    emptyLists.answeredQuestionIds = QList<QString>();
    const struct {
        const char* name;
        QuizAttemptCursor cursor;
        QString signature;
    } cases[] = {
        {"every position field in order", full,
         QStringLiteral("reviewing|q2|q1,q2,q3|q1|q3|q1,q2|q3|q1|0|test|30|false|1767000000000|s1|true")},
        {"revision, ids and notice flags take no part", identityOnly, QStringLiteral("||||||||||||||")},
        {"empty lists sign like absent ones", emptyLists, QStringLiteral("||||||||||||||")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuizAttemptCursorRecords::signature(c.cursor), c.signature);
    }
}

// Turns a saved snapshot into the cursor the server receives, with the phase renamed and the
// history worked out from the answered ids.
TEST_F(QuizAttemptModel, TheCursorOfASnapshot)
{
    loaded(quizOf(numbered(4)));
    model->session().start();
    QuizProgressSnapshot snapshot = savedProgress();
    snapshot.phase = QStringLiteral("reviewingAnswers");
    // Deliberately untidy: out of order, one id padded and one not in the quiz. In quiz order the
    // known ones are q1, q3, q4; with q3 current, the history ends before it and holds q1 alone.
    // The answered list itself is passed on unchanged.
    snapshot.answeredIds = {QStringLiteral("q4"), QStringLiteral(" q1"), QStringLiteral("q3"), QStringLiteral("zz")};
    snapshot.currentQuestionId = QStringLiteral("q3");
    snapshot.mode = QuizReviewMode::test;
    snapshot.timerDurationMinutes = 20;
    const QuizAttemptCursor cursor = model->cursorSync().remoteCursor(snapshot);
    EXPECT_EQ(cursor.value, QStringLiteral("reviewing_answers"));
    // The answered history runs in question order and stops at the current question.
    EXPECT_EQ(cursor.historyQuestionIds, numbered(1));
    EXPECT_EQ(cursor.answeredQuestionIds, snapshot.answeredIds);
    EXPECT_EQ(cursor.mode, QStringLiteral("test"));
    EXPECT_EQ(cursor.timerDuration, 20);
    EXPECT_EQ(cursor.startTime, snapshot.startedAt);
    EXPECT_EQ(cursor.sessionId, QStringLiteral("local-session"));
    // Revision, command id and client session id belong to a single write. They are added when the
    // cursor is sent, not when it is built.
    EXPECT_FALSE(cursor.baseRevision || cursor.commandId || cursor.clientSessionId);
    // A current question that is not in the quiz gives the history no place to stop, so it runs to
    // the end. q4 is in it although the snapshot's own order holds just q1 to q3, so that order is
    // not the one used here.
    snapshot.currentQuestionId = QStringLiteral("gone");
    EXPECT_EQ(model->cursorSync().remoteCursor(snapshot).historyQuestionIds,
              (QList<QString>{QStringLiteral("q1"), QStringLiteral("q3"), QStringLiteral("q4")}));
}

TEST_F(QuizAttemptModel, OnlyAnAttemptUnderWayWritesItsCursor)
{
    loaded(quizOf(numbered(2)));
    QuizProgressSnapshot preparing = savedProgress();
    preparing.phase = QStringLiteral("preparation");
    // A snapshot still in preparation must not reach the server. The write count of 1 after the
    // start below proves that this call sent nothing.
    model->cursorSync().syncCursor(preparing);
    model->session().start();
    // The start wrote with base revision 0 and the reply raised it to 1. Each later write has to
    // name the revision before it, which is why the next one is checked for 1.
    ASSERT_TRUE(processEventsUntil([&] { return model->state().currentAttemptRevision == 1; }));
    ASSERT_EQ(repository->cursorWriteCount(), 1);
    const QuizAttemptCursorCommand first = repository->recorded([](auto& r) { return r.cursorWrites.first(); });
    EXPECT_EQ(first.clientSessionId, QStringLiteral("ios_") + model->state().sessionId);
    EXPECT_TRUE(first.commandId.startsWith(QStringLiteral("cursor_")));
    EXPECT_EQ(first.cursor.value, QStringLiteral("reviewing"));
    EXPECT_EQ(first.baseRevision, 0);

    model->answers().selectOption(QStringLiteral("A"));
    bool done = false;
    model->answers().submitAnswer(QuizAnswerConfidence::sure, [&done] { done = true; });
    // Waits for the callback and for the revision, as the answer and the cursor write it causes
    // finish separately.
    ASSERT_TRUE(processEventsUntil([&] { return done && model->state().currentAttemptRevision == 2; }));
    EXPECT_EQ(repository->recorded([](auto& r) { return r.cursorWrites.last().baseRevision; }), 1);
    // The same position again is not sent.
    model->persistProgress();
    // Gives a write that should not happen the chance to appear before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->cursorWriteCount(), 2);

    model->answers().goToNextQuestion();
    ASSERT_TRUE(processEventsUntil([&] { return !model->cursorSync().remoteCursorSyncQueue().isDraining(); }));
    // Counted once the queue has drained, so a write still on its way from the step before is not
    // taken for one caused by finishing.
    const int written = repository->cursorWriteCount();
    model->navigation().finishAttempt();
    ASSERT_EQ(model->state().phase, Phase::completed);
    // The completed phase is not sent as a cursor, even when the sync is asked for directly.
    model->cursorSync().syncCursor(QuizAttemptProgress::snapshot(*model, nowMs()));
    QCoreApplication::processEvents();
    EXPECT_EQ(repository->cursorWriteCount(), written);
}

// Both sides have an attempt, and the load has to choose or merge. The saved progress has q1
// answered and stands on q2; the server is at revision 5. The session, the epoch, the generation
// and the last acknowledged revision decide which side is believed.
TEST_F(QuizAttemptModel, ServerAttemptsAgainstTheSavedProgressAtLoad)
{
    struct Case {
        std::string name;
        std::function<void(QuizProgressSnapshot&)> local;
        QuizAttemptReadResult server;
        QString session;
        std::optional<QString> current;
        QList<QString> answered;
        // The selection kept for q1 shows whether local answers survived: the server sends no
        // answer records in these cases, so "A" can only come from the device.
        QSet<QString> selectedQ1;
        QString savedPhase;
        bool cursorWritten;
    };
    const auto same = [](QuizProgressSnapshot&) {};
    const QString local = QStringLiteral("local-session");
    // If the device acknowledged revision 5 and the server is still there, the device is ahead and
    // its position is written back. A different session belongs to the server. In the same
    // session, an answer the server lacks is kept and sent. The same session id under another
    // epoch or generation is a different attempt, so its local answers are dropped.
    const Case cases[] = {
        {"LocalMovedOnFromTheServersRevisionWins",
         [](QuizProgressSnapshot& s) { s.acknowledgedRevision = 5; },
         readOf(cursorAt(local, QStringLiteral("q1"), {}, numbered(3).mid(1))),
         local,
         QStringLiteral("q2"),
         numbered(1),
         {QStringLiteral("A")},
         QStringLiteral("reviewing"),
         true},
        {"AnotherSessionOnTheServerWinsAndDropsLocalAnswers",
         same,
         readOf(cursorAt(QStringLiteral("other"), QStringLiteral("q3"), numbered(2))),
         QStringLiteral("other"),
         QStringLiteral("q3"),
         numbered(2),
         {},
         QStringLiteral("reviewing"),
         false},
        {"SameSessionAnswersTheServerLacksAreKeptAndWritten",
         same,
         readOf(cursorAt(local, QStringLiteral("q2"), {}, {QStringLiteral("q1"), QStringLiteral("q3")})),
         local,
         QStringLiteral("q2"),
         numbered(1),
         {QStringLiteral("A")},
         QStringLiteral("reviewing"),
         true},
        {"SameSessionIdOfAnotherEpochKeepsNoLocalAnswers",
         [](QuizProgressSnapshot& s) { s.attemptResetEpoch = 1; },
         readOf(cursorAt(local, QStringLiteral("q1"), {}, numbered(3).mid(1)), 5, 2),
         local,
         QStringLiteral("q1"),
         {},
         {},
         QStringLiteral("reviewing"),
         false},
        {"SameSessionIdOfAnotherGenerationKeepsNoLocalAnswers",
         [](QuizProgressSnapshot& s) { s.observedProgressResetGeneration = 3; },
         readOf(cursorAt(local, QStringLiteral("q1"), {}, numbered(3).mid(1))),
         local,
         QStringLiteral("q1"),
         {},
         {},
         QStringLiteral("reviewing"),
         false},
        {"ACompletedLocalAttemptOfTheSessionWinsWithoutAWrite",
         [](QuizProgressSnapshot& s) {
             // A finished attempt has no current question and nothing queued, so the snapshot is
             // changed in all three places. It wins over the server's open position, and as a
             // completed attempt it writes no cursor.
             s.phase = QStringLiteral("completed");
             s.currentQuestionId.reset();
             s.queueIds.clear();
         },
         readOf(cursorAt(local, QStringLiteral("q2"), numbered(1))),
         local,
         std::nullopt,
         numbered(1),
         {QStringLiteral("A")},
         QStringLiteral("completed"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        QuizProgressSnapshot saved = savedProgress();
        c.local(saved);
        progress->saveProgress(saved);
        repository->attempts = {{c.server}};
        loaded(quizOf(numbered(3)));
        const auto& state = model->state();
        EXPECT_EQ(state.sessionId, c.session);
        EXPECT_EQ(state.currentQuestionId, c.current);
        EXPECT_EQ(state.answeredIds, c.answered);
        EXPECT_EQ(state.selectedByQuestionId.value(QStringLiteral("q1")), c.selectedQ1);
        ASSERT_EQ(progress->snapshots.size(), 1);
        // Copied before the loop waits for the cursor write, so it shows what the load itself
        // saved.
        const QuizProgressSnapshot kept = *progress->snapshots.cbegin();
        EXPECT_EQ(kept.phase, c.savedPhase);
        EXPECT_EQ(kept.acknowledgedRevision, 5);
        // A written cursor moves the revision one past the server's.
        EXPECT_TRUE(processEventsUntil([&] {
            // Waits for an idle queue as well as the revision: 5 + 1 = 6 after a write, or still 5
            // without one. The revision alone would already match in the cases without a write.
            return !model->cursorSync().remoteCursorSyncQueue().isDraining() &&
                   state.currentAttemptRevision == (c.cursorWritten ? 6 : 5);
        }));
        EXPECT_EQ(repository->cursorWriteCount(), c.cursorWritten ? 1 : 0);
        if (c.cursorWritten) {
            EXPECT_EQ(repository->recorded([](auto& r) { return r.cursorWrites.first().baseRevision; }), 5);
        }
    }
}

// Rebuilds a snapshot from server records of several kinds: padded and unknown ids, several
// options, a photo, an answer being graded and a failed one.
TEST_F(QuizAttemptModel, ServerAnswerRecordsRebuildTheAnswers)
{
    QuizQuestion::MCQMultiple several{};
    several.id = QStringLiteral("m1");
    several.question = QStringLiteral("Pick");
    several.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                       QStringLiteral("e")};
    several.correctAnswers = {QStringLiteral("a"), QStringLiteral("b")};
    const auto essay = [](const QString& id) {
        QuizQuestion::LongAnswer question{};
        question.id = id;
        question.question = QStringLiteral("Explain ") + id;
        return QuizQuestion(question);
    };
    Quiz quiz = quizOf(numbered(1));
    quiz.questions->append(several);
    for (const char* id : {"e1", "e2", "e3"})
        quiz.questions->append(essay(QString::fromLatin1(id)));
    loaded(quiz);

    // A photo answer has empty text and an image as its source. It counts as answered and is noted
    // as an image answer, but it leaves no long answer text behind.
    QuizAttemptAnswerRecord photo = answerRecord(QStringLiteral("e1"), QuizAttemptUserAnswer::text(QString()));
    QuizAttemptImageAnswerSource image;
    image.imageHash = QStringLiteral("h");
    photo.answerSource = QuizAttemptAnswerSource::image(image);
    QuizAttemptAnswerRecord failed = answerRecord(
        QStringLiteral("e3"), QuizAttemptUserAnswer::text(QStringLiteral("x")), QuizAttemptAnswerStatus::failed);
    failed.error = QStringLiteral("Grader down");
    // Tests the tidying of a record: the padded id has to match q1, and the elapsed time of -4 has
    // to become 0.
    QuizAttemptAnswerRecord timed
        = answerRecord(QStringLiteral(" q1 "), QuizAttemptUserAnswer::text(QStringLiteral("A")));
    timed.elapsedMs = -4;
    timed.hintsUsed = 2;
    timed.confidence = QuizAnswerConfidence::sure;
    const QuizAttemptReadResult read = readOf(
        cursorAt(QStringLiteral("s"), QStringLiteral("q1"), {}), 7, 0,
        {timed, answerRecord(QStringLiteral("zz"), QuizAttemptUserAnswer::text(QStringLiteral("A"))),
         answerRecord(QStringLiteral("m1"),
                      QuizAttemptUserAnswer::options({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})),
         photo,
         answerRecord(QStringLiteral("e2"),
                      QuizAttemptUserAnswer::options({QStringLiteral("one"), QStringLiteral("two")}),
                      QuizAttemptAnswerStatus::grading),
         failed});
    const auto canonical = model->cursorSync().canonicalProgressSnapshot(read, nowMs(), std::nullopt);
    ASSERT_TRUE(canonical);
    const QuizProgressSnapshot& s = canonical->snapshot;
    EXPECT_FALSE(canonical->shouldReplayLocalIntent);
    EXPECT_EQ(s.answeredIds, (QList<QString>{QStringLiteral("q1"), QStringLiteral("m1"), QStringLiteral("e1"),
                                             QStringLiteral("e2"), QStringLiteral("e3")}));
    EXPECT_EQ(s.gradeByQuestionId.value(QStringLiteral("q1")).score, 1);
    EXPECT_EQ(s.gradeByQuestionId.value(QStringLiteral("q1")).scoreSource, QStringLiteral("remote"));
    // Both correct options and one wrong one were chosen, and the wrong one costs a third: 1 -
    // 1/3, about 0.667.
    EXPECT_DOUBLE_EQ(s.gradeByQuestionId.value(QStringLiteral("m1")).score, 1.0 - 1.0 / 3.0);
    // The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(s.elapsedMsByQuestionId.value(QStringLiteral("q1"), -1), 0);
    EXPECT_EQ(s.hintsUsedByQuestionId.value(QStringLiteral("q1")), 2);
    EXPECT_FALSE(s.longAnswerByQuestionId.contains(QStringLiteral("e1")));
    EXPECT_EQ(s.longAnswerByQuestionId.value(QStringLiteral("e2")), QStringLiteral("one\ntwo"));
    // Building the snapshot also updates the model itself: image answers, questions being graded
    // and grading errors go straight into its state, not into the returned value.
    EXPECT_EQ(model->state().imageAnswerQuestionIds, QSet<QString>{QStringLiteral("e1")});
    EXPECT_EQ(model->answers().isGradingQuestionIds(), QSet<QString>{QStringLiteral("e2")});
    EXPECT_EQ(model->answers().gradingErrorByQuestionId().value(QStringLiteral("e3")), QStringLiteral("Grader down"));
    EXPECT_EQ(s.acknowledgedRevision, 7);
    EXPECT_EQ(s.sessionId, QStringLiteral("s"));
    EXPECT_EQ(s.startedAt, 1767000000000);
    EXPECT_TRUE(s.shuffleAnswers);

    // A position the client does not know keeps the state, but the revision and epoch move.
    QuizAttemptCursor unknown = cursorAt(QStringLiteral("s"), QStringLiteral("q1"), {});
    // A blank position is unknown, so no snapshot comes back. The revision and the epoch are still
    // taken over, because later writes have to name the server's current ones.
    unknown.value = QStringLiteral(" ");
    EXPECT_FALSE(model->cursorSync().canonicalProgressSnapshot(readOf(unknown, 11, 3), nowMs(), std::nullopt));
    EXPECT_EQ(model->state().currentAttemptRevision, 11);
    EXPECT_EQ(model->state().currentAttemptResetEpoch, 3);
}

// The server refuses a cursor write and answers with the attempt it keeps. That reply carries the
// position but not the answers, so the model adopts it in two steps: the cursor at once, then a
// fresh read for the rest.
TEST_F(QuizAttemptModel, AKeptServerAttemptIsAdoptedThenReadAgain)
{
    loaded(quizOf(numbered(3)));
    model->session().start();
    ASSERT_TRUE(processEventsUntil([&] { return model->state().currentAttemptRevision == 1; }));
    const QString session = model->state().sessionId;
    QuizAttemptCursor kept = cursorAt(session, QStringLiteral("q3"), numbered(2));
    QuizAttemptRecord record = *readOf(kept, 9).attempt;
    // Scripted after the write of the start has been answered, so it meets the write caused by the
    // skip below.
    repository->cursorReplies = {{std::optional<QuizAttemptCursorWriteOutcome>(QuizAttemptCursorWriteOutcome(
        QuizAttemptCursorWriteState::canonicalAdopted, record, 9, 0,
        QuizAttemptCanonicalAdoptionReason::attemptSessionMismatch))}};
    std::promise<void> readGate;
    // The gate holds back the second step, which lets the test look at the state between the two.
    repository->attempts
        = {{.outcome = readOf(kept, 9, 0,
                              {answerRecord(QStringLiteral("q1"), QuizAttemptUserAnswer::text(QStringLiteral("A"))),
                               answerRecord(QStringLiteral("q2"), QuizAttemptUserAnswer::text(QStringLiteral("B")))}),
            .gate = readGate.get_future().share()}};
    model->answers().skipQuestion();

    // First the position, phase and revision; the answers come with the read that follows.
    ASSERT_TRUE(processEventsUntil([&] { return model->state().currentAttemptRevision == 9; }));
    EXPECT_EQ(model->state().currentQuestionId, QStringLiteral("q3"));
    EXPECT_EQ(model->state().answeredIds, numbered(2));
    // q2 counts as answered already, yet its selection is not known until the read returns.
    EXPECT_FALSE(model->state().selectedByQuestionId.contains(QStringLiteral("q2")));
    readGate.set_value();
    ASSERT_TRUE(
        processEventsUntil([&] { return !log.of(QStringLiteral("quiz.attempt.cursor.canonical_adopted")).isEmpty(); }));
    EXPECT_EQ(model->state().selectedByQuestionId.value(QStringLiteral("q2")), QSet<QString>{QStringLiteral("B")});
    // The server's record has "B" where the correct answer is "A", so the grade worked out for it
    // is 0.
    EXPECT_EQ(model->state().gradeByQuestionId.value(QStringLiteral("q2")).score, 0);
    EXPECT_EQ(progress->saves.last().selectedOptionsByQuestionId.value(QStringLiteral("q2")),
              QList<QString>{QStringLiteral("B")});
    EXPECT_EQ(repository->recorded([](auto& r) { return r.authorities.last(); }), QuizAttemptAuthorityContext::initial);
    // The start and the skip each wrote once. Adopting the server's attempt sends nothing back, or
    // the two sides could answer each other without end.
    EXPECT_EQ(repository->cursorWriteCount(), 2);
}

TEST_F(QuizAttemptModel, FailedCursorWritesAndRecoveryReadsAreLogged)
{
    loaded(quizOf(numbered(3)));
    // Set after the load and before the start, so it meets the first cursor write of the attempt.
    repository->cursorReplies = {{.outcome = std::make_exception_ptr(HttpFailure(500))}};
    model->session().start();
    ASSERT_TRUE(
        processEventsUntil([&] { return !log.of(QStringLiteral("quiz.attempt.cursor.sync.failed")).isEmpty(); }));
    const QString failure = log.of(QStringLiteral("quiz.attempt.cursor.sync.failed")).first();
    EXPECT_TRUE(failure.startsWith(QStringLiteral("WARN ")));
    EXPECT_TRUE(failure.contains(QStringLiteral("revision=0")) && failure.contains(QStringLiteral("setId=set-1")) &&
                failure.contains(QStringLiteral("quizId=quiz-1")))
        << failure.toStdString();

    QuizAttemptRecord record
        = *readOf(cursorAt(model->state().sessionId, QStringLiteral("q2"), numbered(1)), 4).attempt;
    repository->cursorReplies = {{std::optional<QuizAttemptCursorWriteOutcome>(QuizAttemptCursorWriteOutcome(
        QuizAttemptCursorWriteState::canonicalAdopted, record, 4, 0, std::nullopt))}};
    repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    model->answers().skipQuestion();
    ASSERT_TRUE(processEventsUntil(
        [&] { return !log.of(QStringLiteral("quiz.attempt.cursor.canonical_recovery.failed")).isEmpty(); }));
    // The follow-up read fails, but the position and revision taken from the write's reply stay in
    // force. Just the log line for a complete adoption is absent.
    EXPECT_EQ(model->state().answeredIds, numbered(1));
    EXPECT_EQ(model->state().currentAttemptRevision, 4);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.cursor.canonical_adopted")).isEmpty());
}

// An exception that also offers the restart limit interface, as a server refusal does. It lets the
// model tell a reached limit from an ordinary failure.
class RestartLimitError : public std::runtime_error, public QuizAttemptRestartLimitProviding {
public:
    explicit RestartLimitError(qint64 remaining) : std::runtime_error("restart limit"), remaining_(remaining) {}
    std::optional<QuizAttemptRestartLimit> restartLimitRemaining() const override
    {
        return QuizAttemptRestartLimit(remaining_);
    }

private:
    qint64 remaining_;
};

// An empty remaining count means the server did not say how many restarts are left, which is
// different from 0.
QuizAttemptResetResult resetTo(qint64 epoch, std::optional<qint64> remaining)
{
    return QuizAttemptResetResult(std::nullopt, {}, epoch, remaining);
}

// Follows the number of restarts left over several resets. It comes from the server when given;
// otherwise the model counts down from the number it knows, and an unknown number stays unknown.
TEST_F(QuizAttemptModel, RestartsCountDownToTheLimit)
{
    const QString noneLeft = QStringLiteral("No restarts remaining for this quiz.");
    struct Step {
        std::variant<QuizAttemptResetResult, std::exception_ptr> reply;
        std::optional<qint64> remaining;
        // An empty string here stands for some message whose wording is not checked, while an
        // absent value stands for no message at all.
        std::optional<QString> message;
    };
    const struct {
        const char* name;
        QList<Step> steps;
        int resets;
    } cases[] = {
        {"the server's count wins, else one less each time",
         {{resetTo(1, 2), 2, std::nullopt}, {resetTo(2, std::nullopt), 1, std::nullopt},
          {resetTo(3, std::nullopt), 0, std::nullopt}, {resetTo(4, 9), 0, noneLeft}},
         3},
        {"an unknown count stays unknown", {{resetTo(1, std::nullopt), std::nullopt, std::nullopt}}, 1},
        {"a higher count from the server", {{resetTo(1, 3), 3, std::nullopt}, {resetTo(2, 5), 5, std::nullopt}}, 2},
        {"the limit refused by the server", {{std::make_exception_ptr(RestartLimitError(-2)), 0, noneLeft}}, 1},
        {"any other failure", {{std::make_exception_ptr(HttpFailure(500)), std::nullopt, QString()}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new repository starts with no recorded resets, so the number compared after the steps
        // belongs to this case.
        repository = std::make_shared<AttemptQuizzesRepository>();
        loaded(quizOf(numbered(2)));
        for (const Step& step : c.steps) {
            repository->resets = {{.outcome = step.reply}};
            model->session().restart();
            ASSERT_TRUE(processEventsUntil([&] { return !model->session().isRestarting(); }));
            EXPECT_EQ(model->session().restartsRemaining(), step.remaining);
            if (step.message && step.message->isEmpty())
                EXPECT_TRUE(model->state().errorMessage && !model->state().errorMessage->isEmpty());
            else
                EXPECT_EQ(model->state().errorMessage, step.message);
        }
        EXPECT_EQ(repository->recorded([](auto& r) { return r.resetCommands.size(); }), c.resets);
    }
    // Two cases end with the sentence about no restarts, but a single line is logged for them over
    // the whole test.
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.restart.limit")).size(), 1);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.restart.failed")).size(), 1);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.attempt.restart.failed")).first().startsWith(QStringLiteral("ERROR ")));

    // A planned attempt is never reset here.
    loaded(quizOf(numbered(2)), {.planTaskId = taskId, .plannedQuizContext = plannedContext()});
    model->session().restart();
    EXPECT_EQ(model->state().errorMessage,
              QStringLiteral("Open the next study occurrence from the plan. A planned attempt cannot be reset here."));
    EXPECT_FALSE(model->session().isRestarting());
}

TEST_F(QuizAttemptModel, ARestartReturnsToAFreshAttemptAtTheNewEpoch)
{
    // The negative generation is there for the authority check below, which expects 0 in its
    // place.
    loaded(quizOf(numbered(3)), {.sessionProgressResetGeneration = -3});
    model->setSelectedMode(QuizReviewMode::test);
    model->setShuffleAnswers(false);
    model->session().start();
    model->setSelectedOptions({QStringLiteral("A")});
    // Makes sure something was saved, so that the empty store checked after the restart means it
    // was cleared.
    ASSERT_FALSE(progress->snapshots.isEmpty());
    std::promise<void> gate;
    repository->resets = {{.outcome = resetTo(4, std::nullopt), .gate = gate.get_future().share()}};
    model->session().restart();
    EXPECT_TRUE(model->session().isRestarting());
    model->session().restart(); // ignored while one is under way
    gate.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return !model->session().isRestarting(); }));
    const auto commands = repository->recorded([](auto& r) { return r.resetCommands; });
    ASSERT_EQ(commands.size(), 1);
    // Epoch first, then generation. No epoch is known yet and the generation was -3, so both are
    // sent as 0.
    EXPECT_EQ(commands[0].authority, QuizAttemptAuthorityContext(0, 0));
    // The command id ends in a UUID in lower case with its dashes, 36 characters. The prefix marks
    // a reset, as other prefixes mark cursor writes.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^ios_reset_[0-9a-f-]{36}$")).match(commands[0].resetCommandId).hasMatch());
    EXPECT_EQ(commands[0].restartReason, QuizAttemptRestartReason::userRetake);

    const auto& state = model->state();
    EXPECT_EQ(state.phase, Phase::preparation);
    EXPECT_EQ(state.currentAttemptResetEpoch, 4);
    // The new epoch starts again at revision 0, in the model and in its sync queue. If they
    // disagreed, the next write would name a base revision the new attempt does not have.
    EXPECT_EQ(state.currentAttemptRevision, 0);
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().revision(), 0);
    // Test mode and the unshuffled answers chosen above are gone: a restart goes back to the
    // default options and does not carry over those of the last run.
    EXPECT_EQ(state.selectedMode, QuizReviewMode::quiz);
    EXPECT_TRUE(state.shuffleAnswers);
    EXPECT_EQ(state.selectedTimerDurationMinutes, 30);
    EXPECT_TRUE(state.selectedByQuestionId.isEmpty() && state.answeredIds.isEmpty() && !state.currentQuestionId);
    EXPECT_TRUE(progress->snapshots.isEmpty());
    const auto succeeded = log.of(QStringLiteral("quiz.attempt.restart.succeeded"));
    ASSERT_EQ(succeeded.size(), 1);
    EXPECT_TRUE(succeeded[0].contains(QStringLiteral("attemptResetEpoch=4")));

    // The next start writes the new attempt's cursor in the new epoch.
    model->session().start();
    ASSERT_TRUE(processEventsUntil([&] { return model->state().currentAttemptRevision == 1; }));
    EXPECT_EQ(repository->recorded([](auto& r) { return r.cursorWrites.last().authority; }),
              QuizAttemptAuthorityContext(4, 0));
}

// Builds the text and the page range that the tutor receives for the current question, first with
// every optional part present and then with hardly any.
TEST_F(QuizAttemptModel, TheTutorDraftOfAQuestion)
{
    QuizQuestion::MCQSingle forces{};
    forces.id = QStringLiteral("f1");
    forces.question = QStringLiteral("Which force?");
    forces.questionNum = 4;
    forces.cognitiveLevel = QStringLiteral("apply");
    // Page indices count from zero and are out of order here. The prompt sorts them and adds one,
    // so 10 and 9 become pages 10 and 11.
    forces.sourcePageIndices = QList<qint64>{10, 9};
    forces.sourceHeadingPath = QList<QString>{QStringLiteral("Unit 2"), QStringLiteral("Forces")};
    forces.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    forces.correctAnswer = QStringLiteral("B");
    forces.reason = QStringLiteral("Because.");
    QuizQuestion::LongAnswer essay{};
    essay.id = QStringLiteral("e1");
    essay.question = QStringLiteral("Explain inertia.");
    essay.sourcePageIndices = QList<qint64>();
    Quiz quiz = quizOf({});
    quiz.fileHash = QStringLiteral("hash-1");
    quiz.questions = QList<QuizQuestion>{forces, essay};
    loaded(quiz);
    // Before the start there is no current question, so there is nothing to ask about.
    EXPECT_FALSE(QuizAttemptHelp::request(*model));
    model->session().start();
    model->answers().selectOption(QStringLiteral("C"));
    const auto request = QuizAttemptHelp::request(*model);
    ASSERT_TRUE(request);
    // Split into lines so that a difference shows up at its own line. The empty entries are the
    // blank lines between sections.
    EXPECT_EQ(request->prompt.split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Help me understand this quiz question. Do not just give the answer; explain "
                                          "the reasoning and diagnose my misconception."),
                           QStringLiteral("Question number: 4"), QStringLiteral("Cognitive level: apply"),
                           QStringLiteral("Source pages: 10, 11"), QStringLiteral("Source heading: Unit 2 > Forces"),
                           QString(), QStringLiteral("Question:"), QStringLiteral("Which force?"), QString(),
                           QStringLiteral("My answer:"), QStringLiteral("C"), QString(), QStringLiteral("Options:"),
                           QStringLiteral("- A"), QStringLiteral("- B"), QStringLiteral("- C"),
                           QStringLiteral("Correct answer: B"), QStringLiteral("Existing explanation: Because.")}));
    EXPECT_EQ(request->questionId, QStringLiteral("f1"));
    EXPECT_EQ(request->fileHash, QStringLiteral("hash-1"));
    EXPECT_EQ(request->startPage, 10);
    EXPECT_EQ(request->endPage, 11);
    EXPECT_EQ(request->label, QStringLiteral("Quiz source pages 10-11"));
    // The label takes page numbers as shown to the reader: 7 stays 7, so the step from index to
    // page has to happen before this call.
    EXPECT_EQ(QuizAttemptHelp::sourcePageLabel({7}), QStringLiteral("Quiz source page 7"));

    // A long answer without model answer or grade ends with the question; a grade without
    // feedback gives the score line.
    EXPECT_TRUE(QuizAttemptHelp::askAIPrompt(*model, essay).endsWith(QStringLiteral("Question:\nExplain inertia.")));
    // Whole scores are written with a decimal as well, so a maximum of 4 appears as 4.0 next to
    // 2.5.
    model->answers().applyLongAnswerGrade(QStringLiteral("e1"), LongAnswerGrade{.score = 2.5, .maxScore = 4});
    EXPECT_TRUE(
        QuizAttemptHelp::askAIPrompt(*model, essay).endsWith(QStringLiteral("\n\nGrading feedback:\nScore 2.5 / 4.0")));
    model->answers().skipQuestion();
    ASSERT_EQ(model->state().currentQuestionId, QStringLiteral("e1"));
    const auto empty = QuizAttemptHelp::request(*model);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->startPage || empty->endPage);
    // With an empty page list the request has no start or end page, while the label falls back to
    // 1-1. Code that needs the range has to look at the pages and not at the label.
    EXPECT_EQ(empty->label, QStringLiteral("Quiz source pages 1-1"));
}

TEST_F(QuizAttemptModel, TheImportSummaryCountsWhatIsLeftOut)
{
    Quiz quiz = importedQuiz(8);
    quiz.settings.copyVerbatim = true;
    // The eighth question gets the text of the first. The summary then counts 7 imported and 1
    // repeated, next to the two questions without a source answer and the three pages that failed.
    std::get<QuizQuestion::MCQSingle>((*quiz.questions)[7].value).question = QStringLiteral("Question q1");
    quiz.questions->append(choice(QStringLiteral("m1"), QStringLiteral("missing")));
    quiz.questions->append(choice(QStringLiteral("m2"), QStringLiteral("missing")));
    quiz.importSummary = QuizImportSummary(12, {1, 2, 3}, 2);
    loaded(quiz);
    EXPECT_EQ(model->imports().importSummaryText(),
              QStringLiteral("Imported 7 questions. 2 questions without a source answer are left out. 1 repeated "
                             "questions are left out. 3 pages could not be processed."));
    // No questions, none left out and one failed page: the sentences with nothing to report are
    // dropped and just the page sentence remains.
    Quiz empty = importedQuiz(0);
    empty.questions.reset();
    empty.questionCount = 0;
    empty.importSummary = QuizImportSummary(2, {0}, 0);
    repository->quizzes = {{empty}};
    make();
    load();
    EXPECT_EQ(model->imports().importSummaryText(), QStringLiteral("1 pages could not be processed."));
}

// Work the learner has already sent must not be lost when the quiz is closed. Each case starts a
// request, destroys the model while the server holds its reply, and then checks that the reply is
// still taken.
TEST_F(QuizAttemptModel, APhotoAnswerOrAPageRetryAnsweredAfterTheQuizClosedStillReachesTheServer)
{
    // Declared outside the cases so that the folder and the photo in it outlive the request that
    // uses the file.
    QTemporaryDir folder;
    QuizQuestion::LongAnswer essay{};
    essay.id = QStringLiteral("e1");
    essay.question = QStringLiteral("Explain inertia.");
    Quiz withEssay = quizOf({});
    withEssay.questions = QList<QuizQuestion>{essay};
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<Gate>& held)> start;
    };
    const Case cases[] = {
        {"a photo answer",
         [&](const std::shared_ptr<Gate>& held) {
             repository->photoSaves = {{.outcome = true, .held = held}};
             loaded(withEssay);
             model->session().start();
             const QString photo = folder.filePath(QStringLiteral("answer.png"));
             QFile file(photo);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("png") > 0);
             // Closed before it is submitted, so that the bytes are on disk when the file is read.
             file.close();
             model->photoAnswer().submitPhotoAnswer(photo);
         }},
        {"a retry of failed pages",
         [&](const std::shared_ptr<Gate>& held) {
             repository->importReplies = {{.outcome = QStringLiteral("req-1"), .held = held}};
             loaded(importedQuiz(3));
             model->imports().retryImport();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto held = std::make_shared<Gate>();
        // Both cases share one repository, so the reply is counted from where the case before left
        // off.
        const int before = repository->repliesTaken;
        c.start(held);
        // The request has to have reached the server before the model goes. Closing earlier would
        // test work that had not begun.
        ASSERT_TRUE(held->waitForArrivals(1));
        // The learner closes the quiz while the server has not answered.
        model.reset();
        held->open();
        EXPECT_TRUE(processEventsUntil([&] { return repository->repliesTaken == before + 1; }));
    }
}

// Follows a retry of failed pages from the post, through status checks, to the recovered quiz. The
// request id decides whether a retry is still open: while it is kept, its status can be asked for
// again.
TEST_F(QuizAttemptModel, RetryingFailedPagesFollowsOneRequestId)
{
    loaded(importedQuiz(3));
    std::promise<void> gate;
    repository->importReplies = {{.outcome = QStringLiteral("req-1"), .gate = gate.get_future().share()}};
    bool done = false;
    model->imports().retryImport([&done] { done = true; });
    // Pressed twice while the first post is out. The one recorded post below shows that the second
    // call did nothing.
    model->imports().retryImport();
    ASSERT_TRUE(model->imports().importRetryPosting());
    // The device makes up an id before it posts, so the retry can be named at once. The server's
    // reply then replaces it with its own, here req-1.
    const QString fresh = *model->imports().importRetryRequestId();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}$")).match(fresh).hasMatch());
    model->imports().checkImportRetryStatus(); // nothing while the post is out
    gate.set_value();
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_EQ(repository->recorded([](auto& r) { return r.importPosts; }), QList<QString>{fresh});
    EXPECT_EQ(model->imports().importRequestId(), QStringLiteral("req-1"));
    EXPECT_TRUE(repository->recorded([](auto& r) { return r.statusChecks; }).isEmpty());

    Quiz recovered = importedQuiz(5);
    QuizImportRequestStatus ready{.status = QStringLiteral("ready"), .quiz = recovered};
    const struct {
        const char* name;
        std::variant<QuizImportRequestStatus, std::exception_ptr> reply;
        bool cleared;
        std::optional<QString> error;
        qsizetype questions;
    } cases[] = {
        {"still running", QuizImportRequestStatus{.status = QStringLiteral("processing")}, false, std::nullopt, 3},
        {"a failed check", std::make_exception_ptr(HttpFailure(500)), false, QStringLiteral("Could not check status"),
         3},
        {"an unknown request", std::make_exception_ptr(HttpFailure(404)), true,
         QStringLiteral("Could not check status"), 3},
        {"failed with the server's reason",
         QuizImportRequestStatus{.status = QStringLiteral("failed"), .error = QStringLiteral("Scan too faint")}, true,
         QStringLiteral("Scan too faint"), 3},
        {"failed without one", QuizImportRequestStatus{.status = QStringLiteral("failed")}, true,
         QStringLiteral("Could not recover these pages. Your imported questions are preserved."), 3},
        {"ready without a quiz", QuizImportRequestStatus{.status = QStringLiteral("ready")}, true, std::nullopt, 3},
        {"ready with the recovered quiz", ready, true, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quiz quiz = importedQuiz(3);
        // The quiz itself carries the open request, so a model made later can pick up a retry that
        // an earlier one started.
        quiz.importRetryRequestId = QStringLiteral("req-1");
        loaded(quiz);
        repository->importStatuses = {{.outcome = c.reply}};
        done = false;
        model->imports().checkImportRetryStatus([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_EQ(model->imports().importRequestId().has_value(), !c.cleared);
        EXPECT_EQ(model->imports().importRetryError(), c.error);
        EXPECT_EQ(model->state().quiz->questions->size(), c.questions);
    }

    // A retry already applied to the quiz is no current request; a refused post ends the retry.
    Quiz applied = importedQuiz(3);
    applied.importRetryRequestId = QStringLiteral("req-9");
    // The summary lists req-9 among the retries already applied. The quiz still names it, but
    // there is nothing left to follow.
    applied.importSummary = QuizImportSummary(3, {}, 0, QList<QString>{QStringLiteral("req-9")});
    loaded(applied);
    EXPECT_FALSE(model->imports().importRequestId());
    repository->importReplies = {{.outcome = std::make_exception_ptr(HttpFailure(422))}};
    done = false;
    model->imports().retryImport([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_FALSE(model->imports().importRequestId());
    EXPECT_TRUE(model->imports().importRetryError());
    // Unlike the 422 before it, a 503 does not say that the request was turned down. The id is
    // kept so the same retry can be tried again, while the posting flag is cleared so that it can
    // be.
    repository->importReplies = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    done = false;
    model->imports().retryImport([&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    EXPECT_TRUE(model->imports().importRequestId());
    EXPECT_FALSE(model->imports().importRetryPosting());
}

} // namespace
