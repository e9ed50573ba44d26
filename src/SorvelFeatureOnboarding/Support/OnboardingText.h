#pragma once

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>

namespace sorvel {

// The onboarding screens' user texts, looked up in their one translation context; `n` fills "%Ln".
QString onboardingText(const char* text, int n = -1);
QString onboardingText(const char* text, const char* comment, int n = -1);

// A theme font of the default design.
ThemedText::FontSource onboardingFont(Theme::Typography::TextStyle style,
                                      Theme::Typography::Weight weight = Theme::Typography::Weight::regular);

// A text in that font and colour, named for tests when `name` is given.
ThemedText* onboardingLabel(const QString& text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                            const ThemeColor& color, const QString& name = {});

} // namespace sorvel
