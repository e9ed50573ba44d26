/*
 * Works out which minutes a confirmed reading sends and what comes after it. The functions keep no
 * state: callers pass in the selection, the typed text and the plan. canConfirm() and
 * resolveConfirmedChoice() both go through parseCustomMinutes(), so they agree on which text is
 * valid.
 */
#include "SorvelFeaturePlan/Reading/ReadingCompletionRules.h"

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"

#include <cmath>

namespace sorvel::ReadingCompletionRules {

qint64 plannedMinutes(const SubjectPlanTask& task) { return task.recommendedMinutes < 2 ? 1 : task.recommendedMinutes; }

std::optional<qint64> parseCustomMinutes(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value); // halves away from zero
    // The limits apply after rounding: "0.5" gives 1 and "600.4" gives 600, while "600.5" becomes
    // 601 and is refused. Comparing as doubles keeps huge values out of the integer cast below.
    if (rounded < 1 || rounded > double(mostCustomMinutes))
        return std::nullopt;
    return qint64(rounded);
}

ReadingCompletionChoice resolveConfirmedChoice(const ReadingCompletionChoice& selected, bool customCardActive,
                                               const QString& customText, const SubjectPlanTask& task)
{
    if (customCardActive) {
        if (const auto custom = parseCustomMinutes(customText))
            return ReadingCompletionChoice::timed(*custom);
    }
    const qint64 planned = task.recommendedMinutes < 1 ? 1 : task.recommendedMinutes;
    // A timed choice with a figure other than the planned one falls through to the measured time.
    if (selected.kind == ReadingCompletionChoice::Kind::timed && selected.minutes == planned)
        return ReadingCompletionChoice::timed(plannedMinutes(task));
    return ReadingCompletionChoice::automatic();
}

bool canConfirm(bool isCompleting, bool customCardActive, const QString& customText)
{
    return !isCompleting && (!customCardActive || parseCustomMinutes(customText).has_value());
}

std::optional<SubjectPlanTask> nextOpenTask(const SubjectPlanTask& current, const SubjectPlanSnapshot& snapshot)
{
    const auto& tasks = snapshot.tasks;
    qsizetype start = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // Ids are compared both ways, so a match that only one of the two tasks recognises still
        // counts.
        if (tasks[i].matchesTaskId(current.id) || current.matchesTaskId(tasks[i].id)) {
            start = i + 1;
            break;
        }
    }
    for (qsizetype i = start; i < tasks.size(); ++i)
        if (tasks[i].status.value == PlanTaskStatusCase::todo)
            return tasks[i];
    return std::nullopt;
}

std::optional<SubjectPlanTask> successorOf(const SubjectPlanTask& finished, const PlanTaskStartResult& result)
{
    std::optional<SubjectPlanTask> opens = result.taskToOpen();
    if (opens && (opens->matchesTaskId(finished.id) || finished.matchesTaskId(opens->id)))
        return std::nullopt;
    return opens;
}

bool crossesDailyGoal(const SubjectPlanSnapshot& snapshot, qint64 completedBefore)
{
    const qint64 target = snapshot.today.targetEffortPoints;
    // With a target of 50, going from 40 to 55 is a crossing; starting from 50 is not, so the goal
    // is not reported again by later completions.
    return target >= 1 && completedBefore < target && snapshot.today.completedEffortPoints >= target;
}

} // namespace sorvel::ReadingCompletionRules
