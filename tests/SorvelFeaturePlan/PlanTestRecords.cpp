/*
 * Builds filled-in plan, task, read-result and file records from a few arguments, so a test spells
 * out just the fields it is about. The builders share no state and return by value: tasks go into
 * a plan, and that plan can go into a read result.
 */
#include "PlanTestRecords.h"

namespace sorvel::testing {

SubjectPlanTask planTask(const QString& id, PlanTaskKindCase kind, PlanTaskStatusCase status)
{
    SubjectPlanTask task;
    task.id = id;
    task.title = id;
    task.kind = PlanTaskKind::of(kind);
    task.status = PlanTaskStatus::of(status);
    task.effortPoints = 10;
    task.recommendedMinutes = 15;
    return task;
}

SubjectPlanSnapshot planOf(QList<SubjectPlanTask> tasks, std::optional<qint64> resetGeneration,
                           std::optional<qint64> planRevision)
{
    SubjectPlanSnapshot plan;
    plan.subjectId = QStringLiteral("set-1");
    plan.asOf = QStringLiteral("2026-01-05T12:00:00Z");
    plan.date = QStringLiteral("2026-01-05");
    plan.timeZone = QStringLiteral("UTC");
    plan.tasks = std::move(tasks);
    plan.progressResetGeneration = resetGeneration;
    plan.planRevision = planRevision;
    return plan;
}

PlanSnapshotReadResult readOf(std::optional<SubjectPlanSnapshot> snapshot, std::optional<PlanReadAvailability> availability,
                              std::optional<qint64> nextPollAfterMilliseconds)
{
    PlanSnapshotReadResult result;
    result.snapshot = std::move(snapshot);
    // Reads result.snapshot because the parameter has been moved from by now. Copying the
    // generation up keeps result and snapshot in agreement; without a snapshot the field keeps its
    // default.
    if (result.snapshot)
        result.progressResetGeneration = result.snapshot->progressResetGeneration;
    result.availability = availability;
    result.nextPollAfterMilliseconds = nextPollAfterMilliseconds;
    return result;
}

SetFile buildFile(const QString& id, std::optional<SetFileIngestState> state, std::optional<QString> sourceKind)
{
    SetFile file;
    file.id = id;
    file.ingestState = state;
    file.sourceKind = std::move(sourceKind);
    return file;
}

} // namespace sorvel::testing
