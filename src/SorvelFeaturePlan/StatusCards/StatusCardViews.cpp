/*
 * Makes a themed text from a font function and a colour; no parent is passed here, so the caller's
 * layout has to adopt the label.
 */
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include "SorvelDesignSystem/Support/ThemedText.h"

namespace sorvel::StatusCardViews {

ThemedText* label(const QString& text, Theme::Typography::TextStyle style, const ThemeColor& color,
                  Theme::Typography::Weight weight)
{
    return new ThemedText(
        text, [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); },
        color);
}

} // namespace sorvel::StatusCardViews
