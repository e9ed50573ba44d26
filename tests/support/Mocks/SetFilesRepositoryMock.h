#pragma once

// `SetFilesRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class SetFilesRepositoryMock : public SetFilesRepository {
public:
    SetFilesRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~SetFilesRepositoryMock() override;

    MOCK_METHOD(std::optional<SubjectBuildMetadata>, fetchSubjectBuildMetadata, (const QString&), (override));
    MOCK_METHOD(QList<SetFile>, fetchSetFilesWithPlanConfig, (const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockSetFilesRepository = ::testing::NiceMock<SetFilesRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::SetFilesRepositoryMock>;
