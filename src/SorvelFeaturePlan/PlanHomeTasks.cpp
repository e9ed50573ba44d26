/*
 * Carries a tap on a plan task through to something opened, and writes completions and skips into
 * the shown plan before the server has answered. A launch refreshes the plan, settles which task
 * is still to do, starts it on the server unless it is a quiz, and ends in one place that opens
 * the reader, publishes a refusal or asks the home for a tab. A completion or skip changes the
 * shown snapshot at once, keeps the earlier one, and is then confirmed or rolled back. The server
 * calls run in flows spawned by the home, which touch this object's state through onPart. Progress
 * reset generations run through both paths, so that work begun before a reset is not applied to
 * the plan after it.
 */
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Diagnostics/ClientFailureReport.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanQuizLaunchPolicy.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeaturePlan/PlanProjectionKey.h"
#include "SorvelFeaturePlan/PlanHomeLaunchLog.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace sorvel {

namespace {

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

// A task counts as a quiz by its kind or, for other kinds, by a generate_quiz launcher. The answer
// steers two things: only such tasks can be refused by planQuizRefusal(), and launchFlow opens
// them without calling startTask.
bool isQuizLike(const SubjectPlanTask& task)
{
    switch (task.kind.value) {
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check: return true;
    default: return task.launcher && task.launcher->kind == QStringLiteral("generate_quiz");
    }
}

// A read_section task without a primary file hash does not qualify, so it goes on to the launcher
// handling in handleTaskLaunchOutcome instead.
bool opensReader(const SubjectPlanTask& task)
{
    return task.kind.value == PlanTaskKindCase::read_section && task.primaryFileHash().has_value();
}

} // namespace

// An empty result means the task may start. That is also the answer without a repository and for
// tasks that are not quiz-like, so a caller can't tell these cases apart.
std::optional<QString> planTaskStartRefusal(const SubjectPlanRepository* plans, const SubjectPlanTask& task)
{
    if (!plans || !isQuizLike(task))
        return std::nullopt;
    return plans->planQuizRefusal();
}

PlanHomeTasks::PlanHomeTasks(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home) {}

std::optional<QString> PlanHomeTasks::startRefusal(const SubjectPlanTask& task) const
{
    return planTaskStartRefusal(home_.dependencies().subjectPlanRepository.get(), task);
}

void PlanHomeTasks::clearRefusedTask()
{
    setPublished(*this, refusedTask_, std::optional<SubjectPlanTask>());
}

PlanHomeTasks::~PlanHomeTasks() = default;

// Looks at the pending generations, not at completingTaskIds_. The two end at different moments: a
// pending entry goes as soon as the answer or failure is handled, while the task counts as
// completing until finishWrite().
bool PlanHomeTasks::hasWritesInFlight() const
{
    return !pendingOptimisticCompletedTaskGenerations_.isEmpty() || !pendingOptimisticSkippedTaskGenerations_.isEmpty();
}

// Puts unanswered completions and skips back onto a plan that may not contain them yet. A write is
// laid only over a plan of its own generation: one made under generation 3 is left off a snapshot
// of generation 4, because the reset has undone what it belonged to. A snapshot without a
// generation counts as 0. Completions reuse the time recorded at the tap, so repeated calls give
// the same completedAt.
void PlanHomeTasks::layPendingWritesOver(SubjectPlanSnapshot& snapshot) const
{
    const qint64 generation = snapshot.progressResetGeneration.value_or(0);
    for (auto it = pendingOptimisticCompletedTaskGenerations_.cbegin(); it != pendingOptimisticCompletedTaskGenerations_.cend(); ++it)
        if (it->generation == generation)
            snapshot.applyLocalCompletion(it.key(), it->completedAt);
    for (auto it = pendingOptimisticSkippedTaskGenerations_.cbegin(); it != pendingOptimisticSkippedTaskGenerations_.cend(); ++it)
        if (*it == generation)
            snapshot.applyLocalSkip(it.key());
}

// The subject names come from loadBudgetPausedSubjects() and may be absent because the fetch is
// running, failed or matched nothing; the general sentence covers those cases.
QString PlanHomeTasks::noTaskMessage() const
{
    const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot();
    if (shown && shown->today.budgetPaused) {
        if (budgetPausedSubjects_)
            return planTr("Today your study time goes to %1.").arg(*budgetPausedSubjects_);
        return planTr("Today your study time goes to your other subjects.");
    }
    return planTr("You're done for today.");
}

