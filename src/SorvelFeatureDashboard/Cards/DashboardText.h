#pragma once

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QString>

// The dashboard's texts (the "Dashboard" context) and the theme fonts its views draw them in.
namespace sorvel::DashboardText {

// `key`: the dotted key of a text shared with the plan panel, as the disambiguation.
QString localized(const char* text, const char* key = nullptr);
ThemedText::FontSource fontOf(Theme::Typography::TextStyle style,
                              Theme::Typography::Weight weight = Theme::Typography::Weight::regular, bool struck = false);

} // namespace sorvel::DashboardText
