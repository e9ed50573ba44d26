/*
 * Emits the flashcard sets mock's special members and its NiceMock code for tests to link against.
 */
#include "support/Mocks/FlashcardSetsRepositoryMock.h"

namespace sorvel::testing {

FlashcardSetsRepositoryMock::FlashcardSetsRepositoryMock() = default;
FlashcardSetsRepositoryMock::~FlashcardSetsRepositoryMock() = default;

} // namespace sorvel::testing

template class ::testing::NiceMock<sorvel::testing::FlashcardSetsRepositoryMock>;
