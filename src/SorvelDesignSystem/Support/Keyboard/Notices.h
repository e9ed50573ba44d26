#pragma once

#include <QWidget>
#include <functional>

// Notices: a timed notice with an action stays while the keyboard is on it.
namespace sorvel::KeyboardConventions {

// `held` runs with true as the keyboard comes into `notice` (its Undo, its close) and with false as
// it leaves or the notice goes, each change once and in order, on the event loop's next turn: its
// owner holds the notice's time meanwhile
// (`ExpiryHold`), so a learner who brought the keyboard to the action gets to press it.
void holdWhileKeyboardIn(QWidget* notice, std::function<void(bool)> held);

} // namespace sorvel::KeyboardConventions
