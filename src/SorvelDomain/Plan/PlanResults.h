#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace sorvel {

// Why the server had no plan to give.
enum class PlanReadAvailability { unplanned, setupRequired, building, materialRequired };
SORVEL_ENUM_STRINGS(PlanReadAvailability, {PlanReadAvailability::unplanned, "unplanned"},
                    {PlanReadAvailability::setupRequired, "setup_required"},
                    {PlanReadAvailability::building, "building"},
                    {PlanReadAvailability::materialRequired, "material_required"})

// The result of a plan read: the plan, the progress reset it was served at, and when there is no
// plan, why not and when to read again.
struct PlanSnapshotReadResult {
    std::optional<SubjectPlanSnapshot> snapshot;
    std::optional<qint64> progressResetGeneration;
    std::optional<QString> progressResetAt;
    std::optional<PlanReadAvailability> availability;
    std::optional<qint64> nextPollAfterMilliseconds;

    bool operator==(const PlanSnapshotReadResult&) const = default;
};

// The version stamp of a plan. Kept in its JSON form until it is modelled.
struct PlannerPlanVersion {
    QJsonObject json;

    bool operator==(const PlannerPlanVersion&) const = default;
};

// The server's durable receipt of a task completion. Kept in its JSON form until it is modelled.
struct PlannerCompletionReceipt {
    QJsonObject json;

    bool operator==(const PlannerCompletionReceipt&) const = default;
};

// The reply of completing or finalizing a task.
struct PlanTaskCompletionResult {
    std::optional<SubjectPlanSnapshot> snapshot;
    std::optional<PlannerPlanVersion> plan;
    std::optional<SubjectPlanTask> task;
    std::optional<PlannerCompletionReceipt> completionReceipt;
    // True when a progress reset made the completion void.
    std::optional<bool> progressResetInvalidated;

    bool operator==(const PlanTaskCompletionResult&) const = default;
};

// The reply of a progress reset.
struct PlanProgressResetResult {
    std::optional<SubjectPlanSnapshot> snapshot;
    std::optional<qint64> progressResetGeneration;
    std::optional<QString> progressResetAt;

    bool operator==(const PlanProgressResetResult&) const = default;
};

// The reply of starting a task or admitting an assessment activity. Kept in its JSON form until it
// is modelled.
struct PlanTaskStartResult {
    QJsonObject json;

    bool operator==(const PlanTaskStartResult&) const = default;
};

} // namespace sorvel
