#include "SorvelMarkdown/Views/MarkdownTheme.h"

#include "SorvelDesignSystem/Theme/Colors.h"

namespace sorvel {

MarkdownTheme MarkdownTheme::fromTokens()
{
    namespace Colors = Theme::Colors;
    MarkdownTheme theme;
    theme.textPrimary = Colors::textPrimary().current();
    theme.textSecondary = Colors::textSecondary().current();
    theme.accentText = Colors::accentText().current();
    theme.surface = Colors::surface().current();
    theme.surfaceMuted = Colors::surfaceMuted().current();
    theme.border = Colors::border().current();
    return theme;
}

QFont MarkdownTheme::fontFor(TextStyle style, Design design, Weight weight) const
{
    return font ? font(style, design, weight) : Theme::Typography::font(style, design, weight);
}

} // namespace sorvel
