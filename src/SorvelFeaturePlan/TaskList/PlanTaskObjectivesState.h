#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"

#include <optional>

namespace sorvel {

// The learning objectives of one task's pages: known, still being found, absent for good (each
// with the span's entry), or not loaded yet.
struct PlanTaskObjectivesState {
    enum class Kind { ready, pending, none, loading };

    Kind kind = Kind::loading;
    std::optional<SpanObjectives::Entry> entry{}; // present for ready, pending and none

    static PlanTaskObjectivesState ready(SpanObjectives::Entry entry) { return {Kind::ready, std::move(entry)}; }
    static PlanTaskObjectivesState pending(SpanObjectives::Entry entry) { return {Kind::pending, std::move(entry)}; }
    static PlanTaskObjectivesState none(SpanObjectives::Entry entry) { return {Kind::none, std::move(entry)}; }
    static PlanTaskObjectivesState loading() { return {}; }

    // Hosts show the expanded panel only once there is an entry to explain.
    bool hasPanel() const { return kind != Kind::loading; }
    bool operator==(const PlanTaskObjectivesState&) const = default;
};

} // namespace sorvel
