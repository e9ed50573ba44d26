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

// The learning objectives of one task's pages: known, still being found, absent for good (each
// with the span's entry), or not loaded yet.
struct PlanTaskObjectivesState {
    enum class Case { ready, pending, none, loading };
    Case value = Case::loading;
    // The task's span entry; none only while loading.
    std::optional<SpanObjectives::Entry> entry{};

    static PlanTaskObjectivesState ready(SpanObjectives::Entry entry) { return {Case::ready, std::move(entry)}; }
    static PlanTaskObjectivesState pending(SpanObjectives::Entry entry) { return {Case::pending, std::move(entry)}; }
    static PlanTaskObjectivesState none(SpanObjectives::Entry entry) { return {Case::none, std::move(entry)}; }
    static PlanTaskObjectivesState loading() { return {}; }

    // Hosts show the expanded panel only once there is an entry to explain.
    bool hasPanel() const { return value != Case::loading; }
    bool operator==(const PlanTaskObjectivesState&) const = default;
};

} // namespace sorvel