// The checks run in a fixed order: reset generation, reader, refusal, quiz, missing launcher,
// plain tab. An earlier one wins, so a task from before a reset opens nothing, whatever its kind.
// With no plan shown there is nothing to compare with and the generation check is skipped.
void PlanHomeTasks::handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt)
{
    if (const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot()) {
        // A missing generation counts as 0 on both sides, so a task without one still opens in a
        // plan without one, but is turned away from a plan at generation 1.
        const qint64 current = shown->progressResetGeneration.value_or(0);
        const qint64 observed = task.observedProgressResetGeneration.value_or(0);
        if (current != observed) {
            FeatureLog::warn(QStringLiteral("plan.home.launch.reset_generation_mismatch"),
                             {{QStringLiteral("setId"), home_.setId()},
                              {QStringLiteral("taskId"), task.id},
                              {QStringLiteral("taskGeneration"), QString::number(observed)},
                              {QStringLiteral("currentGeneration"), QString::number(current)}});
            home_.showToast(planlaunch::resetReopenMessage());
            return;
        }
    }
    if (opensReader(task)) {
        setPublished(*this, readingTask_, std::optional<SubjectPlanTask>(task));
        return;
    }
    // Refused at once, where the learner asked, rather than in the place the task would open.
    if (startRefusal(task)) {
        setPublished(*this, refusedTask_, std::optional<SubjectPlanTask>(task));
        return;
    }
    const auto& launcher = task.launcher;
    const QString kind = launcher ? launcher->kind : QString();
    const std::optional<QString> fileHash = launcher ? launcher->fileHash : std::nullopt;
    std::optional<qint64> page;
    // The launcher's page is raised by one and held to at least 1: 0 becomes 1, 4 becomes 5, and
    // -3 becomes 1. Without a launcher page the tab gets none.
    if (launcher && launcher->page)
        page = std::max<qint64>(1, *launcher->page + 1);
    // Besides the ids, a quiz hands over the whole task and the time of the tap as planLaunch,
    // which the plain tab request below does not carry. The toast appears even when no tab handler
    // is set.
    if (kind == QStringLiteral("generate_quiz")) {
        home_.showToast(planTr("Quiz is being prepared \u2014 we'll open it as soon as it's ready."));
        if (const PlanHomeOpenTab& openTab = home_.onOpenTab())
            openTab({.destination = kind,
                     .fileHash = fileHash,
                     .page = page,
                     .planTaskId = task.id,
                     .observedProgressResetGeneration = task.observedProgressResetGeneration,
                     .planLaunch = PlanQuizLaunchRequest{task, tappedAt}});
        return;
    }
    if (!launcher) {
        home_.showToast(planTr("Your plan advanced \u2014 open the next task from the plan list."));
        return;
    }
    if (const PlanHomeOpenTab& openTab = home_.onOpenTab())
        openTab({.destination = kind,
                 .fileHash = fileHash,
                 .page = page,
                 .planTaskId = task.id,
                 .observedProgressResetGeneration = task.observedProgressResetGeneration});
}

void PlanHomeTasks::clearReadingTask()
{
    setPublished(*this, readingTask_, std::optional<SubjectPlanTask>());
}

// Publishes the names that noTaskMessage() puts in its sentence. When the plan is not paused for
// budget, or there is no repository, the old names are cleared so that they can't outlive the
// pause they described.
void PlanHomeTasks::loadBudgetPausedSubjects()
{
    const auto& snapshot = home_.snapshot();
    const auto& repository = home_.dependencies().flashcardSetsRepository;
    if (!snapshot || !snapshot->today.budgetPaused || !repository) {
        setPublished(*this, budgetPausedSubjects_, std::nullopt);
        return;
    }
    // The ids and the repository are captured by copy, since the shown snapshot may have been
    // replaced by the time the flow runs.
    home_.spawn([context = home_.flowContext(this), ids = snapshot->today.budgetPaused->forSubjectIds, repository] {
        std::optional<QList<FlashcardSet>> subjects;
        try {
            // A failed fetch is not reported: subjects stays empty, no names are published, and
            // the message falls back to its general wording.
            subjects = repository->fetchFlashcardSets();
        } catch (...) {
            checkCancellation();
        }
        onPart(context, [ids, subjects](PlanHomeTasks& tasks) {
            QStringList names;
            if (subjects) {
                // Going through the ids on the outside keeps the names in the order of
                // forSubjectIds rather than that of the fetched list. An id with no matching
                // subject is left out.
                for (const QString& id : ids) {
                    for (const FlashcardSet& subject : *subjects) {
                        if (subject.id == id) {
                            names.append(subject.name);
                            break;
                        }
                    }
                }
            }
            // Stays empty when no name was found, because noTaskMessage() tests for presence and
            // would otherwise show a sentence with a gap. The separators follow the default
            // locale.
            std::optional<QString> joined;
            if (!names.isEmpty())
                joined = QLocale().createSeparatedList(names);
            setPublished(tasks, tasks.budgetPausedSubjects_, joined);
        });
    });
}

