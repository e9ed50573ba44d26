#pragma once

#include "SorvelMarkdown/Views/MarkdownTheme.h"

namespace sorvel {

// The size formulas are typeset at for a text style, so that math matches the text around it.
// Fixed: it does not follow the user's text size setting.
namespace MathMetrics {

inline constexpr double inlineScale = 0.88;

double displayPointSize(TextStyle style);
double inlinePointSize(TextStyle style);

} // namespace MathMetrics

} // namespace sorvel
