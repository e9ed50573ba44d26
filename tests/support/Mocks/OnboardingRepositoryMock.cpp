/*
 * Supplies the onboarding mock's out-of-line members and the NiceMock instantiation its header
 * declares as extern.
 */
#include "support/Mocks/OnboardingRepositoryMock.h"

namespace sorvel::testing {

OnboardingRepositoryMock::OnboardingRepositoryMock() = default;
OnboardingRepositoryMock::~OnboardingRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::OnboardingRepositoryMock>;
