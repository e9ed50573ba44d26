/*
 * Drives a quiz attempt through its view model to the end and checks how the finished attempt is
 * recorded, confirmed, credited to a plan and polled for objectives. A test scripts the replies of
 * its fakes or loopback servers, calls start() and then answers questions; the last answer begins
 * a completion run, settle() waits for that run, and rerun() triggers a further one. The fakes,
 * the manual clock, the log and the failure reports are fixture state that the model shares, so
 * replies have to be in place before the step that consumes them. Time moves when a test advances
 * the manual clock, which gives exact durations and poll waits. Outcomes are read from the model's
 * state, the fakes' records and the servers' applied counts.
 */
#include "QuizAttemptFakes.h"
#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Plan/LiveSubjectPlanRepository.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Diagnostics/ClientFailureReportSink.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptObjectives.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackPlannerServer.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
namespace quiz_attempt_completion_tests {

using Phase = QuizAttemptPhase;

namespace {

// These ids also appear spelled out inside expected strings further down, such as
// "quiz-attempt:set-1:quiz-1:" and "finalize:set-1:ios-finalize:", so a changed id has to be
// changed there too.
const QString setId = QStringLiteral("set-1");
const QString quizId = QStringLiteral("quiz-1");
const QString taskId = QStringLiteral("task-1");
// The notices are compared word for word with planCompletionError, so they must match the wording
// that the completion code shows.
const QString saveFailed = QStringLiteral("We couldn't save your answers. Keep this open and try again.");
const QString attemptChanged = QStringLiteral("The server attempt changed. Your saved answers remain on this device.");
// Besides being compared, this text selects the rows of the planned-completion table that go on to
// check the failure report and a second finalize.
const QString finalizeFailed =
    QStringLiteral("Quiz saved locally, but planner task completion failed. Return to the plan to retry.");

// "A" is right and "B" is wrong. finish() answers with "A" unless told otherwise, so a quiz built
// only from these scores 100.
QuizQuestion single(const QString& id)
{
    QuizQuestion::MCQSingle question{};
    question.id = id;
    question.question = QStringLiteral("Question ") + id;
    question.options = {QStringLiteral("A"), QStringLiteral("B")};
    question.correctAnswer = QStringLiteral("A");
    question.sourcePageIndices = QList<qint64>{2};
    return question;
}

// Two of the three options are right, so a full answer takes two toggles and cannot be given
// through answer(), which selects a single option.
QuizQuestion multiple(const QString& id)
{
    QuizQuestion::MCQMultiple question{};
    question.id = id;
    question.question = QStringLiteral("Pick ") + id;
    question.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    question.correctAnswers = {QStringLiteral("a"), QStringLiteral("b")};
    return question;
}

// The question count is taken from the list, so settings and questions cannot disagree. The file
// hash "file-1" comes back in the body of the plan credit post.
Quiz quizOf(const QList<QuizQuestion>& questions, const QString& id = quizId)
{
    Quiz quiz;
    quiz.id = id;
    quiz.name = QStringLiteral("Cells");
    quiz.fileHash = QStringLiteral("file-1");
    quiz.settings.questionCount = questions.size();
    quiz.questions = questions;
    return quiz;
}

// The ids q1 and q2 are the ones acknowledged() fills in by default, so its default read-back fits
// this quiz when both questions are answered with "A".
Quiz twoQuestions(const QString& id = quizId)
{
    return quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}, id);
}

// The reset epoch is left out along with the attempt. Attempts started from this still use epoch
// 0, which is why the expected finish keys end in ":0".
QuizAttemptReadResult noServerAttempt()
{
    return QuizAttemptReadResult{.attempt = std::nullopt, .answers = {}, .attemptResetEpoch = std::nullopt,
                                 .migratedLegacyProgress = false};
}

// Carries a conflict the way the view model looks for it: as an exception that also implements
// QuizAttemptConflictProviding. An HTTP 409 without that interface is not treated as a conflict,
// which the conflict test checks with HttpFailure(409).
class ConflictError : public std::runtime_error, public QuizAttemptConflictProviding {
public:
    explicit ConflictError(QuizAttemptConflict conflict)
        : std::runtime_error("conflict"), conflict_(std::move(conflict))
    {
    }
    std::optional<QuizAttemptConflict> quizAttemptConflict() const override { return conflict_; }

private:
    QuizAttemptConflict conflict_;
};

// A plan whose finalize the test answers (the mock's default has no receipt to give).
class FinalizingPlan : public SubjectPlanRepositoryMock {
public:
    // Hands the call to the test's function on whatever thread the caller uses, so that function
    // must guard the state it shares with the test.
    std::optional<PlanTaskCompletionResult>
    finalizeTaskAttemptWithReceipt(const QString& set, const QString& task, const QString& attemptId,
                                   const FinalizePlanTaskAttemptInput& input) override
    {
        return finalize(set, task, attemptId, input);
    }
    // Has to be set before a run gets as far as finalizing, because calling an empty std::function
    // throws std::bad_function_call.
    std::function<std::optional<PlanTaskCompletionResult>(const QString&, const QString&, const QString&,
                                                          const FinalizePlanTaskAttemptInput&)>
        finalize;
};

