/*
 * Takes a finished attempt from its outcome to a recorded and confirmed completion.
 * recordCompletion fixes the time, score and answered questions in one CompletionRun, saves them
 * once earlier position writes have ended, and passes the run to confirmCompletion. That step
 * finalizes the plan task if the quiz has one, and otherwise reads the attempt back and compares
 * it. finishCompletion then records the study event and clears the saved progress. Runs share
 * record_: didPersistCompletion says the completion is recorded, completionPendingSync that its
 * confirmation is still awaited, so a later recordCompletion can resume there.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCredit.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSync.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

const QString route = QStringLiteral("QuizAttemptView");
const QString nilText = QStringLiteral("nil");

// Not `tr`: inside the view models that would be QObject::tr, under the class's own context.
QString say(const char* text) { return QCoreApplication::translate("Quizzes", text); }

// The milliseconds are read as UTC, so the text sent does not depend on the device's time zone.
QString internetTime(qint64 ms) { return formatInternetDateTime(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())); }

// Whole units, rounded up and never below zero: 61500 ms gives 62 for a unit of 1000 and 2 for a
// unit of 60000.
qint64 roundedUp(qint64 value, qint64 unit) { return std::max<qint64>(0, (value + unit - 1) / unit); }

// A missing, zero or negative epoch becomes 0, while a missing generation stays missing: "not
// known" is kept apart from generation 0. A negative generation is raised to 0.
QuizAttemptAuthorityContext authorityOf(const std::optional<qint64>& epoch, const std::optional<qint64>& generation)
{
    return QuizAttemptAuthorityContext(epoch && *epoch > 0 ? *epoch : 0,
                                       generation ? std::optional<qint64>(std::max<qint64>(0, *generation))
                                                  : std::nullopt);
}

} // namespace

// The values one run of recordCompletion works with. The callbacks share it through a shared_ptr,
// so the save, the confirmation and the study event agree on time, score and answers even if
// record_ changes in between.
struct QuizAttemptCompletion::CompletionRun {
    qint64 nowMs = 0;
    std::optional<qint64> durationMs{};
    std::optional<qint64> averageMs{};
    double scorePct = 0;
    // The answered question ids as taken at the start of the run; the planner input, the save, the
    // check of the read-back and the event's count all use this list.
    QList<QString> submitted{};
    QString finishKey{};
    std::optional<QuizAttemptPlannedCompletion> planned{};
    // Whether an earlier run had recorded the completion when this one began.
    bool wasPersisted = false;
};

QuizAttemptCompletion::QuizAttemptCompletion(const QuizAttemptContext& context, QuizAttemptCompletionRecord& record)
    : QuizAttemptPart(context), record_(record)
{
}

QuizAttemptCompletion::~QuizAttemptCompletion() = default;

// Clears what the last attempt left behind. A leftover didPersistCompletion would make
// recordCompletion return at once, and a leftover receipt would be offered by
// completionHandoffReference for the wrong attempt.
void QuizAttemptCompletion::beginAttempt(const std::optional<PlanTaskAttemptAttachment>& attachment)
{
    record_ = {};
    didCompletePlanTask_ = false;
    planAttemptAttachment_ = attachment;
    confirmedCompletionReceipt_.reset();
}

QuizAttemptTimeAndScore QuizAttemptCompletion::timeAndScore() const
{
    QuizAttemptTimeAndScore now =
        QuizAttemptTimeAndScore::of(model_.orderedQuestions(), state_.gradeByQuestionId, state_.elapsedMsByQuestionId);
    // The duration comes from the record, where it was fixed when the attempt ended, so asking
    // again later does not make the attempt longer.
    now.durationMs = record_.durationMs;
    return now;
}

// Uses the attempt's own length, which for a test is the time its clock ran; takeRecordedDuration
// counts the active time instead.
void QuizAttemptCompletion::takeDuration(qint64 now) { record_.durationMs = model_.clocks().attemptDuration(now); }

void QuizAttemptCompletion::takeRecordedDuration(qint64 now) { record_.durationMs = model_.clocks().activeDuration(now); }

// Fixes the duration once but works the score out anew on each call, so a grade that arrives later
// changes the score and leaves the time as it was.
void QuizAttemptCompletion::takeOutcome()
{
    if (!record_.durationMs)
        takeDuration(nowMs());
    record_.scorePct = timeAndScore().scorePct;
}

// While a run is under way only the record's score is renewed: the run keeps the score it started
// with, and no second run is begun. Otherwise recordCompletion decides whether anything is left to
// send.
void QuizAttemptCompletion::takeLateGrade()
{
    takeOutcome();
    if (!isRecordingCompletion_)
        recordCompletion();
}

// For a completion the server already holds. With a plan task it is marked as pending, which lets
// recordCompletion past its first check to finalize the task; without one nothing is left to
// confirm and recordCompletion returns.
void QuizAttemptCompletion::adoptRecordedCompletion(std::optional<QuizCompletionSeal> seal)
{
    record_.didPersistCompletion = true;
    record_.completionPendingSync = inputs_.planTaskId.has_value();
    record_.completionSeal = std::move(seal);
}

// Lowers both flags along with setting the message, so that a later recordCompletion goes through
// the save and the plan task again.
void QuizAttemptCompletion::refuse(const QString& message)
{
    record_.planCompletionError = message;
    record_.didPersistCompletion = false;
    didCompletePlanTask_ = false;
}

void QuizAttemptCompletion::clearPlanCompletionError() { record_.planCompletionError.reset(); }

// Finds the first open task of the plan that is not this quiz, for a quiz that was not itself
// opened from a plan task. The answer arrives through `done`: at once with none when the
// conditions fail, otherwise after the plan was fetched.
void QuizAttemptCompletion::loadNextPlanTask(std::function<void(const std::optional<SubjectPlanTask>&)> done)
{
    if (inputs_.planTaskId || !record_.didPersistCompletion || !inputs_.planDependencies ||
        !inputs_.planDependencies->subjectPlanRepository) {
        done(std::nullopt);
        return;
    }
    // The flow captures the repository and ids by value and the model as a QPointer, because the
    // fetch can outlast the model.
    spawnFlow(&model_, tasks_, [model = QPointer(&model_), repository = inputs_.planDependencies->subjectPlanRepository,
                             setId = inputs_.setId, quizId = inputs_.quizId, done = std::move(done)] {
        std::optional<SubjectPlanTask> next;
        try {
            const PlanSnapshotReadResult result = repository->fetchPlanWithBarrier(setId, false);
            if (result.snapshot)
                for (const auto& task : result.snapshot->tasks) {
                    if (task.status.value != PlanTaskStatusCase::todo)
                        continue;
                    // A plan may list the quiz just finished as still to do; offering it as the
                    // next task would send the user back to it.
                    const bool sameQuiz = task.deepLink && task.deepLink->quizId &&
                                          PlanTaskIdentity::idsMatch(*task.deepLink->quizId, quizId);
                    if (sameQuiz)
                        continue;
                    next = task;
                    // The task carries the reset generation it was read under, which
                    // completionHandoffReference passes on. The read result's generation comes
                    // first, the snapshot's is the fallback.
                    next->observedProgressResetGeneration = result.progressResetGeneration
                                                                ? result.progressResetGeneration
                                                                : result.snapshot->progressResetGeneration;
                    break;
                }
        } catch (const CancellationError&) {
            // A cancelled flow must end as cancelled; the handler below would turn it into "no
            // next task" and still call `done`.
            throw;
        } catch (...) {
            // No next task: the completion screen just offers none.
        }
        onModel(model, [&](QuizAttemptViewModel&) { done(next); });
    });
}

// A planner receipt takes precedence. An unplanned quiz has none, so its reference is built from
// quiz and session, such as "q7:s3", and needs both a recorded completion and a next task to
// supply the generation.
std::optional<QuizAttemptCompletion::HandoffReference>
QuizAttemptCompletion::completionHandoffReference(const std::optional<SubjectPlanTask>& nextTask) const
{
    if (const auto& receipt = confirmedCompletionReceipt_)
        return HandoffReference{receipt->id, receipt->progressResetGeneration};
    if (!inputs_.planTaskId && record_.didPersistCompletion && nextTask)
        return HandoffReference{inputs_.quizId + QLatin1Char(':') + state_.sessionId,
                                nextTask->observedProgressResetGeneration};
    return std::nullopt;
}

// Whole milliseconds, rounded down: 90000 ms over 7 questions gives 12857. An attempt without
// questions gives 0 rather than a division by zero.
qint64 QuizAttemptCompletion::averageMsPerQuestion(qint64 durationMs) const
{
    const qsizetype count = model_.orderedQuestions().size();
    return count == 0 ? 0 : durationMs / count;
}

bool QuizAttemptCompletion::isWarmupQuiz() const
{
    return !inputs_.planTaskId && inputs_.quizId.startsWith(QLatin1String("warmup:"));
}

// Both the session and the reset epoch must agree, so a seal from before a reset does not count.
// The attempt's missing or negative epoch is read as 0, but a seal that lacks its epoch or session
// never matches.
bool QuizAttemptCompletion::sealMatchesSession(const QuizCompletionSeal& seal) const
{
    const qint64 epoch = state_.currentAttemptResetEpoch && *state_.currentAttemptResetEpoch > 0
                             ? *state_.currentAttemptResetEpoch
                             : 0;
    return seal.attemptSessionId && *seal.attemptSessionId == state_.sessionId && seal.attemptResetEpoch &&
           *seal.attemptResetEpoch == epoch;
}

// Checks that the planner run handed to this quiz belongs to this very attempt, and throws a
// validation error if not. One message covers authority that is absent, the other authority that
// disagrees. The attachment is stored only after the checks have passed.
PlanTaskAttemptAttachment QuizAttemptCompletion::validatedPlanAttemptAttachment(const QString& sessionId)
{
    const QString missing = say("This planned quiz is missing server run authority.");
    const QString mismatch = say("The quiz attempt attachment did not match the started planner run.");
    const auto& context = inputs_.plannedQuizContext;
    if (!context || !context->attachment)
        throw SorvelError::validation(missing);
    // A run id of nothing but spaces counts as missing.
    const QString runId = context->runId ? text::trimmed(*context->runId) : QString();
    if (runId.isEmpty())
        throw SorvelError::validation(missing);
    // The generation seen when the task was opened comes before the session's; without either the
    // completion cannot be tied to a state of the plan, and it is refused.
    const std::optional<qint64> generation = context->observedProgressResetGeneration
                                                 ? context->observedProgressResetGeneration
                                                 : inputs_.sessionProgressResetGeneration;
    if (!generation)
        throw SorvelError::validation(missing);
    const PlanTaskAttemptAttachment& attachment = *context->attachment;
    const QString contextSpec = context->completionSpecHash ? text::trimmed(*context->completionSpecHash) : QString();
    // The attempt id has to be set, quiz and session joined by colons, for example "s1:q7:abc".
    // The reset epoch is compared as it stands, without reading a missing one as 0. The two hashes
    // on the attachment must not be blank, while a blank hash on the context is accepted and one
    // that is present must be equal.
    const bool matches =
        context->matchesTaskId(attachment.taskId) && attachment.runId == runId &&
        attachment.attemptId == inputs_.setId + QLatin1Char(':') + inputs_.quizId + QLatin1Char(':') + sessionId &&
        PlanTaskIdentity::idsMatch(attachment.quizId, inputs_.quizId) && attachment.attemptSessionId == sessionId &&
        state_.currentAttemptResetEpoch == attachment.attemptResetEpoch &&
        *generation == attachment.progressResetGeneration && !text::trimmed(attachment.completionSpecHash).isEmpty() &&
        !text::trimmed(attachment.quizSpecDigest).isEmpty() &&
        (contextSpec.isEmpty() || contextSpec == text::trimmed(attachment.completionSpecHash));
    if (!matches)
        throw SorvelError::validation(mismatch);
    planAttemptAttachment_ = attachment;
    return attachment;
}

// Builds what the planner needs to close the task. None for a quiz without a plan task; throws
// when the dependencies or the attachment do not hold up, so the caller has to be ready to catch.
std::optional<QuizAttemptPlannedCompletion>
QuizAttemptCompletion::makePlannedCompletion(qint64 now, std::optional<qint64> durationMs,
                                            const QList<QString>& submitted, double scorePct)
{
    if (!inputs_.planTaskId)
        return std::nullopt;
    if (!inputs_.planDependencies)
        throw SorvelError::notConfigured(QStringLiteral("Planner completion"));
    const PlanTaskAttemptAttachment attachment = validatedPlanAttemptAttachment(model_.session().ensureSessionId());
    const auto& context = inputs_.plannedQuizContext;
    FinalizePlanTaskAttemptInput input;
    input.completedAt = internetTime(now);
    // An attempt with no start has 0 or less here; it is left out instead of being sent as a date
    // in 1970.
    if (state_.startedAtMs >= 1)
        input.startedAt = internetTime(state_.startedAtMs);
    input.actualDurationMs = durationMs;
    // Seconds and minutes are each rounded up from the milliseconds, so a 61500 ms attempt reports
    // 62 seconds and 2 minutes. Without a duration they stay unset.
    if (durationMs) {
        input.actualSeconds = roundedUp(*durationMs, 1000);
        input.actualMinutes = roundedUp(*durationMs, 60000);
    }
    input.quizId = inputs_.quizId;
    input.attemptId = attachment.attemptId;
    input.attemptSessionId = attachment.attemptSessionId;
    input.attemptResetEpoch = attachment.attemptResetEpoch;
    input.runId = attachment.runId;
    input.artifactId = context ? context->artifactId : std::nullopt;
    input.artifactSpecHash = model_.progressArtifactHash();
    if (context)
        input.requiredQuestionIds = model_.integrity().requiredQuestionIds();
    input.questionCount = submitted.size();
    input.submittedQuestionCount = submitted.size();
    input.submittedQuestionIds = submitted;
    const double accuracy = scorePct / 100.0;
    // A score of 87.5 becomes 0.875. NaN is tested first because clamp would let it through: its
    // comparisons with both bounds are false.
    input.accuracy = std::isnan(accuracy) ? 0.0 : std::clamp(accuracy, 0.0, 1.0);
    input.minutesSpent = input.actualMinutes;
    input.targetCount = model_.integrity().targetQuestionCount();
    input.taskRevision = context ? context->taskRevision : std::nullopt;
    input.timerSource = QStringLiteral("measured");
    input.timerReliability = QStringLiteral("reliable");
    input.observedProgressResetGeneration = attachment.progressResetGeneration;
    return QuizAttemptPlannedCompletion{
        .taskId = attachment.taskId, .attemptId = attachment.attemptId, .input = std::move(input)};
}

// Decides whether the server's copy is this attempt, completed, with the same answers. One
// mismatch is enough for false, which leaves the completion pending for a later run.
bool QuizAttemptCompletion::completionAcknowledged(const QuizAttemptReadResult& read,
                                                   const QList<QString>& submitted) const
{
    if (!read.attempt || read.attempt->cursor.value != QStringLiteral("completed"))
        return false;
    const QuizAttemptRecord& attempt = *read.attempt;
    if (!attempt.cursor.sessionId || *attempt.cursor.sessionId != state_.sessionId)
        return false;
    const qint64 epoch = state_.currentAttemptResetEpoch && *state_.currentAttemptResetEpoch > 0
                             ? *state_.currentAttemptResetEpoch
                             : 0;
    // Here a missing epoch on the server's side is a mismatch, while a missing local one is
    // compared as 0.
    if (!read.attemptResetEpoch || *read.attemptResetEpoch != epoch)
        return false;
    // An answer that is graded but carries an error is left out, so its question holds the
    // confirmation back.
    QSet<QString> graded;
    for (const auto& answer : read.answers)
        if (answer.status == QuizAttemptAnswerStatus::graded && !answer.error)
            graded.insert(answer.questionId);
    // A grade still being worked out here changes the score the results show: the completion is
    // confirmed (and its saved progress let go) once it is in.
    const QSet<QString>& grading = model_.answers().isGradingQuestionIds();
    for (const auto& id : submitted)
        if (!graded.contains(id) || grading.contains(id))
            return false;
    for (const auto& submission : QuizAttemptProgress::submissions(model_, submitted)) {
        const QList<QString> mine = submission.answer.answerValues();
        // Values are compared as sets: "B, A" equals "A, B", and repeats do not matter. The same
        // question must also match, or equal values given to another question would pass.
        const QSet<QString> wanted(mine.cbegin(), mine.cend());
        const bool found = std::any_of(read.answers.cbegin(), read.answers.cend(), [&](const auto& answer) {
            const QList<QString> theirs = answer.userAnswer.answerValues();
            return answer.questionId == submission.question.id()
                && QSet<QString>(theirs.cbegin(), theirs.cend()) == wanted;
        });
        if (!found)
            return false;
    }
    // A warm-up needs the server's seal for this session as well; matching answers alone do not
    // confirm it.
    if (isWarmupQuiz())
        return attempt.completionSeal && sealMatchesSession(*attempt.completionSeal);
    return true;
}

// May be called repeatedly. It does nothing when the completion is recorded and confirmed, when a
// run is under way or when the attempt is not completed. A recorded but unconfirmed completion
// skips the save and is confirmed again.
void QuizAttemptCompletion::recordCompletion()
{
    if ((record_.didPersistCompletion && !record_.completionPendingSync) || isRecordingCompletion_ ||
        state_.phase != QuizAttemptPhase::completed)
        return;
    auto run = std::make_shared<CompletionRun>();
    run->wasPersisted = record_.didPersistCompletion;
    // Raised before any asynchronous step so that a second call cannot start a parallel run. Each
    // path that ends the run has to lower it again, or later calls would return at once.
    isRecordingCompletion_ = true;
    run->nowMs = nowMs();
    // The running stretch has to be counted before takeOutcome asks the clocks for the duration.
    model_.clocks().stopActiveTime(run->nowMs);
    takeOutcome();
    run->durationMs = record_.durationMs;
    if (run->durationMs)
        run->averageMs = averageMsPerQuestion(*run->durationMs);
    run->scorePct = *record_.scorePct;

    run->submitted = model_.integrity().plannerAnsweredIds();
    // Refused answers end the run before anything is sent; the persisted flag is lowered so the
    // attempt can be recorded after more answers.
    if (const auto refusal = model_.integrity().plannerRefusal(run->submitted)) {
        model_.integrity().refusePlannerCompletion(*refusal, run->submitted);
        record_.didPersistCompletion = false;
        isRecordingCompletion_ = false;
        notify();
        return;
    }
    // The completion carries its own cursor: a position write still waiting must not follow it.
    model_.cursorSync().dropQueuedWrites();
    // Saved on the device before the server is asked, so the answers are still there if the steps
    // below fail.
    model_.saveProgressLocally();
    // Made from session and reset epoch, for example "ios-finish:abc:0", so a repeated try of the
    // same attempt sends the same key, while one after a reset has another.
    run->finishKey = QStringLiteral("ios-finish:") + model_.session().ensureSessionId() + QLatin1Char(':') +
                     QString::number(state_.currentAttemptResetEpoch.value_or(0));
    // A planned quiz whose attachment does not fit fails here, before the completion is saved to
    // the server.
    try {
        run->planned = makePlannedCompletion(run->nowMs, run->durationMs, run->submitted, run->scorePct);
    } catch (...) {
        completionRecordingFailed(run, std::current_exception());
        return;
    }
    // An earlier run, or adoptRecordedCompletion, has already recorded it. Saving again is
    // skipped; only the confirmation is repeated.
    if (record_.didPersistCompletion) {
        record_.completionPendingSync = true;
        record_.planCompletionError.reset();
        notify();
        confirmCompletion(run);
        return;
    }
    const qint64 revision = state_.currentAttemptRevision.value_or(0);
    // Built now, not when the writes have ended, so the command holds the cursor, revision and
    // epoch of this moment. A missing or negative revision is sent as 0.
    const QuizAttemptCursorCommand command(
        model_.cursorSync().remoteCursor(QuizAttemptProgress::snapshot(model_, run->nowMs)),
        revision > 0 ? revision : 0, run->finishKey, QStringLiteral("ios_") + state_.sessionId,
        authorityOf(state_.currentAttemptResetEpoch, inputs_.sessionProgressResetGeneration));
    notify();
    // A position write still on its way would land after the completion and put the server's
    // attempt back to "reviewing" (its base revision is raised to the completion's): the
    // completion is recorded only once every such write has ended.
    const auto save = [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
                       submissions = QuizAttemptProgress::submissions(model_, run->submitted), command, planned = run->planned] {
        // Works on captured values alone and never touches `this`, which is what allows it to run
        // after the quiz has closed.
        repository->saveQuizAttemptCompletion(setId, quizId, submissions, command, planned);
    };
    // Neither the wait nor the save is the screen's: a quiz closed meanwhile still sends its
    // completion (opened again, it adopts the server's); only the quiz's own record waits for it.
    model_.cursorSync().whenWritesEnded([self = QPointer(this), run, save] {
        if (!self) {
            runDetached([save] { bestEffort("quiz.attempt.completion.save", save); });
            return;
        }
        runTask(
            self.data(), save,
            [self, run] {
                // Saved, yet still pending: the flag falls once confirmCompletion has the
                // planner's receipt or has found the answers in the attempt read back.
                self->record_.didPersistCompletion = true;
                self->record_.completionPendingSync = true;
                self->record_.planCompletionError.reset();
                self->notify();
                self->confirmCompletion(run);
            },
            [self, run](const std::exception_ptr& error) { self->completionRecordingFailed(run, error); });
    });
}

// The conflict handler is asked first and answers through a callback. The recording flag stays up
// until then, so no new run starts while the conflict is being dealt with. A failure it did not
// handle is also reported, with the run's finish key.
void QuizAttemptCompletion::completionRecordingFailed(const std::shared_ptr<CompletionRun>& run,
                                                     const std::exception_ptr& error)
{
    model_.cursorSync().handleAttemptConflict(error, [this, run, error](bool handled) {
        if (handled) {
            record_.planCompletionError = say("The server attempt changed. Your saved answers remain on this device.");
        } else {
            const QString message = say("We couldn't save your answers. Keep this open and try again.");
            record_.planCompletionError = message;
            ClientFailureReport::report(QStringLiteral("quiz-complete.save"), route, error, message, inputs_.setId,
                                        inputs_.planTaskId, inputs_.quizId, std::nullopt, run->finishKey);
        }
        isRecordingCompletion_ = false;
        notify();
    });
}

void QuizAttemptCompletion::confirmCompletion(const std::shared_ptr<CompletionRun>& run)
{
    if (run->planned) {
        finalizePlannedCompletion(*run->planned, [this, run] {
            // A receipt or a completion still pending goes on to finishCompletion, so the event is
            // recorded even if the planner failed. With neither, the plan was reset: the run ends
            // without an event and the saved progress stays.
            if (didCompletePlanTask_ || record_.completionPendingSync) {
                finishCompletion(run);
            } else {
                isRecordingCompletion_ = false;
                notify();
            }
        });
        return;
    }
    tasks_.add(runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         authority = authorityOf(state_.currentAttemptResetEpoch, inputs_.sessionProgressResetGeneration)] {
            return repository->readAttempt(setId, quizId, authority);
        },
        [this, run](const QuizAttemptReadResult& read) {
            // Without a match the pending flag is left as it was, so finishCompletion keeps the
            // saved progress and a later recordCompletion can check again.
            if (completionAcknowledged(read, run->submitted)) {
                record_.completionSeal = read.attempt->completionSeal;
                record_.completionPendingSync = false;
                if (isWarmupQuiz())
                    FeatureLog::info(QStringLiteral("quiz.warmup.credit.accepted"),
                                     QuizAttemptLogFields::of(model_, {{QStringLiteral("sealId"),
                                                   record_.completionSeal ? record_.completionSeal->id : nilText}}));
            }
            // The credit is started whether or not the read confirmed the completion, as it also
            // is when the read fails.
            model_.credit().startAdHocCredit(run->nowMs, run->durationMs, run->submitted);
            finishCompletion(run);
        },
        [this, run](const std::exception_ptr&) {
            // Offline: the completion stays recorded and waits for the next run.
            model_.credit().startAdHocCredit(run->nowMs, run->durationMs, run->submitted);
            finishCompletion(run);
        }));
}

// Ends the run. Whether the saved progress may go is decided here, from the pending flag of this
// moment, and carried into the task by value: a completion still awaiting confirmation keeps its
// progress.
void QuizAttemptCompletion::finishCompletion(const std::shared_ptr<CompletionRun>& run)
{
    // A confirmed attempt's saved progress goes whether or not the quiz still shows: it is over.
    const auto clearProgress = [progress = inputs_.dependencies.progressRepository, setId = inputs_.setId,
                                quizId = inputs_.quizId, planTaskId = inputs_.planTaskId,
                                artifact = model_.progressArtifactHash(), clears = !record_.completionPendingSync] {
        if (clears)
            progress->clearPlanTaskProgress(setId, quizId, planTaskId, artifact);
    };
    const auto tail = [this] {
        isRecordingCompletion_ = false;
        notify();
    };
    // The run that first recorded the completion has been through the event step; a repeated
    // confirmation just clears the progress and must not add the event again.
    if (run->wasPersisted) {
        clearProgress();
        tail();
        return;
    }
    const auto item
        = StudyActivityItem::quizzes(inputs_.setId, inputs_.quizId, state_.quiz ? state_.quiz->name : std::nullopt);
    QMap<QString, QString> meta{
        {QStringLiteral("scorePct"), QString::asprintf("%.1f", run->scorePct)},
        {QStringLiteral("questionCount"), QString::number(model_.orderedQuestions().size())},
        {QStringLiteral("submittedQuestionCount"), QString::number(run->submitted.size())},
    };
    if (run->durationMs)
        meta.insert(QStringLiteral("durationMs"), QString::number(*run->durationMs));
    if (run->averageMs)
        meta.insert(QStringLiteral("avgMsPerQuestion"), QString::number(*run->averageMs));
    // The id is made from set, quiz, session and reset epoch, so the same attempt gives the same
    // id and an attempt after a reset a different one.
    const StudyActivityEvent event{.id = QStringLiteral("quiz-attempt:") + inputs_.setId + QLatin1Char(':')
                                       + inputs_.quizId + QLatin1Char(':') + model_.session().ensureSessionId()
                                       + QLatin1Char(':')
                                       + QString::number(state_.currentAttemptResetEpoch.value_or(0)),
                                   .at = run->nowMs,
                                   .type = StudyActivityEventType::attempt,
                                   .item = item,
                                   .meta = meta};
    // Not in the bag: the attempt's event is recorded, and its progress let go, also when the quiz
    // closes first; only the screen's state waits for the model.
    runTask(
        this,
        [repository = inputs_.dependencies.studyActivityRepository, event, clearProgress] {
            if (repository)
                bestEffort("quiz.attempt.event.record", [&] { repository->recordEvent(event); });
            // The progress store is the GUI thread's, as when the quiz saves its position.
            if (QCoreApplication* app = QCoreApplication::instance())
                postCall(app, clearProgress);
        },
        tail, [tail](const std::exception_ptr&) { tail(); });
}

// Sends the completion to the planner and calls `done` once on each path. It also calls it when
// there is nothing to send, since confirmCompletion relies on it to end the run.
void QuizAttemptCompletion::finalizePlannedCompletion(const QuizAttemptPlannedCompletion& planned,
                                                     std::function<void()> done)
{
    if (didCompletePlanTask_ || !inputs_.planDependencies) {
        done();
        return;
    }
    // Raised before the request so that a second call does not send it again meanwhile; it stays
    // up only when a receipt comes back.
    didCompletePlanTask_ = true;
    const auto fields = [this, planned] {
        return Fields{{QStringLiteral("setId"), inputs_.setId},
                      {QStringLiteral("quizId"), inputs_.quizId},
                      {QStringLiteral("planTaskId"), planned.taskId},
                      {QStringLiteral("planTaskIdShape"), planTaskIdShape(planned.taskId)}};
    };
    // Leaves the completion pending so that a later recordCompletion repeats the finalizing. It
    // neither notifies nor calls `done`; both are left to the callbacks below.
    const auto fail = [this, planned, fields](const std::exception_ptr& error) {
        didCompletePlanTask_ = false;
        record_.completionPendingSync = true;
        Fields logged = fields();
        inspectError(error, [&logged](const std::exception& e) { logged.insert(FeatureLog::errorFields(e)); });
        FeatureLog::error(QStringLiteral("quiz.attempt.finalize.failed"), logged);
        const QString message
            = say("Quiz saved locally, but planner task completion failed. Return to the plan to retry.");
        record_.planCompletionError = message;
        ClientFailureReport::report(QStringLiteral("quiz-complete.finalize"), route, error, message, inputs_.setId,
                                    planned.taskId, inputs_.quizId, std::nullopt, planned.attemptId);
    };
    tasks_.add(runTask(
        this,
        [repository = inputs_.planDependencies->subjectPlanRepository, setId = inputs_.setId, planned] {
            return repository->finalizeTaskAttemptWithReceipt(setId, planned.taskId, planned.attemptId, planned.input);
        },
        [this, fields, fail, done](const std::optional<PlanTaskCompletionResult>& result) {
            // A call that succeeds but returns nothing proves no completion, so it is handled as a
            // failure.
            if (!result) {
                fail(std::make_exception_ptr(SorvelError::validation(say("Completion has no server acknowledgment."))));
            } else if (result->progressResetInvalidated.value_or(false)) {
                // After a plan reset, repeating the request would still concern the earlier plan:
                // pending is lowered so recordCompletion does not try again, and the message says
                // why the task stays open.
                didCompletePlanTask_ = false;
                record_.completionPendingSync = false;
                record_.planCompletionError
                    = say("Your plan was reset. Your saved completion belongs to the earlier plan.");
            } else if (result->completionReceipt) {
                record_.completionPendingSync = false;
                // The receipt is what completionHandoffReference later gives to the next step.
                confirmedCompletionReceipt_ = result->completionReceipt;
                Fields logged = fields();
                logged.insert(QStringLiteral("receiptId"), result->completionReceipt->id);
                FeatureLog::info(QStringLiteral("quiz.attempt.finalize.ok"), logged);
            } else {
                // An answer without a receipt is not a confirmation: the task counts as open and
                // the completion stays pending, but no error is shown.
                didCompletePlanTask_ = false;
                record_.completionPendingSync = true;
            }
            notify();
            done();
        },
        [this, fail, done](const std::exception_ptr& error) {
            fail(error);
            notify();
            done();
        }));
}

void QuizAttemptCompletion::setCompletionTab(QuizCompletionTab tab)
{
    // Choosing the tab already shown changes nothing, so observers are not notified.
    if (completionTab_ == tab)
        return;
    completionTab_ = tab;
    notify();
}

} // namespace sorvel

#include "moc_QuizAttemptCompletion.cpp"

#include <QCoreApplication>
#include <algorithm>
