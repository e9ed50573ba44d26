/*
 * Turns taps on the plan screen into model changes and server calls. Public methods run on the
 * model, and the longer ones spawn a flow that works from a FlowContext and goes back through
 * onModel whenever it touches model state. Replies pass through an accept or apply step that first
 * takes over the returned snapshot; a task that may be opened then goes to
 * handleTaskLaunchOutcome. Start-next requests that are not ready yet live on in
 * pendingStartNextInput_ and successorLaunchState_, which the retry loop reads between waits.
 * Progress reset generations tie these paths together: a task stamped with another generation than
 * the shown plan is refused instead of opened.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanQuizLaunchPolicy.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/PlanSnapshotCache.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <chrono>

// Opening, starting, completing and skipping tasks: the one open step, the toast, the launch of a
// tapped task, start-next with the successor's retries, optimistic completion and skip, and the
// progress reset.
namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto toastLifetime = 4s;
const QString route = QStringLiteral("PlanHomeView");

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

QString resetReopenMessage() { return planTr("Your plan was reset. Reopen the current task from the refreshed plan."); }

// The three check kinds count as quizzes whatever their launcher says; another kind counts only if
// its launcher is generate_quiz. launchTask uses this to skip the server start for such tasks.
bool isQuizLike(const SubjectPlanTask& task)
{
    switch (task.kind.value) {
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check: return true;
    default: return task.launcher && task.launcher->kind == QStringLiteral("generate_quiz");
    }
}

bool opensReader(const SubjectPlanTask& task)
{
    // A reading task without a primary file hash has nothing for the reader to show, so it falls
    // through to the launcher handling instead.
    return task.kind.value == PlanTaskKindCase::read_section && task.primaryFileHash().has_value();
}

// The case name, or unknown("raw") for a value outside the vocabulary.
template <class E>
QString caseName(const RawEnum<E>& value)
{
    // Keeps the raw text for the fallback case, so a status or launch state this build does not
    // know can still be read in the log.
    if (value.value == sorvelEnumFallback(E{}))
        return QStringLiteral("unknown(\"%1\")").arg(value.raw);
    return toRaw(value.value);
}

// Rethrows the stored exception just to recover its type. Something not derived from
// std::exception gives empty fields, and the callers then add their own ids to the map.
FeatureLog::Fields errorFieldsOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return FeatureLog::errorFields(failure);
    } catch (...) {
        return {};
    }
}

// The order of the list is the order of preference. A present 0 wins over later values, because
// presence is tested and not the number: {nullopt, 0, 3} gives 0.
std::optional<qint64> firstPresent(std::initializer_list<std::optional<qint64>> values)
{
    for (const auto& value : values)
        if (value)
            return value;
    return std::nullopt;
}

} // namespace

// ---- toast and the open step ----

void PlanHomeViewModel::showToast(const QString& text)
{
    assign(excerptToast_, std::optional<QString>(text), &PlanHomeViewModel::excerptToastChanged);
    // The old timer has to go before a new one starts. With a toast at 0 s and another at 3 s, the
    // first timer would otherwise clear the second toast at 4 s instead of letting it stay until 7
    // s.
    excerptToastDismissTask_.cancel();
    excerptToastDismissTask_ = spawn([context = flowContext()] {
        context.clock->sleep(toastLifetime);
        onModel(context.model, [](PlanHomeViewModel& model) {
            model.assign(model.excerptToast_, std::optional<QString>(), &PlanHomeViewModel::excerptToastChanged);
        });
    });
}

QString PlanHomeViewModel::noTaskMessage() const
{
    // A paused budget is checked first, since an empty day then means the time went to other
    // subjects and not that the work is done.
    if (snapshot_ && snapshot_->today.budgetPaused) {
        if (budgetPausedSubjects_)
            return planTr("Today your study time goes to %1.").arg(*budgetPausedSubjects_);
        return planTr("Today your study time goes to your other subjects.");
    }
    return planTr("You're done for today.");
}

// Last stop for a task that may be opened. It checks the reset generation, then tries the reader,
// the quiz, a task with no launcher and finally a plain tab, in that order. It runs on the model
// and makes no server call.
void PlanHomeViewModel::handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt)
{
    if (snapshot_) {
        // A missing generation counts as 0 on both sides, so a task without one still matches a
        // plan that was never given one, but not a plan at generation 2. With no snapshot there is
        // nothing to compare and the launch goes on.
        const qint64 current = snapshot_->progressResetGeneration.value_or(0);
        const qint64 observed = task.observedProgressResetGeneration.value_or(0);
        if (current != observed) {
            FeatureLog::warn(QStringLiteral("plan.home.launch.reset_generation_mismatch"),
                             {{QStringLiteral("setId"), setId_},
                              {QStringLiteral("taskId"), task.id},
                              {QStringLiteral("taskGeneration"), QString::number(observed)},
                              {QStringLiteral("currentGeneration"), QString::number(current)}});
            showToast(resetReopenMessage());
            return;
        }
    }
    if (opensReader(task)) {
        assign(readingTask_, std::optional<SubjectPlanTask>(task), &PlanHomeViewModel::readingTaskChanged);
        return;
    }
    const auto& launcher = task.launcher;
    const QString kind = launcher ? launcher->kind : QString();
    const std::optional<QString> fileHash = launcher ? launcher->fileHash : std::nullopt;
    std::optional<qint64> page;
    // Shifts the launcher's page up by one and keeps it at 1 or more: 0 becomes 1, 4 becomes 5 and
    // -3 becomes 1. No page in the launcher stays no page.
    if (launcher && launcher->page)
        page = std::max<qint64>(1, *launcher->page + 1);
    if (kind == QStringLiteral("generate_quiz")) {
        showToast(planTr("Quiz is being prepared \u2014 we'll open it as soon as it's ready."));
        // Unlike the plain tab call below, this one also carries a launch request holding the
        // whole task and the tap time.
        if (onOpenTab_)
            onOpenTab_(kind, fileHash, page, std::nullopt, task.id, std::nullopt, task.observedProgressResetGeneration,
                       PlanQuizLaunchRequest{task, tappedAt});
        return;
    }
    // A null launcher gave an empty kind above, so it skips the quiz branch and ends here with a
    // notice.
    if (!launcher) {
        showToast(planTr("Your plan advanced \u2014 open the next task from the plan list."));
        return;
    }
    if (onOpenTab_)
        onOpenTab_(kind, fileHash, page, std::nullopt, task.id, std::nullopt, task.observedProgressResetGeneration,
                   std::nullopt);
}

void PlanHomeViewModel::clearReadingTask()
{
    assign(readingTask_, std::optional<SubjectPlanTask>(), &PlanHomeViewModel::readingTaskChanged);
}

// ---- launching a task ----

bool PlanHomeViewModel::isLaunchingTask(const QString& taskId) const
{
    // Trims in the same way as the key launchTask inserts; otherwise an id with stray spaces would
    // not be found.
    return launchingTaskIds_.contains(text::trimmed(taskId));
}

void PlanHomeViewModel::launchTask(const QString& taskId, const std::optional<SubjectPlanTask>& task,
                                   std::optional<qint64> observedProgressResetGeneration,
                                   const std::optional<QDateTime>& tappedAt)
{
    if (task) {
        if (task->status.value == PlanTaskStatusCase::todo && opensReader(*task)) {
            assign(readingTask_, task, &PlanHomeViewModel::readingTaskChanged);
            return;
        }
        if (PlanQuizLaunchPolicy::decide(*task, taskId)) {
            handleTaskLaunchOutcome(*task, tappedAt);
            return;
        }
    }
    // A second tap while the first launch still runs joins it rather than starting the task twice.
    const QString launchKey = text::trimmed(taskId);
    if (launchingTaskIds_.contains(launchKey))
        return;
    // The key stays in the set until release() runs in the flow below. An early return added there
    // has to call release() as well, or later taps on this task stop at the check above.
    launchingTaskIds_.insert(launchKey);

    std::optional<SubjectPlanTask> candidate;
    if (task && task->status.value == PlanTaskStatusCase::todo) {
        candidate = task;
    } else if (snapshot_) {
        for (const SubjectPlanTask& shown : snapshot_->tasks) {
            if (shown.matchesTaskId(taskId) && shown.status.value == PlanTaskStatusCase::todo) {
                candidate = shown;
                break;
            }
        }
    }
    spawn([context = flowContext(), taskId, candidate, observedProgressResetGeneration, tappedAt, launchKey] {
        const auto release = [&context, launchKey] {
            onModel(context.model, [launchKey](PlanHomeViewModel& model) { model.launchingTaskIds_.remove(launchKey); });
        };
        std::optional<PlanSnapshotReadResult> refreshed;
        try {
            // Refreshes before starting, because the tapped row may already be done or gone on the
            // server. A failure is only logged, and the tap carries on with the candidate.
            refreshed = context.repository->fetchPlanWithBarrier(context.setId, false);
        } catch (...) {
            const auto error = std::current_exception();
            checkCancellation();
            onModel(context.model, [error, taskId](PlanHomeViewModel& model) {
                FeatureLog::Fields fields = errorFieldsOf(error);
                fields.insert(QStringLiteral("setId"), model.setId_);
                fields.insert(QStringLiteral("tappedTaskId"), taskId);
                FeatureLog::warn(QStringLiteral("plan.home.launch.refresh_failed"), fields);
            });
        }
        std::optional<SubjectPlanTask> chosen = candidate;
        if (refreshed && refreshed->snapshot) {
            // Applying the plan and looking up the task happen in one model step, and both results
            // come back together, so the flow need not read the plan again afterwards.
            const auto [outcome, found] =
                onModel(context.model, [snapshot = *refreshed->snapshot, taskId](PlanHomeViewModel& model) {
                    std::optional<SubjectPlanTask> refreshedTask;
                    const RefreshedTask outcome = model.takeRefreshedPlan(taskId, snapshot, refreshedTask);
                    return std::make_pair(outcome, refreshedTask);
                });
            // The tapped task is finished or no longer in the plan, so the server is asked for the
            // next one. The source text records which of the two it was.
            if (outcome != RefreshedTask::todo) {
                const QString source = outcome == RefreshedTask::advanced ? QStringLiteral("iosPlanHomeAdvancedTask")
                                                                          : QStringLiteral("iosPlanHomeMissingTask");
                if (const auto next = startNextTaskFlow(context, source))
                    onModel(context.model, [next](PlanHomeViewModel& model) { model.handleTaskLaunchOutcome(*next, std::nullopt); });
                release();
                return;
            }
            // The refreshed copy replaces the candidate, so the launch uses the server's current
            // launcher and generation.
            chosen = found;
        }
        if (!chosen) {
            onModel(context.model, [](PlanHomeViewModel& model) { model.showToast(model.noTaskMessage()); });
        } else {
            // The generation seen at the tap overrides the one on the refreshed task. A quiz
            // tapped at generation 1 while the refresh brought 2 is then met with the reset notice
            // in handleTaskLaunchOutcome instead of opening.
            if (observedProgressResetGeneration)
                chosen->observedProgressResetGeneration = observedProgressResetGeneration;
            if (isQuizLike(*chosen)) {
                onModel(context.model,
                        [chosen, tappedAt](PlanHomeViewModel& model) { model.handleTaskLaunchOutcome(*chosen, tappedAt); });
            } else if (const auto started = startTaskOnServer(context, *chosen)) {
                onModel(context.model,
                        [started, tappedAt](PlanHomeViewModel& model) { model.handleTaskLaunchOutcome(*started, tappedAt); });
            }
        }
        release();
    });
}

PlanHomeViewModel::RefreshedTask PlanHomeViewModel::takeRefreshedPlan(const QString& taskId,
                                                                      const SubjectPlanSnapshot& refreshed,
                                                                      std::optional<SubjectPlanTask>& candidate)
{
    // Must come before the search, which reads snapshot_, the plan as it stands after applying,
    // and not the refreshed argument.
    applySnapshot(refreshed, false);
    if (snapshot_) {
        for (const SubjectPlanTask& task : snapshot_->tasks) {
            if (!task.matchesTaskId(taskId))
                continue;
            if (task.status.value == PlanTaskStatusCase::todo) {
                candidate = task;
                return RefreshedTask::todo;
            }
            FeatureLog::info(QStringLiteral("plan.home.launch.advanced"),
                             {{QStringLiteral("setId"), setId_},
                              {QStringLiteral("tappedTaskId"), taskId},
                              {QStringLiteral("tappedTaskIdSpace"), planTaskIdShape(taskId)},
                              {QStringLiteral("refreshedStatus"), caseName(task.status)}});
            return RefreshedTask::advanced;
        }
    }
    // Nothing matched. The log gets the distinct id shapes in the plan, and whether the looser
    // planTaskIdsMatch would have found the task, which helps tell a truly absent task from one
    // listed under another form of id.
    QStringList shapes;
    bool looseMatch = false;
    const QList<SubjectPlanTask> shown = snapshot_ ? snapshot_->tasks : QList<SubjectPlanTask>();
    for (const SubjectPlanTask& task : shown) {
        const QString shape = planTaskIdShape(task.id);
        if (!shapes.contains(shape))
            shapes.append(shape);
        looseMatch = looseMatch || planTaskIdsMatch(task.id, taskId);
    }
    // Sorted so that the same set of shapes gives the same log text whatever the task order.
    shapes.sort();
    FeatureLog::warn(QStringLiteral("plan.home.launch.missing_task"),
                     {{QStringLiteral("setId"), setId_},
                      {QStringLiteral("tappedTaskId"), taskId},
                      {QStringLiteral("tappedTaskIdSpace"), planTaskIdShape(taskId)},
                      {QStringLiteral("snapshotTaskCount"), QString::number(shown.size())},
                      {QStringLiteral("snapshotIdSpaces"), shapes.join(u',')},
                      {QStringLiteral("looseMatchInSnapshot"), looseMatch ? QStringLiteral("true") : QStringLiteral("false")}});
    return RefreshedTask::missing;
}

// Gives a new id on every call, so a request that is to be repeated must keep its input and not
// build another one.
QString PlanHomeViewModel::newRequestId(const FlowContext& context, const QString& prefix)
{
    return prefix + randomUuidText(*context.random).toLower();
}

// Starts one given task and returns it ready to open, or nothing once the learner has been told
// why. It does not open the task itself; the caller passes the result to handleTaskLaunchOutcome.
std::optional<SubjectPlanTask> PlanHomeViewModel::startTaskOnServer(const FlowContext& context, const SubjectPlanTask& task)
{
    StartPlanTaskInput input;
    input.clientStartedAt = formatInternetDateTime(context.clock->now());
    input.clientSource = QStringLiteral("iosPlanHomeTaskLaunch");
    input.clientRequestId = newRequestId(context, QStringLiteral("ios-plan-task-start-"));
    input.observedProgressResetGeneration = task.observedProgressResetGeneration;
    std::optional<PlanTaskStartResult> result;
    try {
        result = context.repository->startTask(context.setId, task.id, input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        onModel(context.model, [error, taskId = task.id](PlanHomeViewModel& model) {
            const QString message = FeatureLog::userMessage(error);
            model.showToast(message);
            ClientFailureReport::report(QStringLiteral("plan-home.open-task"), route, error, message, model.setId_, taskId);
        });
        return std::nullopt;
    }
    // An empty reply becomes a default result, so acceptTaskStart judges it by the same rules as a
    // real one.
    return onModel(context.model, [task, started = result.value_or(PlanTaskStartResult{})](PlanHomeViewModel& model) {
        return model.acceptTaskStart(task, started);
    });
}

std::optional<SubjectPlanTask> PlanHomeViewModel::acceptTaskStart(const SubjectPlanTask& task, const PlanTaskStartResult& result)
{
    // Applied before the launch state is looked at, so the shown plan follows the server even when
    // the start is refused.
    applySnapshot(result.snapshot, false);
    // A reply without a launch state is read as started; the id check further down still applies
    // to it.
    const auto state = result.launchState ? result.launchState->value : PlanTaskLaunchStateCase::started;
    switch (state) {
    case PlanTaskLaunchStateCase::started: break;
    case PlanTaskLaunchStateCase::queued:
    case PlanTaskLaunchStateCase::preparing:
    case PlanTaskLaunchStateCase::requires_artifact:
        showToast(planTr("This task is still preparing. Try it again in a moment."));
        return std::nullopt;
    case PlanTaskLaunchStateCase::start_failed:
        if (result.startError && result.startError->message)
            showToast(*result.startError->message);
        else
            showToast(planTr("This task couldn't start."));
        return std::nullopt;
    // Covers every remaining state, including values outside the known vocabulary, so an unknown
    // answer does not open anything.
    default:
        showToast(planTr("This task is no longer current. Refresh the plan and try again."));
        return std::nullopt;
    }
    std::optional<SubjectPlanTask> opened = result.task ? result.task : result.nextTask;
    // The learner asked for this task, so a reply naming another one is refused, even if it came
    // as nextTask. Start-next has no such check, because there the server chooses.
    if (!opened || !opened->matchesTaskId(task.id)) {
        showToast(planTr("The server couldn't confirm this exact task."));
        return std::nullopt;
    }
    // Stamps the task with the generation that came with the reply; the one it was tapped under is
    // the last resort. With 3 in the reply's snapshot and 2 on the tapped task the result is 3, so
    // handleTaskLaunchOutcome does not take the task for one from before a reset.
    opened->observedProgressResetGeneration =
        firstPresent({result.snapshot ? result.snapshot->progressResetGeneration : std::nullopt,
                      result.plan ? result.plan->progressResetGeneration : std::nullopt,
                      task.observedProgressResetGeneration});
    return opened;
}

// ---- start-next and the successor ----

StartNextPlanTaskInput PlanHomeViewModel::newStartNextInput(const FlowContext& context, const QString& prefix,
                                                            const QString& clientSource)
{
    StartNextPlanTaskInput input;
    input.clientStartedAt = formatInternetDateTime(context.clock->now());
    input.clientSource = clientSource;
    input.clientRequestId = newRequestId(context, prefix);
    return input;
}

// Sends a single start-next request and hands the reply to acceptStartNext. A request that throws
// ends here with a toast and a report and leaves no pending input behind, so it is not retried by
// this path.
std::optional<SubjectPlanTask> PlanHomeViewModel::startNextTaskFlow(const FlowContext& context, const QString& clientSource)
{
    const StartNextPlanTaskInput input = newStartNextInput(context, QStringLiteral("ios-plan-start-next-"), clientSource);
    std::optional<PlanTaskStartResult> result;
    try {
        result = context.repository->startNextTask(context.setId, input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        onModel(context.model, [error, clientSource](PlanHomeViewModel& model) {
            FeatureLog::Fields fields = errorFieldsOf(error);
            fields.insert(QStringLiteral("setId"), model.setId_);
            fields.insert(QStringLiteral("clientSource"), clientSource);
            FeatureLog::error(QStringLiteral("plan.home.start_next.failed"), fields);
            const QString message = planTr("Couldn't start the next task.");
            model.showToast(message);
            ClientFailureReport::report(QStringLiteral("plan-home.open-task"), route, error, message, model.setId_,
                                        std::nullopt, std::nullopt, QMap<QString, QString>{{QStringLiteral("clientSource"), clientSource}});
        });
        return std::nullopt;
    }
    return onModel(context.model, [result, input](PlanHomeViewModel& model) { return model.acceptStartNext(result, input); });
}

// Adds the messages for a start-next the learner asked for; applySuccessorStart decides what
// happens. The snapshot goes first, because that method falls back on snapshot_ for the
// generation.
std::optional<SubjectPlanTask> PlanHomeViewModel::acceptStartNext(const std::optional<PlanTaskStartResult>& result,
                                                                  const StartNextPlanTaskInput& input)
{
    if (result)
        applySnapshot(result->snapshot, false);
    const std::optional<SubjectPlanTask> toOpen = result ? result->taskToOpen() : std::nullopt;
    FeatureLog::info(QStringLiteral("plan.home.start_next.result"),
                     {{QStringLiteral("setId"), setId_},
                      {QStringLiteral("clientSource"), input.clientSource.value_or(QString())},
                      {QStringLiteral("launchState"),
                       result && result->launchState ? caseName(*result->launchState) : QStringLiteral("nil")},
                      {QStringLiteral("taskId"), toOpen ? toOpen->id : QStringLiteral("nil")},
                      {QStringLiteral("taskIdSpace"), planTaskIdShape(toOpen ? std::optional(toOpen->id) : std::nullopt)}});
    if (const auto task = applySuccessorStart(result, input, true)) {
        // Opening the task may show a toast of its own, as for a quiz, and that one then replaces
        // this text.
        showToast(planTr("Your plan advanced. Opening the current next task."));
        return task;
    }
    // A reported reset keeps its own notice: the learner must reopen from the refreshed plan.
    if (result && result->progressResetInvalidated == true)
        return std::nullopt;
    // An empty state equals none of the cases below, so a missing reply or launch state ends in
    // the no-task message. The value requires_artifact gets this far only when no task came with
    // it.
    const auto state = result && result->launchState ? std::optional(result->launchState->value) : std::nullopt;
    if (state == PlanTaskLaunchStateCase::queued || state == PlanTaskLaunchStateCase::preparing
        || state == PlanTaskLaunchStateCase::requires_artifact)
        showToast(planTr("Your next quiz is preparing. We'll keep checking."));
    else if (state == PlanTaskLaunchStateCase::start_failed)
        showToast(planTr("Your plan advanced, but the next task couldn't start. Return to the plan."));
    else
        showToast(noTaskMessage());
    return std::nullopt;
}

void PlanHomeViewModel::startNextTask(const QString& clientSource)
{
    spawn([context = flowContext(), clientSource] {
        if (const auto task = startNextTaskFlow(context, clientSource))
            onModel(context.model, [task](PlanHomeViewModel& model) { model.handleTaskLaunchOutcome(*task, std::nullopt); });
    });
}

void PlanHomeViewModel::continueAfterReading()
{
    // Cleared before the request goes out, because the next task may be a reading task too and
    // will then set readingTask_ again.
    clearReadingTask();
    startNextTask(QStringLiteral("iosPdfReadingHandoff"));
}

// Turns a start-next reply into successorLaunchState_ and keeps pendingStartNextInput_ in step
// with it. It returns a task only in the ready state. The retry loop passes false for
// scheduleRetry, since starting a retry task cancels the one before it, which would be the loop
// itself.
std::optional<SubjectPlanTask> PlanHomeViewModel::applySuccessorStart(const std::optional<PlanTaskStartResult>& result,
                                                                      const StartNextPlanTaskInput& input, bool scheduleRetry)
{
    const auto setState = [this](std::optional<PlanTaskOpeningState> state) {
        assign(successorLaunchState_, std::move(state), &PlanHomeViewModel::successorLaunchStateChanged);
    };
    if (!result) {
        setState(PlanTaskOpeningState::none());
        pendingStartNextInput_.reset();
        return std::nullopt;
    }
    if (result->progressResetInvalidated == true) {
        // Empties the state instead of setting none, and drops the pending input so that no later
        // attempt resends a request made before the reset.
        setState(std::nullopt);
        pendingStartNextInput_.reset();
        showToast(resetReopenMessage());
        return std::nullopt;
    }
    const auto state = result->launchState ? result->launchState->value : PlanTaskLaunchStateCase::started;
    switch (state) {
    case PlanTaskLaunchStateCase::started:
    // Unlike in acceptTaskStart, requires_artifact opens here as long as the reply names a task.
    // With no task, both states are treated as still being prepared.
    case PlanTaskLaunchStateCase::requires_artifact: {
        std::optional<SubjectPlanTask> opened = result->task ? result->task : result->nextTask;
        if (!opened)
            return waitForSuccessor(*result, input, scheduleRetry);
        // No tapped task exists to fall back on, so the shown plan's generation is the last
        // choice.
        opened->observedProgressResetGeneration =
            firstPresent({result->snapshot ? result->snapshot->progressResetGeneration : std::nullopt,
                          result->plan ? result->plan->progressResetGeneration : std::nullopt,
                          snapshot_ ? snapshot_->progressResetGeneration : std::nullopt});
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
    // Takes in start_failed and unknown states. The input is kept, which lets the retry loop or
    // retrySuccessorLaunch send the same request again.
    default:
        setState(PlanTaskOpeningState::failed(result->startError ? result->startError->message : std::nullopt));
        pendingStartNextInput_ = input;
        if (scheduleRetry)
            startSuccessorRetryTask(&PlanHomeViewModel::runSuccessorRetries);
        return std::nullopt;
    }
}

// Records that the successor is not ready yet and keeps the input for resending. It returns
// nothing in all cases; the value lets applySuccessorStart return the call directly.
std::optional<SubjectPlanTask> PlanHomeViewModel::waitForSuccessor(const PlanTaskStartResult& result,
                                                                   const StartNextPlanTaskInput& input, bool scheduleRetry)
{
    const QString key = input.clientRequestId ? text::trimmed(*input.clientRequestId) : QString();
    // Without a key, repeated sends could not be recognised as one request, so a blank id ends in
    // the failed state and schedules no retry.
    if (key.isEmpty()) {
        assign(successorLaunchState_,
               std::optional(PlanTaskOpeningState::failed(QStringLiteral("The start request is missing its idempotency key."))),
               &PlanHomeViewModel::successorLaunchStateChanged);
        return std::nullopt;
    }
    PlannerLaunchContinuation continuation;
    continuation.setId = setId_;
    // The completion receipt itself comes first, then the id noted in the handoff receipt. With
    // neither, the field is left as constructed.
    if (result.completionReceipt)
        continuation.completionReceiptId = result.completionReceipt->id;
    else if (result.handoffReceipt)
        continuation.completionReceiptId = result.handoffReceipt->completionReceiptId;
    continuation.clientRequestId = key;
    continuation.intent = PlannerCompletionSuccessorIntent::next;
    continuation.observedProgressResetGeneration =
        firstPresent({result.completionReceipt ? result.completionReceipt->progressResetGeneration : std::nullopt,
                      result.snapshot ? result.snapshot->progressResetGeneration : std::nullopt,
                      snapshot_ ? snapshot_->progressResetGeneration : std::nullopt});
    pendingStartNextInput_ = input;
    // Only an explicit queued is shown as queued. A missing state, or started without a task,
    // shows as preparing.
    const bool queued = result.launchState && result.launchState->value == PlanTaskLaunchStateCase::queued;
    assign(successorLaunchState_,
           std::optional(queued ? PlanTaskOpeningState::queued(continuation) : PlanTaskOpeningState::preparing(continuation)),
           &PlanHomeViewModel::successorLaunchStateChanged);
    if (scheduleRetry)
        startSuccessorRetryTask(&PlanHomeViewModel::runSuccessorRetries);
    return std::nullopt;
}

void PlanHomeViewModel::startSuccessorRetryTask(std::function<void(const FlowContext&)> body)
{
    // Keeps at most one retry task current, so that two loops do not send the same pending input
    // side by side.
    successorRetryTask_.cancel();
    successorRetryTask_ = spawn([context = flowContext(), body] { body(context); });
}

void PlanHomeViewModel::runSuccessorRetries(const FlowContext& context)
{
    // The waits add up, so the attempts fall at about 1, 3, 7 and 15 seconds after the start, plus
    // the time the requests take.
    static constexpr std::chrono::seconds waits[] = {1s, 2s, 4s, 8s};
    context.clock->sleep(waits[0]);
    for (int attempt = 1;; ++attempt) {
        // Read anew on each round, because a reset or another reply may have cleared the input
        // during the wait.
        const bool pending = onModel(context.model, [](PlanHomeViewModel& model) { return model.pendingStartNextInput_.has_value(); });
        if (pending)
            startNextAfterQuiz(context, false);
        // Ready and none end the loop. Failed, queued and preparing do not, so a failed attempt is
        // followed by the next one.
        const bool settled = onModel(context.model, [](PlanHomeViewModel& model) {
            const auto& state = model.successorLaunchState_;
            return state && (std::holds_alternative<PlanTaskOpeningState::Ready>(state->value)
                             || std::holds_alternative<PlanTaskOpeningState::None>(state->value));
        });
        // The attempt check also guards the array: after attempt 3 the wait is waits[3], the last
        // element, and attempt 4 returns before waits[4] would be read.
        if (settled || attempt == 4)
            return;
        context.clock->sleep(waits[attempt]);
    }
}

// Sends whatever start-next input is pending and opens the task if one is ready. The input must be
// stored before the call, because an empty one makes it return without a request.
void PlanHomeViewModel::startNextAfterQuiz(const FlowContext& context, bool scheduleRetry)
{
    const auto input = onModel(context.model, [](PlanHomeViewModel& model) { return model.pendingStartNextInput_; });
    if (!input)
        return;
    std::optional<PlanTaskStartResult> result;
    try {
        // The stored input goes out unchanged, with the same clientRequestId on each attempt, so
        // repeats carry one idempotency key.
        result = context.repository->startNextTask(context.setId, *input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        // The pending input is left in place, so a later attempt can still send it.
        onModel(context.model, [error, input](PlanHomeViewModel& model) { model.successorSendFailed(error, *input); });
        return;
    }
    const auto task = onModel(context.model, [result, input, scheduleRetry](PlanHomeViewModel& model) {
        if (result)
            model.applySnapshot(result->snapshot, false);
        return model.applySuccessorStart(result, *input, scheduleRetry);
    });
    if (task)
        onModel(context.model, [task](PlanHomeViewModel& model) { model.handleTaskLaunchOutcome(*task, std::nullopt); });
}

void PlanHomeViewModel::successorSendFailed(const std::exception_ptr& error, const StartNextPlanTaskInput& input)
{
    // The state holds the message derived from the error, while the toast and the report use the
    // general text below.
    assign(successorLaunchState_, std::optional(PlanTaskOpeningState::failed(FeatureLog::userMessage(error))),
           &PlanHomeViewModel::successorLaunchStateChanged);
    const QString message = planTr("The next task could not start yet. Try again.");
    showToast(message);
    // Files the report under the screen the request came from. A source of iosPlanHomeSuccessor,
    // for example, is reported as plan-home.open-next-task.
    const QString feature = input.clientSource == QStringLiteral("iosQuizCompletionNavigation")
        ? QStringLiteral("quiz-complete.open-next-task")
        : QStringLiteral("plan-home.open-next-task");
    QMap<QString, QString> extra;
    if (input.clientSource)
        extra.insert(QStringLiteral("clientSource"), *input.clientSource);
    if (input.clientRequestId)
        extra.insert(QStringLiteral("clientRequestId"), *input.clientRequestId);
    ClientFailureReport::report(feature, route, error, message, setId_, std::nullopt, std::nullopt, extra,
                                input.clientRequestId);
}

void PlanHomeViewModel::retrySuccessorLaunch()
{
    // Sends at once, without the loop's first wait. Passing true lets a reply that is not ready
    // start the timed loop, which replaces this task when it has nothing left to do.
    startSuccessorRetryTask([](const FlowContext& context) { startNextAfterQuiz(context, true); });
}

void PlanHomeViewModel::openNextTaskAfterReset(const StartNextPlanTaskInput& input,
                                               std::optional<qint64> observedProgressResetGeneration)
{
    // Refuses only when both generations are known and differ: 1 against 2 stops here, while a
    // missing value on either side lets the request through. That is looser than
    // handleTaskLaunchOutcome, which reads missing as 0.
    if (observedProgressResetGeneration && snapshot_ && snapshot_->progressResetGeneration
        && *snapshot_->progressResetGeneration != *observedProgressResetGeneration) {
        showToast(planTr("Your plan was reset. Open the next task from the current plan."));
        return;
    }
    // Has to be set before the retry, which does nothing when no input is pending.
    pendingStartNextInput_ = input;
    retrySuccessorLaunch();
}

// ---- completion, skip and progress reset ----

void PlanHomeViewModel::writeOptimistically(const SubjectPlanTask& task, bool isSkip)
{
    const QString& id = task.id;
    completingTaskIds_.insert(id);
    emit completingTaskIdsChanged();
    // The copy must be taken before the local change at the end, or a rollback would restore the
    // changed plan. Without a plan, a leftover copy from an earlier write is removed.
    if (snapshot_)
        preCompletionSnapshotsByTaskId_.insert(id, *snapshot_);
    else
        preCompletionSnapshotsByTaskId_.remove(id);
    // The task's own generation comes first, then the plan's, then 0.
    const qint64 generation =
        task.observedProgressResetGeneration.value_or(snapshot_ ? snapshot_->progressResetGeneration.value_or(0) : 0);
    // One time value serves both the pending entry and the local completion, so the two agree.
    const QDateTime now = platform_.clock->now();
    if (isSkip)
        pendingOptimisticSkippedTaskGenerations_.insert(id, generation);
    else
        pendingOptimisticCompletedTaskGenerations_.insert(id, {generation, now});
    if (snapshot_)
        setSnapshot(isSkip ? snapshot_->applyingLocalSkip(id) : snapshot_->applyingLocalCompletion(id, now));
}

// Ends a write for success and failure alike. It drops the saved plan, so a rollback has to happen
// before it, and it lets the task be completed or skipped again.
void PlanHomeViewModel::finishWrite(const QString& taskId)
{
    if (completingTaskIds_.remove(taskId))
        emit completingTaskIdsChanged();
    preCompletionSnapshotsByTaskId_.remove(taskId);
}

// Returns true only when the server sent a completion receipt; that is the signal to start the
// successor.
bool PlanHomeViewModel::acceptCompletion(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result)
{
    // Removed first, so the snapshots below are applied with no completion still noted as pending
    // for this task.
    pendingOptimisticCompletedTaskGenerations_.remove(taskId);
    // After a reset the old plan must not stay on screen: it is replaced by the snapshot in the
    // reply, or cleared when there is none.
    if (result && result->progressResetInvalidated == true) {
        if (result->snapshot)
            applySnapshot(result->snapshot, false);
        else
            clearShownPlan();
        showToast(resetReopenMessage());
        return false;
    }
    if (result && result->completionReceipt) {
        applySnapshot(result->snapshot, false);
        return true;
    }
    // No receipt means the completion is not confirmed yet. The locally completed plan stays as it
    // is, and no successor is started.
    showToast(planTr("Saved \u2014 syncing when you're online."));
    return false;
}

// A skip needs no receipt and starts no successor. An empty reply leaves the locally skipped plan
// in place without a message.
void PlanHomeViewModel::acceptSkip(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result)
{
    pendingOptimisticSkippedTaskGenerations_.remove(taskId);
    if (result && result->progressResetInvalidated == true) {
        if (result->snapshot)
            applySnapshot(result->snapshot, false);
        else
            clearShownPlan();
        showToast(planTr("Your plan was reset. The old task was not changed."));
        return;
    }
    if (result)
        applySnapshot(result->snapshot, false);
}

// Shared by completing and skipping. The shown plan changes first, then the server is told, and
// the reply either confirms the change or rolls it back. Callers must check completingTaskIds_
// beforehand, as no check is made here.
void PlanHomeViewModel::sendOptimisticWrite(const SubjectPlanTask& task, bool isSkip)
{
    writeOptimistically(task, isSkip);
    CompletePlanTaskInput input;
    input.status = isSkip ? QStringLiteral("skipped") : QStringLiteral("done");
    input.observedProgressResetGeneration = task.observedProgressResetGeneration;
    spawn([context = flowContext(), taskId = task.id, input, isSkip] {
        std::optional<PlanTaskCompletionResult> result;
        try {
            result = context.repository->completeTaskWithReceipt(context.setId, taskId, input);
        } catch (...) {
            checkCancellation();
            // The pending entry goes before the rollback, so the restored plan is not left with a
            // change still noted as under way.
            onModel(context.model, [taskId, isSkip](PlanHomeViewModel& model) {
                if (isSkip)
                    model.pendingOptimisticSkippedTaskGenerations_.remove(taskId);
                else
                    model.pendingOptimisticCompletedTaskGenerations_.remove(taskId);
                model.rollbackOptimisticChange(taskId, isSkip);
            });
            // Runs while the task is still marked as being written, so another tap on it is
            // ignored until the refetch is over.
            refetchFlow(context);
            onModel(context.model, [taskId](PlanHomeViewModel& model) {
                model.showToast(planTr("Couldn't save \u2014 try again."));
                model.finishWrite(taskId);
            });
            return;
        }
        const bool startSuccessor = onModel(context.model, [taskId, result, isSkip](PlanHomeViewModel& model) {
            if (!isSkip)
                return model.acceptCompletion(taskId, result);
            model.acceptSkip(taskId, result);
            return false;
        });
        if (startSuccessor) {
            // Built once for this completion, so the first send and its retries share one request
            // id.
            const StartNextPlanTaskInput successor =
                newStartNextInput(context, QStringLiteral("ios-successor-"), QStringLiteral("iosPlanHomeSuccessor"));
            // Stored first, because startNextAfterQuiz takes its input from the model and not from
            // an argument.
            onModel(context.model, [successor](PlanHomeViewModel& model) { model.pendingStartNextInput_ = successor; });
            startNextAfterQuiz(context, true);
        }
        // Comes after the successor's first request, so the task stays marked until that request
        // has returned. Later retries run in a task of their own and do not hold it.
        onModel(context.model, [taskId](PlanHomeViewModel& model) { model.finishWrite(taskId); });
    });
}

void PlanHomeViewModel::completeTask(const SubjectPlanTask& task)
{
    if (completingTaskIds_.contains(task.id))
        return;
    // Only reading and reflection can be ticked off by hand; other kinds are refused before
    // anything changes locally.
    if (!task.isReadingOrReflection()) {
        showToast(planTr("Complete this task in its study flow."));
        return;
    }
    sendOptimisticWrite(task, false);
}

// Unlike completeTask, this accepts a task of any kind. One already being completed or skipped is
// ignored.
void PlanHomeViewModel::skipTask(const SubjectPlanTask& task)
{
    if (!completingTaskIds_.contains(task.id))
        sendOptimisticWrite(task, true);
}

} // namespace sorvel
