#pragma once

// `PlannerHomeRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class PlannerHomeRepositoryMock : public PlannerHomeRepository {
public:
    PlannerHomeRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~PlannerHomeRepositoryMock() override;

    MOCK_METHOD(PlannerHomeResponse, fetchPlannerHome, (const QString&, const QString&), (override));
    MOCK_METHOD(Channel<PlannerHomeResponse>, watchPlannerHome, (const QString&, const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockPlannerHomeRepository = ::testing::NiceMock<PlannerHomeRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::PlannerHomeRepositoryMock>;
