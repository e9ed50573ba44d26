/*
 * Defines each colour token as a function that hands out a reference to a colour built inside it
 * on the first call. A private base palette holds most of the raw values, and the semantic tokens
 * either pass one of those on, derive a new colour from another token, or carry values of their
 * own. Because nothing is built before it is asked for, tokens may refer to one another whatever
 * their order in the file, so long as no chain leads back to itself. The last part turns any token
 * into CSS text for a given scheme.
 */
#include "SorvelDesignSystem/Theme/Colors.h"

#include <charconv>
#include <cmath>

namespace sorvel::Theme {

// The function-local static is initialised once, even when several threads call first, and the
// reference stays valid until static objects are destroyed at exit. The commas of an expression
// must sit inside parentheses, as in a call, or the preprocessor takes them for further macro
// arguments.
#define SORVEL_COLOR(name, expression)                                                                                 \
    const ThemeColor& name()                                                                                          \
    {                                                                                                                  \
        static const ThemeColor color = expression;                                                                   \
        return color;                                                                                                  \
    }
// Holds no object of its own, so aliases can be chained: selection goes through tint and accent to
// Palette::brand, and all four give the same address.
#define SORVEL_ALIAS(name, source)                                                                                     \
    const ThemeColor& name() { return source(); }

namespace {
// The base palette; only the tokens below refer to it. Light variant first, then dark.
namespace Palette {
// Related entries repeat their hex values instead of sharing them: glass and glassSubtle carry
// those of surface, the glass borders those of border, and brandTint those of brandBright. A
// change to one of these has to be made in its relatives too.
SORVEL_COLOR(background, ThemeColor::adaptive(0xF5F3FF, 0x1A1B2E))
SORVEL_COLOR(ink, ThemeColor::adaptive(0x1A1B2E, 0xF1EFFF))
SORVEL_COLOR(surface, ThemeColor::adaptive(0xFFFFFF, 0x22243A))
SORVEL_COLOR(surfaceMuted, ThemeColor::adaptive(0xF0EEFC, 0x2A2C45))
SORVEL_COLOR(inkMuted, ThemeColor::adaptive(0x5F5E7C, 0xA7A6C4))
SORVEL_COLOR(border, ThemeColor::adaptive(0xDCD9F0, 0x363957))
SORVEL_COLOR(borderStrong, ThemeColor::adaptive(0xCEC9E8, 0x414566))
SORVEL_COLOR(brandBright, ThemeColor::adaptive(0xD94F3F, 0xFF7A6B))
SORVEL_COLOR(brand, ThemeColor::adaptive(0xB23E30, 0xFF7A6B))
SORVEL_COLOR(brandPressed, ThemeColor::adaptive(0xA83829, 0xFF8F82))
SORVEL_COLOR(onBrand, ThemeColor::adaptive(0xFFFFFF, 0x1A1B2E))
SORVEL_COLOR(brandText, ThemeColor::adaptive(0xB23E30, 0xFFB3A9))
SORVEL_COLOR(brandTint, ThemeColor::adaptive(0xD94F3F, 0xFF7A6B, 0.09, 0.12))
SORVEL_COLOR(backgroundSunken, ThemeColor::adaptive(0xE9E6FA, 0x141527))
SORVEL_COLOR(success, ThemeColor::adaptive(0x10B981, 0x10B981))
SORVEL_COLOR(warning, ThemeColor::adaptive(0xF59E0B, 0xF59E0B))
SORVEL_COLOR(danger, ThemeColor::adaptive(0xF43F5E, 0xFB7185))
SORVEL_COLOR(successText, ThemeColor::adaptive(0x047857, 0x6EE7B7))
SORVEL_COLOR(warningText, ThemeColor::adaptive(0x92400E, 0xFCD34D))
SORVEL_COLOR(dangerText, ThemeColor::adaptive(0xBE123C, 0xFDA4AF))
SORVEL_COLOR(info, ThemeColor::adaptive(0x0EA5E9, 0x0EA5E9))
SORVEL_COLOR(infoText, ThemeColor::adaptive(0x0369A1, 0x7DD3FC))
SORVEL_COLOR(dangerInk, ThemeColor::adaptive(0x3F0211, 0x3F0211))
SORVEL_COLOR(mastery0, ThemeColor::adaptive(0xE2DDF5, 0x3F4266))
SORVEL_COLOR(mastery1, ThemeColor::adaptive(0xBDB2EC, 0x5A4FA8))
SORVEL_COLOR(mastery2, ThemeColor::adaptive(0x8F7FD8, 0x7D6FD6))
SORVEL_COLOR(mastery3, ThemeColor::adaptive(0x6450BD, 0xA99AEE))
SORVEL_COLOR(mastery4, ThemeColor::adaptive(0x3D2F8C, 0xD4CBFF))
SORVEL_COLOR(glass, ThemeColor::adaptive(0xFFFFFF, 0x22243A, 0.7, 0.6))
SORVEL_COLOR(glassSubtle, ThemeColor::adaptive(0xFFFFFF, 0x22243A, 0.45, 0.35))
SORVEL_COLOR(glassBorder, ThemeColor::adaptive(0xDCD9F0, 0x363957, 0.75, 0.65))
SORVEL_COLOR(glassBorderSubtle, ThemeColor::adaptive(0xDCD9F0, 0x363957, 0.55, 0.45))
} // namespace Palette
} // namespace

namespace Colors {
// The Palette:: prefix is needed where both names are the same: a plain surface here would name
// the function being defined, which would then call itself without end. Names without the prefix
// are other tokens of Colors, some defined further down and known from the header. Tokens derived
// through opacity(), such as accentSoft from tint, follow a change to their source.
SORVEL_ALIAS(background, Palette::background)
SORVEL_ALIAS(surface, Palette::surface)
SORVEL_ALIAS(surfaceMuted, Palette::surfaceMuted)
SORVEL_ALIAS(backgroundSunken, Palette::backgroundSunken)
SORVEL_ALIAS(surfaceSecondary, surfaceMuted)
SORVEL_ALIAS(surfaceGlass, Palette::glass)
SORVEL_ALIAS(surfaceGlassSubtle, Palette::glassSubtle)
SORVEL_ALIAS(borderGlass, Palette::glassBorder)
SORVEL_ALIAS(borderGlassSubtle, Palette::glassBorderSubtle)
SORVEL_ALIAS(border, Palette::border)
SORVEL_ALIAS(borderStrong, Palette::borderStrong)
SORVEL_ALIAS(divider, Palette::border)
SORVEL_COLOR(surfaceSelected, ThemeColor::adaptive(0xE7E4F6, 0x2F3250))
SORVEL_COLOR(hoverOverlay, ThemeColor::adaptive(0x1A1B2E, 0xF1EFFF, 0.06, 0.08))
SORVEL_COLOR(backgroundTranslucent, background().opacity(0.86))
SORVEL_COLOR(track, ThemeColor::adaptive(0xE3E3E8, 0x3C3D47))
SORVEL_ALIAS(textPrimary, Palette::ink)
SORVEL_ALIAS(textSecondary, Palette::inkMuted)
SORVEL_ALIAS(textTertiary, Palette::inkMuted)
SORVEL_ALIAS(placeholder, textSecondary)
SORVEL_ALIAS(accent, Palette::brand)
SORVEL_ALIAS(accentPressed, Palette::brandPressed)
SORVEL_ALIAS(accentTint, Palette::brandTint)
SORVEL_COLOR(accentSoft, tint().opacity(0.22))
SORVEL_COLOR(accentSoftStrong, tint().opacity(0.35))
SORVEL_ALIAS(accentBright, Palette::brandBright)
SORVEL_ALIAS(tint, accent)
SORVEL_ALIAS(tintPressed, accentPressed)
SORVEL_ALIAS(selection, tint)
SORVEL_ALIAS(onTint, onAccent)
SORVEL_COLOR(black, ThemeColor::black())
SORVEL_COLOR(white, ThemeColor::white())
SORVEL_COLOR(inkFixed, ThemeColor::fromHex(0x1A1B2E))
SORVEL_ALIAS(inkOnLight, inkFixed)
SORVEL_ALIAS(onAccent, Palette::onBrand)
SORVEL_ALIAS(accentText, Palette::brandText)
SORVEL_COLOR(accentMuted, ThemeColor::adaptive(0xC5736D, 0xBF6360))
SORVEL_ALIAS(success, Palette::success)
SORVEL_ALIAS(info, Palette::info)
SORVEL_ALIAS(warning, Palette::warning)
SORVEL_ALIAS(destructive, danger)
SORVEL_ALIAS(highlight, warning)
SORVEL_ALIAS(danger, Palette::danger)
SORVEL_ALIAS(successText, Palette::successText)
SORVEL_ALIAS(warningText, Palette::warningText)
SORVEL_ALIAS(dangerText, Palette::dangerText)
SORVEL_ALIAS(infoText, Palette::infoText)
SORVEL_ALIAS(dangerInk, Palette::dangerInk)
SORVEL_ALIAS(masteryLevel0, Palette::mastery0)
SORVEL_ALIAS(masteryLevel1, Palette::mastery1)
SORVEL_ALIAS(masteryLevel2, Palette::mastery2)
SORVEL_ALIAS(masteryLevel3, Palette::mastery3)
SORVEL_ALIAS(masteryLevel4, Palette::mastery4)

double tintOpacity(ColorScheme scheme) { return scheme == ColorScheme::dark ? tintOpacityDark : tintOpacityLight; }

// The tests run upwards and the first that holds decides, so their order matters. 0.4 fails the
// first two and passes the third, giving level 2.
const ThemeColor& mastery(double fraction)
{
    // Negative fractions also end here, as nothing is clamped beforehand.
    if (fraction < 0.2)
        return masteryLevel0();
    if (fraction < 0.4)
        return masteryLevel1();
    if (fraction < 0.6)
        return masteryLevel2();
    if (fraction < 0.8)
        return masteryLevel3();
    // Reached from 0.8 upwards, including values above 1.
    return masteryLevel4();
}

ThemeColor::Components resolvedComponents(const ThemeColor& color, ColorScheme scheme)
{
    return color.resolvedComponents(scheme);
}
} // namespace Colors

namespace Annotations {
// These take one hex value, not a light and dark pair, and they are literals: a change to the
// palette does not reach them.
SORVEL_COLOR(maskFill, ThemeColor::fromHex(0xF0EEFC, 0.9))
SORVEL_COLOR(maskStroke, ThemeColor::fromHex(0xA7A6C4))
SORVEL_COLOR(marker, ThemeColor::fromHex(0x0E8FA3))
SORVEL_COLOR(markerText, ThemeColor::white())
} // namespace Annotations

namespace WebPalette {
QString rgba(const ThemeColor& color, ColorScheme scheme)
{
    const ThemeColor::Components c = Colors::resolvedComponents(color, scheme);
    // Maps a component of 0 to 1 onto 0 to 255: 0.5 gives 127.5, written as 128. Nothing is
    // clamped, so a component outside that range gives a number outside it too.
    const auto channel = [](float value) { return QString::number(std::lround(value * 255.0f)); };
    // Room enough for the shortest form of any float or double, so the conversion below cannot run
    // out of space.
    char buffer[32];
    // Unlike printf-style formatting, to_chars ignores the locale, so the decimal separator is a
    // point, as CSS requires.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, c.opacity);
    // to_chars writes no terminating null, so the length comes from the end pointer.
    QString opacity = QString::fromLatin1(buffer, result.ptr - buffer);
    // Only plain whole numbers get the suffix: "1" becomes "1.0", while "0.22" already has a
    // point. The test for e keeps "1e-05" from becoming "1e-05.0", and the one for n leaves both
    // "nan" and "inf" alone.
    if (!opacity.contains(QLatin1Char('.')) && !opacity.contains(QLatin1Char('e')) && !opacity.contains(QLatin1Char('n')))
        opacity += QStringLiteral(".0");
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(channel(c.red), channel(c.green), channel(c.blue), opacity);
}
} // namespace WebPalette

#undef SORVEL_COLOR
#undef SORVEL_ALIAS

} // namespace sorvel::Theme
