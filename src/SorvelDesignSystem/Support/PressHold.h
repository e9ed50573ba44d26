#pragma once

#include <functional>

class QObject;
class QWidget;

// The mouse button the learner holds down on a control. A screen that draws itself anew while a
// press is held would take the pressed control away before its release, and the click with it.
namespace sorvel::PressHold {

// Watches presses from now on; themed widgets install it as they are made.
void ensureInstalled();

// Whether a press that began on `area` or a widget inside it is still held.
bool heldWithin(const QWidget* area);

// Runs `run` once the held press has been released and the release delivered (at the next turn
// of the event loop when none is held), unless `context` has gone.
void afterRelease(QObject* context, std::function<void()> run);

} // namespace sorvel::PressHold
