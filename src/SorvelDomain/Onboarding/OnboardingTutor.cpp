#include "SorvelDomain/Onboarding/OnboardingTutor.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

OnboardingTutor::Mascot OnboardingTutor::Mascot::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.variant = in.required<QString>(QStringLiteral("variant")),
            .palette = in.required<QString>(QStringLiteral("palette")),
            .hat = in.required<QString>(QStringLiteral("hat")),
            .extra = in.required<QString>(QStringLiteral("extra"))};
}

QJsonValue OnboardingTutor::Mascot::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("variant"), variant)
        .set(QStringLiteral("palette"), palette)
        .set(QStringLiteral("hat"), hat)
        .set(QStringLiteral("extra"), extra)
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
    return {.emoji = in.required<QString>(QStringLiteral("emoji")),
            .tone = in.required<QString>(QStringLiteral("tone")),
            .teachingStyle = in.required<QString>(QStringLiteral("teachingStyle")),
            .mascot = in.required<Mascot>(QStringLiteral("mascot")),
            .firstFocusSubject = in.required<QString>(QStringLiteral("firstFocusSubject"))};
}

QJsonValue OnboardingTutor::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("emoji"), emoji)
        .set(QStringLiteral("tone"), tone)
        .set(QStringLiteral("teachingStyle"), teachingStyle)
        .set(QStringLiteral("mascot"), mascot)
        .set(QStringLiteral("firstFocusSubject"), firstFocusSubject)
        .value();
}

} // namespace sorvel
