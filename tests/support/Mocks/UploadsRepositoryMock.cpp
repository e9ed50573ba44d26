/*
 * Compiles the uploads mock's defaulted members and the NiceMock specialization that its header
 * declares extern.
 */
#include "support/Mocks/UploadsRepositoryMock.h"

namespace sorvel::testing {

UploadsRepositoryMock::UploadsRepositoryMock() = default;
UploadsRepositoryMock::~UploadsRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::UploadsRepositoryMock>;
