#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>

class QWidget;

namespace sorvel {

class ThemeColor;
class ThemedText;

// Small pieces the status-card views share.
namespace StatusCardViews {

// A text in the default design at `style` and `weight`.
ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight = Theme::Typography::Weight::regular);
// Takes a rebuilt view's old body off screen and deletes it later, since one of its buttons may be
// what is running now; leaves `body` empty.
void retire(QWidget*& body);

} // namespace StatusCardViews

} // namespace sorvel
