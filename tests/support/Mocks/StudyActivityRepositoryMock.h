#pragma once

// `StudyActivityRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/StudyActivityRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class StudyActivityRepositoryMock : public StudyActivityRepository {
public:
    StudyActivityRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~StudyActivityRepositoryMock() override;

    MOCK_METHOD(void, recordEvent, (const StudyActivityEvent&), (override));
    MOCK_METHOD(QList<StudyActivityEvent>, loadRecentEvents, (qint64), (override));
};

// Uninteresting calls answer the default action silently.
using MockStudyActivityRepository = ::testing::NiceMock<StudyActivityRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::StudyActivityRepositoryMock>;
