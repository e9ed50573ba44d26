/*
 * Paints a task's completion or skip onto a snapshot and takes it back again. Each edit finds its
 * task by identity, notes what the task counted for, rewrites its status and points, and then
 * passes the difference to adjustTodayProgress, which keeps today's totals and derived figures
 * consistent. Undoing a skip is the exception and leaves today alone. The const variants edit and
 * return a copy.
 */
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <limits>

// The local edits mirror what the server is expected to do with a completion or skip, so the
// screens show it before the next snapshot arrives. The figures come from the server and may be
// anything, so the arithmetic saturates instead of overflowing.
namespace sorvel {

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    // The builtin reports overflow instead of running into undefined signed arithmetic, and the
    // limit is then chosen by the sign of b, which a shares whenever the sum overflows.
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingNegate(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -value;
}

qint64 notNegative(qint64 value) { return value < 0 ? 0 : value; }

// The first task the id names. The list is searched without detaching it, so a snapshot that
// shares its tasks with another copy is copied only when a task is edited.
SubjectPlanTask* findTask(QList<SubjectPlanTask>& tasks, const QString& taskId)
{
    const PlanTaskIdentityKeys wanted = PlanTaskIdentity::parse(taskId);
    if (wanted.isEmpty())
        return nullptr;
    // Reading through a const reference avoids the detach that non-const indexing causes on a
    // shared list; only the matching task's `tasks[i]` pays for it.
    const QList<SubjectPlanTask>& shared = tasks;
    for (qsizetype i = 0; i < shared.size(); ++i)
        if (!PlanTaskIdentity::isDisjoint(shared[i].identityKeys(), wanted))
            return &tasks[i];
    return nullptr;
}

bool isStatus(const SubjectPlanTask& task, PlanTaskStatusCase status) { return task.status.value == status; }

} // namespace

void SubjectPlanSnapshot::adjustTodayProgress(qint64 effortPointsChange, qint64 minutesChange)
{
    // The order matters, since the lines below use the new completed figure. With a target of 30,
    // 20 completed and a change of -25, completed stops at 0, remaining becomes 30 and onPace is
    // false.
    today.completedEffortPoints = notNegative(saturatingAdd(today.completedEffortPoints, effortPointsChange));
    today.remainingEffortPoints =
        notNegative(saturatingAdd(today.targetEffortPoints, saturatingNegate(today.completedEffortPoints)));
    today.onPace = today.completedEffortPoints >= today.targetEffortPoints;
    if (today.doneMinutes)
        today.doneMinutes = notNegative(saturatingAdd(*today.doneMinutes, minutesChange));
}

void SubjectPlanSnapshot::applyLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                               std::optional<qint64> earnedEffortPoints)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task)
        return;
    // Must be read before the task's earned points are replaced below. With nothing passed in,
    // nothing earned and 10 effort points, the result is 10.
    const qint64 points = earnedEffortPoints.value_or(task->earnedEffortPoints.value_or(task->effortPoints));
    const bool wasDone = isStatus(*task, PlanTaskStatusCase::done);
    const QString completedText = formatInternetDateTime(completedAt, DateTimePrecision::milliseconds);
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    task->completedAt = completedText;
    task->earnedEffortPoints = notNegative(points);
    // The first ten characters of the timestamp text are its yyyy-MM-dd day.
    lastActivityDate = completedText.left(10);
    if (wasDone)
        adjustTodayProgress(0, 0);
    else
        adjustTodayProgress(*task->earnedEffortPoints, task->recommendedMinutes);
}

void SubjectPlanSnapshot::applyLocalSkip(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task)
        return;
    const bool wasDone = isStatus(*task, PlanTaskStatusCase::done);
    const qint64 pointsBack = wasDone ? notNegative(task->earnedEffortPoints.value_or(0)) : 0;
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::skipped);
    task->earnedEffortPoints = 0;
    if (wasDone)
        adjustTodayProgress(-pointsBack, saturatingNegate(task->recommendedMinutes));
    else
        adjustTodayProgress(0, 0);
}

void SubjectPlanSnapshot::revertLocalCompletion(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task || !isStatus(*task, PlanTaskStatusCase::done))
        return;
    const qint64 pointsBack = notNegative(task->earnedEffortPoints.value_or(0));
    // The completion time and earned points are cleared along with the status, so a later
    // completion without given points falls back to the effort points.
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task->completedAt.reset();
    task->earnedEffortPoints.reset();
    adjustTodayProgress(-pointsBack, saturatingNegate(task->recommendedMinutes));
}

void SubjectPlanSnapshot::revertLocalSkip(const QString& taskId)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task || !isStatus(*task, PlanTaskStatusCase::skipped))
        return;
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task->earnedEffortPoints.reset();
}

SubjectPlanSnapshot SubjectPlanSnapshot::applyingLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                                                 std::optional<qint64> earnedEffortPoints) const
{
    SubjectPlanSnapshot copy = *this;
    copy.applyLocalCompletion(taskId, completedAt, earnedEffortPoints);
    return copy;
}

SubjectPlanSnapshot SubjectPlanSnapshot::applyingLocalSkip(const QString& taskId) const
{
    SubjectPlanSnapshot copy = *this;
    copy.applyLocalSkip(taskId);
    return copy;
}

} // namespace sorvel
