#pragma once

// `FlashcardMediaRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class FlashcardMediaRepositoryMock : public FlashcardMediaRepository {
public:
    FlashcardMediaRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~FlashcardMediaRepositoryMock() override;

    MOCK_METHOD(QString, hydrateHTML, (const QString&, const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockFlashcardMediaRepository = ::testing::NiceMock<FlashcardMediaRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::FlashcardMediaRepositoryMock>;
