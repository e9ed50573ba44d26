/*
 * Builds a MarkdownTheme from fixed colours and a font callback, so a test can trace a rendered
 * colour or font back to the theme role it came from.
 */
#pragma once

#include "SorvelMarkdown/Views/MarkdownTheme.h"

namespace sorvel::testing {

// Distinct colours and a font per style, design and weight, so tests can tell them apart.
inline MarkdownTheme testTheme()
{
    MarkdownTheme theme;
    using namespace Theme::Typography;
    theme.font = [](TextStyle style, Design design, Weight weight) {
        QFont font(design == Design::monospaced ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
        // setPixelSize takes whole pixels, so the cast drops any fraction: 13.5 would become 13.
        font.setPixelSize(int(sizeFor(style)));
        // Any weight other than semibold and bold falls through to Normal.
        font.setWeight(weight == Weight::semibold ? QFont::DemiBold
                       : weight == Weight::bold   ? QFont::Bold
                                                  : QFont::Normal);
        return font;
    };
    theme.textPrimary = QColor(0x1A, 0x1B, 0x2E);
    theme.textSecondary = QColor(0x5F, 0x5E, 0x7C);
    theme.accentText = QColor(0xB2, 0x3E, 0x30);
    theme.surface = QColor(0xFF, 0xFF, 0xFF);
    theme.surfaceMuted = QColor(0xF0, 0xEE, 0xFC);
    theme.border = QColor(0xDC, 0xD9, 0xF0);
    return theme;
}

} // namespace sorvel::testing