// Holds the fakes that start() puts into the view model, and the helpers that move an attempt
// along. A test may replace progress or activity with a fresh object, but only before start(),
// since the model keeps the pointers it was given there.
class QuizAttemptCompletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        // The sink's callback captures the fixture, so it must be removed before the fixture goes.
        // The lock allows reports to arrive on a thread other than the test's.
        clientFailureReportSink().install([this](const ClientFailureReport& report) {
            std::lock_guard lock(reportsMutex);
            reports.append(report);
        });
    }
    void TearDown() override
    {
        // The model goes first, while the sink is still installed, so a report made during its
        // destruction still finds the callback and the list behind it.
        model.reset();
        clientFailureReportSink().clear();
    }

    // Loads `quiz` without saved progress or a server attempt and starts it in test mode.
    void start(const Quiz& quiz, QuizAttemptInputs inputs = {}, QuizReviewMode mode = QuizReviewMode::test)
    {
        // A repository supplied by the test, such as the durable stack's, is kept. The other
        // dependencies set here replace whatever the caller passed.
        if (!inputs.dependencies.quizzesRepository)
            inputs.dependencies.quizzesRepository = repository;
        inputs.dependencies.studyActivityRepository = activity;
        inputs.dependencies.progressRepository = progress;
        inputs.setId = setId;
        inputs.quizId = quiz.id;
        inputs.clock = clock;
        inputs.random = random;
        // Quiz and attempt are handed over ready-made, so what loading sees is fixed by the test
        // rather than by the repository's scripted replies.
        inputs.preloadedQuiz = quiz;
        inputs.preloadedAttempt = noServerAttempt();
        model = std::make_unique<QuizAttemptViewModel>(std::move(inputs));
        bool done = false;
        // Loading reports through a callback, so the event loop has to be pumped until it fires.
        // The mode is chosen after loading and before the session starts.
        model->loading().load([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        model->setSelectedMode(mode);
        model->session().start();
        ASSERT_EQ(model->state().phase, Phase::reviewing);
    }
    // Selects, submits, and waits for the submit callback. The callback means the answer was
    // taken; a completion run begun by the last answer may still be going, and settle() waits for
    // that.
    void answer(const QString& option)
    {
        model->answers().selectOption(option);
        bool done = false;
        model->answers().submitAnswer(QuizAnswerConfidence::sure, [&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }
    // Answers every question with `option`; the last answer ends the attempt and starts the run,
    // which this waits for.
    void finish(const QString& option = QStringLiteral("A"))
    {
        // Serves both review modes. When the answer stays on show the loop moves on to the next
        // question; otherwise the following question is already up and is answered directly. It
        // ends when the phase leaves reviewing.
        while (model->state().phase == Phase::reviewing) {
            if (model->state().showingAnswer)
                model->answers().goToNextQuestion();
            else
                answer(option);
        }
        settle();
    }
    // Waits for the end of a run, not for its success: a failed or still unconfirmed completion
    // settles as well. When no run is active it returns at once.
    void settle() { ASSERT_TRUE(processEventsUntil([&] { return !model->completion().isRecordingCompletion(); })); }
    // Answers the two questions of `twoQuestions` while the first answer's position write waits
    // for `release`; the attempt ends with that write still on its way. Gives the writes made before.
    int finishWithAPositionWriteHeld(std::promise<void>& release)
    {
        // Earlier position writes must be off the wire first, or one of them could take the held
        // reply and the count below would start too low. ASSERT needs a void function and this one
        // returns int, so it sits in a lambda; a failure there does not end the helper, hence the
        // HasFailure() checks in the callers.
        [&] { ASSERT_TRUE(processEventsUntil([&] { return model->cursorSync().remoteCursorSyncQueue().writesOnWire() == 0; })); }();
        // The reply stays blocked until the caller fulfils the promise. A promise gives out its
        // future only once, so each call needs a new one.
        repository->cursorReplies = {{.outcome = std::optional<QuizAttemptCursorWriteOutcome>(),
                                      .gate = release.get_future().share()}};
        const int writesBefore = repository->cursorWriteCount();
        answer(QStringLiteral("A"));
        // The first answer's write must have started before the second answer is given, otherwise
        // the attempt could end with nothing on the wire and the case would not arise.
        [&] { ASSERT_TRUE(processEventsUntil([&] { return repository->cursorWriteCount() > writesBefore; })); }();
        answer(QStringLiteral("A"));
        // The phase changes to completed while the write is still held; only the recording has to
        // wait for it.
        EXPECT_EQ(model->state().phase, Phase::completed);
        return writesBefore;
    }

    // Stands for any later trigger, such as coming back to the quiz. If the completion is already
    // confirmed no run starts and settle() returns immediately.
    void rerun()
    {
        model->navigation().resumeCompletionIfNeeded();
        settle();
    }
    // Returns a copy made under the lock, so callers can look through it while further reports
    // come in.
    QList<ClientFailureReport> reported()
    {
        std::lock_guard lock(reportsMutex);
        return reports;
    }
    // Keeps only the attempt events, so other kinds of study activity do not disturb the counts in
    // the tests.
    QList<StudyActivityEvent> attempts()
    {
        QList<StudyActivityEvent> found;
        for (const auto& event : activity->recorded())
            if (event.type == StudyActivityEventType::attempt)
                found.append(event);
        return found;
    }
    // Builds a server read-back that the completion check accepts: cursor "completed", the current
    // session, and epoch 0 both in the record and in the result. It reads the session id from the
    // model, so it can be called only after start().
    QuizAttemptReadResult acknowledged(QList<QuizAttemptAnswerRecord> answers = {})
    {
        QuizAttemptRecord record;
        record.revision = 4;
        record.attemptResetEpoch = 0;
        record.cursor.value = QStringLiteral("completed");
        record.cursor.sessionId = model->state().sessionId;
        // Without an explicit list the server is made to hold "A" for q1 and q2, which is what
        // finish() submits for twoQuestions().
        if (answers.isEmpty())
            for (const char* id : {"q1", "q2"}) {
                QuizAttemptAnswerRecord answer;
                answer.questionId = QString::fromLatin1(id);
                answer.userAnswer = QuizAttemptUserAnswer::text(QStringLiteral("A"));
                answers.append(answer);
            }
        return QuizAttemptReadResult{.attempt = record, .answers = answers, .attemptResetEpoch = 0,
                                     .migratedLegacyProgress = false};
    }
    // Saved progress is the learner's way back to an unsettled attempt, so tests expect it to stay
    // while a completion is pending and to go once it is confirmed.
    bool savedProgressKept() const { return !progress->snapshots.isEmpty(); }

    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    std::shared_ptr<MemoryQuizProgress> progress = std::make_shared<MemoryQuizProgress>();
    std::shared_ptr<RecordingStudyActivity> activity = std::make_shared<RecordingStudyActivity>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The fixed seed makes anything drawn from it the same in each execution of the tests.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(11);
    // Entries pile up over the rows of a table test, so those tests compare counts with the number
    // seen before the row.
    FeatureLogEntries log;
    std::mutex reportsMutex;
    QList<ClientFailureReport> reports;
    // Declared last, so it is destroyed before the fakes above even where nothing reset it.
    std::unique_ptr<QuizAttemptViewModel> model;
};

TEST_F(QuizAttemptCompletion, ARecordedCompletionIsConfirmedByTheServersAttempt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LoopbackServer http;
    LoopbackQuizServer server(http);
    DurableQuizStack stack(folder.path(), http.baseUrl());
    start(twoQuestions(), {.dependencies = {.quizzesRepository = stack.repository}});
    // Gives the attempt a measured duration. The clock is manual, so without this step the
    // duration would not reflect any answering time.
    clock->advance(90s);
    finish();
    const auto& state = model->state();
    // The key is built from the session and the reset epoch, so repeats of the same finish share
    // one key and the server can apply it once.
    const QString finishKey = QStringLiteral("ios-finish:") + state.sessionId + QStringLiteral(":0");
    EXPECT_EQ(server.appliedCount(finishKey), 1);
    EXPECT_EQ(server.cursorValue(setId, quizId), QStringLiteral("completed"));
    EXPECT_TRUE(state.didPersistCompletion);
    EXPECT_FALSE(state.completionPendingSync);
    EXPECT_FALSE(state.planCompletionError);
    EXPECT_DOUBLE_EQ(*state.scorePct, 100.0);
    // Progress is dropped here because the read-back confirmed the completion; an unconfirmed one
    // would keep it.
    EXPECT_FALSE(savedProgressKept());
    const auto events = attempts();
    ASSERT_EQ(events.size(), 1);
    // The event id names set, quiz, session and epoch, so recording the same attempt twice would
    // give the same id rather than a second attempt.
    EXPECT_EQ(events[0].id, QStringLiteral("quiz-attempt:set-1:quiz-1:") + state.sessionId + QStringLiteral(":0"));
    EXPECT_EQ(events[0].meta->value(QStringLiteral("scorePct")), QStringLiteral("100.0"));
    EXPECT_EQ(events[0].meta->value(QStringLiteral("submittedQuestionCount")), QStringLiteral("2"));
    EXPECT_EQ(events[0].meta->value(QStringLiteral("durationMs")), QString::number(*state.durationMs));
    // The average is an integer division by the two submitted questions: a duration of 90000 ms
    // gives 45000.
    EXPECT_EQ(events[0].meta->value(QStringLiteral("avgMsPerQuestion")), QString::number(*state.durationMs / 2));

    // Confirmed: a later trigger does nothing.
    rerun();
    EXPECT_EQ(server.appliedCount(finishKey), 1);
    EXPECT_EQ(attempts().size(), 1);
    // Server and stack are locals and die at the end of this body, before TearDown runs, so the
    // model that uses them has to go first.
    model.reset();
}

TEST_F(QuizAttemptCompletion, AConfirmedAttemptLeftBeforeItsEventWasRecordedStillSettles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LoopbackServer http;
    LoopbackQuizServer server(http);
    DurableQuizStack stack(folder.path(), http.baseUrl());
    start(twoQuestions(), {.dependencies = {.quizzesRepository = stack.repository}});
    // Blocks the storing of the attempt event, which opens the gap between the server's
    // confirmation and the settled attempt. It must be in place before the last answer.
    activity->heldAttempts = std::make_shared<Gate>();
    clock->advance(90s);
    // The same loop as in finish(), but without its settle(): the run cannot end while the gate is
    // closed, so waiting for it here would time out.
    while (model->state().phase == Phase::reviewing) {
        if (model->state().showingAnswer)
            model->answers().goToNextQuestion();
        else
            answer(QStringLiteral("A"));
    }
    ASSERT_TRUE(processEventsUntil([&] { return activity->attemptsArrived == 1; }));
    EXPECT_TRUE(savedProgressKept()) << "the progress goes only once the attempt is settled";
    // The learner closes the quiz before the event is stored.
    model.reset();
    // The model is already gone, so both the stored event and the removed progress must come from
    // work that does not depend on the view model's lifetime.
    activity->heldAttempts->open();
    EXPECT_TRUE(processEventsUntil([&] { return attempts().size() == 1 && !savedProgressKept(); }));
}

TEST_F(QuizAttemptCompletion, TheCompletionIsRecordedOnlyAfterAPositionWriteOnItsWay)
{
    // The durable road raises a late position write's base revision to the completion's, so a
    // write that reached the server after the completion would put its attempt back to reviewing.
    start(twoQuestions());
    std::promise<void> release;
    const int writesBefore = finishWithAPositionWriteHeld(release);
    // The helper cannot abort the test by itself, so its failures are picked up here before
    // anything is built on its result.
    ASSERT_FALSE(HasFailure());
    // A check that something does not happen: for 300 ms no completion may reach the repository
    // while the position write is held.
    EXPECT_FALSE(processEventsUntil(
        [&] { return !repository->recorded([](auto& r) { return r.completionCommands.isEmpty(); }); }, 300ms));
    EXPECT_TRUE(model->completion().isRecordingCompletion());

    release.set_value();
    settle();
    EXPECT_EQ(repository->recorded([](auto& r) { return r.completionCommands.size(); }), 1);
    // Only the held write is added. If writesBefore is 1 the total must be 2, since the position
    // write waiting behind it has no use once the attempt is completed.
    EXPECT_EQ(repository->cursorWriteCount(), writesBefore + 1) << "the waiting position write was dropped";
    EXPECT_TRUE(model->state().didPersistCompletion);
}

// The learner finishes and closes the quiz while the last position is still being written: the
// completion still follows it to the server.
TEST_F(QuizAttemptCompletion, AQuizClosedWhileAPositionIsWrittenStillSendsItsCompletion)
{
    start(twoQuestions());
    std::promise<void> release;
    const int writesBefore = finishWithAPositionWriteHeld(release);
    ASSERT_FALSE(HasFailure());
    // The model is destroyed before the write is released, so the completion that is waiting for
    // that write must outlive the view model.
    model.reset();
    release.set_value();
    EXPECT_TRUE(processEventsUntil(
        [&] { return repository->recorded([](auto& r) { return r.completionCommands.size(); }) == 1; }));
    EXPECT_EQ(repository->cursorWriteCount(), writesBefore + 1);
}

TEST_F(QuizAttemptCompletion, AFailedRecordingIsRepeatedWholeUnderTheSameFinishKey)
{
    start(twoQuestions());
    // Two failures for two different steps. The save fails in the first run, which therefore never
    // gets to a confirmed read; the read-back failure then shows in the second run, once the save
    // succeeds.
    repository->completionSaves = {{.outcome = std::make_exception_ptr(HttpFailure(500))}};
    repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    finish();
    EXPECT_EQ(model->state().planCompletionError, saveFailed);
    EXPECT_FALSE(model->state().didPersistCompletion);
    ASSERT_EQ(reported().size(), 1);
    EXPECT_EQ(reported()[0].feature, QStringLiteral("quiz-complete.save"));
    EXPECT_EQ(reported()[0].route, QStringLiteral("QuizAttemptView"));
    EXPECT_EQ(reported()[0].quizId, quizId);
    // No event may exist yet: study activity is recorded only after the completion itself was
    // saved.
    EXPECT_TRUE(attempts().isEmpty());

    // Recorded now, but the read-back is offline: pending, no notice, the progress stays.
    rerun();
    const auto commands = repository->recorded([](auto& r) { return r.completionCommands; });
    ASSERT_EQ(commands.size(), 2);
    // Both runs send the same command id, so if the first save had been applied despite its error,
    // the second could be recognised as a repeat.
    EXPECT_EQ(commands[0].commandId, commands[1].commandId);
    EXPECT_EQ(commands[1].commandId, QStringLiteral("ios-finish:") + model->state().sessionId + QStringLiteral(":0"));
    EXPECT_EQ(commands[1].cursor.value, QStringLiteral("completed"));
    EXPECT_EQ(commands[1].clientSessionId, QStringLiteral("ios_") + model->state().sessionId);
    // The repeat carries both answers again and not just a remainder, because the first run gives
    // no proof of what was stored.
    EXPECT_EQ(repository->recorded([](auto& r) { return r.completionAnswers.last().size(); }), 2);
    EXPECT_TRUE(model->state().didPersistCompletion);
    EXPECT_TRUE(model->state().completionPendingSync);
    EXPECT_FALSE(model->state().planCompletionError);
    EXPECT_TRUE(savedProgressKept());
    EXPECT_EQ(attempts().size(), 1);
    // Still the single report from the failed save: an unavailable read-back leaves the completion
    // pending and is not reported.
    EXPECT_EQ(reported().size(), 1);

    // The next run only reads back; the server holds the answers now.
    repository->attempts = {{acknowledged()}};
    rerun();
    // The count stays at two because a completion that was saved is not sent again; only its
    // confirmation was outstanding.
    EXPECT_EQ(repository->recorded([](auto& r) { return r.completionCommands.size(); }), 2);
    EXPECT_FALSE(model->state().completionPendingSync);
    EXPECT_FALSE(savedProgressKept());
    EXPECT_EQ(attempts().size(), 1);
}

TEST_F(QuizAttemptCompletion, AConflictOnTheRecordingIsHandledNotReported)
{
    start(twoQuestions());
    QuizAttemptConflict conflict;
    // The conflict says the attempt was reset elsewhere and gives epoch 3 without a revision. The
    // model has to take over that epoch, begin at revision 0 and return to preparation.
    conflict.state = QuizAttemptConflictState::restartRequired;
    conflict.attemptResetEpoch = 3;
    repository->completionSaves = {{.outcome = std::make_exception_ptr(ConflictError(conflict))}};
    finish();
    EXPECT_EQ(model->state().planCompletionError, attemptChanged);
    EXPECT_EQ(
        model->state().errorMessage,
        QStringLiteral("This quiz attempt was reset elsewhere. Start again to continue with the current version."));
    EXPECT_EQ(model->state().phase, Phase::preparation);
    EXPECT_EQ(model->state().currentAttemptResetEpoch, 3);
    EXPECT_EQ(model->state().currentAttemptRevision, 0);
    EXPECT_EQ(log.of(QStringLiteral("quiz.attempt.restart.succeeded")).size(), 1);
    // A conflict is an expected outcome with its own message, so it must not show up as a client
    // failure.
    EXPECT_TRUE(reported().isEmpty());
    // The saved answers belong to the attempt from before the reset, so they are removed with it.
    EXPECT_FALSE(savedProgressKept());

    // Neither a revision nor an attempt: the revision falls back to 0 and nothing else moves.
    QuizAttemptConflict bare;
    bool handled = false;
    model->cursorSync().handleAttemptConflict(std::make_exception_ptr(ConflictError(bare)),
                                              [&](bool h) { handled = h; });
    EXPECT_TRUE(handled);
    EXPECT_EQ(model->cursorSync().remoteCursorSyncQueue().revision(), 0);
    // The flag is still true from the call before, so seeing false afterwards proves that this
    // callback ran and that a plain 409 was turned down.
    model->cursorSync().handleAttemptConflict(std::make_exception_ptr(HttpFailure(409)), [&](bool h) { handled = h; });
    EXPECT_FALSE(handled);
}

TEST_F(QuizAttemptCompletion, TheReadBackMustHoldExactlyWhatWasSubmitted)
{
    start(quizOf({single(QStringLiteral("q1")), multiple(QStringLiteral("m1"))}));
    // answer() selects "A" once more before submitting. The submitted answer is still "A", so a
    // repeated selection of a single choice does not clear it.
    model->answers().selectOption(QStringLiteral("A"));
    answer(QStringLiteral("A"));
    model->answers().toggleOption(QStringLiteral("a"));
    model->answers().toggleOption(QStringLiteral("b"));
    bool done = false;
    // Must be set before the last submit, which starts the run. The unavailable read-back leaves
    // the completion unconfirmed, so the check can then be tried directly with made-up reads.
    repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    model->answers().submitAnswer(QuizAnswerConfidence::sure, [&done] { done = true; });
    ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    settle();
    const QList<QString> submitted{QStringLiteral("q1"), QStringLiteral("m1")};
    const auto record = [](const char* id, QuizAttemptUserAnswer answer) {
        QuizAttemptAnswerRecord r;
        r.questionId = QString::fromLatin1(id);
        r.userAnswer = std::move(answer);
        return r;
    };
    const auto q1 = record("q1", QuizAttemptUserAnswer::text(QStringLiteral("A")));
    // The learner toggled a and then b, while the server lists b before a. Choices of a
    // multiple-answer question must compare equal in any order.
    const auto ba = record("m1", QuizAttemptUserAnswer::options({QStringLiteral("b"), QStringLiteral("a")}));
    // Each row changes one thing in a read-back that would otherwise pass, so a refusal can only
    // come from that change. The two epoch rows alter the result's own epoch and leave the one in
    // the attempt record at 0.
    const struct {
        const char* name;
        std::function<void(QuizAttemptReadResult&)> change;
        bool passes;
    } cases[] = {
        {"the same answers in another order", [](QuizAttemptReadResult&) {}, true},
        {"a cursor still reviewing",
         [](QuizAttemptReadResult& r) { r.attempt->cursor.value = QStringLiteral("reviewing"); }, false},
        {"another session", [](QuizAttemptReadResult& r) { r.attempt->cursor.sessionId = QStringLiteral("x"); }, false},
        {"another epoch", [](QuizAttemptReadResult& r) { r.attemptResetEpoch = 1; }, false},
        {"no epoch", [](QuizAttemptReadResult& r) { r.attemptResetEpoch.reset(); }, false},
        {"an answer graded with an error", [](QuizAttemptReadResult& r) { r.answers[1].error = QStringLiteral("e"); },
         false},
        {"an answer still grading",
         [](QuizAttemptReadResult& r) { r.answers[0].status = QuizAttemptAnswerStatus::grading; }, false},
        {"a different choice",
         [](QuizAttemptReadResult& r) {
             // A subset is not enough: {a} on the server against the submitted {a, b} must fail.
             r.answers[1].userAnswer = QuizAttemptUserAnswer::options({QStringLiteral("a")});
         },
         false},
        {"no attempt", [](QuizAttemptReadResult& r) { r.attempt.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so the change made by one row does not leak into the next.
        QuizAttemptReadResult read = acknowledged({q1, ba});
        c.change(read);
        EXPECT_EQ(model->completion().completionAcknowledged(read, submitted), c.passes);
    }
}

TEST_F(QuizAttemptCompletion, AWarmupQuizIsConfirmedOnlyByItsSeal)
{
    // The id prefix "warmup:" is the only difference from the ordinary quiz. With it, a read-back
    // that would confirm any other attempt leaves the completion pending.
    start(twoQuestions(QStringLiteral("warmup:cells")));
    repository->attempts = {{acknowledged()}};
    finish();
    EXPECT_TRUE(model->state().completionPendingSync);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.warmup.credit.accepted")).isEmpty());

    QuizAttemptReadResult sealed = acknowledged();
    QuizCompletionSeal seal;
    seal.id = QStringLiteral("seal-1");
    seal.attemptSessionId = model->state().sessionId;
    // The attempt runs in epoch 0, so a seal for epoch 1 belongs to a different round of the same
    // quiz and must not confirm this one.
    seal.attemptResetEpoch = 1;
    sealed.attempt->completionSeal = seal;
    repository->attempts = {{sealed}};
    rerun();
    EXPECT_TRUE(model->state().completionPendingSync) << "a seal of another epoch";

    seal.attemptResetEpoch = 0;
    // The read-back holds a copy of the seal, so the corrected epoch has to be assigned again
    // before the new reply is scripted.
    sealed.attempt->completionSeal = seal;
    repository->attempts = {{sealed}};
    rerun();
    EXPECT_FALSE(model->state().completionPendingSync);
    EXPECT_EQ(model->state().completionSeal, seal);
    const auto accepted = log.of(QStringLiteral("quiz.warmup.credit.accepted"));
    ASSERT_EQ(accepted.size(), 1);
    EXPECT_TRUE(accepted[0].contains(QStringLiteral("sealId=seal-1")));
}

TEST_F(QuizAttemptCompletion, APlannedCompletionIsConfirmedByTheFinalize)
{
    // One row is one possible answer to the finalize call, with the state it must leave behind.
    // Pending and notice are separate: a missing receipt waits silently, a failure waits with a
    // notice, and a plan reset shows a notice but waits for nothing.
    struct Case {
        // The first eight characters become part of the session id, so they must differ between
        // rows, as "a receip" and "a result" do. A shared session would suppress the second
        // failure report.
        const char* name;
        std::function<std::optional<PlanTaskCompletionResult>()> reply;
        bool pending;
        std::optional<QString> notice;
        bool progressKept;
        bool activity;
        // Null means that the row expects no particular log entry, and the log check is then
        // skipped.
        const char* log;
    };
    PlannerCompletionReceipt receipt;
    receipt.id = QStringLiteral("receipt-1");
    const Case cases[] = {
        {"a receipt confirms it", [&] { return PlanTaskCompletionResult{.completionReceipt = receipt}; }, false,
         std::nullopt, false, true, "quiz.attempt.finalize.ok"},
        {"no result is a failure", [] { return std::optional<PlanTaskCompletionResult>(); }, true, finalizeFailed, true,
         true, "quiz.attempt.finalize.failed"},
        {"a thrown error is a failure", []() -> std::optional<PlanTaskCompletionResult> { throw HttpFailure(500); },
         true, finalizeFailed, true, true, "quiz.attempt.finalize.failed"},
        {"a result without a receipt waits", [] { return PlanTaskCompletionResult{}; }, true, std::nullopt, true, true,
         nullptr},
        {"a plan reset ends it without activity",
         [] { return PlanTaskCompletionResult{.progressResetInvalidated = true}; }, false,
         QStringLiteral("Your plan was reset. Your saved completion belongs to the earlier plan."), true, false,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes for each row, so kept progress and recorded events from an earlier row do not
        // count in this one. They have to be replaced before start() copies the pointers.
        progress = std::make_shared<MemoryQuizProgress>();
        activity = std::make_shared<RecordingStudyActivity>();
        auto plan = std::make_shared<FinalizingPlan>();
        // The finalize function may be called off the test's thread, so the counter is atomic and
        // the captured input is guarded by a mutex.
        std::atomic<int> finalizes{0};
        std::optional<FinalizePlanTaskAttemptInput> sent;
        std::mutex sentMutex;
        plan->finalize = [&](const QString& set, const QString& task, const QString&,
                             const FinalizePlanTaskAttemptInput& input) {
            EXPECT_EQ(set, setId);
            EXPECT_EQ(task, taskId);
            ++finalizes;
            {
                std::lock_guard lock(sentMutex);
                sent = input;
            }
            return c.reply();
        };
        // Each row its own session: a failure report is sent once per attempt.
        const QString session = QStringLiteral("plan-session-") + QString::fromLatin1(c.name).left(8);
        // Two rows expect "quiz.attempt.finalize.failed" and the log spans all rows, so the check
        // is for one entry more than before.
        const qsizetype logged = c.log ? log.of(QString::fromLatin1(c.log)).size() : 0;
        start(twoQuestions(), {.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = plan},
                               .planTaskId = taskId,
                               .plannedQuizContext = attemptSamples::plannedContext(session)});
        // A planned attempt takes its session id from the planned context; the ids expected below
        // are built on that.
        ASSERT_EQ(model->state().sessionId, session);
        clock->advance(61s);
        finish();
        EXPECT_EQ(finalizes.load(), 1);
        const auto planned = repository->recorded([](auto& r) { return r.plannedCompletions.last(); });
        ASSERT_TRUE(planned);
        EXPECT_EQ(planned->attemptId, QStringLiteral("set-1:quiz-1:") + session);
        const auto finalized = [&] {
            std::lock_guard lock(sentMutex);
            return sent;
        }();
        ASSERT_TRUE(finalized);
        EXPECT_EQ(finalized->submittedQuestionIds, (QList<QString>{QStringLiteral("q1"), QStringLiteral("q2")}));
        // Accuracy goes to the plan as a fraction, so a fully right quiz sends 1.0 where scorePct
        // holds 100.0.
        EXPECT_EQ(finalized->accuracy, 1.0);
        EXPECT_EQ(finalized->actualMinutes, finalized->minutesSpent);
        EXPECT_EQ(finalized->timerSource, QStringLiteral("measured"));
        EXPECT_EQ(finalized->observedProgressResetGeneration, 1);
        const auto& state = model->state();
        EXPECT_EQ(state.completionPendingSync, c.pending);
        EXPECT_EQ(state.planCompletionError, c.notice);
        EXPECT_EQ(savedProgressKept(), c.progressKept);
        EXPECT_EQ(attempts().size(), c.activity ? 1 : 0);
        // A receipt counts as confirmed only when nothing is pending and no notice is shown. The
        // plan reset row is not pending either, but its notice marks it as ended without a
        // receipt.
        EXPECT_EQ(model->completion().confirmedCompletionReceipt().has_value(), !c.pending && !c.notice);
        if (c.log)
            EXPECT_EQ(log.of(QString::fromLatin1(c.log)).size(), logged + 1);
        if (model->completion().confirmedCompletionReceipt())
            EXPECT_EQ(model->completion().completionHandoffReference(std::nullopt)->reference,
                      QStringLiteral("receipt-1"));
        if (c.notice == finalizeFailed) {
            ASSERT_FALSE(reported().isEmpty());
            EXPECT_EQ(reported().last().feature, QStringLiteral("quiz-complete.finalize"));
            // A later run finalizes again.
            rerun();
            // A failed finalize stays open, so the next trigger calls the plan again: one call
            // from finish() plus one from rerun().
            EXPECT_EQ(finalizes.load(), 2);
        }
        // The plan's function holds references to this row's locals, so the model that may call it
        // is destroyed before they go out of scope.
        model.reset();
    }
}

// The live plan repository of user "u1" over the planner server at `baseUrl`; failures are not
// retried, so each fault reaches the view model.
std::shared_ptr<LiveSubjectPlanRepository> livePlanRepository(const QUrl& baseUrl)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = baseUrl;
    config.uploadsBaseURL = baseUrl;
    PlanAPI api{RestService(
        config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
        QStringLiteral("test-1.0"), Clock::system())};
    // A fixed zone keeps requests independent of the machine the tests run on.
    api.currentTimeZoneId = [] { return QStringLiteral("UTC"); };
    // The lists hold the pauses between attempts, so an empty list leaves no further attempt and a
    // single scripted fault is enough to fail a call.
    api.rest.transientRetryBackoffNanoseconds.clear();
    api.rest.readinessGateBackoffNanoseconds.clear();
    // The pacer gets the system clock, so its waits end by themselves and do not need a test to
    // advance the manual clock.
    return std::make_shared<LiveSubjectPlanRepository>(
        api, QStringLiteral("u1"),
        LiveSubjectPlanRepositoryEnvironment{.pacingClock = PlanBeaconReadPacer::Clock::system()});
}

// The planned context of a quiz the planner admitted for the task, as the plan hands it over.
PlannedQuizContext admittedContext(const PlanTaskStartResult& admitted)
{
    // Reads the attachment without checking it, so the caller must first make sure that the
    // admission returned one. The target of two questions fits twoQuestions().
    PlannedQuizContext context;
    context.setId = setId;
    context.taskId = admitted.attachment->taskId;
    context.runId = admitted.attachment->runId;
    context.completionSpecHash = admitted.completionSpecHash;
    context.quizId = quizId;
    context.targetQuestionCount = 2;
    context.observedProgressResetGeneration = admitted.attachment->progressResetGeneration;
    context.attachment = admitted.attachment;
    return context;
}

TEST_F(QuizAttemptCompletion, APlannedCompletionIsFinalizedOnThePlannerServer)
{
    using Fault = LoopbackPlannerServer::Fault;
    // A reply lost on a reused connection is sent again by libcurl at once, so that first run may
    // already get the receipt.
    enum class FirstRun { confirms, fails, eitherWay };
    const struct {
        const char* name;
        std::optional<Fault> fault;
        FirstRun firstRun;
    } cases[] = {
        {"answered at once", std::nullopt, FirstRun::confirms},
        {"unavailable, then finalized by the next run", Fault::answer(503), FirstRun::fails},
        {"applied but its reply lost, then answered with the first receipt", Fault::serveThenDrop(),
         FirstRun::eitherWay},
    };
    LoopbackServer http;
    LoopbackPlannerServer planner(http, clock);
    // A task per row: a settled task is not admitted again.
    QJsonArray tasks;
    for (int row = 1; row <= int(std::size(cases)); ++row)
        tasks.append(LoopbackPlannerServer::task(QStringLiteral("task-%1").arg(row)));
    planner.putPlan(setId, LoopbackPlannerServer::snapshot(setId, tasks));
    const auto plan = livePlanRepository(http.baseUrl());
    // Numbers the rows from 1. The same number names the task and the operation id, so each row
    // admits its own task under its own operation.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        activity = std::make_shared<RecordingStudyActivity>();
        const QString task = QStringLiteral("task-%1").arg(++row);
        const auto admitted = plan->admitAssessmentActivity(
            setId, task,
            {.offer = QStringLiteral("o"), .operationId = QStringLiteral("op-%1").arg(row), .quizId = quizId});
        ASSERT_TRUE(admitted && admitted->attachment);
        const QString runId = admitted->attachment->runId;
        // The server counts applied finalizes by this identity. It contains the run id, so
        // repeated finalizes of one run fall under one identity.
        const QString identity = QStringLiteral("finalize:set-1:ios-finalize:") + runId;
        // Armed after the admission and limited to paths ending in "/finalize", so the fault
        // cannot hit the calls that prepare the row.
        if (c.fault)
            planner.failNext("POST", ".*/finalize$", {*c.fault});
        start(twoQuestions(), {.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = plan},
                               .planTaskId = task,
                               .plannedQuizContext = admittedContext(*admitted)});
        ASSERT_EQ(model->state().sessionId, admitted->attachment->attemptSessionId);
        clock->advance(61s);
        finish();
        // When the lost reply was already made good inside the first run there is no error, and
        // the pending checks and the second run are skipped.
        if (c.firstRun == FirstRun::fails
            || (c.firstRun == FirstRun::eitherWay && model->state().planCompletionError)) {
            EXPECT_EQ(model->state().planCompletionError, finalizeFailed);
            EXPECT_TRUE(model->state().completionPendingSync);
            EXPECT_TRUE(savedProgressKept());
            rerun();
        }
        const auto& state = model->state();
        EXPECT_FALSE(state.completionPendingSync);
        EXPECT_FALSE(state.planCompletionError);
        ASSERT_TRUE(model->completion().confirmedCompletionReceipt());
        EXPECT_EQ(model->completion().confirmedCompletionReceipt()->id, QStringLiteral("receipt-") + runId);
        // One application even when the reply was dropped after the server had acted: the repeated
        // request gets the first receipt and does not finalize a second time.
        EXPECT_EQ(planner.appliedCount(identity), 1);
        EXPECT_FALSE(savedProgressKept());
        EXPECT_EQ(attempts().size(), 1);
        EXPECT_EQ(model->completion().completionHandoffReference(std::nullopt)->reference,
                  QStringLiteral("receipt-") + runId);
        model.reset();
    }
}

TEST_F(QuizAttemptCompletion, AQuizNoTaskLaunchedIsCreditedToThePlanOncePerSession)
{
    using Fault = LoopbackPlannerServer::Fault;
    LoopbackServer http;
    LoopbackPlannerServer planner(http, clock);
    planner.putPlan(setId, LoopbackPlannerServer::snapshot(setId, QJsonArray{LoopbackPlannerServer::task(taskId)}));
    const auto plan = livePlanRepository(http.baseUrl());
    // Reads the credits from the requests the server received, so failed and repeated posts are
    // counted too.
    const auto posts = [&] {
        std::vector<QJsonObject> found;
        for (const auto& request : http.requests())
            if (request.method == "POST" && request.path.ends_with("/plan/activity"))
                found.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        return found;
    };
    // Waits out the poster's pauses on the manual clock until `count` posts were made and `event`
    // (when the outcome logs one) was logged once more than `before`.
    const auto creditEnded = [&](std::size_t count, const char* event, qsizetype before) {
        return processEventsUntil([&] {
            // The clock moves only while something sleeps on it. One advance of 5 s may not cover
            // a longer pause, but the condition is polled again and advances further.
            if (clock->sleeperCount() > 0)
                clock->advance(5s);
            return posts().size() == count && (!event || log.of(QString::fromLatin1(event)).size() == before + 1);
        });
    };
    const char* saved = "quiz.adhoc-credit.saved";
    // The failing row scripts four 503 answers and expects four posts, the first one and three
    // retries. The later run then finds no fault left and succeeds with a single post.
    const struct {
        const char* name;
        std::vector<Fault> faults;
        // Declined credits are not logged.
        const char* logged;
        // Posts of the first run, and of a later one.
        std::size_t firstPosts;
        std::size_t laterPosts;
    } cases[] = {
        {"credited", {}, saved, 1, 0},
        {"declined by the plan", {Fault::answer(409, R"({"code":"quiz_credit_rejected"})")}, nullptr, 1, 0},
        {"failed after its retries, posted again by a later run", std::vector<Fault>(4, Fault::answer(503)),
         "quiz.adhoc-credit.failed", 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Post counts are absolute within a row, so requests from the row before have to be
        // cleared.
        http.clearRequests();
        if (!c.faults.empty())
            planner.failNext("POST", ".*/plan/activity$", c.faults);
        const qsizetype before = c.logged ? log.of(QString::fromLatin1(c.logged)).size() : 0;
        const qsizetype savedBefore = log.of(QString::fromLatin1(saved)).size();
        // The read-back is offline: the credit does not wait for the completion's confirmation.
        repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
        start(twoQuestions(), {.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = plan}},
              QuizReviewMode::quiz);
        finish();
        EXPECT_TRUE(model->state().completionPendingSync);
        ASSERT_TRUE(creditEnded(c.firstPosts, c.logged, before));
        const auto first = posts();
        // The id names set, quiz and session, so repeats of one attempt's credit can be told from
        // the credit of another attempt.
        const QString activityId = QStringLiteral("set-1:quiz-1:") + model->state().sessionId;
        EXPECT_EQ(first[0].value("activityId").toString(), activityId);
        EXPECT_EQ(first[0].value("type").toString(), QStringLiteral("quiz_complete"));
        EXPECT_EQ(first[0].value("fileHash").toString(), QStringLiteral("file-1"));
        // Only the row without faults is applied at this point. A faulted answer replaces the
        // normal handling, so those rows count 0 even though the server received their posts.
        EXPECT_EQ(planner.appliedCount(QStringLiteral("activity:set-1:") + activityId), c.faults.empty() ? 1 : 0);

        // The next run credits again only after a failure, and under the same id.
        rerun();
        // The wait is for the total, 4 + 1 = 5 posts in the failing row, and for the "saved"
        // event, because the later run is the one that succeeds.
        if (c.laterPosts > 0)
            ASSERT_TRUE(creditEnded(c.firstPosts + c.laterPosts, saved, savedBefore));
        else
            EXPECT_FALSE(processEventsUntil([&] { return posts().size() > c.firstPosts; }, 300ms));
        for (const auto& post : posts())
            EXPECT_EQ(post.value("activityId").toString(), activityId);
        // The completion stayed pending, so its progress was kept. This test uses one progress
        // store for all rows, and the next start() expects it to be empty.
        progress->snapshots.clear();
        model.reset();
    }
}

TEST_F(QuizAttemptCompletion, APlannedAttemptWithoutRunAuthorityIsNotRecorded)
{
    PlannedQuizContext foreign = attemptSamples::plannedContext(QStringLiteral("session-a"));
    // A digest of one blank is present but holds nothing, so the check must treat it like a
    // missing one and refuse the attachment.
    foreign.attachment->quizSpecDigest = QStringLiteral(" ");
    PlannedQuizContext unbound = attemptSamples::plannedContext(QStringLiteral("session-b"));
    // Without the generation, a finalize could not be tied to the plan's state at the time of
    // admission, so the completion is refused before it is saved.
    unbound.observedProgressResetGeneration.reset();
    const struct {
        const char* name;
        PlannedQuizContext context;
        QString reason;
    } cases[] = {
        {"an attachment without a quiz digest", foreign,
         QStringLiteral("The quiz attempt attachment did not match the started planner run.")},
        {"no progress generation to hold it to", unbound,
         QStringLiteral("This planned quiz is missing server run authority.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(reportsMutex);
            // Each row expects exactly one report, so the one from the row before is removed,
            // under the lock that the sink uses as well.
            reports.clear();
        }
        // No finalize function is set, because a refused attempt must not get that far.
        auto plan = std::make_shared<FinalizingPlan>();
        start(twoQuestions(), {.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = plan},
                               .planTaskId = taskId,
                               .plannedQuizContext = c.context});
        finish();
        EXPECT_EQ(model->state().planCompletionError, saveFailed);
        EXPECT_FALSE(model->state().didPersistCompletion);
        ASSERT_EQ(reported().size(), 1);
        EXPECT_EQ(reported()[0].feature, QStringLiteral("quiz-complete.save"));
        EXPECT_TRUE(reported()[0].message.contains(c.reason)) << reported()[0].message.toStdString();
        EXPECT_EQ(reported()[0].taskId, taskId);
        model.reset();
    }
}

// The assessed list stays empty unless asked for, which is the difference that decides whether the
// panel hides.
QuizCompletionObjectives objectivesOf(QuizCompletionObjectives::Status status, bool assessed = false)
{
    QuizCompletionObjectives objectives;
    objectives.status = status;
    if (assessed)
        objectives.assessed
            = {QuizCompletionObjectives::Assessed{.loId = QStringLiteral("lo-1"), .text = QStringLiteral("Cells")}};
    return objectives;
}

// Adds the polling side to the completion fixture. pollUntil() depends on the poll being the only
// sleeper on the manual clock, so attempts here run in quiz mode.
class QuizAttemptObjectives : public QuizAttemptCompletion {
protected:
    // A finished attempt in quiz mode: no test timer sleeps on the clock beside the polling.
    void finished()
    {
        start(twoQuestions(), {}, QuizReviewMode::quiz);
        finish();
        ASSERT_EQ(model->state().phase, Phase::completed);
        // Sleeps requested before polling starts are left out of both counters, so later checks
        // see only the waits of the poll itself.
        firstPollWait = passedWaits = clock->requestedSleeps().size();
    }
    qsizetype firstPollWait = 0;
    qsizetype passedWaits = 0;
    // Lets the polling run, moving the clock past each of its waits, until `done`.
    bool pollUntil(const std::function<bool()>& done)
    {
        // The cap ends a poll that never gets there: 20000 turns with a 200 microsecond sleep come
        // to about 4 s of real waiting.
        for (int turn = 0; turn < 20000; ++turn) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            // Each wait is passed once, when its sleeper is down.
            const auto sleeps = clock->requestedSleeps();
            // Both conditions are needed. A request can be listed before its sleeper is down, and
            // a sleeper that was already passed can still be counted for a moment; either alone
            // could move the clock twice for one wait.
            if (clock->sleeperCount() == 1 && sleeps.size() > passedWaits) {
                passedWaits = sleeps.size();
                // Advances by exactly the requested wait, so the elapsed time equals the sum of
                // the waits and can be compared without tolerance.
                clock->advance(sleeps.last());
            } else {
                QThread::usleep(200);
            }
        }
        return false;
    }
    const QuizCompletionObjectivesState& record() const { return model->objectives().completionObjectivesState(); }
    qint64 elapsedMs() const { return clock->now().toMSecsSinceEpoch() - record().startedAt.value_or(0); }
};

TEST_F(QuizAttemptObjectives, SettledObjectivesEndThePollingAtOnce)
{
    finished();
    repository->objectives = {{objectivesOf(QuizCompletionObjectives::Status::settled, true)}};
    model->objectives().pollCompletionObjectives();
    ASSERT_TRUE(pollUntil([&] { return !record().polling; }));
    EXPECT_EQ(repository->objectiveReads.load(), 1);
    // Asked for a time 60 s ahead, well past the point where pending objectives would bring up the
    // notice, so it is the settled state that keeps it away.
    EXPECT_FALSE(model->objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch() + 60000));
    EXPECT_FALSE(model->objectives().completionObjectivesHidden());
    // Once polling has ended with a result, asking again starts no task and gives back an invalid
    // handle.
    EXPECT_FALSE(model->objectives().pollCompletionObjectives().isValid());
}

