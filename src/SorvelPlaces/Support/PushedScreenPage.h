#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace sorvel {

// A screen pushed on a place's own stack that has no back control of its own, with a back button
// (`backName`) above it titled by the place it leads back to, which Escape presses; the page is
// named after the screen with ".page". The screen goes for good by it: while it holds unsaved typing
// (kept for the session or not) "Discard changes?" is asked first.
QWidget* pushedScreenPage(QWidget* screen, const QString& backName, const QString& place, std::function<void()> back);

} // namespace sorvel
