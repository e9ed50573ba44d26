#pragma once

#include <QImage>
#include <QStringList>

class QWidget;

namespace sorvel::testing {

// What a window shows, read from what was last painted to its screen (the offscreen platform
// answers from the window's backing store), not painted again for the occasion.
QImage paintedWindow(QWidget* window);

// The design-system buttons of `window` that a learner sees whole (not scrolled away, not under
// another widget or a sheet's scrim) whose label area is flat in `shown`: a blank pill.
QStringList blankButtons(QWidget* window, const QImage& shown);

// The texts of the design system a learner sees whose first line does not stand out of what is
// behind it in `shown`: light text on a light panel, dark on dark.
QStringList unreadableTexts(QWidget* window, const QImage& shown);

// The sheets (what a sheet host shows) and the overlays (a widget its parent does not lay out,
// raised over a sibling it covers) of `window` whose background lets the page under them through.
// Each is checked where nothing else covers it: a marker colour is put under it, the window is
// painted again, and what changed inside it is what it let through.
QStringList seeThroughOverlays(QWidget* window);

// The dialogs and sheets in windows of their own whose edge cannot be told from the page of the
// main window under it: without a window frame they would read as text over the page.
QStringList framelessOverPage(QWidget* window, QWidget* page);

} // namespace sorvel::testing
