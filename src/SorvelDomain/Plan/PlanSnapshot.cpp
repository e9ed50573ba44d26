/*
 * Converts a whole plan snapshot to and from JSON through one field table, hashes it by the same
 * table, and edits it in memory when a task is completed or skipped. Each edit looks its task up
 * with findTask, changes that task and, except when undoing a skip, has adjustTodayProgress bring
 * today's figures in line. An edit must read the task's old status and points before overwriting
 * them, because the change to today is worked out from them. The applying variants run the same
 * edits on a copy and leave the original as it was.
 */
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <limits>

namespace sorvel {

namespace {
// A snapshot that lacks a required key fails to decode, while optional keys may be missing.
// reviewWeekday has its own decoder because its type tells a key that was not served from one
// served as null, which a plain optional would merge. A new member needs a row here, or it is lost
// between writing and reading while operator== still compares it.
constexpr auto subjectPlanSnapshotFields = json::fields(
    json::required("subjectId", &SubjectPlanSnapshot::subjectId),
    json::required("asOf", &SubjectPlanSnapshot::asOf),
    json::required("date", &SubjectPlanSnapshot::date),
    json::required("timeZone", &SubjectPlanSnapshot::timeZone),
    json::optional("lastActivityDate", &SubjectPlanSnapshot::lastActivityDate),
    json::optional("nextAssessmentDate", &SubjectPlanSnapshot::nextAssessmentDate),
    json::optional("planStatus", &SubjectPlanSnapshot::planStatus),
    json::optional("milestones", &SubjectPlanSnapshot::milestones),
    json::required("today", &SubjectPlanSnapshot::today),
    json::required("pace", &SubjectPlanSnapshot::pace),
    json::optional("todayInPlainLanguage", &SubjectPlanSnapshot::todayInPlainLanguage),
    json::required("mastery", &SubjectPlanSnapshot::mastery),
    json::required("coverage", &SubjectPlanSnapshot::coverage),
    json::optional("phaseTransition", &SubjectPlanSnapshot::phaseTransition),
    json::optional("scopeTransition", &SubjectPlanSnapshot::scopeTransition),
    json::optional("paceDriftImpact", &SubjectPlanSnapshot::paceDriftImpact),
    json::optional("nextSessionPreview", &SubjectPlanSnapshot::nextSessionPreview),
    json::required("tasks", &SubjectPlanSnapshot::tasks),
    json::required("weakTopics", &SubjectPlanSnapshot::weakTopics),
    json::optional("planRevision", &SubjectPlanSnapshot::planRevision),
    json::optional("coverageRevision", &SubjectPlanSnapshot::coverageRevision),
    json::optional("artifactRevision", &SubjectPlanSnapshot::artifactRevision),
    json::optional("projectionRevision", &SubjectPlanSnapshot::projectionRevision),
    json::optional("inputsRevision", &SubjectPlanSnapshot::inputsRevision),
    json::optional("plannerInputRevision", &SubjectPlanSnapshot::plannerInputRevision),
    json::optional("progressResetGeneration", &SubjectPlanSnapshot::progressResetGeneration),
    json::optional("progressResetAt", &SubjectPlanSnapshot::progressResetAt),
    json::optional("serverGeneratedAt", &SubjectPlanSnapshot::serverGeneratedAt),
    json::optional("coverageProjection", &SubjectPlanSnapshot::coverageProjection),
    json::custom("reviewWeekday", &SubjectPlanSnapshot::reviewWeekday, &PlanDecoding::servedWeekday),
    json::optional("reviewSchedule", &SubjectPlanSnapshot::reviewSchedule));
} // namespace

SubjectPlanSnapshot SubjectPlanSnapshot::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanSnapshotFields, json::Reader(value));
}

QJsonValue SubjectPlanSnapshot::toJson() const { return json::encodeFields(subjectPlanSnapshotFields, *this); }

void SubjectPlanSnapshot::toJson(json::CompactWriter& out) const { json::writeFields(subjectPlanSnapshotFields, *this, out); }

void SubjectPlanSnapshot::toJson(json::CompactWriter& out, QByteArrayView tasksText) const
{
    // Goes through the same table as the plain writer and swaps only the tasks value. The key
    // compared here must stay equal to the one in the table; if they drifted apart, the given text
    // would go unused and the list would be encoded again. Nothing here checks tasksText against
    // `tasks`, so the caller must keep the two in step.
    subjectPlanSnapshotFields.each([&](const auto& field) {
        if (field.key == QLatin1StringView("tasks"))
            out.setEncoded(field.key, tasksText);
        else
            field.write(out, *this);
    });
}

size_t qHash(const SubjectPlanSnapshot& s, size_t seed)
{
    return json::hashFields(subjectPlanSnapshotFields, s, seed);
}

// ---- local edits ----

// The local edits mirror what the server is expected to do with a completion or skip, so the
// screens show it before the next snapshot arrives. The figures come from the server and may be
// anything, so the arithmetic saturates instead of overflowing.
namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b alone picks the
    // limit: max + 1 gives max, min + (-1) gives min.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

qint64 saturatingNegate(qint64 value)
{
    // The lowest qint64 has no positive counterpart, so negating it would overflow; the highest
    // value, one short of the exact result, stands in.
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
    // Indexing through the const reference picks the const operator[], which does not detach. The
    // non-const `tasks[i]` below does, so the returned pointer refers to this list's own storage
    // and holds only until the list is next changed.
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
    // Completed points are settled first because the remaining points and onPace are both derived
    // from them. With a target of 50, 40 completed and a change of 15, completed becomes 55,
    // remaining is raised from -5 to 0 and onPace turns true.
    today.completedEffortPoints = notNegative(saturatingAdd(today.completedEffortPoints, effortPointsChange));
    today.remainingEffortPoints =
        notNegative(saturatingAdd(today.targetEffortPoints, saturatingNegate(today.completedEffortPoints)));
    today.onPace = today.completedEffortPoints >= today.targetEffortPoints;
    // A plan without a minutes figure stays without one; a change does not start a count.
    if (today.doneMinutes)
        today.doneMinutes = notNegative(saturatingAdd(*today.doneMinutes, minutesChange));
}

void SubjectPlanSnapshot::applyLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                               std::optional<qint64> earnedEffortPoints)
{
    SubjectPlanTask* task = findTask(tasks, taskId);
    if (!task)
        return;
    // Points passed in win, then those already on the task, then its effort points. A present 0
    // counts as a value and ends the fallback.
    const qint64 points = earnedEffortPoints.value_or(task->earnedEffortPoints.value_or(task->effortPoints));
    const bool wasDone = isStatus(*task, PlanTaskStatusCase::done);
    const QString completedText = formatInternetDateTime(completedAt, DateTimePrecision::milliseconds);
    task->status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    task->completedAt = completedText;
    task->earnedEffortPoints = notNegative(points);
    lastActivityDate = completedText.left(10);
    // Completing a done task again must not count it twice, so only the derived figures are worked
    // out anew.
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
    // The floor at 0 keeps a negative stored figure from adding points when it is taken off, and
    // it means the plain minus below cannot overflow.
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
    // Requiring the done status keeps a repeated revert from taking the same points off today
    // twice.
    if (!task || !isStatus(*task, PlanTaskStatusCase::done))
        return;
    const qint64 pointsBack = notNegative(task->earnedEffortPoints.value_or(0));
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
    // The copy shares its task list with the original through Qt's implicit sharing. The list is
    // duplicated only once findTask hands out a mutable task, so an id that matches nothing costs
    // no duplicate.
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
