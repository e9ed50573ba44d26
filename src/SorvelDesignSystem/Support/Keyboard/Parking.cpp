#include "SorvelDesignSystem/Support/Keyboard/Parking.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Successors.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char keepsWhileOffProperty[] = "sorvel.keepsKeyboardWhileOff";

// The control turned off with the keyboard on it, and where the keyboard waits for it.
struct Parked {
    QPointer<QWidget> control;
    QPointer<QWidget> area;
    bool ringed = false;
    bool areaHeld = false; // the area held the keyboard on purpose before
    bool settled = true; // the area has taken the keyboard, or a sheet over the window has
};

Parked parked;

// Whether `focus` lies in a layer that came over the window (a question, a sheet) that does not
// hold `under`.
bool inALayerOver(const QWidget* focus, const QWidget* under)
{
    const QWidget* layer = layerAround(focus);
    return layer && !layer->isAncestorOf(under);
}

// Whether the keyboard at `focus` still waits for the parked control: nowhere, in its area, or
// (until the area takes it on the next turn) wherever Qt moved it as the control turned off,
// which is no place the learner chose.
bool waitsAt(const Parked& at, const QWidget* focus) { return at.control && (!focus || focus == at.area || !at.settled); }

// The control turned off while it had the keyboard, or handed it back by a sheet that goes: its
// area holds the keyboard (Tab goes on from there), and the control takes it back (ringed when
// `ringed`) once it is on again, unless the learner moved it meanwhile. `now` for a hand-back,
// else (inside the focus change that turned it off) on the next turn.
void park(QWidget* control, bool ringed, bool now = false)
{
    // The nearest part around it that is on: a row turned off as a whole holds no keyboard.
    QWidget* area = control->parentWidget();
    while (area && !area->isWindow() && !area->isEnabled())
        area = area->parentWidget();
    // What takes the keyboard for it (a scroll area for its viewport) is the one that holds it.
    while (area && area->focusProxy())
        area = area->focusProxy();
    if (!area || !detail::installed())
        return;
    // A control parked before in another area gives that one its own way back.
    if (parked.area && parked.area != area)
        markHoldsKeyboard(parked.area, parked.areaHeld);
    const bool held = parked.area == area ? parked.areaHeld : holdsKeyboard(area);
    parked = {control, area, ringed, held, now};
    // The area keeps the keyboard for the control, rather than passing it to its first control.
    markHoldsKeyboard(area);
    if (now) {
        area->setFocus(Qt::OtherFocusReason);
        return;
    }
    QMetaObject::invokeMethod(area, [area = QPointer<QWidget>(area)] {
        if (!area || parked.area != area)
            return;
        parked.settled = true;
        // A sheet over the control's window that took the keyboard meanwhile keeps it (one the
        // control is itself in does not).
        if (parked.control && !parked.control->isEnabled() && !inALayerOver(QApplication::focusWidget(), area))
            area->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

// The area holding the keyboard for the control waiting, turned off itself: the control keeps
// waiting, further out. Qt passes the keyboard on through a control inside the area as it goes,
// which the learner never worked: that one does not wait in its place.
QPointer<QWidget> passingThrough;

bool areaTurnedOff(QWidget* widget)
{
    if (!parked.control || parked.area != widget || widget->isEnabled() || parked.control->isEnabled())
        return false;
    passingThrough = widget;
    park(parked.control, parked.ringed);
    QMetaObject::invokeMethod(qApp, [] { passingThrough = nullptr; }, Qt::QueuedConnection);
    return true;
}

bool passesThrough(const QWidget* widget) { return passingThrough && passingThrough->isAncestorOf(widget); }

// A control turned off under the keyboard, not kept for it (alone, or with a part around it): Qt
// has already handed the keyboard to the next control of the window's Tab chain, wherever that is
// (a toast's Undo, the top of the window), or taken it. Once the turn is done (a screen turns off
// its controls one after another) it goes by the successor rules instead (the control beside it,
// else what its areas name), unless it went somewhere on purpose meanwhile: into a layer over
// the window (a question, a sheet) or another window.
struct HandingOn {
    QPointer<QWidget> control;
    QPointer<QWidget> qtsPick; // where Qt put the keyboard as the control turned off
    bool arrived = false;
};
HandingOn handingOn;

void handOnAsTurnedOff(QWidget* control)
{
    const bool first = !handingOn.control;
    handingOn = {control, nullptr, false};
    if (!first)
        return;
    QMetaObject::invokeMethod(qApp, [] {
        const HandingOn was = std::exchange(handingOn, {});
        QWidget* control = was.control;
        if (!control || control->isEnabled() || !control->isVisible() || !control->window()->isActiveWindow())
            return;
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus != was.qtsPick || focus->window() != control->window() || inALayerOver(focus, control)))
            return;
        detail::handOnFromTurnedOff(control);
    }, Qt::QueuedConnection);
}

// A window that is not active hears nothing of its keyboard: Qt moves or drops its focus child
// without a focus event as a control there turns off (the upload a file dialog over the window
// started), and the window would come back with the keyboard nowhere. So the control the window's
// keyboard was on as it went inactive is kept, and one turned off meanwhile is parked or handed
// on as it would be in an active window.
constexpr char keptFocusProperty[] = "sorvel.keyboardAsLeft";
constexpr char keptRingProperty[] = "sorvel.ringAsLeft";

QWidget* keptFocus(const QWidget* window) { return window->property(keptFocusProperty).value<QPointer<QWidget>>().data(); }

void keepFocus(QWidget* window, QWidget* focus, bool ringed)
{
    window->setProperty(keptFocusProperty, QVariant::fromValue(QPointer<QWidget>(focus)));
    window->setProperty(keptRingProperty, ringed);
}

} // namespace

