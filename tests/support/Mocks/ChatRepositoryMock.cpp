/*
 * Defines the mock's constructor, destructor and NiceMock instantiation once, as the header's
 * extern template expects.
 */
#include "support/Mocks/ChatRepositoryMock.h"

namespace sorvel::testing {

ChatRepositoryMock::ChatRepositoryMock() = default;
ChatRepositoryMock::~ChatRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::ChatRepositoryMock>;
