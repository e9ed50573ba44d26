/*
 * Asks the quizzes repository to reset an unplanned quiz attempt and, once that succeeds, brings
 * the view model's state back to an attempt that has not begun. restart() checks its guards,
 * builds a reset command and runs it as a task. The success handler passes the new reset epoch to
 * resetAttemptState(); the failure handler leaves the answers alone and shows a message.
 * isRestarting is set before the task begins and dropped by both handlers, so a call in between
 * sends no second request.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/QuizProgressRepository.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

namespace {

QString noRestartsText() { return QCoreApplication::translate("Quizzes", "No restarts remaining for this quiz."); }

// An exception_ptr can't be inspected in place, so the error is rethrown and caught by type. An
// exception reached only as std::exception is cross-cast to the limit interface; anything else
// gives nullopt, which restart() treats as an ordinary failure. The pointer must not be null, as
// rethrowing a null one is undefined.
std::optional<QuizAttemptRestartLimit> restartLimitOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QuizAttemptRestartLimitProviding& limited) {
        return limited.restartLimitRemaining();
    } catch (const std::exception& e) {
        if (const auto* limited = dynamic_cast<const QuizAttemptRestartLimitProviding*>(&e))
            return limited->restartLimitRemaining();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

void QuizAttemptViewModel::restart()
{
    if (inputs_.planTaskId) {
        state_.errorMessage = QCoreApplication::translate(
            "Quizzes", "Open the next study occurrence from the plan. A planned attempt cannot be reset here.");
        notify();
        return;
    }
    // An unknown count is not equal to 0, so the request still goes out and its result decides. A
    // known 0 stops here with a message, while a restart already running with another count
    // returns silently.
    if (state_.isRestarting || state_.restartsRemaining == 0) {
        if (state_.restartsRemaining == 0) {
            state_.errorMessage = noRestartsText();
            notify();
        }
        return;
    }
    FeatureLog::info(QStringLiteral("quiz.attempt.restart.requested"), progressLogMetadata());
    const auto& generation = inputs_.sessionProgressResetGeneration;
    QuizAttemptResetCommand command;
    // A missing or negative epoch is sent as 0. A negative generation also becomes 0, but a
    // missing generation stays missing.
    command.authority = QuizAttemptAuthorityContext(
        std::max<qint64>(0, state_.currentAttemptResetEpoch.value_or(0)),
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    command.resetCommandId = QStringLiteral("ios_reset_") + randomUuidText(*inputs_.random).toLower();
    command.restartReason = QuizAttemptRestartReason::userRetake;
    state_.isRestarting = true;
    state_.errorMessage.reset();
    notify();
    // The work lambda holds copies of the repository, ids and command instead of this; only the
    // two handlers touch the view model.
    restartTask_ = runTask(
        this,
        [repository = inputs_.dependencies.quizzesRepository, setId = inputs_.setId, quizId = inputs_.quizId,
         command] { return repository->resetAttempt(setId, quizId, command); },
        [this](const QuizAttemptResetResult& result) {
            // A reported count wins. Without one, a known count drops by one and stops at 0, so 3
            // becomes 2; an unknown count stays unknown.
            if (result.restartsRemaining)
                state_.restartsRemaining = result.restartsRemaining;
            else if (state_.restartsRemaining)
                state_.restartsRemaining = std::max<qint64>(0, *state_.restartsRemaining - 1);
            resetAttemptState(result.attemptResetEpoch);
        },
        [this](const std::exception_ptr& error) {
            // Left set after a failure, this flag would make restart() return early on later
            // calls.
            state_.isRestarting = false;
            restartTask_ = {};
            if (const auto limit = restartLimitOf(error)) {
                // Keeping the reported count lets the next call stop at the guard when it is 0,
                // without another request.
                state_.restartsRemaining = limit->restartsRemaining;
                state_.errorMessage = noRestartsText();
                FeatureLog::warn(QStringLiteral("quiz.attempt.restart.limit"), progressLogMetadata());
            } else {
                state_.errorMessage = FeatureLog::userMessage(error);
                QString description;
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    description = errorDescription(e);
                } catch (...) {
                }
                FeatureLog::error(QStringLiteral("quiz.attempt.restart.failed"),
                                  logMetadata({{QStringLiteral("error"), description}}));
            }
            notify();
        });
    tasks_.add(restartTask_);
}

void QuizAttemptViewModel::resetAttemptState(qint64 attemptResetEpoch)
{
    FeatureLog::info(QStringLiteral("quiz.attempt.restart.succeeded"),
                     progressLogMetadata({{QStringLiteral("attemptResetEpoch"), QString::number(attemptResetEpoch)}}));
    // Both are stopped before the fields below are cleared, so that neither works on a half-reset
    // attempt.
    autoStartTask_.cancel();
    autoStartTask_ = {};
    timerTask_.cancel();

    state_.timerRemainingSeconds.reset();
    state_.selectedMode = QuizReviewMode::quiz;
    state_.selectedTimerDurationMinutes = 30;
    state_.shuffleQuestions = false;
    state_.shuffleAnswers = true;
    setPhase(QuizAttemptPhase::preparation);
    state_.completionTab = QuizCompletionTab::summary;

    setCurrentQuestionId(std::nullopt);
    state_.queueIds.clear();
    state_.answeredIds.clear();
    state_.reviewIndex.reset();
    setShowingAnswer(false);
    setSelectedOptions({});
    setLongAnswerText(QString());

    state_.selectedByQuestionId.clear();
    state_.eliminatedByQuestionId.clear();
    state_.longAnswerByQuestionId.clear();
    state_.gradeByQuestionId.clear();
    state_.imageAnswerQuestionIds.clear();
    state_.gradingErrorByQuestionId.clear();
    state_.skippedQuestionIds.clear();
    state_.hintRevealedQuestionIds.clear();
    state_.confidenceByQuestionId.clear();
    state_.elapsedMsByQuestionId.clear();
    state_.hintsUsedByQuestionId.clear();

    state_.questionTimingQuestionId.reset();
    state_.questionTimingAccumulatedMs = 0;
    state_.questionTimingStartedAtMs.reset();
    state_.scorePct.reset();
    state_.durationMs.reset();
    state_.activeDurationMs = 0;
    state_.activeTimingStartedAtMs.reset();
    state_.activeLastActivityAtMs.reset();

    state_.planCompletionError.reset();
    state_.didPersistCompletion = false;
    state_.completionPendingSync = false;
    state_.completionSeal.reset();
    state_.didCompletePlanTask = false;
    // Released, not cancelled: a credit post under way runs to its end.
    adHocCreditTask_ = {};

    // Revision, epoch and cursor queue change together: the new attempt counts its revisions from
    // 0 under the new epoch.
    setCurrentAttemptRevision(0);
    state_.currentAttemptResetEpoch = attemptResetEpoch;
    state_.planAttemptAttachment.reset();
    state_.confirmedCompletionReceipt.reset();
    cursorQueue_.reset(0);

    photoAnswerRefreshTask_.cancel();
    photoAnswerRefreshTask_ = {};
    // Unlike the credit task, grading is cancelled, because its results belong to answers that
    // were just cleared.
    for (const auto& task : std::as_const(gradingTasks_))
        task.cancel();
    gradingTasks_.clear();
    state_.isGradingQuestionIds.clear();

    // Without this, a later load could find the old attempt's saved answers. On the way here from
    // restart() planTaskId is unset, so it is the progress outside a plan task that goes.
    inputs_.dependencies.progressRepository->clearPlanTaskProgress(inputs_.setId, inputs_.quizId, inputs_.planTaskId,
                                                                   progressArtifactHash());
    state_.isRestarting = false;
    restartTask_ = {};
    notify();
}

} // namespace sorvel
