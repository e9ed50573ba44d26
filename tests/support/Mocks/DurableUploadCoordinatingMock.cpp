/*
 * Compiles the coordinator mock's constructor, destructor and NiceMock instantiation here, where
 * the header's extern template expects them.
 */
#include "support/Mocks/DurableUploadCoordinatingMock.h"

namespace sorvel::testing {

DurableUploadCoordinatingMock::DurableUploadCoordinatingMock() = default;
DurableUploadCoordinatingMock::~DurableUploadCoordinatingMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::DurableUploadCoordinatingMock>;
