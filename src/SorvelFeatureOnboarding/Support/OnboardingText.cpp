/*
 * Gives the onboarding views their translated texts and themed labels; onboardingLabel() builds on
 * onboardingFont(), while callers translate the text themselves.
 */
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QCoreApplication>

namespace sorvel {

QString onboardingText(const char* text, int n) { return QCoreApplication::translate("Onboarding", text, nullptr, n); }

// The comment is part of the lookup, so it must match the one in the translation entry.
QString onboardingText(const char* text, const char* comment, int n)
{
    return QCoreApplication::translate("Onboarding", text, comment, n);
}

ThemedText::FontSource onboardingFont(Theme::Typography::TextStyle style, Theme::Typography::Weight weight)
{
    // Returns a function, so the font is worked out whenever it is called, not fixed here.
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

ThemedText* onboardingLabel(const QString& text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                            const ThemeColor& color, const QString& name)
{
    auto* label = new ThemedText(text, onboardingFont(style, weight), color);
    if (!name.isEmpty())
        label->setObjectName(name);
    // Has no parent yet: the caller must place it.
    return label;
}

} // namespace sorvel
