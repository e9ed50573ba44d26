/*
 * Takes a plan task's quiz from an offer, through the planner's admission, to the quiz the host
 * opens. A ready artifact reply enters through openReadyPlanQuiz, which checks it and hands on to
 * startPlannedQuiz; that finds an offer, admits it in a loop and passes the reply to
 * presentAdmittedQuiz. The launch context travels through these steps and carries the once-only
 * flags, so the same context must be used for the whole launch. Another launch can take over
 * during any repository call, so currency is tested again before the host is changed, and a launch
 * that lost its place ends as superseded.
 */
#include "SorvelPlaces/Assessment/AssessmentPlanAdmission.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString say(const char* text) { return QCoreApplication::translate("Assessment", text); }

QString noOfferMessage() { return say("This quiz has no current activity offer. Return to the plan."); }
QString changedMessage() { return say("This quiz changed. Open it from the plan."); }

QString orNil(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }

// Whether the failure is a refusal that `test` recognises.
bool refusal(const std::exception_ptr& error, bool (*test)(const std::exception&))
{
    // Stays false unless the callback runs and the test agrees, so an unrecognised failure is
    // never taken for a refusal.
    bool holds = false;
    inspectError(error, [&](const std::exception& failure) { holds = test(failure); });
    return holds;
}

// The task's own target wins over the size of the quiz: a target of 5 on a quiz of 10 questions
// gives 5. Without a target the quiz's question count is used, and without that the count in its
// settings.
qint64 requiredQuestionCount(const std::optional<SubjectPlanTask>& task, const Quiz& quiz)
{
    if (task && task->completionRule && task->completionRule->targetCount)
        return *task->completionRule->targetCount;
    return quiz.questionCount.value_or(quiz.settings.questionCount);
}

} // namespace

AssessmentPlanAdmission::AssessmentPlanAdmission(AssessmentLaunchScope scope) : scope_(std::move(scope)) {}

bool AssessmentPlanAdmission::isCurrent(const PlanQuizLaunchContext& context) const
{
    return onModel(scope_.state,
                   [&context](AssessmentSessionState& state) { return state.isCurrentPlanLaunch(context); });
}

bool AssessmentPlanAdmission::setMessage(const PlanQuizLaunchContext& context, const QString& message) const
{
    // The currency test and the write share one onModel call. With two separate calls another
    // launch could start in between and receive this launch's message.
    return onModel(scope_.state, [&context, &message](AssessmentSessionState& state) {
        if (!state.isCurrentPlanLaunch(context))
            return false;
        state.setLaunchMessage(message);
        return true;
    });
}

// Tests the two refusals that have their own sentence, the quiz mismatch first, and leaves the
// wording of every other failure to FeatureLog.
QString AssessmentPlanAdmission::planLaunchFailureMessage(const std::exception_ptr& error)
{
    if (refusal(error, PlanQuizLaunchPolicy::isQuizTaskMismatch))
        return say("That quiz was removed. A new one is being prepared for this task.");
    if (refusal(error, PlanQuizLaunchPolicy::isStaleRevision))
        return changedMessage();
    return FeatureLog::userMessage(error);
}

// Ends a launch with an error. The log entry and the host's failure are written only while the
// launch is current; otherwise the error is dropped and the result is superseded, so callers can
// return this value directly.
PlanQuizLaunchOutcome AssessmentPlanAdmission::failStart(const PlanQuizLaunchContext& context, const QString& taskId,
                                                         const std::exception_ptr& error) const
{
    const QString message = planLaunchFailureMessage(error);
    const bool current = onModel(scope_.state, [&](AssessmentSessionState& state) {
        if (!state.isCurrentPlanLaunch(context))
            return false;
        FeatureLog::error(QStringLiteral("quiz.plan.start.failed"),
                          {{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("taskId"), taskId},
                           {QStringLiteral("error"), FeatureLog::errorText(error)}});
        state.setLaunchFailure(message, error);
        return true;
    });
    return current ? PlanQuizLaunchOutcome::failed : PlanQuizLaunchOutcome::superseded;
}

std::optional<PlanTaskStartResult> AssessmentPlanAdmission::admit(const PlanQuizLaunchPolicy::ReleasedOffer& offer,
                                                                  const StartPlanTaskInput& startInput,
                                                                  const QString& quizId) const
{
    // The operation id is the client request id, so a second admission after a plan refresh
    // carries the same id as the first. Callers check beforehand that the id is present; the empty
    // fallback only keeps the expression valid.
    return scope_.plan->admitAssessmentActivity(scope_.setId, offer.activityId,
                                                AssessmentActivityAdmissionInput{
                                                    .offer = offer.offer,
                                                    .operationId = startInput.clientRequestId.value_or(QString()),
                                                    .quizId = quizId,
                                                    .includeLaunch = true,
                                                });
}

