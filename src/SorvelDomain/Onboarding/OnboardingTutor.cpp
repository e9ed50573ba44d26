#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

OnboardingTutor::Mascot OnboardingTutor::Mascot::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.variant = in.required<QString>("variant"),
            .palette = in.required<QString>("palette"),
            .hat = in.required<QString>("hat"),
            .extra = in.required<QString>("extra")};
}

QJsonValue OnboardingTutor::Mascot::toJson() const
{
    return json::Writer()
        .set("variant", variant)
        .set("palette", palette)
        .set("hat", hat)
        .set("extra", extra)
        .value();
}

OnboardingTutor OnboardingTutor::focusing(QString firstFocusSubject)
{
    OnboardingTutor tutor;
    tutor.firstFocusSubject = std::move(firstFocusSubject);
    return tutor;
}

OnboardingTutor OnboardingTutor::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.emoji = in.required<QString>("emoji"),
            .tone = in.required<QString>("tone"),
            .teachingStyle = in.required<QString>("teachingStyle"),
            .mascot = in.required<Mascot>("mascot"),
            .firstFocusSubject = in.required<QString>("firstFocusSubject")};
}

QJsonValue OnboardingTutor::toJson() const
{
    return json::Writer()
        .set("emoji", emoji)
        .set("tone", tone)
        .set("teachingStyle", teachingStyle)
        .set("mascot", mascot)
        .set("firstFocusSubject", firstFocusSubject)
        .value();
}

} // namespace sorvel
