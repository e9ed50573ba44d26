#pragma once

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QFrame>
#include <QString>

// The few pieces every preparation view draws with: texts in a type style and weight, and the
// symbols sized to them. Header-only, for the views of this folder.
namespace sorvel::FilePreparationStyle {

using TextStyle = Theme::Typography::TextStyle;
using Weight = Theme::Typography::Weight;

inline QString tr(const char* source, const char* key = nullptr, int n = -1)
{
    return QCoreApplication::translate("FilePreparation", source, key, n);
}

inline ThemedText::FontSource font(TextStyle style, Weight weight = Weight::regular)
{
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

// Verbatim text; `name` becomes its object name when given.
inline ThemedText* label(const QString& text, TextStyle style, Weight weight, const ThemeColor& color, const QString& name = {})
{
    auto* shown = new ThemedText(text, font(style, weight), color);
    if (!name.isEmpty())
        shown->setObjectName(name);
    return shown;
}

inline SymbolView* symbol(const QString& name, TextStyle style, Weight weight, const ThemeColor& color)
{
    return new SymbolView(name, font(style, weight), color);
}

// A 1 px line in the border colour.
inline QFrame* divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::Colors::border().current());
    line->setPalette(palette);
    return line;
}

} // namespace sorvel::FilePreparationStyle
