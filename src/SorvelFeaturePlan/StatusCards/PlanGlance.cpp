/*
 * Derives today's figures and one-line texts from a plan snapshot: minutes done, minutes planned,
 * the tasks still needed, and the weakest topic. Figures supplied by the snapshot win, and the
 * task list is only summed when they are absent. The tile and progress lines share those helpers
 * and the same order of checks, so both must change together to keep agreeing. The device's time
 * zone is passed in and matters only when the plan's own zone cannot be used.
 */
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

using StatusCardTexts::counted;
using StatusCardTexts::text;

qint64 nonNegative(qint64 value) { return std::max<qint64>(value, 0); }

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Overflow needs both numbers to have the same sign, so the sign of b tells which limit was
    // crossed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// An empty or unknown identifier falls back to the device's zone, because constructing a QTimeZone
// from it would give an invalid zone.
QTimeZone planZone(const QString& identifier, const QTimeZone& deviceZone)
{
    const QByteArray id = identifier.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return deviceZone;
    return QTimeZone(id);
}

QString pausedLine(const std::optional<QString>& pausedFor)
{
    if (pausedFor)
        return text("Today your study time goes to %1.").arg(*pausedFor);
    return text("Today your study time goes to your other subjects.");
}

} // namespace

// The fallback adds recommended minutes, not measured time, for done tasks whose completion falls
// on the snapshot's date.
qint64 PlanGlance::minutesDoneToday(const QTimeZone& deviceZone) const
{
    if (snapshot.today.doneMinutes)
        return *snapshot.today.doneMinutes;
    const QTimeZone zone = planZone(snapshot.timeZone, deviceZone);
    qint64 minutes = 0;
    for (const SubjectPlanTask& task : snapshot.tasks) {
        if (task.status.value != PlanTaskStatusCase::done)
            continue;
        const std::optional<qint64> completedMs = PlannerTimestampParser::parse(task.completedAt);
        // A done task without a readable completion time cannot be placed on a day, so it is not
        // counted.
        if (!completedMs)
            continue;
        const QDateTime completed = QDateTime::fromMSecsSinceEpoch(*completedMs, QTimeZone::utc());
        // The day is taken in the plan's zone: 23:30 UTC is already the next day at UTC+2.
        if (PlannerStudyDay::dayKey(completed, zone) == snapshot.date)
            minutes = saturatingAdd(minutes, nonNegative(task.recommendedMinutes));
    }
    return minutes;
}

// Returns the shortest leading run of tasks whose points reach the target. For points 4, 5, 3, 2
// and target 10 the total goes 4, 9, 10, and the first three come back. A target of 0 or less
// gives none; one out of reach gives the whole list.
QList<SubjectPlanTask> tasksToReachEffort(const QList<SubjectPlanTask>& tasks, qint64 target)
{
    qint64 total = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (total >= target)
            return tasks.first(i);
        // Saturates at the target: large point values cannot overflow the running total.
        const qint64 points = std::max<qint64>(tasks[i].effortPoints, 0);
        total = points >= target - total ? target : total + points;
    }
    return tasks;
}

QList<SubjectPlanTask> PlanGlance::tasksToReachTarget() const
{
    // Only tasks still to do can count towards the remaining points; their snapshot order is kept,
    // and it decides which ones are picked.
    QList<SubjectPlanTask> open;
    for (const SubjectPlanTask& task : snapshot.tasks)
        if (task.status.value == PlanTaskStatusCase::todo)
            open.append(task);
    return tasksToReachEffort(open, snapshot.today.remainingEffortPoints);
}

qint64 PlanGlance::minutesPlannedToday(const QTimeZone& deviceZone) const
{
    if (snapshot.today.targetMinutes)
        return *snapshot.today.targetMinutes;
    // Starts from the minutes already done, so the plan covers the whole day: 25 done plus needed
    // tasks of 15 and 20 gives 60.
    qint64 minutes = minutesDoneToday(deviceZone);
    for (const SubjectPlanTask& task : tasksToReachTarget())
        minutes = saturatingAdd(minutes, nonNegative(task.recommendedMinutes));
    return minutes;
}

QString PlanGlance::todayMinutesText(const QTimeZone& deviceZone) const
{
    return text("%1 / %2 min").arg(LocaleText::count(minutesDoneToday(deviceZone)),
                                   LocaleText::count(minutesPlannedToday(deviceZone)));
}

std::optional<QString> PlanGlance::todayFocusLine() const
{
    if (!snapshot.today.budgetPaused)
        return std::nullopt;
    return pausedLine(pausedFor);
}

QString PlanGlance::todayTileLine(const QTimeZone& deviceZone) const
{
    // Must come first: with no tasks and files outside the plan, the later checks could claim that
    // the target was reached.
    if (filesOutOfPlan >= 1 && snapshot.tasks.isEmpty())
        return text("No tasks left");
    if (snapshot.today.budgetPaused)
        return pausedLine(pausedFor);
    if (snapshot.today.remainingEffortPoints < 1)
        return text("Target reached");
    if (!tasksToReachTarget().isEmpty()) {
        // Done minutes can exceed the planned ones when the snapshot supplies the target, as with
        // 45 done of 30; the line then shows 0.
        const qint64 left = nonNegative(minutesPlannedToday(deviceZone) - minutesDoneToday(deviceZone));
        return text("About %1 min to target").arg(LocaleText::count(left));
    }
    return text("No tasks left");
}

QString PlanGlance::todayProgressLine(const QTimeZone& deviceZone) const
{
    if (filesOutOfPlan > 0 && snapshot.tasks.isEmpty())
        return filesOutOfPlanText(filesOutOfPlan);
    if (snapshot.today.budgetPaused)
        return pausedLine(pausedFor);
    if (snapshot.today.remainingEffortPoints < 1)
        return text("Today's target reached");
    const QList<SubjectPlanTask> needed = tasksToReachTarget();
    if (!needed.isEmpty()) {
        // Uses the same subtraction as the tile, so both lines name the same number of minutes.
        const qint64 left = nonNegative(minutesPlannedToday(deviceZone) - minutesDoneToday(deviceZone));
        return counted("%Ln task to reach today's target · about %1 min", "%Ln tasks to reach today's target · about %1 min",
                       needed.size())
            .arg(LocaleText::count(left));
    }
    return text("No tasks left today");
}

std::optional<SubjectPlanWeakTopic> PlanGlance::weakestTopic() const
{
    std::optional<SubjectPlanWeakTopic> weakest;
    for (const SubjectPlanWeakTopic& topic : snapshot.weakTopics) {
        // A topic without a mastery value counts as 1.0, the strongest. The strict comparison
        // keeps the earlier topic on a tie: 0.6, none, 0.4, 0.4 picks the third. No topics gives
        // nullopt.
        if (!weakest || topic.mastery.value_or(1.0) < weakest->mastery.value_or(1.0))
            weakest = topic;
    }
    return weakest;
}

QString PlanGlance::filesOutOfPlanText(qint64 count)
{
    return counted("Your only document is not in your plan, so there's nothing to schedule.",
                   "None of your %Ln documents are in your plan, so there's nothing to schedule.", count,
                   "plan.filesOutOfPlan");
}

QString PlanGlance::filesOutOfPlanHint(qint64 count)
{
    return counted("Its quizzes and chat still work.", "Their quizzes and chat still work.", count,
                   "plan.filesOutOfPlanHint");
}

} // namespace sorvel
