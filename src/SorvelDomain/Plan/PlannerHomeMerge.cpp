/*
 * Decides which planner home state to hold when replies arrive out of order, and lays the
 * learner's own finished or skipped tasks over it. A merge first ranks the two replies by the time
 * they were built, takes the list of subjects from the newer one, and then picks the fresher
 * summary subject by subject. Local outcomes change single summaries in the same reply form. Both
 * paths end by summing the totals again from the resulting subjects. The functions keep no state
 * and work on copies, so their inputs stay as they were.
 */
#include "SorvelDomain/Plan/PlannerHomeMerge.h"

#include "SorvelDomain/Plan/PlannerTime.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// Stands for an unknown time and for an absent revision, so a known value wins over an unknown one
// and two unknown ones tie.
constexpr qint64 earliest = std::numeric_limits<qint64>::min();

qint64 instant(const std::optional<QString>& text)
{
    return PlannerTimestampParser::parse(text).value_or(earliest);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can only overflow when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// The first summary of each subject id, in order.
QList<PlannerHomeSubjectSummary> firstOfEachSubject(const QList<PlannerHomeSubjectSummary>& subjects)
{
    QList<PlannerHomeSubjectSummary> kept;
    QSet<QString> seen;
    for (const PlannerHomeSubjectSummary& subject : subjects)
        if (!seen.contains(subject.subjectId)) {
            seen.insert(subject.subjectId);
            kept.append(subject);
        }
    return kept;
}

// Works on its own copy of the reply. Repeats must go before the totals are summed, or a repeated
// subject would count twice. The reply's revisions and next subject stay as they came.
PlannerHomeResponse withOwnTotals(PlannerHomeResponse reply)
{
    reply.subjects = firstOfEachSubject(reply.subjects);
    reply.totals = plannerHomeTotals(reply.subjects);
    return reply;
}

// Whether the arrived reply is at least as new as the held one.
bool arrivedIsNewer(const PlannerHomeResponse& held, const PlannerHomeResponse& arrived)
{
    const auto heldAt = PlannerTimestampParser::parse(held.generatedAt);
    // With no readable held time the arrived reply wins whatever its own time is. An unreadable
    // arrived time counts as the earliest and so gives way to a later held one; equal times go to
    // the arrived reply.
    return !heldAt || instant(arrived.generatedAt) >= *heldAt;
}

// The fresher of a held summary and an arrived one of the same subject; the arrived one on a tie.
const PlannerHomeSubjectSummary& fresher(const PlannerHomeSubjectSummary& held, const PlannerHomeSubjectSummary& arrived)
{
    // The checks go from the strongest sign of freshness to the weakest and stop at the first
    // difference. The reset generation leads, so a summary of generation 3 beats one of generation
    // 2 even when its revisions are lower. An absent generation counts as 0.
    const qint64 heldGeneration = held.progressResetGeneration.value_or(0);
    const qint64 arrivedGeneration = arrived.progressResetGeneration.value_or(0);
    if (heldGeneration != arrivedGeneration)
        return heldGeneration > arrivedGeneration ? held : arrived;
    const QList<qint64> heldVector = revisionVector(held);
    const QList<qint64> arrivedVector = revisionVector(arrived);
    // The call is true when the held vector is the greater one. Held {5, 2, 0, 0} against arrived
    // {5, 1, 9, 9} keeps the held summary, because the second entry decides and the later ones are
    // not looked at.
    if (heldVector != arrivedVector)
        return revisionVectorPrecedes(heldVector, arrivedVector) ? held : arrived;
    const qint64 heldReset = instant(held.progressResetAt);
    const qint64 arrivedReset = instant(arrived.progressResetAt);
    if (heldReset != arrivedReset)
        return heldReset > arrivedReset ? held : arrived;
    // The held summary wins this last check only with a readable and strictly later time; a tie or
    // two unreadable times leave the arrived one.
    const auto heldUpdated = PlannerTimestampParser::parse(held.updatedAt);
    return heldUpdated && *heldUpdated > instant(arrived.updatedAt) ? held : arrived;
}

// The member pointer selects which revision to scan. The result is absent only when no subject
// carries that revision, so the placeholder for unknown values never gets into a reply.
std::optional<qint64> largest(const QList<PlannerHomeSubjectSummary>& subjects,
                              std::optional<qint64> PlannerHomeSubjectSummary::*revision)
{
    std::optional<qint64> result;
    for (const PlannerHomeSubjectSummary& subject : subjects)
        if (const auto value = subject.*revision; value && (!result || *value > *result))
            result = value;
    return result;
}

} // namespace

QList<qint64> revisionVector(const PlannerHomeSubjectSummary& summary)
{
    // The order of the entries is their rank in the comparison: a higher projection revision
    // outweighs any difference in the three after it.
    return {summary.projectionRevision.value_or(earliest), summary.artifactRevision.value_or(earliest),
            summary.coverageRevision.value_or(earliest), summary.planRevision.value_or(earliest)};
}

