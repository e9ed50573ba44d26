#pragma once

#include <QWidget>

// Parking: a control turned off while the learner works on it keeps the keyboard for when it is on.
namespace sorvel::KeyboardConventions {

// A control turned off while the learner works on it (Choose PDFs during an upload) keeps the
// keyboard: the area around it holds it meanwhile (Tab goes on from there), and the control takes
// it back, its ring with it, once it is on again, unless the learner moved the keyboard meanwhile.
void keepKeyboardWhileOff(QWidget* control);
// A sheet's layer over the window: a control waiting for the keyboard leaves it there.
void markLayerOverTheWindow(QWidget* layer);
// Whether `control` was marked so: a sheet it opened gives the keyboard back to it, off or on.
bool keepsKeyboardWhileOff(const QWidget* control);
// The control turned off while it had the keyboard, which takes it back once on, if any.
QWidget* controlWaitingForTheKeyboard();
// The same, while the keyboard at `focus` still waits for it: nowhere, in the area holding it, or
// where Qt moved it as the control turned off (before the area took it); else none.
QWidget* controlWaitingForTheKeyboardAt(const QWidget* focus);
// The keyboard waits beside `control`, off for now (the write its sheet started), and goes to it,
// ringed when `ringed`, once it is on again, unless the learner moved it meanwhile.
void waitForControl(QWidget* control, bool ringed);

} // namespace sorvel::KeyboardConventions
