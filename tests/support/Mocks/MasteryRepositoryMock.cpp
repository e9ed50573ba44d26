/*
 * Defines the mastery mock's constructor and destructor and instantiates its NiceMock for linking
 * tests.
 */
#include "support/Mocks/MasteryRepositoryMock.h"

namespace sorvel::testing {

MasteryRepositoryMock::MasteryRepositoryMock() = default;
MasteryRepositoryMock::~MasteryRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::MasteryRepositoryMock>;
