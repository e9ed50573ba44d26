/*
 * Carries the planner home mock's compiled code, so tests including the header must link this
 * unit.
 */
#include "support/Mocks/PlannerHomeRepositoryMock.h"

namespace sorvel::testing {

PlannerHomeRepositoryMock::PlannerHomeRepositoryMock() = default;
PlannerHomeRepositoryMock::~PlannerHomeRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::PlannerHomeRepositoryMock>;
