#pragma once

#include "SorvelDomain/Foundation/Enum.h"

namespace sorvel {

// The lane of today's plan a task belongs to. Any other text is an unknown lane that keeps its text.
enum class PlanTaskLaneCase { new_, review, weak, unknown };
SORVEL_ENUM_STRINGS(PlanTaskLaneCase, {PlanTaskLaneCase::new_, "new"}, {PlanTaskLaneCase::review, "review"},
                    {PlanTaskLaneCase::weak, "weak"})
SORVEL_ENUM_FALLBACK(PlanTaskLaneCase, PlanTaskLaneCase::unknown)

using PlanTaskLane = RawEnum<PlanTaskLaneCase>;

} // namespace sorvel
