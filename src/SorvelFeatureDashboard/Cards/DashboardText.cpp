/*
 * Looks texts up in one translation context and wraps a font choice in a function.
 */
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QCoreApplication>

namespace sorvel::DashboardText {

QString localized(const char* text, const char* key) { return QCoreApplication::translate("Dashboard", text, key); }

ThemedText::FontSource fontOf(Theme::Typography::TextStyle style, Theme::Typography::Weight weight, bool struck)
{
    // The choices are captured by value, so the source can be kept and called after this function
    // has returned.
    return [style, weight, struck] {
        QFont font = Theme::Typography::font(style, Theme::Typography::Design::default_, weight);
        font.setStrikeOut(struck);
        return font;
    };
}

} // namespace sorvel::DashboardText