// Works in two stages: first an offer is found, then the loop admits it and sorts the planner's
// refusals. Failures of the repository calls are caught by failureOf and turned into an outcome,
// while cancellation passes through it and leaves the function.
PlanQuizLaunchOutcome AssessmentPlanAdmission::startPlannedQuiz(const QString& quizId, const QString& taskId,
                                                                const StartPlanTaskInput& startInput,
                                                                const std::optional<QString>& photoAnswerQuestionId,
                                                                PlanQuizLaunchContext& context) const
{
    const auto noOffer = [] { return std::make_exception_ptr(SorvelError::validation(noOfferMessage())); };
    // The id is required before anything is sent: it becomes the admission's operation id, and the
    // slice request below derives its own id from it.
    if (!startInput.clientRequestId)
        return failStart(context, taskId, noOffer());

    // Sources are tried from the nearest to the costliest: the offered task, the dashboard launch,
    // then a new read of the plan. That read uses up the launch's single refresh, so if the
    // admission then refuses the offer as stale, the loop no longer refreshes and the launch
    // fails.
    std::optional<PlanQuizLaunchPolicy::ReleasedOffer> offer;
    if (context.offeredTask)
        offer = PlanQuizLaunchPolicy::releasedOfferForQuiz(*context.offeredTask, quizId);
    if (!offer && context.dashboardLaunch)
        offer = PlanQuizLaunchPolicy::dashboardReleasedOfferForQuiz(*context.dashboardLaunch, quizId);
    if (!offer) {
        if (const auto error = failureOf([&] { offer = refreshActivityOffer(context, taskId, quizId); }))
            return failStart(context, taskId, error);
    }

    // Runs at most twice. The only way back to the top is the plan refresh, which requires
    // refreshedPlan to be false and sets it. Every other path returns.
    for (;;) {
        if (!isCurrent(context))
            return PlanQuizLaunchOutcome::superseded;
        // Reached with no offer when the plan read succeeded but released none, either before the
        // loop or on its second pass.
        if (!offer)
            return failStart(context, taskId, noOffer());

        std::optional<PlanTaskStartResult> reply;
        const std::exception_ptr error = failureOf([&] { reply = admit(*offer, startInput, quizId); });
        if (!error) {
            if (!reply)
                return PlanQuizLaunchOutcome::failed;
            PlanQuizLaunchOutcome outcome = PlanQuizLaunchOutcome::failed;
            // Presentation errors are caught apart from admission errors. The planner has already
            // admitted the quiz at this point, so they must not reach the refusal tests below,
            // which could admit again or prepare a slice.
            const auto presentError =
                failureOf([&] { outcome = presentAdmittedQuiz(*reply, taskId, photoAnswerQuestionId, context); });
            if (!presentError)
                return outcome;
            const bool current = onModel(scope_.state, [&](AssessmentSessionState& state) {
                if (!state.isCurrentPlanLaunch(context))
                    return false;
                FeatureLog::error(QStringLiteral("quiz.plan.present.failed"),
                                  {{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("taskId"), taskId},
                                   {QStringLiteral("error"), FeatureLog::errorText(presentError)}});
                state.setLaunchMessage(FeatureLog::userMessage(presentError));
                return true;
            });
            return current ? PlanQuizLaunchOutcome::failed : PlanQuizLaunchOutcome::superseded;
        }

        const FeatureLog::Fields task{{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("taskId"), taskId}};
        // Changes nothing in the host and sets no flag: the caller is expected to prepare or poll
        // the artifact. openReadyPlanQuiz counts this answer per quiz, so that a ready quiz cannot
        // go round for ever.
        if (refusal(error, PlanQuizLaunchPolicy::isArtifactNotReady)) {
            FeatureLog::info(QStringLiteral("quiz.plan.admit.needs_artifact"), task);
            return PlanQuizLaunchOutcome::needsArtifact;
        }
        if (!context.preparedSlice && refusal(error, PlanQuizLaunchPolicy::isQuestionSliceLineageMissing)) {
            // Set before the call, so a failed preparation also uses up the one try. If the same
            // refusal comes back later in the launch, it falls through to the final failStart.
            context.preparedSlice = true;
            FeatureLog::info(QStringLiteral("quiz.plan.admit.slice_prepare"), task);
            const PreparePlanTaskQuizArtifactInput slice{
                .reason = QStringLiteral("launch"),
                .force = false,
                .waitForGeneration = false,
                .observedProgressResetGeneration = startInput.observedProgressResetGeneration,
                .clientRequestId = *startInput.clientRequestId + QStringLiteral(":slice"),
            };
            const auto prepareError =
                failureOf([&] { scope_.plan->preparePlanTaskQuizArtifact(scope_.setId, taskId, slice); });
            // Preparation is requested without waiting for generation, so success does not mean
            // the slice is there yet. The launch goes back to the caller instead of admitting
            // again at once.
            if (!prepareError)
                return PlanQuizLaunchOutcome::needsArtifact;
            FeatureLog::Fields fields = task;
            fields.insert(QStringLiteral("error"), FeatureLog::errorText(prepareError));
            FeatureLog::warn(QStringLiteral("quiz.plan.admit.slice_prepare_failed"), fields);
            // The learner gets the sentence of the admission's refusal; the preparation's own
            // error goes only to the log.
            return failStart(context, taskId, error);
        }
        if (!context.refreshedPlan && refusal(error, PlanQuizLaunchPolicy::requiresPlanRefresh)) {
            FeatureLog::info(QStringLiteral("quiz.plan.offer.refresh"), task);
            if (const auto refreshError = failureOf([&] { offer = refreshActivityOffer(context, taskId, quizId); }))
                return failStart(context, taskId, refreshError);
            // Goes back with the new offer, which may be empty; the checks at the top of the loop
            // deal with that and with a launch replaced during the read.
            continue;
        }
        return failStart(context, taskId, error);
    }
}

