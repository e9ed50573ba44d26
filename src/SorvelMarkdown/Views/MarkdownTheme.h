#pragma once

#include <QColor>
#include <QFont>
#include <functional>

namespace sorvel {

// The text styles the views are set in, from the largest to the smallest.
enum class TextStyle { largeTitle, title, title2, title3, headline, subheadline, body, callout, footnote, caption, caption2 };

enum class FontDesign { standard, monospaced };

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// What the markdown views draw with: the theme's font for a style, design and weight, and its
// colours resolved for the current appearance. The caller fills it from the design system.
struct MarkdownTheme {
    std::function<QFont(TextStyle, FontDesign, FontWeight)> font;
    QColor textPrimary;
    QColor textSecondary;
    QColor accentText;
    QColor surface;
    QColor surfaceMuted;
    QColor border;

    // `font` when set; otherwise the application font at the style's size.
    QFont fontFor(TextStyle style, FontDesign design, FontWeight weight) const;
    QFont footnote() const { return fontFor(TextStyle::footnote, FontDesign::standard, FontWeight::regular); }
    QFont caption() const { return fontFor(TextStyle::caption, FontDesign::standard, FontWeight::regular); }
};

} // namespace sorvel
