#pragma once

#include <QPointer>
#include <QWidget>

class QApplication;
class QKeyEvent;

// What each of the keyboard's rules does on the application's events, called by the one event
// filter in KeyboardConventions.cpp, and what the rules ask of one another. Not for screens: they
// use KeyboardConventions.h.
namespace sorvel::KeyboardConventions::detail {

// ---- The ring and the learner's input (FocusRing.cpp) ----
void installRing(QApplication* application);
// A mouse button went down: the learner's last input is a click.
void inputWasAClick();
// A mouse button went down on `pressed`: a click on the control with the keyboard takes its ring.
void pressedOn(QWidget* pressed);
// A key came (as a shortcut's override, or pressed): the learner's unless typed or a chord, and
// unless `mayBeTheLearners` says it cannot be (pressed on no widget).
void keyCame(const QKeyEvent& key, bool mayBeTheLearners);
// The control the ring goes round for `focused`: a field's chrome, else the control itself.
QWidget* ringTarget(QWidget* focused);
void focusArrived(QWidget* focused, Qt::FocusReason reason);
void focusLeft(QWidget* focused, Qt::FocusReason reason);
// A key pressed on the focused control shows where the keyboard is.
void keyPressedOn(QWidget* focus, const QKeyEvent& key);
bool isModifier(int key);
// Hands the keyboard to `control` as a sheet that went: unringed when by a click, else ringed.
void handBack(QWidget* control, bool byAClick);
// Hands the keyboard to `control` in place of one the learner's click took away: unringed, as
// the click's, until their next key.
void handOnAfterAClick(QWidget* control);

// ---- Bringing into view (IntoView.cpp) ----
// `target` took the keyboard: it comes into view whole in every page it lies in, now and once more
// after Qt's scroll area has moved to its cursor line. Reached by Tab, with the room Qt leaves round
// it; given the keyboard otherwise (a screen's landing, a successor), only as far as shows its ring,
// so a page that opens with its control in view stays at its top.
void bringIntoView(QWidget* target, bool withTabsRoom = true);
// `moved` moved in its page: the control the learner's own move follows, it or inside it, comes
// into view again (keepInViewAsItMoves).
void movedInItsPage(QWidget* moved);
// The learner's next input ends the following.
void followEnds();
// The learner acted (a key, a click, the wheel): a page held at its top as it opened is free to
// move; a key brings the control holding the keyboard into view.
void endTopHolds(bool byAKey);
// Tab or Shift+Tab on `focus`, unseen below the fold of a page held at its top: it only lets the
// page go and shows the keyboard where it is, ringed.
bool keyShowsTheUnseenKeyboard(QWidget* focus, const QKeyEvent& key);
// Tab or Backtab pressed on `focus`: a page it takes the keyboard out of keeps its place (Qt's
// scroll area brings in the control that had the keyboard there as it goes).
void tabMayLeavePages(QWidget* focus, const QKeyEvent& key);

// ---- Tab order (TabOrder.cpp) ----
// A widget is polished: a scrolling page is no Tab stop, a control inside one stop takes clicks only.
void tabOrderPolished(QWidget* widget);
// The first shown, enabled control inside `area` that Tab stops on and `also` takes, in Tab's order.
QWidget* firstStopWhere(QWidget* area, bool (*also)(const QWidget*));

// ---- Arrow runs (ArrowRuns.cpp) ----
// A button polished inside a run takes Tab from it only as its current one.
void runPolished(QWidget* widget);
// `widget` was turned on or off, shown or hidden: a run it is a member of takes Tab on a member
// that is on and shown.
void runMemberTurned(QWidget* widget);
// The keyboard came to `focused`: a member of a run becomes the run's current one.
void runFocusIn(QWidget* focused);
// An arrow key on a member of a run moves the keyboard through the run; on a plain button (in no
// group) outside a run, or past a run's ends, it does nothing; whether it took the key.
bool stepInRun(QWidget* focus, const QKeyEvent& key);

// ---- Landing (Landing.cpp) ----
// The learner acted (a key, a click): a landing waiting no longer takes the keyboard.
void endLandingWait();
// The keyboard moved to `now`: a landing waiting elsewhere ends.
void landingFocusChanged(QWidget* now);
// `widget` shows or is enabled: a landing waiting for it, or an area parked for its first control,
// hands the keyboard on.
void landingControlShown(QWidget* widget);
// Whether `widget` is an area holding the keyboard for the control it waits for.
bool isParkedArea(const QWidget* widget);
// `focused` took the keyboard as a whole while holding controls (a page shown again, a screen that
// gave it to itself): it hands it on to its landing or first control; whether it does.
bool handsOnAsAWhole(QWidget* focused, bool tabbed);
void setHoldsKeyboard(QWidget* area, bool holds);
// The keyboard, given to `stand` next, waits there for `area`'s main control to show (landIn).
void waitForLanding(QWidget* area, QWidget* stand);

// ---- Successors (Successors.cpp) ----
// A part deleted with the keyboard on it or inside it hands it to its successor as it goes.
void installSuccessors(QApplication* application);
// `going` hides with the keyboard on it or inside it: the keyboard goes to its successor.
void keyboardGoesWith(QWidget* going);
// `control`, turned off with the keyboard, hands it to its successor (successorOf), ringed.
void handOnFromTurnedOff(QWidget* control);

// ---- The default button (DefaultButton.cpp) ----
// Return or Enter on a focused line edit that acts on it: the field has it alone; whether it did.
bool fieldTakesReturn(QWidget* widget, QKeyEvent& key);
// Return or Enter that every widget up to `window` left unused; whether it pressed a button.
bool pressDefault(QWidget* window, const QKeyEvent& key);

// ---- Windows (Windows.cpp) ----
void installWindows(QApplication* application);
void dialogShown(QWidget* dialog);
void windowClosed(QWidget* closed);
void windowActivated(QWidget* window);
// Whether the keyboard comes back to `target` because a menu or a dialog over its window went.
bool closedOver(const QWidget* target, Qt::FocusReason reason);

// ---- Parking (Parking.cpp) ----
void installParking(QApplication* application);
// `widget` lost the keyboard: one that keeps it while off and was turned off parks it; one turned
// off otherwise (alone or with a part around it) hands it on by the successor rules once the turn
// that turned it off is done.
void parkIfTurnedOff(QWidget* widget);

// `widget` was turned on or off: the control parked, on again, takes the keyboard back.
void unparkIfOn(QWidget* widget);
// The keyboard came to `focused` (where Qt put it for a control just turned off, if one was).
void keyboardArrived(QWidget* focused);
// `window` lost or got back the system's keyboard (a dialog over it came or went).
void windowDeactivated(QWidget* window);
void windowGetsTheKeyboardBack(QWidget* window);
// `widget` was turned off: in a window that is not active (its keyboard moved by Qt unheard).
void turnedOffUnheard(QWidget* widget);

// ---- Escape and Shift+F10 (EscapeAndShiftF10.cpp) ----
// Shift+F10 that every widget up to `window` left unused opens the focused control's context menu.
bool openContextMenu(QWidget* window, const QKeyEvent& key);

} // namespace sorvel::KeyboardConventions::detail
