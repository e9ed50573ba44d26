#include "SorvelDesignSystem/Support/Keyboard/Successors.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Notices.h"
#include "SorvelDesignSystem/Support/Keyboard/Parking.h"
#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace sorvel::KeyboardConventions {

namespace {

using detail::around;

constexpr char placeProperty[] = "sorvel.placeOfItsOwn";

bool isPlace(const QWidget* widget) { return detail::isMarked(widget, placeProperty); }

// A rule naming what takes the keyboard when the control holding it inside its area goes; a child
// of that area, so it ends with it.
class SuccessorRule : public QObject {
public:
    static constexpr char name[] = "sorvel.successorRule";
    SuccessorRule(QWidget* area, std::function<QWidget*(QWidget* going)> successor) : QObject(area), successor_(std::move(successor))
    {
        setObjectName(QString::fromLatin1(name));
    }
    QWidget* successor(QWidget* going) const { return successor_ ? successor_(going) : nullptr; }

private:
    std::function<QWidget*(QWidget* going)> successor_;
};

// Whether `control` can take the keyboard in place of what goes with `going`.
bool takesInPlaceOf(const QWidget* control, const QWidget* going)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus
           && control != going && !going->isAncestorOf(control);
}

// What a rule on `area` names in place of `going`, if it can take the keyboard.
QWidget* namedBy(const QWidget* area, QWidget* going)
{
    // (A part that deletes what it holds leaves a gap for each child gone.)
    for (QObject* child : area->children())
        if (child && child->objectName() == QLatin1String(SuccessorRule::name))
            if (QWidget* next = static_cast<SuccessorRule*>(child)->successor(going); takesInPlaceOf(next, going))
                return next;
    return nullptr;
}

// Whether a control that goes inside `area` leaves the keyboard in it: a sheet (a screen of its
// own: the page under it is not where its keyboard goes), a screen that holds the keyboard itself,
// a place of its own.
bool keepsItsKeyboard(const QWidget* area)
{
    return isLayerOverTheWindow(area) || holdsKeyboard(area) || isPlace(area);
}

// Of `stops` (`going` among them), the one beside `going` as the learner reads them inside `area`:
// the first after it, else the last before it; none when it stands alone.
QWidget* besideIn(QList<QWidget*> stops, const QWidget* going, const QWidget* area)
{
    stops = inReadingOrder(stops, area);
    const qsizetype at = stops.indexOf(going);
    if (at + 1 < stops.size())
        return stops[at + 1];
    return at > 0 ? stops[at - 1] : nullptr;
}

// The timed notice (a rating's Undo toast) `widget` lies in inside `area`, if any.
const QWidget* heldNoticeAround(const QWidget* widget, const QWidget* area)
{
    for (const QWidget* at = widget; at && at != area && !at->isWindow(); at = at->parentWidget())
        if (isHeldNotice(at))
            return at;
    return nullptr;
}

// The Tab stop beside `going` inside `area` that stays: the first after it as the learner reads
// them, else the last before it; among the controls that leave the screen or change its place
// (markNavigation) with `waysOut`, else among the others. An area whose own controls take Tab (a
// sheet's layer, a page holding a screen) is no stop of its own; a list that draws its rows is one.
// A timed notice's action is none either (unless the keyboard goes inside that notice): the learner
// goes on with their work, and a key meant for its next step would press Undo.
QWidget* stopBeside(QWidget* area, QWidget* going, bool waysOut)
{
    const QWidget* goingsNotice = heldNoticeAround(going, area);
    QList<QWidget*> stops = detail::tabStopsIn(area, [going, waysOut, area, goingsNotice](const QWidget* widget) {
        if (!takesInPlaceOf(widget, going) || inNavigation(widget) != waysOut)
            return false;
        const QWidget* notice = heldNoticeAround(widget, area);
        return !notice || notice == goingsNotice;
    });
    const QList<QWidget*> all = stops;
    stops.removeIf([&all](const QWidget* stop) {
        return !qobject_cast<const QAbstractItemView*>(stop)
               && std::any_of(all.cbegin(), all.cend(), [stop](const QWidget* other) { return other != stop && stop->isAncestorOf(other); });
    });
    return besideIn(stops << going, going, area);
}

// Where the keyboard goes from `going` (hidden, turned off or deleted with it), and how.
struct Successor {
    QWidget* control = nullptr;
    // Beside what went rather than named or its area's main control: after a click that took
    // `going` away, it takes the keyboard as that click's would (no ring), as a sheet closed by a
    // click gives its opener none.
    bool beside = false;
    // The place that holds the keyboard for its main control still to come, `control` (else the
    // place itself) standing for it meanwhile.
    QWidget* place = nullptr;
};

