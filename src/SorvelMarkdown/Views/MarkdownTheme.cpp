/*
 * Turns the design system's colour tokens into plain QColor values and picks the font for a text
 * style. A theme's colours are a snapshot: they keep the values read at the last resolution, so a
 * change of appearance shows only after fromTokens or resolveColours has run again.
 */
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

void MarkdownTheme::resolveColours()
{
    const MarkdownTheme tokens = fromTokens();
    textPrimary = tokens.textPrimary;
    textSecondary = tokens.textSecondary;
    accentText = tokens.accentText;
    surface = tokens.surface;
    surfaceMuted = tokens.surfaceMuted;
    border = tokens.border;
}

// Compares the six colours and nothing else: two themes with different font or openLink functions
// still count as equal here, since std::function cannot compare its targets.
bool MarkdownTheme::hasColoursOf(const MarkdownTheme& other) const
{
    return textPrimary == other.textPrimary && textSecondary == other.textSecondary && accentText == other.accentText
           && surface == other.surface && surfaceMuted == other.surfaceMuted && border == other.border;
}

QFont MarkdownTheme::fontFor(TextStyle style, Design design, Weight weight) const
{
    return font ? font(style, design, weight) : Theme::Typography::font(style, design, weight);
}

} // namespace sorvel
