/*
 * Instantiates the library mock's NiceMock once, matching the extern template declaration in its
 * header.
 */
#include "support/Mocks/LibraryRepositoryMock.h"

namespace sorvel::testing {

LibraryRepositoryMock::LibraryRepositoryMock() = default;
LibraryRepositoryMock::~LibraryRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::LibraryRepositoryMock>;