namespace detail {

void windowDeactivated(QWidget* window)
{
    if (!window->isWindow())
        return;
    QWidget* focus = window->focusWidget();
    keepFocus(window, focus, focus && hasRing(focus));
}

void turnedOffUnheard(QWidget* widget)
{
    QWidget* window = widget->window();
    if (window->isActiveWindow())
        return;
    QWidget* control = keptFocus(window);
    if (!control || (control != widget && !widget->isAncestorOf(control)))
        return;
    const bool ringed = detail::isMarked(window, keptRingProperty);
    if (keepsKeyboardWhileOff(control)) {
        park(control, ringed);
        return;
    }
    if (QWidget* next = successorOf(control); next && next != control) {
        // Only the window's own record moves: the keyboard comes to it when the window is back.
        next->setFocus(Qt::OtherFocusReason);
        keepFocus(window, next, ringed);
    }
}

void windowGetsTheKeyboardBack(QWidget* window)
{
    if (!window->isWindow())
        return;
    QWidget* kept = keptFocus(window);
    const bool ringed = detail::isMarked(window, keptRingProperty);
    keepFocus(window, nullptr, false);
    // Qt gives the window's own record back; only a window left with none needs the one kept.
    if (window->focusWidget() || !kept || !kept->isVisible() || !kept->isEnabled() || kept->window() != window)
        return;
    if (ringed)
        giveKeyboardWithRing(kept);
    else
        kept->setFocus(Qt::ActiveWindowFocusReason);
}

void parkIfTurnedOff(QWidget* widget)
{
    if (detail::installed() && (areaTurnedOff(widget) || passesThrough(widget)))
        return;
    // A control that keeps the keyboard while it is off lost it by being turned off.
    if (keepsKeyboardWhileOff(widget) && !widget->isEnabled())
        park(widget, hasRing(widget));
    else if (!widget->isEnabled() && widget->isVisible())
        handOnAsTurnedOff(widget);
}

void keyboardArrived(QWidget* focused)
{
    if (handingOn.control && !std::exchange(handingOn.arrived, true))
        handingOn.qtsPick = focused;
}

void parkedControlGoesWith(QWidget* widget)
{
    QWidget* control = parked.control;
    if (!control || !parked.area || !(widget == control || widget->isAncestorOf(control)))
        return;
    // The area holding the keyboard going too hands it on by its own hiding; the learner who moved
    // it meanwhile keeps it where they put it.
    if (widget == parked.area || widget->isAncestorOf(parked.area) || !waitsAt(parked, QApplication::focusWidget()))
        return;
    // The work that turned it off is not done: the control that now stands in its place, off by
    // the same work and keeping the keyboard too, takes it once on (a decided card's Undo where
    // its Confirm stood).
    if (QWidget* next = detail::waitingInPlaceOf(control, parked.area))
        parked.control = next;
}

void unparkIfOn(QWidget* widget)
{
    if (parked.control != widget || !widget->isEnabled())
        return;
    const Parked was = std::exchange(parked, {});
    if (was.area)
        markHoldsKeyboard(was.area, was.areaHeld);
    if (!was.control->isVisible() || !waitsAt(was, QApplication::focusWidget()))
        return;
    if (was.ringed)
        giveKeyboardWithRing(was.control);
    else
        was.control->setFocus(Qt::OtherFocusReason);
}

} // namespace detail

void setEnabledTogether(QList<QWidget*> controls, bool enabled)
{
    std::stable_partition(controls.begin(), controls.end(), [](const QWidget* control) { return !control->hasFocus(); });
    for (QWidget* control : controls)
        control->setEnabled(enabled);
}

void keepKeyboardWhileOff(QWidget* control)
{
    ensureInstalled();
    control->setProperty(keepsWhileOffProperty, true);
}

bool keepsKeyboardWhileOff(const QWidget* control) { return detail::isMarked(control, keepsWhileOffProperty); }

QWidget* controlWaitingForTheKeyboard() { return parked.control; }

bool waitsRinged(const QWidget* control) { return control && parked.control == control && parked.ringed; }

QWidget* controlWaitingForTheKeyboardAt(const QWidget* focus) { return waitsAt(parked, focus) ? parked.control.data() : nullptr; }

void waitForControl(QWidget* control, bool ringed)
{
    ensureInstalled();
    park(control, ringed, true);
}

} // namespace sorvel::KeyboardConventions
