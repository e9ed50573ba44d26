/*
 * Builds a Qt palette by resolving design colour tokens for one scheme. A table first gives each
 * listed role one colour in all three colour groups, then a few roles get their own disabled
 * colour on top.
 */
#include "SorvelDesignSystem/Theme/ThemePalette.h"

#include "SorvelDesignSystem/Theme/Colors.h"

namespace sorvel::Theme {

QPalette palette(ColorScheme scheme)
{
    namespace C = Colors;
    const auto color = [scheme](const ThemeColor& token) { return token.resolve(scheme); };
    QPalette palette;
    // Pairs hold token addresses, which works because the accessors return references; resolving
    // waits for the loop, so one table serves whichever scheme is passed.
    const std::pair<QPalette::ColorRole, const ThemeColor*> roles[] = {
        {QPalette::Window, &C::background()},       {QPalette::WindowText, &C::textPrimary()},
        {QPalette::Base, &C::surface()},            {QPalette::AlternateBase, &C::surfaceMuted()},
        {QPalette::ToolTipBase, &C::surface()},     {QPalette::ToolTipText, &C::textPrimary()},
        {QPalette::PlaceholderText, &C::placeholder()}, {QPalette::Text, &C::textPrimary()},
        {QPalette::Button, &C::surface()},          {QPalette::ButtonText, &C::textPrimary()},
        {QPalette::BrightText, &C::onAccent()},     {QPalette::Light, &C::surface()},
        {QPalette::Midlight, &C::surfaceMuted()},   {QPalette::Mid, &C::border()},
        {QPalette::Dark, &C::borderStrong()},       {QPalette::Shadow, &C::inkFixed()},
        {QPalette::Highlight, &C::selection()},     {QPalette::HighlightedText, &C::onTint()},
        {QPalette::Link, &C::accentText()},         {QPalette::LinkVisited, &C::accentText()},
    };
    // setColor without a group writes the active, inactive and disabled groups at once, so this
    // loop must run before the disabled overrides below or it would wipe them out.
    for (const auto& [role, token] : roles)
        palette.setColor(role, color(*token));
    // Disabled text keeps the scheme's contrast direction, only fainter.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, color(C::textSecondary()));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, color(C::surfaceSelected()));
    return palette;
}

} // namespace sorvel::Theme
