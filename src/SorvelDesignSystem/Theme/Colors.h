#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

namespace sorvel::Theme {

// The semantic colours every view paints with. Each token is created once, on first read, and an
// alias returns the very same colour object as its source.
namespace Colors {
const ThemeColor& background();
const ThemeColor& surface();
const ThemeColor& surfaceMuted();
const ThemeColor& backgroundSunken();
const ThemeColor& surfaceSecondary();
const ThemeColor& surfaceGlass();
const ThemeColor& surfaceGlassSubtle();
const ThemeColor& borderGlass();
const ThemeColor& borderGlassSubtle();
const ThemeColor& border();
const ThemeColor& borderStrong();
const ThemeColor& divider();
const ThemeColor& surfaceSelected();
const ThemeColor& hoverOverlay();
const ThemeColor& backgroundTranslucent();
const ThemeColor& track();
const ThemeColor& textPrimary();
const ThemeColor& textSecondary();
const ThemeColor& textTertiary();
const ThemeColor& placeholder();
const ThemeColor& accent();
const ThemeColor& accentPressed();
const ThemeColor& accentTint();
const ThemeColor& accentSoft();
const ThemeColor& accentSoftStrong();
const ThemeColor& accentBright();
const ThemeColor& tint();
const ThemeColor& tintPressed();
const ThemeColor& selection();
const ThemeColor& onTint();
const ThemeColor& black();
const ThemeColor& white();
const ThemeColor& inkFixed();
const ThemeColor& inkOnLight();
const ThemeColor& onAccent();
const ThemeColor& accentText();
const ThemeColor& accentMuted();
const ThemeColor& success();
const ThemeColor& info();
const ThemeColor& warning();
const ThemeColor& destructive();
const ThemeColor& highlight();
const ThemeColor& danger();
const ThemeColor& successText();
const ThemeColor& warningText();
const ThemeColor& dangerText();
const ThemeColor& infoText();
const ThemeColor& dangerInk();
inline constexpr double tintOpacityLight = 0.12;
inline constexpr double tintOpacityDark = 0.16;
const ThemeColor& masteryLevel0();
const ThemeColor& masteryLevel1();
const ThemeColor& masteryLevel2();
const ThemeColor& masteryLevel3();
const ThemeColor& masteryLevel4();

// 0.16 for the dark scheme, 0.12 otherwise: the faint fill of tinted chips.
double tintOpacity(ColorScheme scheme);
// The mastery step of a fraction: strict comparisons at 0.2, 0.4, 0.6 and 0.8; NaN is the top step.
const ThemeColor& mastery(double fraction);
// The colour as drawn under a scheme, outside any view.
ThemeColor::Components resolvedComponents(const ThemeColor& color, ColorScheme scheme);
} // namespace Colors

// Fixed colours of marks drawn over images.
namespace Annotations {
const ThemeColor& maskFill();
const ThemeColor& maskStroke();
const ThemeColor& marker();
const ThemeColor& markerText();
} // namespace Annotations

namespace WebPalette {
// CSS text of a colour under a scheme: "rgba(r,g,b,a)", channels rounded half away from zero, the
// opacity as the shortest decimal that reads back as the same float ("1.0", "0.22").
QString rgba(const ThemeColor& color, ColorScheme scheme);
} // namespace WebPalette

} // namespace sorvel::Theme
