/*
 * Provides the single NiceMock instantiation that the header's extern template promises, plus the
 * mock's defaulted constructor and destructor.
 */
#include "support/Mocks/FlashcardMediaRepositoryMock.h"

namespace sorvel::testing {

FlashcardMediaRepositoryMock::FlashcardMediaRepositoryMock() = default;
FlashcardMediaRepositoryMock::~FlashcardMediaRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::FlashcardMediaRepositoryMock>;
