#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Plan/PlannerPlanVersion.h"

#include <QHash>
#include <QJsonValue>
#include <QString>
#include <optional>

// The server's answers to reading a plan, completing a task and resetting progress. Every member is
// optional: each producer fills what it has. Members are read strictly (a present value of the wrong
// type, or a member that fails its own decoding, fails the whole result); missing and null are
// alike; absent members are left out when written.
namespace sorvel {

// The reply of completing a task or finalising a task run's attempt.
struct PlanTaskCompletionResult {
    std::optional<SubjectPlanSnapshot> snapshot{};
    std::optional<PlannerPlanVersion> plan{};
    // The completed task as the server now holds it.
    std::optional<SubjectPlanTask> task{};
    std::optional<PlannerCompletionReceipt> completionReceipt{};
    // True when a progress reset made the completion void; false is written back as false.
    std::optional<bool> progressResetInvalidated{};

    static PlanTaskCompletionResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskCompletionResult&) const = default;
};

size_t qHash(const PlanTaskCompletionResult& result, size_t seed = 0);

// The reply of a progress reset.
struct PlanProgressResetResult {
    std::optional<SubjectPlanSnapshot> snapshot{};
    // The generation the reset established; anything dated lower predates it.
    std::optional<qint64> progressResetGeneration{};
    // The server's timestamp text, neither parsed nor checked.
    std::optional<QString> progressResetAt{};

    static PlanProgressResetResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanProgressResetResult&) const = default;
};

size_t qHash(const PlanProgressResetResult& result, size_t seed = 0);

// Why the server had no plan to give. Closed: any other text fails the record that holds it.
enum class PlanReadAvailability { unplanned, setupRequired, building, materialRequired };
SORVEL_ENUM_STRINGS(PlanReadAvailability, {PlanReadAvailability::unplanned, "unplanned"},
                    {PlanReadAvailability::setupRequired, "setup_required"},
                    {PlanReadAvailability::building, "building"},
                    {PlanReadAvailability::materialRequired, "material_required"})
inline size_t qHash(PlanReadAvailability availability, size_t seed = 0) { return qHash(toRaw(availability), seed); }

// The result of a plan read: the plan, the progress reset it was served at, and when there is no
// plan, why not and when to read again. The two failures a caller must handle apart (refreshing,
// not configured) are thrown as SubjectPlanReadError instead.
struct PlanSnapshotReadResult {
    std::optional<SubjectPlanSnapshot> snapshot{};
    std::optional<qint64> progressResetGeneration{};
    std::optional<QString> progressResetAt{};
    std::optional<PlanReadAvailability> availability{};
    // Given with `building`.
    std::optional<qint64> nextPollAfterMilliseconds{};

    static PlanSnapshotReadResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanSnapshotReadResult&) const = default;
};

size_t qHash(const PlanSnapshotReadResult& result, size_t seed = 0);

} // namespace sorvel
