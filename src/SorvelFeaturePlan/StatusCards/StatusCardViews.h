#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>

namespace sorvel {

class ThemeColor;
class ThemedText;

// Small pieces the status-card views share.
namespace StatusCardViews {

// A text in the default design at `style` and `weight`.
ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight = Theme::Typography::Weight::regular);

} // namespace StatusCardViews

} // namespace sorvel
