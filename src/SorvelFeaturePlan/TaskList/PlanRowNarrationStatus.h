#pragma once

namespace sorvel {

// The narration state a plan task row shows: hidden for a task that cannot be narrated, idle for
// one nobody asked to narrate yet, then preparing, ready or failed.
enum class PlanRowNarrationStatus { hidden, idle, preparing, ready, failed };

} // namespace sorvel
