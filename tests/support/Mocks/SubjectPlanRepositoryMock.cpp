/*
 * Anchors the subject plan mock's NiceMock instantiation, which the header's extern template
 * leaves to one unit.
 */
#include "support/Mocks/SubjectPlanRepositoryMock.h"

namespace sorvel::testing {

SubjectPlanRepositoryMock::SubjectPlanRepositoryMock() = default;
SubjectPlanRepositoryMock::~SubjectPlanRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::SubjectPlanRepositoryMock>;
