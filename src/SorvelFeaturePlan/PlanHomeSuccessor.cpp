/*
 * Asks the server to start the learner's next plan task and follows the request until a task can
 * be opened. A direct start goes through startNextTaskFlow and acceptStartNext; later attempts
 * send the stored pendingStartNextInput_ through startNextAfterQuiz. Both meet in
 * applySuccessorStart, which turns a reply into the published launch state and decides whether the
 * input stays pending. While it does, resends reuse it with the same request id, and a single
 * retry task, replaced and never doubled, spaces them out.
 */
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeLaunchLog.h"

#include <QCoreApplication>
#include <chrono>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

} // namespace

PlanHomeSuccessor::PlanHomeSuccessor(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home) {}

// Ends a retry task that may still be waiting between attempts, so it does not outlast the object
// it works for.
PlanHomeSuccessor::~PlanHomeSuccessor() { successorRetryTask_.cancel(); }

// Draws a new request id on each call, so call it once for each wish to start a task. A repeat of
// the same wish has to send the stored input, or the server could not recognise it as the same
// request.
StartNextPlanTaskInput PlanHomeSuccessor::newStartNextInput(const FlowContext& context, const QString& prefix,
                                                            const QString& clientSource)
{
    StartNextPlanTaskInput input;
    input.clientStartedAt = formatInternetDateTime(context.clock->now());
    input.clientSource = clientSource;
    input.clientRequestId = planlaunch::newRequestId(*context.random, prefix);
    return input;
}

