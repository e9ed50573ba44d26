#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <array>
#include <optional>

namespace sorvel {

// How recent a plan snapshot is, from the server's own counters and times; nothing else of the
// snapshot (not its tasks, not its date, not plannerInputRevision) takes part.
//
// The order is partial and not antisymmetric: "not newer" does not mean "older", and two keys that
// each hold a counter the other lacks, with nothing before that telling them apart, are each newer
// than the other. A holder that wants to know which of two snapshots to keep asks both ways.
struct PlanSnapshotOrderKey {
    std::optional<qint64> progressResetGeneration{};
    // inputsRevision, projectionRevision, artifactRevision, coverageRevision, planRevision.
    std::array<std::optional<qint64>, 5> revisions{};
    // The snapshot's times in milliseconds since 1970, as PlannerTimestampParser reads them; none
    // for absent or unreadable text.
    std::optional<qint64> progressResetAtMs{};
    std::optional<qint64> serverGeneratedAtMs{};
    std::optional<qint64> asOfMs{};

    static PlanSnapshotOrderKey of(const SubjectPlanSnapshot& snapshot);

    // Whether this key is strictly newer than `other`. The first rule that decides ends it: the
    // reset generation (present on both and different, or present on one side only and above 0);
    // the counters both sides hold (ahead somewhere and behind nowhere, or the reverse); the first
    // of the three times present on both sides with different values; last, whether this key holds
    // a counter the other lacks while being behind nowhere.
    bool isNewer(const PlanSnapshotOrderKey& other) const;

    bool operator==(const PlanSnapshotOrderKey&) const = default;
};

} // namespace sorvel