// Must trim just as launchTask() does when it inserts the key; otherwise " t1 " and "t1" would
// count as two launches.
bool PlanHomeTasks::isLaunchingTask(const QString& taskId) const
{
    return launchingTaskIds_.contains(text::trimmed(taskId));
}

// Reader tasks, quizzes that the launch policy decides on and refused tasks are settled here at
// once, with no server call. The rest goes to launchFlow() in a spawned flow, at most one at a
// time for each trimmed id.
void PlanHomeTasks::launchTask(const QString& taskId, const std::optional<SubjectPlanTask>& task,
                               std::optional<qint64> observedProgressResetGeneration,
                               const std::optional<QDateTime>& tappedAt)
{
    if (task) {
        if (task->status.value == PlanTaskStatusCase::todo && opensReader(*task)) {
            setPublished(*this, readingTask_, task);
            return;
        }
        // Either answer means that refreshing the plan first is not needed:
        // handleTaskLaunchOutcome() opens the quiz or publishes the refusal itself.
        if (PlanQuizLaunchPolicy::decide(*task, taskId) || startRefusal(*task)) {
            handleTaskLaunchOutcome(*task, tappedAt);
            return;
        }
    } else if (const std::optional<SubjectPlanSnapshot>& plan = home_.snapshot()) {
        // A task named by a link (the dashboard's play, say) that the plan shows and refuses is
        // refused as a tapped one is, before anything is started for it.
        for (const SubjectPlanTask& shown : plan->tasks)
            if (shown.matchesTaskId(taskId) && shown.status.value == PlanTaskStatusCase::todo && startRefusal(shown)) {
                handleTaskLaunchOutcome(shown, tappedAt);
                return;
            }
    }
    // A second tap while the first launch still runs joins it rather than starting the task twice.
    const QString launchKey = text::trimmed(taskId);
    if (launchingTaskIds_.contains(launchKey))
        return;
    launchingTaskIds_.insert(launchKey);

    std::optional<SubjectPlanTask> candidate;
    if (task && task->status.value == PlanTaskStatusCase::todo) {
        candidate = task;
    } else if (const std::optional<SubjectPlanSnapshot>& plan = home_.snapshot()) {
        for (const SubjectPlanTask& shown : plan->tasks) {
            if (shown.matchesTaskId(taskId) && shown.status.value == PlanTaskStatusCase::todo) {
                candidate = shown;
                break;
            }
        }
    }
    // The key is removed only after launchFlow() has returned, so isLaunchingTask() holds through
    // the refresh, the server start and the opening.
    home_.spawn([context = home_.flowContext(this), flows = home_.flows(), taskId, candidate, observedProgressResetGeneration,
                 tappedAt, launchKey] {
        launchFlow(context, flows, taskId, candidate, observedProgressResetGeneration, tappedAt);
        onPart(context, [launchKey](PlanHomeTasks& tasks) { tasks.launchingTaskIds_.remove(launchKey); });
    });
}

