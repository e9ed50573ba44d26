#pragma once

#include "SorvelDesignSystemCore/Theme/Appearance.h"

#include <QPalette>

namespace sorvel::Theme {

// Every role of a Qt palette taken from the colour tokens of `scheme`, so plain Qt widgets
// (labels, check boxes, date pickers, scroll bars, popups) paint like the controls beside them.
QPalette palette(ColorScheme scheme);

} // namespace sorvel::Theme