// Whether `going` is or holds a control marked as its area's main control.
bool holdsALanding(const QWidget* going)
{
    if (isLanding(going))
        return true;
    const QList<QWidget*> inside = going->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* widget) { return isLanding(widget); });
}

// How the control that had the keyboard went.
enum class Went { hidden, turnedOff, deleted };

// What takes the keyboard from `focus` as `going` (itself or an area around it) goes:
//  - the successor the nearest area around the keyboard names; for what is deleted, only areas
//    around it name one (its own rules and those inside it may read what is gone already);
//  - else the main control of the nearest area around `going` that stays, up to the area that
//    keeps its keyboard (a sheet, a screen holding it itself, a place) or the window;
//  - else, in a sheet, a place or the window, the stop beside it in reading order (in a window, a
//    way out when nothing else is left); a screen holding the
//    keyboard itself keeps it where its owner puts it (a place around it holds it for what comes
//    when its control hid);
//  - a place holds the keyboard for its main control to come when its main control went (what went
//    held it), or when nothing else is left in it: on the stop beside, else on the place itself; a
//    sheet with nothing else left holds it on its way out (its Done) for the control that comes.
// A control turned off is asked about once the turn that turned it off is done (a screen turns off
// its controls one after another as its work starts): it goes beside it only inside a place; a
// sheet holds the keyboard for it on its layer and a window leaves it where Qt put it.
Successor successorFor(QWidget* focus, QWidget* going, Went went)
{
    for (QWidget* at = went == Went::deleted ? around(going) : focus; at; at = around(at))
        if (QWidget* next = namedBy(at, going))
            return {next};
    QWidget* keeps = nullptr;
    for (QWidget* at = around(going); at && !keeps; at = around(at)) {
        if (QWidget* main = landingIn(at, going))
            return {main};
        if (keepsItsKeyboard(at) || at->isWindow())
            keeps = at;
    }
    if (!keeps)
        return {};
    if (holdsKeyboard(keeps)) {
        if (went == Went::turnedOff)
            return {};
        for (QWidget* at = keeps; at && !isLayerOverTheWindow(at); at = around(at))
            if (isPlace(at) && at->isVisible())
                return {stopBeside(at, going, false), true, at};
        return {};
    }
    if (went == Went::turnedOff) {
        if (!isPlace(keeps) || !keeps->isVisible())
            return {};
        QWidget* beside = stopBeside(keeps, going, false);
        return beside ? Successor{beside} : Successor{nullptr, false, keeps};
    }
    QWidget* beside = stopBeside(keeps, going, false);
    if (isPlace(keeps) && keeps->isVisible() && (!beside || holdsALanding(going)))
        return {beside, true, keeps};
    // With nothing else left, a sheet holds the keyboard on its way out for what comes (its parts
    // made again, its read's answer), and a window gives it to its way out.
    if (!beside && isLayerOverTheWindow(keeps))
        return {stopBeside(keeps, going, true), true, keeps};
    if (!beside && keeps->isWindow())
        beside = stopBeside(keeps, going, true);
    return {beside, true};
}

// The keyboard goes to `next` in place of what went: ringed (the learner pressed none of it, so
// only the ring shows where it went), but beside what a click took away, which it takes as that
// click's; a place waiting for its main control holds it meanwhile.
void handOnTo(const Successor& next)
{
    QWidget* stand = next.control ? next.control : next.place;
    if (!stand)
        return;
    const bool asTheClicks = next.beside && lastInputWasAClick();
    // Recorded before the keyboard moves, so the move does not end the wait.
    if (next.place)
        detail::waitForLanding(next.place, stand);
    if (asTheClicks)
        detail::handOnAfterAClick(stand);
    else if (next.place)
        stand->setFocus(Qt::OtherFocusReason);
    else
        giveKeyboardWithRing(stand);
}

// The nearest control on beside `control` in its row (the buttons of a bar): the first after it in
// reading order, else the last before it. A control on its own in its part has none.
QWidget* besideInItsRow(QWidget* control)
{
    QWidget* row = control->parentWidget();
    if (!row || row->isWindow())
        return nullptr;
    const QRect place = control->geometry();
    QList<QWidget*> stops{control};
    for (QWidget* widget : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect at = widget->geometry();
        if (widget != control && takesInPlaceOf(widget, control) && (widget->focusPolicy() & Qt::TabFocus)
            && at.top() < place.bottom() && place.top() < at.bottom())
            stops << widget;
    }
    return besideIn(stops, control, row);
}