// An empty result means that the refresh was already used, or that the plan, the task or a
// released offer was not found. A changed task throws instead, so the learner is told that the
// quiz changed rather than that no offer exists. A failed read throws as well.
std::optional<PlanQuizLaunchPolicy::ReleasedOffer>
AssessmentPlanAdmission::refreshActivityOffer(PlanQuizLaunchContext& context, const QString& taskId,
                                              const QString& quizId) const
{
    if (context.refreshedPlan)
        return std::nullopt;
    // Used up before the read, so a failed read also counts.
    context.refreshedPlan = true;
    const std::optional<SubjectPlanSnapshot> snapshot = scope_.plan->fetchPlanSnapshot(scope_.setId, false);
    if (!snapshot)
        return std::nullopt;
    // Points into the snapshot's task list, so the snapshot has to stay alive and unchanged until
    // the offer has been taken from it.
    const SubjectPlanTask* fresh = nullptr;
    for (const SubjectPlanTask& task : snapshot->tasks) {
        if (task.matchesTaskId(taskId)) {
            fresh = &task;
            break;
        }
    }
    if (!fresh)
        return std::nullopt;
    // The generation to compare with comes from what was tapped, not from the new read. With an
    // offered task at generation 3 and a plan now at 4, expected is 3 and the difference can be
    // seen. Only without an offered task or dashboard launch does the fresh task supply the value,
    // which then matches itself. An offered task without a generation passes on an empty value.
    std::optional<qint64> expected = fresh->observedProgressResetGeneration;
    if (context.offeredTask)
        expected = context.offeredTask->observedProgressResetGeneration;
    else if (context.dashboardLaunch)
        expected = context.tappedGeneration;
    if (!PlanQuizLaunchPolicy::isTaskCurrent(expected, quizId, *fresh))
        throw SorvelError::validation(changedMessage());
    return PlanQuizLaunchPolicy::releasedOffer(fresh->admission);
}

// Independent of the launch context: it neither checks nor uses up the single refresh that
// refreshActivityOffer keeps.
std::optional<SubjectPlanTask> AssessmentPlanAdmission::refreshOfferedTask(const QString& taskId,
                                                                           std::optional<qint64> tappedGeneration) const
{
    std::optional<SubjectPlanSnapshot> snapshot;
    // A failed read and a missing snapshot give the same empty result, without a message or log
    // entry; cancellation still leaves through failureOf.
    if (failureOf([&] { snapshot = scope_.plan->fetchPlanSnapshot(scope_.setId, false); }) || !snapshot)
        return std::nullopt;
    for (const SubjectPlanTask& task : snapshot->tasks) {
        if (!task.matchesTaskId(taskId))
            continue;
        // A missing generation counts as 0, so a tap without one matches a task at generation 0
        // but not one at 1. The first task with the id decides; later ones are not looked at.
        if (task.observedProgressResetGeneration.value_or(0) != tappedGeneration.value_or(0))
            return std::nullopt;
        return task;
    }
    return std::nullopt;
}

