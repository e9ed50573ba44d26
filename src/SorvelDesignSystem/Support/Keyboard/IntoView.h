#pragma once

#include <QWidget>

// Bringing into view: what the keyboard reaches in a scrolling page comes into view whole.
namespace sorvel::KeyboardConventions {

// `panel` lies over the lower part of the pages inside `area` (the reader's narration panel):
// while it shows, Tab brings what it reaches in them above it.
void markCoveredBy(QWidget* area, QWidget* panel);

} // namespace sorvel::KeyboardConventions