bool revisionVectorPrecedes(const QList<qint64>& a, const QList<qint64>& b)
{
    // The ranges are passed with b first on purpose, as the question is whether b is the smaller
    // one.
    return std::lexicographical_compare(b.cbegin(), b.cend(), a.cbegin(), a.cend());
}

PlannerHomeTotals plannerHomeTotals(const QList<PlannerHomeSubjectSummary>& subjects)
{
    PlannerHomeTotals totals;
    totals.subjectCount = subjects.size();
    for (const PlannerHomeSubjectSummary& subject : subjects) {
        const PlannerHomeSubjectSummary::Today& today = subject.today;
        // Plain addition is enough for the subject counts, which grow by at most one per list
        // entry; the served figures below can be of any size and need the saturating sum.
        totals.plannedSubjectCount += subject.hasPlan ? 1 : 0;
        totals.todoTaskCount = saturatingAdd(totals.todoTaskCount, today.todoTaskCount);
        totals.completedTaskCount = saturatingAdd(totals.completedTaskCount, today.completedTaskCount);
        totals.targetEffortPoints = saturatingAdd(totals.targetEffortPoints, today.targetEffortPoints);
        totals.completedEffortPoints = saturatingAdd(totals.completedEffortPoints, today.completedEffortPoints);
        totals.remainingEffortPoints = saturatingAdd(totals.remainingEffortPoints, today.remainingEffortPoints);
        totals.recommendedMinutes = saturatingAdd(totals.recommendedMinutes, today.recommendedMinutes);
        totals.onPaceSubjectCount += today.onPace ? 1 : 0;
        // A subject without a plan status yields an empty optional, which equals neither case and
        // so adds to neither count.
        const auto status = subject.planStatus ? std::optional(subject.planStatus->value) : std::nullopt;
        totals.atRiskSubjectCount += status == SubjectPlanStatusCase::at_risk ? 1 : 0;
        totals.blockedSubjectCount += status == SubjectPlanStatusCase::blocked ? 1 : 0;
    }
    return totals;
}

PlannerHomeResponse mergePlannerHome(const std::optional<PlannerHomeResponse>& current, const PlannerHomeResponse& incoming)
{
    if (!current)
        return withOwnTotals(incoming);
    const bool incomingIsNewer = arrivedIsNewer(*current, incoming);
    // Subjects of two different days are never mixed: one reply is taken whole. A late reply for
    // another day therefore leaves the held one unchanged.
    if (current->date != incoming.date)
        return incomingIsNewer ? withOwnTotals(incoming) : *current;

    // The newer reply sets which subjects appear and in what order. The older one can only supply
    // a fresher summary for a subject that is also in the newer list; its other subjects are
    // dropped.
    const PlannerHomeResponse& newer = incomingIsNewer ? incoming : *current;
    const PlannerHomeResponse& older = incomingIsNewer ? *current : incoming;
    // Holds pointers into older.subjects, which stay valid because neither input list is changed
    // during the merge.
    QHash<QString, const PlannerHomeSubjectSummary*> olderById;
    for (const PlannerHomeSubjectSummary& subject : older.subjects)
        if (!olderById.contains(subject.subjectId))
            olderById.insert(subject.subjectId, &subject);

    PlannerHomeResponse merged;
    QSet<QString> seen;
    for (const PlannerHomeSubjectSummary& subject : newer.subjects) {
        if (seen.contains(subject.subjectId))
            continue;
        seen.insert(subject.subjectId);
        // An unknown id gives a null pointer. The two fresher calls below swap their arguments so
        // that the held summary always comes first, which keeps ties going to the arrived one.
        const PlannerHomeSubjectSummary* other = olderById.value(subject.subjectId);
        if (!other)
            merged.subjects.append(subject);
        else if (incomingIsNewer)
            merged.subjects.append(fresher(*other, subject));
        else
            merged.subjects.append(fresher(subject, *other));
    }
    // The focus gate and time zone follow the reply that arrived last, even if it was built
    // earlier. generatedAt follows the newer one, so the next arrival is measured against the
    // later time.
    merged.focusGate = incoming.focusGate;
    merged.date = incoming.date;
    merged.timeZone = incoming.timeZone;
    merged.generatedAt = newer.generatedAt;
    // A newer reply that names no next subject leaves it absent. A named one is checked against
    // the merged list, since the summary chosen for it may come from the older reply and have no
    // next task.
    if (newer.nextSubjectId) {
        const auto hasNextTask = [](const PlannerHomeSubjectSummary& subject) { return subject.nextTask.has_value(); };
        const auto named = std::find_if(merged.subjects.cbegin(), merged.subjects.cend(), [&](const auto& subject) {
            return subject.subjectId == *newer.nextSubjectId;
        });
        if (named != merged.subjects.cend() && hasNextTask(*named)) {
            merged.nextSubjectId = newer.nextSubjectId;
        } else {
            // Falls back to the first merged subject that has a next task; if there is none, the
            // next subject stays absent.
            const auto first = std::find_if(merged.subjects.cbegin(), merged.subjects.cend(), hasNextTask);
            if (first != merged.subjects.cend())
                merged.nextSubjectId = first->subjectId;
        }
    }
    // The merged list may match neither reply, so totals and revisions are derived from it and not
    // copied from either.
    merged.totals = plannerHomeTotals(merged.subjects);
    merged.planRevision = largest(merged.subjects, &PlannerHomeSubjectSummary::planRevision);
    merged.coverageRevision = largest(merged.subjects, &PlannerHomeSubjectSummary::coverageRevision);
    merged.artifactRevision = largest(merged.subjects, &PlannerHomeSubjectSummary::artifactRevision);
    merged.projectionRevision = largest(merged.subjects, &PlannerHomeSubjectSummary::projectionRevision);
    return merged;
}