TEST_F(QuizAttemptObjectives, PendingObjectivesArePolledForThreeMinutes)
{
    finished();
    repository->objectives = {{objectivesOf(QuizCompletionObjectives::Status::pending)}};
    model->objectives().pollCompletionObjectives();
    // The waits add up to exactly 30 s at this point: six of 1 s, seven of 2 s and two of 5 s.
    // There is no notice yet; it is there after the next wait, at 35 s.
    ASSERT_TRUE(pollUntil([&] { return elapsedMs() >= 30000; }));
    EXPECT_FALSE(model->objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch()));
    ASSERT_TRUE(pollUntil([&] { return elapsedMs() >= 35000; }));
    EXPECT_TRUE(record().polling);
    EXPECT_EQ(model->objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch()),
              QStringLiteral("Mastery updates shortly and will show on the Mastery tile."));
    ASSERT_TRUE(pollUntil([&] { return !record().polling; }));
    EXPECT_TRUE(record().stopped);
    // The first thirteen waits take 6 + 14 = 20 s, and 32 waits of 5 s fill the remaining 160 s,
    // so the limit is met exactly at 180000 ms.
    EXPECT_EQ(elapsedMs(), 180000);
    const auto waits = clock->requestedSleeps().mid(firstPollWait);
    EXPECT_EQ(waits.mid(0, 6), QList<std::chrono::nanoseconds>(6, 1s));
    EXPECT_EQ(waits.mid(6, 7), QList<std::chrono::nanoseconds>(7, 2s));
    EXPECT_EQ(waits.mid(13), QList<std::chrono::nanoseconds>(waits.size() - 13, 5s));
    const int reads = repository->objectiveReads.load();
    EXPECT_FALSE(model->objectives().pollCompletionObjectives().isValid());
    // The give-up is final for this session: another request neither returns a task nor reads from
    // the repository.
    EXPECT_EQ(repository->objectiveReads.load(), reads);
}

