#pragma once

#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QList>
#include <QString>
#include <optional>

// The plan records the plan feature's tests are made of.
namespace sorvel::testing {

SubjectPlanTask planTask(const QString& id, PlanTaskKindCase kind = PlanTaskKindCase::read_section,
                         PlanTaskStatusCase status = PlanTaskStatusCase::todo);
// A plan of 2026-01-05 in UTC (the manual clock's day) with the given tasks.
SubjectPlanSnapshot planOf(QList<SubjectPlanTask> tasks, std::optional<qint64> resetGeneration = std::nullopt,
                           std::optional<qint64> planRevision = std::nullopt);
PlanSnapshotReadResult readOf(std::optional<SubjectPlanSnapshot> snapshot,
                              std::optional<PlanReadAvailability> availability = std::nullopt,
                              std::optional<qint64> nextPollAfterMilliseconds = std::nullopt);

// A file of the subject in the given ingest state (and source kind).
SetFile buildFile(const QString& id, std::optional<SetFileIngestState> state, std::optional<QString> sourceKind = std::nullopt);

} // namespace sorvel::testing