// What takes the keyboard from `gone`, hidden or turned off (successorOf), and how.
Successor successorOfGone(QWidget* gone)
{
    // The hidden area it went with, that is the outermost hidden one below its window.
    QWidget* going = gone;
    for (QWidget* at = gone; at && !at->isWindow(); at = at->parentWidget())
        if (!at->isVisible() || !at->isEnabled())
            going = at;
    // A control turned off alone in its row (Suspend once nothing is ticked): the learner goes on
    // beside it, unless it or its row names the successor; with nothing beside it on, the areas say.
    if (going == gone && gone->isVisible() && !gone->isEnabled()) {
        for (QWidget* at : {gone, gone->parentWidget()})
            if (QWidget* named = at ? namedBy(at, gone) : nullptr)
                return {named};
        if (QWidget* beside = besideInItsRow(gone))
            return {beside};
    }
    return successorFor(gone, going, going->isVisible() ? Went::turnedOff : Went::hidden);
}

// The keyboard in a part that is deleted goes on as the part goes, before its controls do: the
// focused control and the areas around it are watched for their deletion (Qt tells it before it
// deletes what a widget holds, with the keyboard still inside).
class DeletionWatch : public QObject {
public:
    explicit DeletionWatch(QApplication* application) : QObject(application)
    {
        connect(application, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now)
                watch(now);
            // Deleted with the keyboard: Qt has taken it out of the Tab chain already.
            else if (old && !old->nextInFocusChain() && !insideWhatGoes(old))
                goesWith(old, old);
        });
    }

private:
    void watch(QWidget* focus)
    {
        for (const QMetaObject::Connection& connection : std::as_const(watched_))
            disconnect(connection);
        watched_.clear();
        for (QWidget* at = focus; at; at = around(at))
            watched_ << connect(at, &QObject::destroyed, this, [this](QObject* gone) {
                // Still a widget: Qt deletes what it holds only after telling of it.
                auto* going = static_cast<QWidget*>(gone);
                QWidget* focus = QApplication::focusWidget();
                if (focus && going != focus && going->isAncestorOf(focus) && !insideWhatGoes(going)) {
                    // A window that goes takes its keyboard with it.
                    if (!going->isWindow())
                        goesWith(focus, going);
                    if (focus == QApplication::focusWidget())
                        going_ = going;
                }
            });
    }

    // Whether `widget` lies in a part being deleted that left the keyboard in it.
    bool insideWhatGoes(const QWidget* widget) const { return going_ && going_->isAncestorOf(widget); }

    static void goesWith(QWidget* focus, QWidget* going)
    {
        if (going->window()->isVisible())
            handOnTo(successorFor(focus, going, Went::deleted));
    }

    QList<QMetaObject::Connection> watched_;
    QPointer<QWidget> going_;
};

} // namespace

namespace detail {

void installSuccessors(QApplication* application) { new DeletionWatch(application); }

// The keyboard goes to the successor now, before Qt hands it to whatever comes next in the
// window. A window that goes, or a page its stack leaves (which lets the keyboard go first), is no
// such case.
void keyboardGoesWith(QWidget* going)
{
    QWidget* focus = QApplication::focusWidget();
    if (going->isWindow() || !focus || !(focus == going || going->isAncestorOf(focus)) || !going->window()->isVisible())
        return;
    handOnTo(successorFor(focus, going, Went::hidden));
}

void handOnFromTurnedOff(QWidget* control)
{
    // Ringed: the learner pressed none of it, so only the ring shows where it went.
    Successor next = successorOfGone(control);
    next.beside = false;
    if (!next.control || !next.control->hasFocus())
        handOnTo(next);
}

QWidget* waitingInPlaceOf(QWidget* control, QWidget* area)
{
    QList<QWidget*> stops;
    for (QWidget* widget : area->findChildren<QWidget*>())
        if (widget != control && !control->isAncestorOf(widget) && widget->isVisible() && !widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && keepsKeyboardWhileOff(widget))
            stops << widget;
    return besideIn(stops << control, control, area);
}

} // namespace detail

void markPlace(QWidget* area)
{
    ensureInstalled();
    area->setProperty(placeProperty, true);
}

void setSuccessor(QWidget* area, std::function<QWidget*()> successor)
{
    setSuccessor(area, [successor = std::move(successor)](QWidget*) { return successor ? successor() : nullptr; });
}

QObject* setSuccessor(QWidget* area, std::function<QWidget*(QWidget* going)> successor)
{
    ensureInstalled();
    return new SuccessorRule(area, std::move(successor));
}

QWidget* successorOf(QWidget* gone) { return successorOfGone(gone).control; }

} // namespace sorvel::KeyboardConventions
