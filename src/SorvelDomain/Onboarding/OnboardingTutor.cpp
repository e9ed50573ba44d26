/*
 * Builds the tutor sent with onboarding and maps it and its nested mascot to and from JSON. Each
 * has its own table, used for decoding, encoding and hashing alike, and the tutor's table carries
 * the mascot as one nested field.
 */
#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// All four keys are required, so a mascot with one missing fails to decode.
constexpr auto mascotFields = json::fields(
    json::required("variant", &OnboardingTutor::Mascot::variant),
    json::required("palette", &OnboardingTutor::Mascot::palette),
    json::required("hat", &OnboardingTutor::Mascot::hat),
    json::required("extra", &OnboardingTutor::Mascot::extra));
} // namespace

OnboardingTutor::Mascot OnboardingTutor::Mascot::fromJson(const QJsonValue& value)
{
    return json::decodeFields(mascotFields, value);
}

QJsonValue OnboardingTutor::Mascot::toJson() const
{
    return json::encodeFields(mascotFields, *this);
}

OnboardingTutor OnboardingTutor::focusing(QString firstFocusSubject)
{
    OnboardingTutor tutor;
    // The text was taken by value, so it can be moved into the tutor without a second copy.
    tutor.firstFocusSubject = std::move(firstFocusSubject);
    return tutor;
}

namespace {
// The strings are not checked against any list here, so an unfamiliar tone or style passes through
// unchanged.
constexpr auto onboardingTutorFields = json::fields(
    json::required("emoji", &OnboardingTutor::emoji),
    json::required("tone", &OnboardingTutor::tone),
    json::required("teachingStyle", &OnboardingTutor::teachingStyle),
    json::required("mascot", &OnboardingTutor::mascot),
    json::required("firstFocusSubject", &OnboardingTutor::firstFocusSubject));
} // namespace

OnboardingTutor OnboardingTutor::fromJson(const QJsonValue& value)
{
    return json::decodeFields(onboardingTutorFields, value);
}

QJsonValue OnboardingTutor::toJson() const
{
    return json::encodeFields(onboardingTutorFields, *this);
}

size_t qHash(const OnboardingTutor::Mascot& mascot, size_t seed) { return json::hashFields(mascotFields, mascot, seed); }

size_t qHash(const OnboardingTutor& tutor, size_t seed) { return json::hashFields(onboardingTutorFields, tutor, seed); }

} // namespace sorvel
