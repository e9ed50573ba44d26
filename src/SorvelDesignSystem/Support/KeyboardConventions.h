#pragma once

class QWidget;

namespace sorvel::KeyboardConventions {

// What the keyboard does in every window, installed once on the application by the first control
// that relies on it (every SorvelButton and field chrome does):
//  - a focus ring around the widget that took the keyboard focus by Tab, Backtab or a shortcut; a
//    click gives focus without a ring, as the desktop's own controls do. A field drawn with
//    SorvelFieldStyle is ringed as a whole.
//  - Return and Enter that the focused widget leaves unused press the focused SorvelButton, else
//    the default button (SorvelButton::setDefault) of the innermost ancestor of the focus that
//    holds one shown and enabled.
//  - a dialog in a window of its own that closes hands the keyboard back to the window it was
//    shown over when no window is active then; a window that comes to the front under a modal
//    dialog that blocks it hands the keyboard to the dialog; a window whose native window Qt makes
//    again (the first web page in it) takes the keyboard back.
void ensureInstalled();

// Marks `control` as where the keyboard starts in the area around it when that area takes the
// keyboard as a whole (a place that came in place of the control that had it).
void markLanding(QWidget* control);
bool isLanding(const QWidget* control);
// Gives the keyboard to the first shown and enabled control marked inside `area`, else to `stand`
// (the area itself when none: Tab goes on into its controls), which hands it to a marked control of
// the area that shows or is enabled later, unless the keyboard moved on meanwhile.
void landIn(QWidget* area, QWidget* stand = nullptr);

} // namespace sorvel::KeyboardConventions