// Filters the artifact reply before any admission. A reply that is not ready or names no quiz goes
// back to the caller as needsArtifact, while a ready reply that lacks a spec hash or a positive
// question count ends the launch with a message.
PlanQuizLaunchOutcome AssessmentPlanAdmission::openReadyPlanQuiz(const PlanTaskArtifactResponse& reply,
                                                                 const QString& taskId,
                                                                 const StartPlanTaskInput& startInput,
                                                                 const std::optional<QString>& photoAnswerQuestionId,
                                                                 PlanQuizLaunchContext& context) const
{
    if (reply.status.value != PlanTaskArtifactStatusCase::ready)
        return PlanQuizLaunchOutcome::needsArtifact;
    // Trimmed, so an id of blanks only counts as missing, and the later steps and the refused set
    // see the same form of the id.
    const QString quizId = text::trimmed(reply.quizId.value_or(QString()));
    if (quizId.isEmpty())
        return PlanQuizLaunchOutcome::needsArtifact;
    const FeatureLog::Fields fields{{QStringLiteral("setId"), scope_.setId}, {QStringLiteral("taskId"), taskId},
                                    {QStringLiteral("quizId"), quizId}};
    // A reply without an artifact gives an empty hash and returns below, which is what allows
    // reply.artifact to be dereferenced for the settings.
    const QString specHash = reply.artifact ? text::trimmed(reply.artifact->specHash) : QString();
    if (specHash.isEmpty()) {
        FeatureLog::warn(QStringLiteral("quiz.plan.open.blocked_missing_artifact_hash"), fields);
        setMessage(context, say("This quiz needs to be refreshed before it can open."));
        return PlanQuizLaunchOutcome::failed;
    }
    const auto& settings = reply.artifact->spec.quizSettings;
    if (!settings || !settings->questionCount || *settings->questionCount <= 0) {
        FeatureLog::warn(QStringLiteral("quiz.plan.open.blocked_empty_target"), fields);
        setMessage(context, say("This quiz has no questions. Skip this task in the plan."));
        return PlanQuizLaunchOutcome::failed;
    }
    const PlanQuizLaunchOutcome outcome = startPlannedQuiz(quizId, taskId, startInput, photoAnswerQuestionId, context);
    if (outcome != PlanQuizLaunchOutcome::needsArtifact)
        return outcome;
    // Breaks a circle in which the artifact is reported ready and the admission says it is not.
    // The first time quiz "q1" is refused, its id is stored and the caller may prepare or poll
    // again; the second time "q1" ends the launch. A different quiz, "q2", gets its own first
    // refusal.
    if (!context.refusedReadyQuizIds.contains(quizId)) {
        context.refusedReadyQuizIds.insert(quizId);
        return PlanQuizLaunchOutcome::needsArtifact;
    }
    FeatureLog::warn(QStringLiteral("quiz.plan.admit.ready_refused"), fields);
    setMessage(context, changedMessage());
    return PlanQuizLaunchOutcome::failed;
}