// Prefers the refreshed plan over what the learner tapped. If the refresh brings a plan, that plan
// decides; if it fails or brings none, the candidate from launchTask() is used as it is. Nothing
// to open at the end leads to noTaskMessage().
void PlanHomeTasks::launchFlow(const FlowContext& context, const PlanHomeFlows& flows, const QString& taskId,
                               std::optional<SubjectPlanTask> candidate,
                               std::optional<qint64> observedProgressResetGeneration,
                               const std::optional<QDateTime>& tappedAt)
{
    std::optional<PlanSnapshotReadResult> refreshed;
    try {
        refreshed = context.repository->fetchPlanWithBarrier(context.setId, false);
    } catch (...) {
        // A failed refresh is only logged and does not stop the launch. Cancellation is checked
        // before that, so that an ended flow does not carry on as if the network had failed.
        const auto error = std::current_exception();
        checkCancellation();
        onPart(context, [error, taskId](PlanHomeTasks& tasks) {
            FeatureLog::Fields fields = planlaunch::errorFieldsOf(error);
            fields.insert(QStringLiteral("setId"), tasks.home_.setId());
            fields.insert(QStringLiteral("tappedTaskId"), taskId);
            FeatureLog::warn(QStringLiteral("plan.home.launch.refresh_failed"), fields);
        });
    }
    std::optional<SubjectPlanTask> chosen = candidate;
    if (refreshed && refreshed->snapshot) {
        const auto [outcome, found] =
            onPart(context, [snapshot = *refreshed->snapshot, taskId](PlanHomeTasks& tasks) {
                std::optional<SubjectPlanTask> refreshedTask;
                const RefreshedTask outcome = tasks.takeRefreshedPlan(taskId, snapshot, refreshedTask);
                return std::make_pair(outcome, refreshedTask);
            });
        // The tapped task is finished, skipped or gone in the fresh plan, so the server is asked
        // for the next one. The tap time is not passed on, as the tap was for another task. With
        // no next task the flow ends here without a toast of its own.
        if (outcome != RefreshedTask::todo) {
            const QString source = outcome == RefreshedTask::advanced ? QStringLiteral("iosPlanHomeAdvancedTask")
                                                                      : QStringLiteral("iosPlanHomeMissingTask");
            if (const auto next = flows.startNextTask(source))
                onPart(context, [next](PlanHomeTasks& tasks) { tasks.handleTaskLaunchOutcome(*next, std::nullopt); });
            return;
        }
        chosen = found;
    }
    if (!chosen) {
        onPart(context, [](PlanHomeTasks& tasks) { tasks.home_.showToast(tasks.noTaskMessage()); });
    } else {
        // The caller's generation replaces the one on the task. If a link was made under
        // generation 2 and the plan is now at 3, a quiz keeps the 2 and is stopped by the mismatch
        // check in handleTaskLaunchOutcome(); other tasks send the 2 to the server with the start
        // request.
        if (observedProgressResetGeneration)
            chosen->observedProgressResetGeneration = observedProgressResetGeneration;
        // A quiz-like task goes straight to opening, with no startTask call from here. Other tasks
        // open only if the server confirms them; when startTaskOnServer() returns nothing, it or
        // acceptTaskStart() has already shown the reason.
        if (isQuizLike(*chosen)) {
            onPart(context, [chosen, tappedAt](PlanHomeTasks& tasks) { tasks.handleTaskLaunchOutcome(*chosen, tappedAt); });
        } else if (const auto started = startTaskOnServer(context, *chosen)) {
            onPart(context, [started, tappedAt](PlanHomeTasks& tasks) { tasks.handleTaskLaunchOutcome(*started, tappedAt); });
        }
    }
}

