#include "SorvelDesignSystem/Support/Keyboard/Successors.h"

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/Keyboard/Hooks.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char placeProperty[] = "sorvel.placeOfItsOwn";

bool isPlace(const QWidget* widget) { return widget->property(placeProperty).toBool(); }

// The place of its own around `going` that stays, if any, below the sheet or window it is in.
QWidget* placeAround(QWidget* going)
{
    for (QWidget* at = going->isWindow() ? nullptr : going->parentWidget(); at && !at->isWindow(); at = at->parentWidget()) {
        if (qobject_cast<SorvelSheetHost*>(at))
            return nullptr;
        if (isPlace(at))
            return at->isVisible() ? at : nullptr;
    }
    return nullptr;
}

// The place's first Tab stop that stays as `going` goes, where the keyboard waits for the landing;
// the place itself when it has none.
QWidget* firstStopOutside(QWidget* place, const QWidget* going)
{
    for (QWidget* widget = place->nextInFocusChain(); widget && widget != place; widget = widget->nextInFocusChain())
        if (place->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && !inNavigation(widget)
            && widget->isVisible() && widget->isEnabled() && widget != going && !going->isAncestorOf(widget))
            return widget;
    return place;
}

// A rule naming what takes the keyboard when the control holding it inside its area goes; a child
// of that area, so it ends with it.
class SuccessorRule : public QObject {
public:
    static constexpr char name[] = "sorvel.successorRule";
    SuccessorRule(QWidget* area, std::function<QWidget*()> successor) : QObject(area), successor_(std::move(successor))
    {
        setObjectName(QString::fromLatin1(name));
    }
    QWidget* successor() const { return successor_ ? successor_() : nullptr; }

private:
    std::function<QWidget*()> successor_;
};

// Whether `control` can take the keyboard in place of what goes with `going`.
bool takesInPlaceOf(const QWidget* control, const QWidget* going)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus
           && control != going && !going->isAncestorOf(control);
}

// The first shown, enabled control marked as a landing inside `area` but outside `going`.
QWidget* landingOutside(QWidget* area, const QWidget* going)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && isLanding(widget) && takesInPlaceOf(widget, going))
            return widget;
    return nullptr;
}

// What takes the keyboard from `focus` as `going` (itself or an area around it) goes: the successor
// the nearest area names, else the main control of the nearest area around `going` that stays,
// up to the sheet or window it is in, or the screen that holds the keyboard itself (the quiz while
// an answer is saved: past it lie the sidebar's landings); none when no area says.
QWidget* successorFor(QWidget* focus, QWidget* going)
{
    for (QWidget* at = focus; at; at = at->isWindow() ? nullptr : at->parentWidget())
        for (QObject* child : at->children())
            if (child->objectName() == QLatin1String(SuccessorRule::name))
                if (QWidget* next = static_cast<SuccessorRule*>(child)->successor(); takesInPlaceOf(next, going))
                    return next;
    for (QWidget* at = going->isWindow() ? nullptr : going->parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (QWidget* main = landingOutside(at, going))
            return main;
        // A sheet is a screen of its own: the page under it is not where its keyboard goes; nor
        // is the window around a place where the place's keyboard goes.
        if (qobject_cast<SorvelSheetHost*>(at) || holdsKeyboard(at) || isPlace(at))
            break;
    }
    return nullptr;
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
    stops = inReadingOrder(stops, row);
    const qsizetype at = stops.indexOf(control);
    if (at + 1 < stops.size())
        return stops[at + 1];
    return at > 0 ? stops[at - 1] : nullptr;
}

// The successor a rule on `control` itself or on its row names (the composer's Send names its
// field, the quiz's footer what the learner acts on next).
QWidget* namedByItsRow(QWidget* control)
{
    for (QWidget* at : {control, control->parentWidget()})
        for (QObject* child : at ? at->children() : QObjectList())
            if (child->objectName() == QLatin1String(SuccessorRule::name))
                if (QWidget* next = static_cast<SuccessorRule*>(child)->successor(); takesInPlaceOf(next, control))
                    return next;
    return nullptr;
}

} // namespace

namespace detail {

// The keyboard goes to the successor now, before Qt hands it to whatever comes next in the
// window, ringed: the learner clicked none of it, so only the ring shows where it went (also when
// what went held it by a click, or its ring went hidden with it). A window that goes, or a page its
// stack leaves (which lets the keyboard go first), is no such case.
void keyboardGoesWith(QWidget* going)
{
    QWidget* focus = QApplication::focusWidget();
    if (going->isWindow() || !focus || !(focus == going || going->isAncestorOf(focus)) || !going->window()->isVisible())
        return;
    if (QWidget* next = successorFor(focus, going)) {
        handBack(next, false);
        return;
    }
    // A place whose landing is not there yet (a read still brings it) holds the keyboard for it,
    // before Qt hands it to the next control of the window, outside the place.
    if (QWidget* place = placeAround(going))
        landIn(place, firstStopOutside(place, going));
}

} // namespace detail

void markPlace(QWidget* area)
{
    ensureInstalled();
    area->setProperty(placeProperty, true);
}

void setSuccessor(QWidget* area, std::function<QWidget*()> successor)
{
    ensureInstalled();
    new SuccessorRule(area, std::move(successor));
}

QWidget* successorOf(QWidget* gone)
{
    // The hidden area it went with, that is the outermost hidden one below its window.
    QWidget* going = gone;
    for (QWidget* at = gone; at && !at->isWindow(); at = at->parentWidget())
        if (!at->isVisible() || !at->isEnabled())
            going = at;
    // A control turned off alone in its row (Suspend once nothing is ticked): the learner goes on
    // beside it, unless it or its row names the successor; with nothing beside it on, the areas say.
    if (going == gone && gone->isVisible() && !gone->isEnabled()) {
        if (QWidget* named = namedByItsRow(gone))
            return named;
        if (QWidget* beside = besideInItsRow(gone))
            return beside;
    }
    return successorFor(gone, going);
}

} // namespace sorvel::KeyboardConventions
