/*
 * Derives formula point sizes from a text style: a base size of 10 gives 8.8 inline.
 */
#include "SorvelMarkdown/Views/MathMetrics.h"

namespace sorvel {

double MathMetrics::displayPointSize(Theme::Typography::TextStyle style)
{
    return Theme::Typography::sizeFor(style);
}

double MathMetrics::inlinePointSize(Theme::Typography::TextStyle style)
{
    return displayPointSize(style) * inlineScale;
}

} // namespace sorvel