PlanHomeTasks::RefreshedTask PlanHomeTasks::takeRefreshedPlan(const QString& taskId,
                                                              const SubjectPlanSnapshot& refreshed,
                                                              std::optional<SubjectPlanTask>& candidate)
{
    home_.applySnapshot(refreshed, false);
    const std::optional<SubjectPlanSnapshot>& plan = home_.snapshot();
    if (plan) {
        for (const SubjectPlanTask& task : plan->tasks) {
            if (!task.matchesTaskId(taskId))
                continue;
            if (task.status.value == PlanTaskStatusCase::todo) {
                candidate = task;
                return RefreshedTask::todo;
            }
            FeatureLog::info(QStringLiteral("plan.home.launch.advanced"),
                             {{QStringLiteral("setId"), home_.setId()},
                              {QStringLiteral("tappedTaskId"), taskId},
                              {QStringLiteral("tappedTaskIdSpace"), planTaskIdShape(taskId)},
                              {QStringLiteral("refreshedStatus"), planlaunch::caseName(task.status)}});
            return RefreshedTask::advanced;
        }
    }
    // From here on the lookup has failed, and the rest only gathers facts for the log: the
    // distinct id shapes in the plan, sorted so that equal sets read the same, and whether
    // planTaskIdsMatch() accepts an id that matchesTaskId() did not. A loose match does not change
    // the result.
    QStringList shapes;
    bool looseMatch = false;
    const QList<SubjectPlanTask> shown = plan ? plan->tasks : QList<SubjectPlanTask>();
    for (const SubjectPlanTask& task : shown) {
        const QString shape = planTaskIdShape(task.id);
        if (!shapes.contains(shape))
            shapes.append(shape);
        looseMatch = looseMatch || planTaskIdsMatch(task.id, taskId);
    }
    shapes.sort();
    FeatureLog::warn(QStringLiteral("plan.home.launch.missing_task"),
                     {{QStringLiteral("setId"), home_.setId()},
                      {QStringLiteral("tappedTaskId"), taskId},
                      {QStringLiteral("tappedTaskIdSpace"), planTaskIdShape(taskId)},
                      {QStringLiteral("snapshotTaskCount"), QString::number(shown.size())},
                      {QStringLiteral("snapshotIdSpaces"), shapes.join(u',')},
                      {QStringLiteral("looseMatchInSnapshot"), looseMatch ? QStringLiteral("true") : QStringLiteral("false")}});
    return RefreshedTask::missing;
}

// Each call makes a new request id, so a later tap is a new start request. On failure the same
// message goes to the learner and into the failure report, and nothing is returned.
std::optional<SubjectPlanTask> PlanHomeTasks::startTaskOnServer(const FlowContext& context, const SubjectPlanTask& task)
{
    StartPlanTaskInput input;
    input.clientStartedAt = formatInternetDateTime(context.clock->now());
    input.clientSource = QStringLiteral("iosPlanHomeTaskLaunch");
    input.clientRequestId = planlaunch::newRequestId(*context.random, QStringLiteral("ios-plan-task-start-"));
    input.observedProgressResetGeneration = task.observedProgressResetGeneration;
    std::optional<PlanTaskStartResult> result;
    try {
        result = context.repository->startTask(context.setId, task.id, input);
    } catch (...) {
        const auto error = std::current_exception();
        checkCancellation();
        onPart(context, [error, taskId = task.id](PlanHomeTasks& tasks) {
            const QString message = FeatureLog::userMessage(error);
            tasks.home_.showToast(message);
            ClientFailureReport::report(QStringLiteral("plan-home.open-task"), planlaunch::route, error, message, tasks.home_.setId(), taskId);
        });
        return std::nullopt;
    }
    // A missing answer is replaced by a default result, so acceptTaskStart() handles it along the
    // same path as a real one.
    return onPart(context, [task, started = result.value_or(PlanTaskStartResult{})](PlanHomeTasks& tasks) {
        return tasks.acceptTaskStart(task, started);
    });
}

// Returns the task to open, or nothing after a toast that says why. The snapshot is applied before
// the state is looked at, so the shown plan is brought up to date even when the start is turned
// down.
std::optional<SubjectPlanTask> PlanHomeTasks::acceptTaskStart(const SubjectPlanTask& task, const PlanTaskStartResult& result)
{
    home_.applySnapshot(result.snapshot, false);
    // An answer without a launch state is taken as started; the id check further down still has to
    // pass before anything opens.
    const auto state = result.launchState ? result.launchState->value : PlanTaskLaunchStateCase::started;
    switch (state) {
    case PlanTaskLaunchStateCase::started: break;
    case PlanTaskLaunchStateCase::queued:
    case PlanTaskLaunchStateCase::preparing:
    case PlanTaskLaunchStateCase::requires_artifact:
        home_.showToast(planTr("This task is still preparing. Try it again in a moment."));
        return std::nullopt;
    case PlanTaskLaunchStateCase::start_failed:
        if (result.startError && result.startError->message)
            home_.showToast(*result.startError->message);
        else
            home_.showToast(planTr("This task couldn't start."));
        return std::nullopt;
    default:
        home_.showToast(planTr("This task is no longer current. Refresh the plan and try again."));
        return std::nullopt;
    }
    // The answer may name the task in either field, with task preferred over nextTask. Whichever
    // is used must match the requested id: if t1 was asked for and the answer holds t2, the
    // learner gets a toast and t2 is not opened.
    std::optional<SubjectPlanTask> opened = result.task ? result.task : result.nextTask;
    if (!opened || !opened->matchesTaskId(task.id)) {
        home_.showToast(planTr("The server couldn't confirm this exact task."));
        return std::nullopt;
    }
    // The generation from the answer's snapshot comes first, then its plan's, then the one the
    // task already had. handleTaskLaunchOutcome() compares it with the shown plan, so after a
    // start that moved the plan from 4 to 5 the task has to carry 5 to be opened.
    opened->observedProgressResetGeneration =
        planlaunch::firstPresent({result.snapshot ? result.snapshot->progressResetGeneration : std::nullopt,
                      result.plan ? result.plan->progressResetGeneration : std::nullopt,
                      task.observedProgressResetGeneration});
    return opened;
}

