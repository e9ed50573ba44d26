#pragma once

#include <QList>
#include <QWidget>

// Parking: a control turned off while the learner works on it keeps the keyboard for when it is on.
namespace sorvel::KeyboardConventions {

// A control turned off while the learner works on it (Choose PDFs during an upload) keeps the
// keyboard: the area around it holds it meanwhile (Tab goes on from there), and the control takes
// it back, its ring with it, once it is on again, unless the learner moved the keyboard meanwhile.
// One that goes while the keyboard waits for it (a decided card's Confirm) hands the wait to the
// control now standing in its place that the same work keeps off (its Undo).
void keepKeyboardWhileOff(QWidget* control);
// Turns `controls` on or off as one (a form's buttons while its work runs): the one with the
// keyboard last, since Qt passes the keyboard on as a control goes off, and one still to be turned
// off would take it and hold it in its place.
void setEnabledTogether(QList<QWidget*> controls, bool enabled);
// Whether `control` was marked so: a sheet it opened gives the keyboard back to it, off or on.
bool keepsKeyboardWhileOff(const QWidget* control);
// The control turned off while it had the keyboard, which takes it back once on, if any.
QWidget* controlWaitingForTheKeyboard();
// Whether `control` waits for the keyboard with its ring: it had it as it was turned off.
bool waitsRinged(const QWidget* control);
// The same, while the keyboard at `focus` still waits for it: nowhere, in the area holding it, or
// where Qt moved it as the control turned off (before the area took it); else none.
QWidget* controlWaitingForTheKeyboardAt(const QWidget* focus);
// The keyboard waits beside `control`, off for now (the write its sheet started), and goes to it,
// ringed when `ringed`, once it is on again, unless the learner moved it meanwhile.
void waitForControl(QWidget* control, bool ringed);

// What the keyboard's event filter tells parking.
namespace detail {

// `widget` lost the keyboard: one that keeps it while off and was turned off parks it; one turned
// off otherwise (alone or with a part around it) hands it on by the successor rules once the turn
// that turned it off is done.
void parkIfTurnedOff(QWidget* widget);
// `widget` was turned on or off: the control parked, on again, takes the keyboard back.
void unparkIfOn(QWidget* widget);
// `widget` hides: the control parked, gone with it (a decision's Confirm replaced by its Undo while
// the decision is sent), never takes the keyboard back; the control standing in its place that
// waits for the same work takes it once on.
void parkedControlGoesWith(QWidget* widget);
// The keyboard came to `focused` (where Qt put it for a control just turned off, if one was).
void keyboardArrived(QWidget* focused);
// `window` lost or got back the system's keyboard (a dialog over it came or went).
void windowDeactivated(QWidget* window);
void windowGetsTheKeyboardBack(QWidget* window);
// `widget` was turned off: in a window that is not active (its keyboard moved by Qt unheard).
void turnedOffUnheard(QWidget* widget);

} // namespace detail

} // namespace sorvel::KeyboardConventions
