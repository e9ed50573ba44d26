#pragma once

#include "SorvelDomain/Plan/PlanResults.h"

#include <optional>

namespace sorvel {

// How the plan home presents the state of its plan reads: the last read found no usable plan (and
// said why), nothing to report, a read started by the screen is in flight, or the last read failed
// (a kept plan stays on screen with a notice and a retry).
struct PlanReadPresentation {
    enum class Case { unavailable, idle, refreshing, persistentError };

    Case value = Case::idle;
    // Set for `unavailable` only.
    std::optional<PlanReadAvailability> availability{};

    static PlanReadPresentation unavailable(PlanReadAvailability availability) { return {Case::unavailable, availability}; }
    static PlanReadPresentation idle() { return {Case::idle, std::nullopt}; }
    static PlanReadPresentation refreshing() { return {Case::refreshing, std::nullopt}; }
    static PlanReadPresentation persistentError() { return {Case::persistentError, std::nullopt}; }

    bool isUnavailable(PlanReadAvailability reason) const { return value == Case::unavailable && availability == reason; }

    bool operator==(const PlanReadPresentation&) const = default;
};

} // namespace sorvel
