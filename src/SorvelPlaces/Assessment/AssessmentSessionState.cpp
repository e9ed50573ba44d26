/*
 * Runs the launch of one requested quiz and keeps what the waiting screen reads about it. start()
 * copies the launch key and sends it down one of two paths, a quiz opened directly or a task of
 * the plan, and the steps of that flow write their results back through the setters. Setters that
 * change the shown message or the open quiz end in publish(), which emits changed(). A plan launch
 * claims an open key and a token; cancel() drops both, so a step that asks isCurrentPlanLaunch()
 * learns that it is stale.
 */
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelPlaces/Assessment/AssessmentPlanAdmission.h"
#include "SorvelPlaces/Assessment/AssessmentPlanTaskLaunch.h"
#include "SorvelPlaces/Assessment/AssessmentQuizLinkLaunch.h"
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"

#include <QCoreApplication>

namespace sorvel {

// Qt's hash containers need equal values to hash equally, so a field mixed in here has to count in
// the comparison of two quizzes too.
size_t qHash(const AssessmentOpenQuiz& quiz, size_t seed)
{
    return qHashMulti(seed, quiz.quizId, hashOptional(quiz.planTaskId), hashOptional(quiz.plannedContext),
                      hashOptional(quiz.observedProgressResetGeneration), hashOptional(quiz.photoAnswerQuestionId),
                      hashOptional(quiz.preloadedQuiz), hashOptional(quiz.preloadedAttempt),
                      hashOptional(quiz.launchStartedAt));
}

// The attempt takes part, so a retry of an unchanged request, attempt 1 after attempt 0, is a key
// of its own.
size_t qHash(const AssessmentLaunchKey& key, size_t seed)
{
    return qHashMulti(seed, key.request, key.attempt);
}

// The first key is built from `inputs_.request`, as `inputs` has been moved from by then; this
// relies on `inputs_` being declared before `values_`.
AssessmentSessionState::AssessmentSessionState(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), values_{.launch = AssessmentLaunchKey{inputs_.request, 0}}
{
}

// Flows are cancelled while the state's members still exist, because their steps write to them.
AssessmentSessionState::~AssessmentSessionState() { tasks_.cancelAll(); }

AssessmentLaunchScope AssessmentSessionState::scope()
{
    return AssessmentLaunchScope{
        .state = this,
        .setId = inputs_.setId,
        .quizzes = inputs_.quizzes,
        .plan = inputs_.plan,
        .clock = inputs_.clock,
        .random = inputs_.random,
    };
}

void AssessmentSessionState::publish() { emit changed(); }

bool AssessmentSessionState::isLaunchFinished() const { return !launchTask_.isValid() || launchTask_.isFinished(); }

void AssessmentSessionState::start()
{
    // A second call while a flow runs, or once a quiz is open, does nothing, so one key never has
    // two launches at a time.
    if (values_.openQuiz || (launchTask_.isValid() && !launchTask_.isFinished()))
        return;
    const AssessmentLaunchKey key = values_.launch;
    // The flow runs on a worker, so it takes copies of the key and the scope and goes through
    // onModel to reach this state.
    launchTask_ = spawnFlow(this, tasks_, [scope = scope(), key] {
        const AssessmentLaunchRequest::Target& target = key.request.target;
        const std::optional<qint64> generation = target.quiz() ? target.quiz()->observedProgressResetGeneration
                                                               : target.planTask()->observedProgressResetGeneration;
        const bool open = onModel(scope.state, [generation](AssessmentSessionState& state) {
            if (state.values_.openQuiz)
                return true;
            // What an earlier attempt left is wiped first: the default loading text is back, and a
            // refusal no longer blocks retrying.
            state.values_.launchMessage.reset();
            state.values_.launchRefused = false;
            if (generation)
                state.values_.knownProgressResetGeneration = generation;
            state.publish();
            return false;
        });
        if (open)
            return;
        if (const auto* quiz = target.quiz()) {
            AssessmentQuizLinkLaunch(scope).launchRequestedQuiz(quiz->quizId, quiz->requestedPlanTaskId,
                                                                key.request.photoAnswerQuestionId);
            return;
        }
        const auto& planTask = *target.planTask();
        std::optional<SubjectPlanTask> refreshed;
        if (key.attempt > 0) {
            // Every retry re-reads the plan first: the task as it is now replaces the one offered.
            const std::optional<qint64> tapped = planTask.offeredTask ? planTask.offeredTask->observedProgressResetGeneration
                                                                      : planTask.observedProgressResetGeneration;
            refreshed = AssessmentPlanAdmission(scope).refreshOfferedTask(planTask.taskId, tapped);
        }
        // A task read again takes the place of the offered one and drops the dashboard's launch,
        // which belonged to the old task. On attempt 0, or when the refresh yields nothing, both
        // go in as offered. A tap time that is not valid is passed as none.
        AssessmentPlanTaskLaunch(scope).launchPlanTaskQuiz({
            .taskId = planTask.taskId,
            .observedProgressResetGeneration = planTask.observedProgressResetGeneration,
            .photoAnswerQuestionId = key.request.photoAnswerQuestionId,
            .offeredTask = refreshed ? refreshed : planTask.offeredTask,
            .dashboardLaunch = refreshed ? std::nullopt : planTask.launch,
            .tappedAt = key.request.tappedAt.isValid() ? std::optional<QDateTime>(key.request.tappedAt) : std::nullopt,
        });
    });
}

void AssessmentSessionState::retry()
{
    launchTask_.cancel();
    // A cancelled task may not count as finished yet; the empty handle keeps start() from taking
    // it for a running launch and returning early.
    launchTask_ = TaskHandle();
    // The cancelled launch can no longer touch this state, so its claim goes with it.
    values_.activePlanOpenKey.reset();
    values_.activeLaunchToken.reset();
    ++values_.launch.attempt;
    publish();
    start();
}

// The flow itself is not stopped here. With the token gone isCurrentPlanLaunch() is false for its
// context, and the remembered open key records which task was given up.
void AssessmentSessionState::cancel()
{
    if (values_.activePlanOpenKey)
        values_.cancelledPlanOpenKeys.insert(*values_.activePlanOpenKey);
    values_.activePlanOpenKey.reset();
    values_.activeLaunchToken.reset();
    values_.launchMessage.reset();
    publish();
}

QString AssessmentSessionState::message() const
{
    if (values_.launchMessage)
        return *values_.launchMessage;
    return values_.launch.request.target.quiz() ? QCoreApplication::translate("Assessment", "Opening quiz...")
                                                : QCoreApplication::translate("Assessment", "Preparing plan quiz...");
}

// The offered task's own figure wins over the request's: with 10 on the task and 15 on the
// request, this gives 10.
std::optional<qint64> AssessmentSessionState::recommendedMinutes() const
{
    const AssessmentLaunchRequest& request = values_.launch.request;
    if (const auto* planTask = request.target.planTask(); planTask && planTask->offeredTask)
        return planTask->offeredTask->recommendedMinutes;
    return request.recommendedMinutes;
}

// Failure is worked out from the text: with no plan launch claimed, a message outside
// progressMessages() is one. "Opening quiz..." therefore reads as progress, and the defaults in
// message() must keep the same context and source text as that set.
bool AssessmentSessionState::isFailure() const
{
    if (values_.activePlanOpenKey)
        return false;
    return !PlannedQuizPreparationView::progressMessages().contains(message());
}

bool AssessmentSessionState::isCurrentPlanLaunch(const PlanQuizLaunchContext& context) const
{
    return values_.activeLaunchToken && *values_.activeLaunchToken == context.token;
}

QString AssessmentSessionState::planOpenKey(const QString& taskId) const { return inputs_.setId + QLatin1Char(':') + taskId; }

// Covers both phases of a task: the claimed key while it is launching, then the planned context of
// the open quiz. For set "bio" and task "7" the key compared is "bio:7".
bool AssessmentSessionState::isPlanTaskAlreadyOpen(const QString& taskId) const
{
    if (values_.activePlanOpenKey == planOpenKey(taskId))
        return true;
    const auto& open = values_.openQuiz;
    return open && open->plannedContext && open->plannedContext->matchesTaskId(taskId);
}

// Claiming also lifts an earlier cancellation of the same key, so a task the learner once
// abandoned can be opened again.
void AssessmentSessionState::claimPlanLaunch(const QString& openKey, const PlanQuizLaunchContext& context)
{
    values_.activeLaunchToken = context.token;
    values_.activePlanOpenKey = openKey;
    values_.cancelledPlanOpenKeys.remove(openKey);
    publish();
}

// Key and token are each compared before they are cleared, so a launch that ends late leaves the
// token of a newer one alone.
void AssessmentSessionState::releasePlanLaunch(const QString& openKey, const PlanQuizLaunchContext& context)
{
    if (values_.activePlanOpenKey == openKey)
        values_.activePlanOpenKey.reset();
    clearLaunchToken(context);
    publish();
}

// Emits no changed(): neither message() nor isFailure() reads the token.
void AssessmentSessionState::setActiveLaunchToken(const std::optional<QUuid>& token)
{
    values_.activeLaunchToken = token;
}

void AssessmentSessionState::clearLaunchToken(const PlanQuizLaunchContext& context)
{
    if (values_.activeLaunchToken == context.token)
        values_.activeLaunchToken.reset();
}

// The refusal flag and the message are both set before the signal, so a listener that reads
// canRetry() sees the value that goes with this message.
void AssessmentSessionState::setLaunchFailure(const QString& message, const std::exception_ptr& error)
{
    values_.launchRefused = FeatureLog::isFinal(error);
    values_.launchMessage = message;
    publish();
}

void AssessmentSessionState::setLaunchMessage(const std::optional<QString>& message)
{
    values_.launchRefused = false;
    values_.launchMessage = message;
    publish();
}

// Tells the callback rather than emitting changed(), and does so after storing, so the callback
// already finds the new generation in values().
void AssessmentSessionState::learnProgressResetGeneration(qint64 generation)
{
    values_.knownProgressResetGeneration = generation;
    if (inputs_.onProgressResetGeneration)
        inputs_.onProgressResetGeneration(generation);
}

void AssessmentSessionState::setOpenQuiz(const std::optional<AssessmentOpenQuiz>& quiz)
{
    values_.openQuiz = quiz;
    publish();
}

} // namespace sorvel
