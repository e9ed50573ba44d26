#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// Where the objectives of today's page spans stand: loaded (by span key), not read yet, or
// unavailable because every read so far failed.
struct PlanObjectivesAvailability {
    enum class Case { loaded, loading, unavailable };
    Case value = Case::loading;
    QMap<QString, SpanObjectives::Entry> spans{};

    static PlanObjectivesAvailability loaded(QMap<QString, SpanObjectives::Entry> spans)
    {
        return {Case::loaded, std::move(spans)};
    }
    static PlanObjectivesAvailability loading() { return {}; }
    static PlanObjectivesAvailability unavailable() { return {Case::unavailable, {}}; }

    bool operator==(const PlanObjectivesAvailability&) const = default;
};

// What a task shows of its objectives.
struct PlanTaskObjectivesState {
    enum class Case { ready, pending, none, loading };
    Case value = Case::loading;
    // The task's span entry; none only while loading.
    std::optional<SpanObjectives::Entry> entry{};

    bool operator==(const PlanTaskObjectivesState&) const = default;
};

} // namespace sorvel
