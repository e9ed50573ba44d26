#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Onboarding/OnboardingRecords.h"
#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include <optional>

namespace sorvel {

// The learner's onboarding record on the server ("account/onboarding"): the questionnaire answers
// and the chosen tutor. Errors pass through unmapped.
struct OnboardingAPI {
    // "tutor" is left out when there is none.
    struct SubmitInput {
        OnboardingAnswers answers;
        std::optional<OnboardingTutor> tutor;
        QJsonValue toJson() const;
    };

    RestService rest;

    OnboardingResponse fetchOnboarding() const;
    // A PUT: retried after readiness-gate refusals only.
    OnboardingResponse submitOnboarding(const OnboardingAnswers& answers, const std::optional<OnboardingTutor>& tutor) const;
};

} // namespace sorvel
