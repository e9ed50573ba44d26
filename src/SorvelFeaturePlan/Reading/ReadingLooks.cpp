/*
 * Supplies the shared pieces for the reader's bars and cards: theme text, the look of a filled
 * button and a glass card. Fonts and looks are handed out as functions, so the widget holding one
 * can ask again instead of keeping a single fixed result.
 */
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"

#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"

#include <QLayout>

namespace sorvel::ReadingLooks {

ThemedText::FontSource font(TextStyle style, Weight weight)
{
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

ThemedText* text(const QString& value, TextStyle style, Weight weight, const ThemeColor& color, QWidget* parent)
{
    return new ThemedText(value, font(style, weight), color, parent);
}

SorvelButton::LookSource filled(ThemeColor fill, ThemeColor label, QMarginsF padding, TextStyle style, bool expands)
{
    // The colours are moved into the closure because the look source is used after this call has
    // returned.
    return [fill = std::move(fill), label = std::move(label), padding, style, expands](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = style;
        look.weight = Weight::semibold;
        look.labelColor = label;
        look.padding = padding;
        look.fill = fill;
        look.expands = expands;
        look.dims = true;
        look.shape = SorvelShape::roundedRect(12);
        return look;
    };
}

QWidget* glassCard(QLayout* content, QWidget* parent)
{
    // setLayout makes this widget the owner of the layout and the parent of the widgets in it, so
    // the caller must pass a layout that no other widget uses.
    auto* inner = new QWidget();
    content->setContentsMargins(16, 16, 16, 16);
    inner->setLayout(content);
    auto* card = sorvelGlassSurface(inner, SorvelShape::roundedRect(14), Theme::Colors::surfaceGlass(), false,
                                    SorvelGlassFallback::color(Theme::Colors::surface()), SorvelGlassVariant::clear);
    if (parent)
        card->setParent(parent);
    sorvelShadow(card, Theme::Elevation::medium());
    return card;
}

} // namespace sorvel::ReadingLooks
