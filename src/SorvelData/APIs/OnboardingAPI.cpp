/*
 * Reads the onboarding record with a GET and replaces it with a PUT to the same path, both
 * answering with the same response type.
 */
#include "SorvelData/APIs/OnboardingAPI.h"

namespace sorvel {

QJsonValue OnboardingAPI::SubmitInput::toJson() const
{
    return json::Writer().set("answers", answers).setIfPresent("tutor", tutor).value();
}

OnboardingResponse OnboardingAPI::fetchOnboarding() const
{
    return rest.get<OnboardingResponse>(QStringLiteral("account/onboarding"));
}

OnboardingResponse OnboardingAPI::submitOnboarding(const OnboardingAnswers& answers,
                                                   const std::optional<OnboardingTutor>& tutor) const
{
    // Answers and tutor travel in one body, so a single request carries both.
    return rest.send<OnboardingResponse>(QStringLiteral("account/onboarding"), HTTPMethod::put,
                                         json::toCompactJson(SubmitInput{answers, tutor}.toJson()));
}

} // namespace sorvel
