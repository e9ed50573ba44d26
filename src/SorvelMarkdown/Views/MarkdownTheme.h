#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QColor>
#include <QFont>
#include <QUrl>
#include <functional>

namespace sorvel {

// What the markdown views draw with: a font for each text style, design and weight, and the
// theme's colours resolved for the current appearance.
struct MarkdownTheme {
    using TextStyle = Theme::Typography::TextStyle;
    using Design = Theme::Typography::Design;
    using Weight = Theme::Typography::Weight;

    // Nothing: the design system's fonts.
    std::function<QFont(TextStyle, Design, Weight)> font;
    QColor textPrimary;
    QColor textSecondary;
    QColor accentText;
    QColor surface;
    QColor surfaceMuted;
    QColor border;
    // Where an activated link goes. Nothing: web links open in the browser and others do nothing.
    std::function<void(const QUrl&)> openLink;

    // The design system's fonts and colour tokens, resolved for the colour scheme in force; a change
    // of appearance asks for a new theme.
    static MarkdownTheme fromTokens();
    // The colour tokens resolved again for the scheme in force; the fonts and the link road stay.
    void resolveColours();
    bool hasColoursOf(const MarkdownTheme& other) const;

    QFont fontFor(TextStyle style, Design design, Weight weight) const;
    QFont footnote() const { return fontFor(TextStyle::footnote, Design::default_, Weight::regular); }
    QFont caption() const { return fontFor(TextStyle::caption, Design::default_, Weight::regular); }
};

} // namespace sorvel
