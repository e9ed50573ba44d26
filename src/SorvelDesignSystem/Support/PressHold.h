#pragma once

#include <functional>

class QObject;
class QWidget;

// The mouse button the learner holds down on a control. A screen that draws itself anew while a
// press is held would take the pressed control away before its release, and the click with it.
namespace sorvel::PressHold {

// Watches presses from now on; themed widgets install it as they are made. It also holds one
// click to one thing: a press that comes within the double-click interval of the last press taken
// (or of one it held back), about where that one was, is not taken when the control there is no
// longer the one that took it: it went, or another came in its place (the ratings in place of
// Show Answer, the next step's button in place of this one's), it was hidden and shown again, or
// it was enabled or disabled, or its text changed. Its release and its double click go with it. A
// second press on the very control that took the first, unchanged, is taken (a word selected in a
// field, a list row opened).
void ensureInstalled();

// Whether a press that began on `area` or a widget inside it is still held.
bool heldWithin(const QWidget* area);

// Runs `run` once the held press has been released and the release delivered (at the next turn
// of the event loop when none is held), unless `context` has gone.
void afterRelease(QObject* context, std::function<void()> run);

} // namespace sorvel::PressHold
