#pragma once

#include "SorvelData/Repositories/UnbuiltRepositories.h"

namespace sorvel {

// The study plan and the planner home over the plan API (the durable repository fronts the live one), and the
// one demo subject's plan. Until the live plan repository is built, both fail with
// SorvelError::notConfigured.
class LiveSubjectPlanRepository final : public UnbuiltSubjectPlanRepository {};
class DemoSubjectPlanRepository final : public UnbuiltSubjectPlanRepository {};

} // namespace sorvel
