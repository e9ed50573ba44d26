#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QString>
#include <compare>

namespace sorvel {

// The position of a plan snapshot in the server's projection history, compared field by field in
// this order; a missing revision or time is the smallest value, a missing reset generation 0.
struct PlanProjectionKey {
    qint64 progressResetGeneration = 0;
    qint64 inputsRevision = 0;
    QString date{};
    qint64 projectionRevision = 0;
    qint64 artifactRevision = 0;
    qint64 coverageRevision = 0;
    qint64 planRevision = 0;
    qint64 serverGeneratedAtMs = 0;
    qint64 asOfMs = 0;

    static PlanProjectionKey of(const SubjectPlanSnapshot& snapshot);
    std::strong_ordering operator<=>(const PlanProjectionKey& other) const;
    bool operator==(const PlanProjectionKey&) const = default;
};

// Every task carries the snapshot's reset generation (none when it has none).
SubjectPlanSnapshot stampResetGeneration(SubjectPlanSnapshot snapshot);

} // namespace sorvel