TEST_F(QuizAttemptObjectives, TenFailuresWithoutObjectivesGiveUp)
{
    finished();
    // One scripted failure serves all the reads of this part, since the last reply keeps being
    // given.
    repository->objectives = {{.outcome = std::make_exception_ptr(HttpFailure(500))}};
    model->objectives().pollCompletionObjectives();
    ASSERT_TRUE(pollUntil([&] { return !record().polling; }));
    EXPECT_TRUE(record().stopped);
    EXPECT_EQ(repository->objectiveReads.load(), 10);
    const auto failed = log.of(QStringLiteral("quiz.completion.objectives.read_failed"));
    ASSERT_EQ(failed.size(), 10);
    // Checks the tenth entry: the failure that ends the polling is logged as an error, with the
    // count and the HTTP status.
    EXPECT_TRUE(failed.last().startsWith(QStringLiteral("ERROR "))
                && failed.last().contains(QStringLiteral("failures=10"))
                && failed.last().contains(QStringLiteral("httpStatus=500")))
        << failed.last().toStdString();
    EXPECT_TRUE(model->objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch()));

    // With pending objectives known, failures alone do not end it.
    model->session().restart();
    ASSERT_TRUE(processEventsUntil([&] { return !model->session().isRestarting(); }));
    model->session().start();
    finish();
    // The second attempt starts a new count, for the same reason as in finished(): sleeps from the
    // first poll must not be taken for waits of this one.
    firstPollWait = passedWaits = clock->requestedSleeps().size();
    EXPECT_FALSE(model->objectives().currentCompletionObjectivesState()) << "a new session starts from nothing";
    // The replies are swapped through recorded(), which passes the repository to the lambda; the
    // returned 0 has no use. The first read gives pending objectives and the ones after it fail.
    repository->recorded([](AttemptQuizzesRepository& r) {
        r.objectives = {{objectivesOf(QuizCompletionObjectives::Status::pending)},
                        {.outcome = std::make_exception_ptr(HttpFailure(500))}};
        return 0;
    });
    model->objectives().pollCompletionObjectives();
    ASSERT_TRUE(pollUntil([&] { return !record().polling; }));
    // With objectives in hand the limit of ten failures does not apply, so polling runs on to the
    // three-minute limit.
    EXPECT_EQ(elapsedMs(), 180000);
}