namespace {

bool isTodoTask(const PlannerHomeTaskSummary& task, const QString& taskId)
{
    return task.id == taskId && task.status.value == PlanTaskStatusCase::todo;
}

} // namespace

bool listsAsTodo(const PlannerHomeSubjectSummary& summary, const QString& taskId)
{
    const auto listed = [&](const QList<PlannerHomeTaskSummary>& tasks) {
        return std::any_of(tasks.cbegin(), tasks.cend(), [&](const PlannerHomeTaskSummary& task) { return isTodoTask(task, taskId); });
    };
    return (summary.pendingTasks && listed(*summary.pendingTasks)) || (summary.nextTask && isTodoTask(*summary.nextTask, taskId))
        || listed(summary.previewTasks);
}

PlannerHomeSubjectSummary applyingLocalOutcome(const PlannerHomeSubjectSummary& summary, const QString& taskId, bool skipped)
{
    if (!listsAsTodo(summary, taskId))
        return summary;
    std::optional<PlannerHomeTaskSummary> task;
    const auto take = [&](QList<PlannerHomeTaskSummary>& tasks) {
        // Runs from the back so that removing an entry does not shift the ones still to be
        // visited.
        for (qsizetype i = tasks.size() - 1; i >= 0; --i)
            if (isTodoTask(tasks[i], taskId)) {
                task = tasks.takeAt(i);
            }
    };
    PlannerHomeSubjectSummary changed = summary;
    if (changed.pendingTasks)
        take(*changed.pendingTasks);
    take(changed.previewTasks);
    // Runs after the lists were cleared of the task, so the task moved up here can't be the one
    // just finished. The new next task also stays in the list it came from.
    if (changed.nextTask && isTodoTask(*changed.nextTask, taskId)) {
        task = changed.nextTask;
        changed.nextTask = changed.pendingTasks && !changed.pendingTasks->isEmpty() ? std::optional(changed.pendingTasks->first())
                           : !changed.previewTasks.isEmpty()                          ? std::optional(changed.previewTasks.first())
                                                                                      : std::nullopt;
    }
    PlannerHomeSubjectSummary::Today& today = changed.today;
    // Falls by one however many of the lists held the task, as they are copies of the same task.
    today.todoTaskCount = std::max<qint64>(today.todoTaskCount - 1, 0);
    if (skipped) {
        today.totalTaskCount = std::max<qint64>(today.totalTaskCount - 1, 0);
    } else {
        // A negative effort value counts as 0, so finishing a task can't lower the completed
        // points.
        const qint64 points = std::max<qint64>(task ? task->effortPoints : 0, 0);
        today.completedTaskCount = saturatingAdd(today.completedTaskCount, 1);
        today.completedEffortPoints = saturatingAdd(today.completedEffortPoints, points);
        today.remainingEffortPoints = std::max<qint64>(today.targetEffortPoints - today.completedEffortPoints, 0);
        today.onPace = today.completedEffortPoints >= today.targetEffortPoints;
    }
    // The percentage is taken over done plus to-do tasks. From 1 done and 3 to do, finishing one
    // gives 2 * 100 / 4 = 50, while skipping one gives 1 * 100 / 3 = 33. With nothing listed it is
    // 0, which avoids a division by zero.
    const qint64 listed = saturatingAdd(today.completedTaskCount, today.todoTaskCount);
    today.progressPercent = listed > 0 ? today.completedTaskCount * 100 / listed : 0;
    return changed;
}

PlannerHomeResponse applyingLocalOutcomes(const PlannerHomeResponse& home, const QList<PlannerHomeLocalOutcome>& outcomes)
{
    PlannerHomeResponse laid = home;
    bool any = false;
    for (const PlannerHomeLocalOutcome& outcome : outcomes) {
        if (outcome.day != home.date)
            continue;
        // Checks the summary as already changed by earlier outcomes, so the same outcome given
        // twice is counted once.
        for (PlannerHomeSubjectSummary& subject : laid.subjects)
            if (subject.subjectId == outcome.subjectId && listsAsTodo(subject, outcome.taskId)) {
                subject = applyingLocalOutcome(subject, outcome.taskId, outcome.skipped);
                any = true;
            }
    }
    // When no outcome applied, the totals stay as they came in the reply instead of being replaced
    // by sums.
    if (any)
        laid.totals = plannerHomeTotals(laid.subjects);
    return laid;
}

} // namespace sorvel