// Records everything needed to confirm or undo the write before the shown plan changes. The copy
// in preCompletionSnapshotsByTaskId_ must be taken before setSnapshot(), or
// rollbackOptimisticChange() would restore a plan that already holds the change. Without a shown
// plan, any older copy for this id is dropped.
void PlanHomeTasks::writeOptimistically(const SubjectPlanTask& task, bool isSkip)
{
    const QString& id = task.id;
    completingTaskIds_.insert(id);
    emit changed();
    const std::optional<SubjectPlanSnapshot>& shown = home_.snapshot();
    if (shown)
        preCompletionSnapshotsByTaskId_.insert(id, *shown);
    else
        preCompletionSnapshotsByTaskId_.remove(id);
    // The task's own generation wins over the shown plan's, and 0 stands in when neither has one.
    // A task observed at 2 in a plan now at 3 is recorded as 2, so layPendingWritesOver() does not
    // lay it on the newer plan.
    const qint64 generation =
        task.observedProgressResetGeneration.value_or(shown ? shown->progressResetGeneration.value_or(0) : 0);
    // Read once, so that the shown completion and the one laid over later snapshots have the same
    // time.
    const QDateTime now = home_.platform().clock->now();
    if (isSkip)
        pendingOptimisticSkippedTaskGenerations_.insert(id, generation);
    else
        pendingOptimisticCompletedTaskGenerations_.insert(id, {generation, now});
    if (shown)
        home_.setSnapshot(isSkip ? shown->applyingLocalSkip(id) : shown->applyingLocalCompletion(id, now));
}

// Ends the time in which another completion or skip of this task is ignored. It also drops the
// kept snapshot, so it has to come after any rollback.
void PlanHomeTasks::finishWrite(const QString& taskId)
{
    if (completingTaskIds_.remove(taskId))
        emit changed();
    preCompletionSnapshotsByTaskId_.remove(taskId);
}

// True only when the server gave a completion receipt, and only then does the caller start the
// successor. The pending entry goes first, so that layPendingWritesOver() no longer adds the local
// completion to plans the server has already answered for.
bool PlanHomeTasks::acceptCompletion(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result)
{
    pendingOptimisticCompletedTaskGenerations_.remove(taskId);
    // The plan was reset while the write was under way. Without a snapshot to replace it, the
    // shown plan still holds the local completion, so it is cleared rather than kept.
    if (result && result->progressResetInvalidated == true) {
        if (result->snapshot)
            home_.applySnapshot(result->snapshot, false);
        else
            home_.clearShownPlan();
        home_.showToast(planlaunch::resetReopenMessage());
        return false;
    }
    if (result && result->completionReceipt) {
        home_.applySnapshot(result->snapshot, false);
        return true;
    }
    // No receipt is not treated as a failure: the local completion stays on screen, but no next
    // task is started for it.
    home_.showToast(planTr("Saved \u2014 syncing when you're online."));
    return false;
}

// Unlike a completion, a skip needs no receipt and starts no successor. With no result at all, the
// local skip simply stays in the shown plan.
void PlanHomeTasks::acceptSkip(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result)
{
    pendingOptimisticSkippedTaskGenerations_.remove(taskId);
    if (result && result->progressResetInvalidated == true) {
        if (result->snapshot)
            home_.applySnapshot(result->snapshot, false);
        else
            home_.clearShownPlan();
        home_.showToast(planTr("Your plan was reset. The old task was not changed."));
        return;
    }
    if (result)
        home_.applySnapshot(result->snapshot, false);
}

