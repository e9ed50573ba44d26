#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <initializer_list>

class QApplication;
class QKeyEvent;

// The focus ring: round whatever has the keyboard, however it came there, but a click.
namespace sorvel::KeyboardConventions {

// Gives `control` the keyboard with its ring round it, as a key the learner pressed would: where a
// key, a menu entry or a sheet the learner worked by the keyboard leaves it.
void giveKeyboardWithRing(QWidget* control);
// Whether the ring is round `control` (or round the chrome it sits in) now.
bool hasRing(const QWidget* control);
// Whether the learner's last input was a click: no key of theirs came since (typing into a text and
// the program's chords aside).
bool lastInputWasAClick();
// Whether `control` has the keyboard without a ring because a sheet that went by a click handed it
// back (`returnKeyboardToOpener`), not because the learner clicked into it: where the program moves
// it on from there, the learner's click did not put it, and it is ringed.
bool givenBackAfterAClick(const QWidget* control);
// Whether `control` has the keyboard without a ring because the learner's click took away the
// control that had it (a panel's hide button, the screen it was on), with no key since: what
// takes the keyboard then shows no ring, as a sheet closed by a click gives its opener none.
bool handedOnByAClick(const QWidget* control);
// Hands the keyboard back to `control` (its opener) as a sheet, dialog or menu goes: with its ring
// round it when the learner closed that by a key (Escape, Return or Space on one of its buttons) or
// the program did, without one when they closed it by a click (`byAClick`), as the desktop's own
// do. Menus and dialogs in windows of their own go by this rule by themselves.
void returnKeyboardToOpener(QWidget* control, bool byAClick);
// Whether the keyboard on `focus`, moved on by the program, goes on ringed: unringed only where the
// learner's click left it; one a sheet gone by a click handed back goes on ringed.
bool handsOnRinged(const QWidget* focus);
// Where the keyboard was as a part is about to change under it (a page or screen that goes, a
// line replaced, a section that closes), taken before the change and handed on after it: to the
// control that takes its place, ringed as it was (`handsOnRinged`, or parked where no Tab reaches,
// as the program parks it), else unringed as the click that left it. Screens say what goes and
// what takes its place; only this reads the ring.
class KeyboardBefore {
public:
    KeyboardBefore() = default;
    // The keyboard on one of `areas` or inside it; none held when it is elsewhere.
    explicit KeyboardBefore(std::initializer_list<const QWidget*> areas);
    explicit KeyboardBefore(const QWidget* area) : KeyboardBefore({area}) {}
    bool held() const { return held_; }
    // The control that held it, while it lives.
    QWidget* control() const { return control_; }
    // Hands the keyboard to `to` as it was held; `picked`: the program chose `to` itself (no opener
    // was left to go back to), so it is ringed to show where the keyboard went. Nothing when the
    // keyboard was not held there or there is no `to`.
    bool handTo(QWidget* to, bool picked = false) const;

private:
    QPointer<QWidget> control_;
    bool held_ = false;
    bool ringed_ = false;
};

// A form refused what the learner asked of it for a field its refusal names (Save with the
// question left empty): the keyboard goes into that field to put it right, off the button pressed,
// where typing would go nowhere; ringed unless the learner clicked.
void giveKeyboardToRefusedField(QWidget* field);
// `control` has the keyboard on a part of itself (the row of a list it draws that arrows move
// through): its ring goes round `place` (in the control's coordinates) and follows each new one.
// An empty place rings the control whole again.
void setFocusPlace(QWidget* control, const QRect& place);
// What the ring round `control` goes round, in its coordinates: its focus place, else the control
// (a button's shape, inside its contents margins).
QRect focusPlace(const QWidget* control);
// The control the focus ring shows round now; none while no ring shows.
QWidget* ringedControl();
// How far the ring reaches past a control it goes round whole: what stands beside a control that
// draws no shape of its own at rest (an icon button) keeps that far from it, or the ring covers it.
int ringReach();

// What the keyboard's event filter tells the ring, and what the other rules ask of it.
namespace detail {

void installRing(QApplication* application);
// A mouse button went down (on `pressed`, when on a widget): the learner's last input is a click,
// and a click on the control with the keyboard takes its ring.
void mousePressed(QWidget* pressed);
// A key came (as a shortcut's override, or pressed): the learner's unless typed or a chord, and
// unless `mayBeTheLearners` says it cannot be (pressed on no widget).
void keyCame(const QKeyEvent& key, bool mayBeTheLearners);
// A key pressed on the focused control shows where the keyboard is.
void keyPressedOn(QWidget* focus, const QKeyEvent& key);
bool isModifier(int key);
// Tab or Shift+Tab (Backtab).
bool isTab(int key);
void focusArrived(QWidget* focused, Qt::FocusReason reason);
void focusLeft(QWidget* focused, Qt::FocusReason reason);
// The control the ring goes round for `focused`: a field's chrome, else the control itself.
QWidget* ringTarget(QWidget* focused);
// Hands the keyboard to `control` in place of one the learner's click took away: unringed, as
// the click's, until their next key.
void handOnAfterAClick(QWidget* control);

} // namespace detail

} // namespace sorvel::KeyboardConventions
