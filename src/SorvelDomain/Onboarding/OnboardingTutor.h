#pragma once

#include <QJsonValue>
#include <QString>

namespace sorvel {

// The tutor chosen in onboarding, sent with the onboarding submission. Every field is an open
// string; the defaults apply only to construction, never to decoding.
struct OnboardingTutor {
    struct Mascot {
        QString variant = QStringLiteral("full");
        QString palette = QStringLiteral("mint");
        QString hat = QStringLiteral("none");
        QString extra = QStringLiteral("none");

        static Mascot fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Mascot&) const = default;
    };

    QString emoji = QStringLiteral("\U0001F9E0");
    QString tone = QStringLiteral("pragmatic");
    QString teachingStyle = QStringLiteral("direct");
    Mascot mascot;
    QString firstFocusSubject;

    // A tutor with every default and the caller's first focus subject.
    static OnboardingTutor focusing(QString firstFocusSubject);

    static OnboardingTutor fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingTutor&) const = default;
};

size_t qHash(const OnboardingTutor::Mascot& mascot, size_t seed = 0);
size_t qHash(const OnboardingTutor& tutor, size_t seed = 0);

} // namespace sorvel