// Shared by completing and skipping. The plan is changed before the flow is spawned, so the
// learner sees the result without waiting; finishWrite() comes last on both the failing and the
// succeeding path.
void PlanHomeTasks::sendOptimisticWrite(const SubjectPlanTask& task, bool isSkip)
{
    writeOptimistically(task, isSkip);
    CompletePlanTaskInput input;
    input.status = isSkip ? QStringLiteral("skipped") : QStringLiteral("done");
    input.observedProgressResetGeneration = task.observedProgressResetGeneration;
    home_.spawn([context = home_.flowContext(this), flows = home_.flows(), taskId = task.id, input, isSkip] {
        std::optional<PlanTaskCompletionResult> result;
        try {
            result = context.repository->completeTaskWithReceipt(context.setId, taskId, input);
        } catch (...) {
            checkCancellation();
            // The pending entry has to go before the rollback and the refetch; left in place,
            // layPendingWritesOver() could put the failed change back onto a fetched plan.
            onPart(context, [taskId, isSkip](PlanHomeTasks& tasks) {
                if (isSkip)
                    tasks.pendingOptimisticSkippedTaskGenerations_.remove(taskId);
                else
                    tasks.pendingOptimisticCompletedTaskGenerations_.remove(taskId);
                tasks.rollbackOptimisticChange(taskId, isSkip);
            });
            flows.refetch();
            onPart(context, [taskId](PlanHomeTasks& tasks) {
                tasks.home_.showToast(planTr("Couldn't save \u2014 try again."));
                tasks.finishWrite(taskId);
            });
            return;
        }
        const bool startSuccessor = onPart(context, [taskId, result, isSkip](PlanHomeTasks& tasks) {
            if (!isSkip)
                return tasks.acceptCompletion(taskId, result);
            tasks.acceptSkip(taskId, result);
            return false;
        });
        // Runs after the answer's snapshot has been applied and before finishWrite(), so the task
        // still counts as completing while the successor is being started.
        if (startSuccessor)
            flows.startSuccessor();
        onPart(context, [taskId](PlanHomeTasks& tasks) { tasks.finishWrite(taskId); });
    });
}

// Only reading and reflection tasks can be ticked off by hand; others are pointed to their study
// flow. A task whose completion or skip is still under way is ignored without a message.
void PlanHomeTasks::completeTask(const SubjectPlanTask& task)
{
    if (completingTaskIds_.contains(task.id))
        return;
    if (!task.isReadingOrReflection()) {
        home_.showToast(planTr("Complete this task in its study flow."));
        return;
    }
    sendOptimisticWrite(task, false);
}

// Has no restriction by kind, unlike completeTask(), but shares its guard, so a task can't be
// skipped while its completion is still being sent.
void PlanHomeTasks::skipTask(const SubjectPlanTask& task)
{
    if (!completingTaskIds_.contains(task.id))
        sendOptimisticWrite(task, true);
}

// Undoes one failed write without losing what else has happened to the plan since. Does nothing
// when no earlier snapshot was kept or no plan is shown.
void PlanHomeTasks::rollbackOptimisticChange(const QString& taskId, bool wasSkip)
{
    const auto kept = preCompletionSnapshotsByTaskId_.constFind(taskId);
    const auto& shown = home_.snapshot();
    if (kept == preCompletionSnapshotsByTaskId_.cend() || !shown)
        return;
    // A reset in between, say from generation 2 to 3, means the kept snapshot belongs to the old
    // plan, and restoring it would bring back progress the reset removed.
    if (shown->progressResetGeneration.value_or(0) != kept->progressResetGeneration.value_or(0))
        return;
    // With equal projection keys the kept snapshot goes back whole. Otherwise the shown plan has
    // moved on, so only this task's local mark is taken off a copy of it and the newer changes
    // stay.
    if (PlanProjectionKey::of(*shown) == PlanProjectionKey::of(*kept)) {
        home_.setSnapshot(*kept);
        return;
    }
    SubjectPlanSnapshot reverted = *shown;
    if (wasSkip)
        reverted.revertLocalSkip(taskId);
    else
        reverted.revertLocalCompletion(taskId);
    home_.setSnapshot(std::move(reverted));
}

} // namespace sorvel

#include "moc_PlanHomeTasks.cpp"
