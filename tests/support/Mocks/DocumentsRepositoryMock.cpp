/*
 * Holds the explicit NiceMock instantiation that users of the header's extern template link
 * against.
 */
#include "support/Mocks/DocumentsRepositoryMock.h"

namespace sorvel::testing {

DocumentsRepositoryMock::DocumentsRepositoryMock() = default;
DocumentsRepositoryMock::~DocumentsRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::DocumentsRepositoryMock>;
