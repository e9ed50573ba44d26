#pragma once

#include "SorvelDesignSystem/Theme/Typography.h"

namespace sorvel {

// The size formulas are typeset at for a text style, so that math matches the text around it: the
// style's base size. Fixed: it does not follow the user's text size setting.
namespace MathMetrics {

inline constexpr double inlineScale = 0.88;

double displayPointSize(Theme::Typography::TextStyle style);
double inlinePointSize(Theme::Typography::TextStyle style);

} // namespace MathMetrics

} // namespace sorvel
