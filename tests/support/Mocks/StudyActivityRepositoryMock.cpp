/*
 * Builds the study activity mock's constructor, destructor and NiceMock specialization in one unit
 * for the tests.
 */
#include "support/Mocks/StudyActivityRepositoryMock.h"

namespace sorvel::testing {

StudyActivityRepositoryMock::StudyActivityRepositoryMock() = default;
StudyActivityRepositoryMock::~StudyActivityRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::StudyActivityRepositoryMock>;