std::optional<SubjectPlanTask> PlanHomeSuccessor::startNextTaskFlow(const FlowContext& context, const QString& clientSource)
{
    const StartNextPlanTaskInput input = newStartNextInput(context, QStringLiteral("ios-plan-start-next-"), clientSource);
    std::optional<PlanTaskStartResult> result;
    try {
        result = context.repository->startNextTask(context.setId, input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        // A failed direct start is logged, shown and reported, but nothing becomes pending, so no
        // retry follows from here; the learner has to start again.
        onPart(context, [error, clientSource](PlanHomeSuccessor& successor) {
            FeatureLog::Fields fields = planlaunch::errorFieldsOf(error);
            fields.insert(QStringLiteral("setId"), successor.home_.setId());
            fields.insert(QStringLiteral("clientSource"), clientSource);
            FeatureLog::error(QStringLiteral("plan.home.start_next.failed"), fields);
            const QString message = planTr("Couldn't start the next task.");
            successor.home_.showToast(message);
            ClientFailureReport::report(QStringLiteral("plan-home.open-task"), planlaunch::route, error, message, successor.home_.setId(),
                                        std::nullopt, std::nullopt, QMap<QString, QString>{{QStringLiteral("clientSource"), clientSource}});
        });
        return std::nullopt;
    }
    return onPart(context, [result, input](PlanHomeSuccessor& successor) { return successor.acceptStartNext(result, input); });
}

std::optional<SubjectPlanTask> PlanHomeSuccessor::acceptStartNext(const std::optional<PlanTaskStartResult>& result,
                                                                  const StartNextPlanTaskInput& input)
{
    // Applied before applySuccessorStart, which falls back to home_.snapshot() for the reset
    // generation and should find the plan that came with this reply.
    if (result)
        home_.applySnapshot(result->snapshot, false);
    const std::optional<SubjectPlanTask> toOpen = result ? result->taskToOpen() : std::nullopt;
    FeatureLog::info(QStringLiteral("plan.home.start_next.result"),
                     {{QStringLiteral("setId"), home_.setId()},
                      {QStringLiteral("clientSource"), input.clientSource.value_or(QString())},
                      {QStringLiteral("launchState"),
                       result && result->launchState ? planlaunch::caseName(*result->launchState) : QStringLiteral("nil")},
                      {QStringLiteral("taskId"), toOpen ? toOpen->id : QStringLiteral("nil")},
                      {QStringLiteral("taskIdSpace"), planTaskIdShape(toOpen ? std::optional(toOpen->id) : std::nullopt)}});
    if (const auto task = applySuccessorStart(result, input, true)) {
        home_.showToast(planTr("Your plan advanced. Opening the current next task."));
        return task;
    }
    // A reported reset keeps its own notice: the learner must reopen from the refreshed plan.
    if (result && result->progressResetInvalidated == true)
        return std::nullopt;
    // Reached only when there is no task to open. That is why requires_artifact stands with the
    // waiting states here: with a task in the reply it would have returned above.
    const auto state = result && result->launchState ? std::optional(result->launchState->value) : std::nullopt;
    if (state == PlanTaskLaunchStateCase::queued || state == PlanTaskLaunchStateCase::preparing
        || state == PlanTaskLaunchStateCase::requires_artifact)
        home_.showToast(planTr("Your next quiz is preparing. We'll keep checking."));
    else if (state == PlanTaskLaunchStateCase::start_failed)
        home_.showToast(planTr("Your plan advanced, but the next task couldn't start. Return to the plan."));
    else
        home_.showToast(home_.noTaskMessage());
    return std::nullopt;
}

// Spawned as a flow that belongs to the plan home, in contrast to the settings writes, which are
// spawned to outlive it.
void PlanHomeSuccessor::startNextTask(const QString& clientSource)
{
    home_.spawn([context = home_.flowContext(this), clientSource] {
        if (const auto task = startNextTaskFlow(context, clientSource))
            onPart(context, [task](PlanHomeSuccessor& successor) { successor.home_.handleTaskLaunchOutcome(*task, std::nullopt); });
    });
}

// The reading task is cleared first, so it is no longer the current one when the next task opens.
void PlanHomeSuccessor::continueAfterReading()
{
    home_.clearReadingTask();
    startNextTask(QStringLiteral("iosPdfReadingHandoff"));
}

// Maps a reply to one of three ends. A task in hand gives Ready and is returned; no reply, nothing
// to start or a progress reset drops the pending input; a waiting or failed start keeps it for a
// resend. The retry loop passes scheduleRetry as false, because scheduling from inside it would
// cancel the loop that is running and begin its waits anew.
std::optional<SubjectPlanTask> PlanHomeSuccessor::applySuccessorStart(const std::optional<PlanTaskStartResult>& result,
                                                                      const StartNextPlanTaskInput& input, bool scheduleRetry)
{
    const auto setState = [this](std::optional<PlanTaskOpeningState> state) {
        setPublished(*this, successorLaunchState_, std::move(state));
    };
    if (!result) {
        setState(PlanTaskOpeningState::none());
        pendingStartNextInput_.reset();
        return std::nullopt;
    }
    // Tested before the launch state, so a reset wins even when the reply also carries a task:
    // that task belongs to progress that no longer exists.
    if (result->progressResetInvalidated == true) {
        setState(std::nullopt);
        pendingStartNextInput_.reset();
        home_.showToast(planlaunch::resetReopenMessage());
        return std::nullopt;
    }
    // A reply without a launch state is treated as started, so a task it carries is still opened.
    const auto state = result->launchState ? result->launchState->value : PlanTaskLaunchStateCase::started;
    switch (state) {
    case PlanTaskLaunchStateCase::started:
    case PlanTaskLaunchStateCase::requires_artifact: {
        std::optional<SubjectPlanTask> opened = result->task ? result->task : result->nextTask;
        // Started without a task in either field cannot be opened yet, so it is handled like a
        // start still in preparation.
        if (!opened)
            return waitForSuccessor(*result, input, scheduleRetry);
        // The task remembers which progress generation it was started under. The first value
        // present wins: if the reply's snapshot has none and its plan says 3, it is 3, whatever
        // the plan on screen says.
        opened->observedProgressResetGeneration =
            planlaunch::firstPresent({result->snapshot ? result->snapshot->progressResetGeneration : std::nullopt,
                          result->plan ? result->plan->progressResetGeneration : std::nullopt,
                          home_.snapshot() ? home_.snapshot()->progressResetGeneration : std::nullopt});
        setState(PlanTaskOpeningState::ready(*opened));
        pendingStartNextInput_.reset();
        // Dropped, not cancelled: a retry task that runs finds the ready state and ends.
        successorRetryTask_ = TaskHandle();
        return opened;
    }
    case PlanTaskLaunchStateCase::none:
    case PlanTaskLaunchStateCase::not_requested:
        setState(PlanTaskOpeningState::none());
        pendingStartNextInput_.reset();
        return std::nullopt;
    case PlanTaskLaunchStateCase::queued:
    case PlanTaskLaunchStateCase::preparing: return waitForSuccessor(*result, input, scheduleRetry);
    // Covers start_failed and any state not named above. The input is kept, so that a retry
    // repeats this request and does not create a second one.
    default:
        setState(PlanTaskOpeningState::failed(result->startError ? result->startError->message : std::nullopt));
        pendingStartNextInput_ = input;
        if (scheduleRetry)
            startSuccessorRetryTask(&PlanHomeSuccessor::runSuccessorRetries);
        return std::nullopt;
    }
}

std::optional<SubjectPlanTask> PlanHomeSuccessor::waitForSuccessor(const PlanTaskStartResult& result,
                                                                   const StartNextPlanTaskInput& input, bool scheduleRetry)
{
    // A key of blanks alone trims to empty and is refused like a missing one. Without a key a
    // resend could start a second task, so this path stores no input and schedules no retry.
    const QString key = input.clientRequestId ? text::trimmed(*input.clientRequestId) : QString();
    if (key.isEmpty()) {
        setPublished(*this, successorLaunchState_, std::optional(PlanTaskOpeningState::failed(QStringLiteral("The start request is missing its idempotency key."))));
        return std::nullopt;
    }
    PlannerLaunchContinuation continuation;
    continuation.setId = home_.setId();
    // The completion receipt itself is preferred; the handoff receipt only refers to one. With
    // neither, the continuation goes without a receipt id.
    if (result.completionReceipt)
        continuation.completionReceiptId = result.completionReceipt->id;
    else if (result.handoffReceipt)
        continuation.completionReceiptId = result.handoffReceipt->completionReceiptId;
    continuation.clientRequestId = key;
    continuation.intent = PlannerCompletionSuccessorIntent::next;
    // Here the receipt's generation comes first, since the wait belongs to that completion; the
    // reply's snapshot and the shown plan are fallbacks.
    continuation.observedProgressResetGeneration =
        planlaunch::firstPresent({result.completionReceipt ? result.completionReceipt->progressResetGeneration : std::nullopt,
                      result.snapshot ? result.snapshot->progressResetGeneration : std::nullopt,
                      home_.snapshot() ? home_.snapshot()->progressResetGeneration : std::nullopt});
    // Has to be set before the retry task is started below, because each attempt reads it and
    // sends nothing when it is empty.
    pendingStartNextInput_ = input;
    const bool queued = result.launchState && result.launchState->value == PlanTaskLaunchStateCase::queued;
    setPublished(*this, successorLaunchState_, std::optional(queued ? PlanTaskOpeningState::queued(continuation) : PlanTaskOpeningState::preparing(continuation)));
    if (scheduleRetry)
        startSuccessorRetryTask(&PlanHomeSuccessor::runSuccessorRetries);
    return std::nullopt;
}

// Cancelling before spawning keeps at most one retry task alive, so two loops cannot send the same
// pending input side by side.
void PlanHomeSuccessor::startSuccessorRetryTask(std::function<void(const FlowContext&)> body)
{
    successorRetryTask_.cancel();
    successorRetryTask_ = home_.spawn([context = home_.flowContext(this), body] { body(context); });
}

// Makes up to four attempts. The waits before them are 1, 2, 4 and 8 seconds, so they fall at
// about 1, 3, 7 and 15 seconds, plus the time the requests take.
void PlanHomeSuccessor::runSuccessorRetries(const FlowContext& context)
{
    static constexpr std::chrono::seconds waits[] = {1s, 2s, 4s, 8s};
    context.clock->sleep(waits[0]);
    for (int attempt = 1;; ++attempt) {
        const bool pending = onPart(context, [](PlanHomeSuccessor& successor) { return successor.pendingStartNextInput_.has_value(); });
        if (pending)
            startNextAfterQuiz(context, false);
        // Ready and None are final and end the loop. Queued, preparing and failed are not, so a
        // failed start is tried again as long as attempts remain.
        const bool settled = onPart(context, [](PlanHomeSuccessor& successor) {
            const auto& state = successor.successorLaunchState_;
            return state && (std::holds_alternative<PlanTaskOpeningState::Ready>(state->value)
                             || std::holds_alternative<PlanTaskOpeningState::None>(state->value));
        });
        // Attempt n is followed by waits[n]. Leaving at attempt 4 keeps the index within the four
        // entries.
        if (settled || attempt == 4)
            return;
        context.clock->sleep(waits[attempt]);
    }
}

// Sends whatever input is pending; with none it ends without a request. The caller chooses through
// scheduleRetry whether a reply that still waits starts the timed loop.
void PlanHomeSuccessor::startNextAfterQuiz(const FlowContext& context, bool scheduleRetry)
{
    const auto input = onPart(context, [](PlanHomeSuccessor& successor) { return successor.pendingStartNextInput_; });
    if (!input)
        return;
    std::optional<PlanTaskStartResult> result;
    try {
        result = context.repository->startNextTask(context.setId, *input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        // The pending input is left in place, so the next attempt repeats the request with the
        // same id.
        onPart(context, [error, input](PlanHomeSuccessor& successor) { successor.successorSendFailed(error, *input); });
        return;
    }
    // Plan and launch state are updated in one visit to the object, the plan first, so nothing can
    // run between the two and see a new state beside the old plan.
    const auto task = onPart(context, [result, input, scheduleRetry](PlanHomeSuccessor& successor) {
        if (result)
            successor.home_.applySnapshot(result->snapshot, false);
        return successor.applySuccessorStart(result, *input, scheduleRetry);
    });
    // A successor the plan refuses to start is not opened: the learner asked for a completion, not
    // for its refusal, and the plan lists it as it is.
    if (task && !planTaskStartRefusal(context.repository.get(), *task))
        onPart(context, [task](PlanHomeSuccessor& successor) { successor.home_.handleTaskLaunchOutcome(*task, std::nullopt); });
}

void PlanHomeSuccessor::successorSendFailed(const std::exception_ptr& error, const StartNextPlanTaskInput& input)
{
    // The state carries the text made from the error itself, while the toast shows a general one.
    setPublished(*this, successorLaunchState_, std::optional(PlanTaskOpeningState::failed(FeatureLog::userMessage(error))));
    const QString message = planTr("The next task could not start yet. Try again.");
    home_.showToast(message);
    // The report is filed under the place the request came from; a missing or different client
    // source counts as the plan home.
    const QString feature = input.clientSource == QStringLiteral("iosQuizCompletionNavigation")
        ? QStringLiteral("quiz-complete.open-next-task")
        : QStringLiteral("plan-home.open-next-task");
    QMap<QString, QString> extra;
    if (input.clientSource)
        extra.insert(QStringLiteral("clientSource"), *input.clientSource);
    if (input.clientRequestId)
        extra.insert(QStringLiteral("clientRequestId"), *input.clientRequestId);
    ClientFailureReport::report(feature, planlaunch::route, error, message, home_.setId(), std::nullopt, std::nullopt, extra,
                                input.clientRequestId);
}

void PlanHomeSuccessor::retrySuccessorLaunch()
{
    // Tries at once, without the loop's first wait, and takes the place of a retry task already
    // running. If the reply still has to wait, the timed loop takes over from this task.
    startSuccessorRetryTask([](const FlowContext& context) { startNextAfterQuiz(context, true); });
}

void PlanHomeSuccessor::openNextTaskAfterReset(const StartNextPlanTaskInput& input,
                                               std::optional<qint64> observedProgressResetGeneration)
{
    const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot();
    // Compared only when both generations are known. Observed 3 with 4 on screen means the plan
    // was reset in between, so nothing is sent; if either is missing, the request goes ahead.
    if (observedProgressResetGeneration && shown && shown->progressResetGeneration
        && *shown->progressResetGeneration != *observedProgressResetGeneration) {
        home_.showToast(planTr("Your plan was reset. Open the next task from the current plan."));
        return;
    }
    pendingStartNextInput_ = input;
    retrySuccessorLaunch();
}

void PlanHomeSuccessor::startSuccessorFlow(const FlowContext& context)
{
    // Made once here and stored before the send, since startNextAfterQuiz takes its input from the
    // pending field and not from its caller. The first attempt runs within the calling flow; just
    // the later ones belong to the retry task.
    const StartNextPlanTaskInput successor =
        newStartNextInput(context, QStringLiteral("ios-successor-"), QStringLiteral("iosPlanHomeSuccessor"));
    onPart(context, [successor](PlanHomeSuccessor& part) { part.pendingStartNextInput_ = successor; });
    startNextAfterQuiz(context, true);
}

} // namespace sorvel

#include "moc_PlanHomeSuccessor.cpp"
