#pragma once

// `OnboardingRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/OnboardingRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class OnboardingRepositoryMock : public OnboardingRepository {
public:
    OnboardingRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~OnboardingRepositoryMock() override;

    MOCK_METHOD(OnboardingResponse, fetchOnboarding, (), (override));
    MOCK_METHOD(OnboardingResponse, submitOnboarding,
                (const OnboardingAnswers&, const std::optional<OnboardingTutor>&), (override));
};

// Uninteresting calls answer the default action silently.
using MockOnboardingRepository = ::testing::NiceMock<OnboardingRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::OnboardingRepositoryMock>;
