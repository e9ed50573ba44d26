#pragma once

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QMarginsF>

class QLayout;

namespace sorvel::ReadingLooks {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// The theme font of a text style at a weight (default design).
ThemedText::FontSource font(TextStyle style, Weight weight = Weight::regular);
ThemedText* text(const QString& value, TextStyle style, Weight weight, const ThemeColor& color,
                 QWidget* parent = nullptr);
// A plain button drawn as a filled rounded rectangle (radius 12) with its label in one colour.
SorvelButton::LookSource filled(ThemeColor fill, ThemeColor label, QMarginsF padding,
                                TextStyle style = TextStyle::subheadline, bool expands = false);
// The bars and cards at the bottom of the reader: padded content on clear glass (radius 14) with
// the medium shadow.
QWidget* glassCard(QLayout* content, QWidget* parent = nullptr);

} // namespace sorvel::ReadingLooks