TEST_F(QuizAttemptObjectives, ThePanelHidesOnlyWhenNothingWasAssessed)
{
    for (const bool assessed : {false, true}) {
        // Starts a whole new attempt for each value, which replaces the model and so begins with
        // an empty objectives record.
        finished();
        EXPECT_FALSE(model->objectives().completionObjectivesHidden());
        // "Unavailable" ends the polling in both rounds. What differs is whether something was
        // assessed, and only an empty list hides the panel.
        repository->objectives = {{objectivesOf(QuizCompletionObjectives::Status::unavailable, assessed)}};
        model->objectives().pollCompletionObjectives();
        ASSERT_TRUE(pollUntil([&] { return !record().polling; }));
        EXPECT_EQ(model->objectives().completionObjectivesHidden(), !assessed);
        EXPECT_FALSE(model->objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch() + 60000));
    }
}

TEST_F(QuizAttemptObjectives, LeavingTheScreenStopsThePollingQuietly)
{
    finished();
    repository->objectives = {{objectivesOf(QuizCompletionObjectives::Status::pending)}};
    const TaskHandle polling = model->objectives().pollCompletionObjectives();
    // The cancel should arrive during a wait, so the test first lets the sleeper settle. It pumps
    // events without pollUntil(), which would move the clock past that wait.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
    polling.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return !record().polling; }));
    // Cancelling is not giving up: polling is off, but stopped stays false and the objectives read
    // so far are kept.
    EXPECT_FALSE(record().stopped);
    EXPECT_TRUE(record().objectives);
    EXPECT_TRUE(log.of(QStringLiteral("quiz.completion.objectives.read_failed")).isEmpty());
}

