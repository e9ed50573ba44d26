#include "SorvelMarkdown/Views/MathMetrics.h"

#include <QGuiApplication>

namespace sorvel {

double MathMetrics::displayPointSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle: return 34;
    case TextStyle::title: return 28;
    case TextStyle::title2: return 22;
    case TextStyle::title3: return 20;
    case TextStyle::headline: return 17;
    case TextStyle::subheadline: return 15;
    case TextStyle::body: return 17;
    case TextStyle::callout: return 16;
    case TextStyle::footnote: return 13;
    case TextStyle::caption: return 12;
    case TextStyle::caption2: return 11;
    }
    return 17;
}

double MathMetrics::inlinePointSize(TextStyle style)
{
    return displayPointSize(style) * inlineScale;
}

QFont MarkdownTheme::fontFor(TextStyle style, FontDesign design, FontWeight weight) const
{
    if (font)
        return font(style, design, weight);
    QFont fallback = design == FontDesign::monospaced ? QFont(QStringLiteral("monospace")) : QGuiApplication::font();
    if (design == FontDesign::monospaced)
        fallback.setStyleHint(QFont::Monospace);
    fallback.setPixelSize(int(MathMetrics::displayPointSize(style)));
    switch (weight) {
    case FontWeight::bold:
    case FontWeight::heavy:
    case FontWeight::black: fallback.setWeight(QFont::Bold); break;
    case FontWeight::semibold: fallback.setWeight(QFont::DemiBold); break;
    case FontWeight::medium: fallback.setWeight(QFont::Medium); break;
    default: fallback.setWeight(QFont::Normal); break;
    }
    return fallback;
}

} // namespace sorvel