// Goes from the reply to an open quiz in fixed steps: accept or refuse the reply, obtain the quiz,
// build the planned context, then write to the host. Nothing is opened before the last step, so an
// error on the way leaves the host's quiz as it was.
PlanQuizLaunchOutcome AssessmentPlanAdmission::presentAdmittedQuiz(const PlanTaskStartResult& reply, const QString& taskId,
                                                                   const std::optional<QString>& photoAnswerQuestionId,
                                                                   const PlanQuizLaunchContext& context) const
{
    if (!isCurrent(context))
        return PlanQuizLaunchOutcome::superseded;
    const bool taskMatches = reply.task && reply.task->matchesTaskId(taskId);
    const std::optional<QString> runId = reply.run ? reply.run->id : std::nullopt;
    // All parts must agree before the attempt is used: the state is started, the task is the
    // requested one, and the run's id equals the attachment's run id. A run "r1" with an
    // attachment for "r2" is refused, as is a run without an id. Past this check the task and the
    // attachment are known to be present.
    const bool accepted = reply.launchState && reply.launchState->value == PlanTaskLaunchStateCase::started
        && taskMatches && reply.attachment && runId && *runId == reply.attachment->runId;
    if (!accepted) {
        FeatureLog::warn(QStringLiteral("quiz.plan.present.refused"),
                         {{QStringLiteral("setId"), scope_.setId},
                          {QStringLiteral("taskId"), taskId},
                          {QStringLiteral("launchState"), reply.launchState ? reply.launchState->raw : QStringLiteral("nil")},
                          {QStringLiteral("taskMatches"), taskMatches ? QStringLiteral("true") : QStringLiteral("false")},
                          {QStringLiteral("admissionTaskId"), reply.task ? reply.task->id : QStringLiteral("nil")},
                          {QStringLiteral("attachmentRunId"), reply.attachment ? reply.attachment->runId : QStringLiteral("nil")},
                          {QStringLiteral("runId"), orNil(runId)}});
        // The completion receipt separates a task that is already done from one still waiting; the
        // other reasons for refusal all get the waiting sentence and differ only in the log.
        if (reply.completionReceipt) {
            setMessage(context, say("This study occurrence is already complete. Return to the plan."));
            return PlanQuizLaunchOutcome::refusedCompleted;
        }
        setMessage(context, say("This study occurrence is waiting for admission. Reconnect to resume it."));
        return PlanQuizLaunchOutcome::refusedAwaitingAdmission;
    }
    const PlanTaskAttemptAttachment& attachment = *reply.attachment;
    const SubjectPlanTask& task = *reply.task;
    // The repository is read only when the reply did not bring the quiz along. That read can take
    // time or throw, hence the second currency test after it.
    const Quiz quiz = reply.launchQuiz ? *reply.launchQuiz : scope_.quizzes->readQuiz(scope_.setId, attachment.quizId);
    if (!isCurrent(context))
        return PlanQuizLaunchOutcome::superseded;
    const qint64 target = requiredQuestionCount(reply.task, quiz);
    // startPlannedQuiz catches this error, logs it and shows its sentence; other callers must do
    // so themselves.
    if (target < 1)
        throw SorvelError::validation(say("The admitted quiz has no required questions."));

    // The hash in the task's deep link replaces the one stored with the quiz; with neither, it
    // stays empty.
    QString artifactSpecHash = quiz.planTaskArtifactSpecHash.value_or(QString());
    if (task.deepLink && task.deepLink->artifactSpecHash)
        artifactSpecHash = *task.deepLink->artifactSpecHash;
    // Lists every question the quiz holds, so it can be longer than the target: 10 ids with a
    // target of 5. A quiz without loaded questions gives an empty list.
    QList<QString> requiredQuestionIds;
    for (const QuizQuestion& question : quiz.questions.value_or(QList<QuizQuestion>()))
        requiredQuestionIds.append(question.id());
    const QList<qint64> pageIndices =
        quiz.generation ? quiz.generation->pageIndices.value_or(QList<qint64>()) : QList<qint64>();
    PlannedQuizContext planned = PlannedQuizContext::make(
        scope_.setId, task.id, task.workKey, task.taskRevision, attachment.runId, quiz.planTaskArtifactId,
        attachment.completionSpecHash, artifactSpecHash, attachment.quizId, target, requiredQuestionIds, pageIndices,
        task.quizPageIndices(), attachment.progressResetGeneration, attachment);

    // The quiz id and the reset generation come from the attachment, so the opened quiz follows
    // the attempt the planner admitted. The start time is the moment of the tap and thus includes
    // the time spent on admission.
    AssessmentOpenQuiz open{
        .quizId = attachment.quizId,
        .planTaskId = task.id,
        .plannedContext = std::move(planned),
        .observedProgressResetGeneration = attachment.progressResetGeneration,
        .photoAnswerQuestionId = photoAnswerQuestionId,
        .preloadedQuiz = quiz,
        .preloadedAttempt = reply.launchAttempt,
        .launchStartedAt = context.tappedAt,
    };
    // The test and the three writes run in one onModel call, so a replaced launch changes none of
    // them. The generation is learnt and the old message cleared before the quiz is set.
    const bool presented = onModel(scope_.state, [&](AssessmentSessionState& state) {
        if (!state.isCurrentPlanLaunch(context))
            return false;
        state.learnProgressResetGeneration(attachment.progressResetGeneration);
        state.setLaunchMessage(std::nullopt);
        state.setOpenQuiz(open);
        return true;
    });
    return presented ? PlanQuizLaunchOutcome::presented : PlanQuizLaunchOutcome::superseded;
}

} // namespace sorvel
