/*
 * Generates the set files mock's NiceMock code that including units are told not to instantiate.
 */
#include "support/Mocks/SetFilesRepositoryMock.h"

namespace sorvel::testing {

SetFilesRepositoryMock::SetFilesRepositoryMock() = default;
SetFilesRepositoryMock::~SetFilesRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::SetFilesRepositoryMock>;
