#pragma once

// `MasteryRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/MasteryRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class MasteryRepositoryMock : public MasteryRepository {
public:
    MasteryRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~MasteryRepositoryMock() override;

    MOCK_METHOD(SubjectMasterySnapshot, fetchMasterySnapshot, (const QString&), (override));
    MOCK_METHOD(QuizLoProgress, fetchQuizLoProgress, (const QString&, const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockMasteryRepository = ::testing::NiceMock<MasteryRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::MasteryRepositoryMock>;
