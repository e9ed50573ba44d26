#pragma once

// `FlashcardSetsRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class FlashcardSetsRepositoryMock : public FlashcardSetsRepository {
public:
    FlashcardSetsRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~FlashcardSetsRepositoryMock() override;

    MOCK_METHOD(QList<FlashcardSet>, fetchFlashcardSets, (), (override));
    MOCK_METHOD(CreatedFlashcardSet, createFlashcardSet, (const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockFlashcardSetsRepository = ::testing::NiceMock<FlashcardSetsRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::FlashcardSetsRepositoryMock>;