TEST_F(QuizAttemptCompletion, AGradeStillOnItsWayIsWaitedForAndCountsInTheOneScore)
{
    std::promise<void> graded;
    // The grade is held back until the promise is fulfilled, so the attempt can end while the long
    // answer is still ungraded.
    repository->grades = {{LongAnswerGrade{.score = 3.5, .maxScore = 5.0}, graded.get_future().share()}};
    start(quizOf({single(QStringLiteral("q1")), attemptSamples::longAnswer(QStringLiteral("q2"))}), {}, QuizReviewMode::quiz);
    QuizAttemptAnswerRecord essay{.questionId = QStringLiteral("q2"),
                                  .userAnswer = QuizAttemptUserAnswer::text(QStringLiteral("Two cells, then four."))};
    QuizAttemptAnswerRecord choice{.questionId = QStringLiteral("q1"), .userAnswer = QuizAttemptUserAnswer::text("A")};
    // The server's copy already matches both submitted answers, so the grade is the only thing
    // that can keep the completion pending.
    repository->attempts = {{acknowledged({choice, essay})}};
    answer(QStringLiteral("A"));
    model->answers().goToNextQuestion();
    model->setLongAnswerText(QStringLiteral("Two cells, then four."));
    bool submitted = false;
    model->answers().submitAnswer(QuizAnswerConfidence::sure, [&submitted] { submitted = true; });
    // Two conditions, because the submit callback and the change to the completed phase need not
    // come in the same turn of the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return submitted && model->state().phase == Phase::completed; }));
    settle();
    // The server holds every answer, but the grade the results count is not here yet.
    EXPECT_TRUE(model->state().completionPendingSync);
    EXPECT_TRUE(savedProgressKept());

    graded.set_value();
    // No rerun() is needed here: the arrival of the grade by itself brings the completion to its
    // confirmation.
    ASSERT_TRUE(processEventsUntil([&] { return !model->state().completionPendingSync; }));
    settle();
    // The right choice counts 1 and the essay 3.5 / 5 = 0.7, so the score is (1 + 0.7) / 2 = 85
    // percent. The essay is also the one partly right answer counted below.
    EXPECT_DOUBLE_EQ(*model->state().scorePct, 85.0);
    EXPECT_EQ(model->answers().partialCount(), 1);
    EXPECT_FALSE(savedProgressKept());
    model.reset();
}

} // namespace

}  // namespace quiz_attempt_completion_tests
