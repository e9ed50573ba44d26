#pragma once

#include <QWidget>
#include <functional>

// Notices: a timed notice with an action stays while the learner is reaching for it.
namespace sorvel::KeyboardConventions {

// `held` runs with true as the learner reaches for `notice` and with false as they let it go or
// the notice goes, each change once and in order, on the event loop's next turn: its owner holds
// the notice's time meanwhile (`ExpiryHold`), so an action the learner went for is still there to
// press. The learner reaches for it with the keyboard in it (its Undo, its close), with the pointer
// moved over it (until a click in it; a pointer resting where the notice comes or its parts change
// has not come for it), and on their way to it by Tab: from a Tab or Shift+Tab in its window until the keyboard
// has come into it and gone out again, or until any other key or a click there.
void holdWhileReached(QWidget* notice, std::function<void(bool)> held);
// `onScreen` runs as `notice` comes on screen (shown, its window too), each time it does, and at once
// when it is on screen already: a timed notice's time runs from then, so a screen slow to draw or
// one behind another takes none of the learner's time to read and reach it. The owner starts a
// notice's time once, on the first of these calls for it.
void whenOnScreen(QWidget* notice, std::function<void()> onScreen);
// Whether `widget` is such a notice (every timed notice with an action is one).
bool isHeldNotice(const QWidget* widget);

} // namespace sorvel::KeyboardConventions
