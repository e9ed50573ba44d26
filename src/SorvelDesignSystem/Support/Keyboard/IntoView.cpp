#include "SorvelDesignSystem/Support/Keyboard/IntoView.h"

#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace sorvel::KeyboardConventions {

namespace {

QPointer<QWidget> followed;

constexpr char coveringProperty[] = "sorvel.keyboardCoveredBy";

// The pages held at their top as they opened (or where they show what the learner must read),
// until the learner's next key, click or wheel, each with what a key letting it go shows.
struct Held {
    QPointer<QScrollArea> page;
    std::function<void()> shownByAKey;
    // Whether `widget` lies in the page's content.
    bool holds(const QWidget* widget) const { return page && page->widget() && widget && page->widget()->isAncestorOf(widget); }
};
QList<Held> heldPages;

// The least move of `bar` that shows [first, last] in `length` with the room Qt leaves round
// it, or as much of that room as there is; the start of what is longer than `length`.
void scrollToShow(QScrollBar* bar, int first, int last, int length, int room)
{
    const int size = last - first + 1;
    const int around = std::clamp((length - size) / 2, 0, room);
    int value = bar->value();
    if (size > length || first - around < value)
        value = first - around;
    else if (last + around >= value + length)
        value = last + around - length + 1;
    bar->setValue(value);
}

// Qt's scroll area brings what Tab reaches into view only for Tab pressed inside it (not for
// the keyboard coming in from outside, say from the content to the top of the scrolled
// sidebar), and a text with a cursor by its cursor line (a page of My copy stayed under the
// view's edge): the control comes into view whole, with the room Qt leaves round it, in every
// page it lies in, as far as it fits.
// Qt's own room round what Tab reaches.
constexpr int tabRoom = 50;
// The room the focus ring takes round a control.
constexpr int ringRoom = 6;

// The scrolling pages `control` lies in, the nearest first.
QList<QScrollArea*> pagesAround(const QWidget* control)
{
    QList<QScrollArea*> pages;
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* page = qobject_cast<QScrollArea*>(w); page && page->widget() && page->widget()->isAncestorOf(control))
            pages << page;
    return pages;
}

void bringIntoViewNow(QWidget* target, int room = tabRoom)
{
    for (QScrollArea* page : pagesAround(target)) {
        if (std::any_of(heldPages.cbegin(), heldPages.cend(), [page](const Held& held) { return held.page == page; }))
            continue;
        const QRect place(target->mapTo(page->widget(), QPoint(0, 0)), target->size());
        QSize shown = page->viewport()->size();
        for (const QWidget* marked = page; marked; marked = marked->parentWidget()) {
            const auto* panel = qobject_cast<const QWidget*>(marked->property(coveringProperty).value<QObject*>());
            if (!panel || !panel->isVisible())
                continue;
            const QWidget* window = page->window();
            const int covered = panel->mapTo(window, QPoint(0, 0)).y() - page->viewport()->mapTo(window, QPoint(0, 0)).y();
            shown.setHeight(std::clamp(covered, 1, shown.height()));
            break;
        }
        scrollToShow(page->horizontalScrollBar(), place.left(), place.right(), shown.width(), room);
        scrollToShow(page->verticalScrollBar(), place.top(), place.bottom(), shown.height(), room);
    }
}

} // namespace

namespace detail {

void bringIntoView(QWidget* target, bool withTabsRoom)
{
    const int room = withTabsRoom ? tabRoom : ringRoom;
    bringIntoViewNow(target, room);
    // Once more after Qt's scroll area has brought in the control's cursor line its way
    // (which can take it back under a panel or the view's edge), before the next paint.
    QMetaObject::invokeMethod(target, [target = QPointer<QWidget>(target), room] {
        if (target && target->hasFocus())
            bringIntoViewNow(target, room);
    }, Qt::QueuedConnection);
}

void movedInItsPage(QWidget* moved)
{
    if (!followed || (moved != followed && !moved->isAncestorOf(followed)))
        return;
    // The keyboard on it, or back on it from the menu the move was chosen in, with its ring.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != followed && !followed->isAncestorOf(focus)) || !hasRing(focus))
        return;
    // After the layout pass that moved it has placed the rest of the page as well.
    QMetaObject::invokeMethod(focus, [target = QPointer<QWidget>(focus)] {
        // Only as far as shows it with its ring: a page scrolled further, into what lies below it
        // (the library's notice), would move back under the pointer when that goes.
        if (target && target->hasFocus() && followed && (target == followed || followed->isAncestorOf(target)))
            bringIntoViewNow(target, ringRoom);
    }, Qt::QueuedConnection);
}

void followEnds() { followed = nullptr; }

void tabMayLeavePages(QWidget* focus, const QKeyEvent& key)
{
    if (!isTab(key.key()))
        return;
    struct Place {
        QPointer<QScrollArea> page;
        int x;
        int y;
    };
    QList<Place> places;
    for (QScrollArea* page : pagesAround(focus))
        places.append({page, page->horizontalScrollBar()->value(), page->verticalScrollBar()->value()});
    if (places.isEmpty())
        return;
    // Queued before the repaint the scroll asks for: the page never shows moved.
    QMetaObject::invokeMethod(QApplication::instance(), [places] {
        const QWidget* now = QApplication::focusWidget();
        for (const Place& place : places)
            if (place.page && place.page->widget() && now && !place.page->widget()->isAncestorOf(now)) {
                place.page->horizontalScrollBar()->setValue(place.x);
                place.page->verticalScrollBar()->setValue(place.y);
            }
    }, Qt::QueuedConnection);
}

void endTopHolds(bool byAKey)
{
    if (heldPages.isEmpty())
        return;
    const QList<Held> held = std::exchange(heldPages, {});
    if (!byAKey)
        return;
    // The key shows where the keyboard is: the control that landed below the fold comes in, once
    // the key has done its work (a decision may bring the next step in its place).
    QMetaObject::invokeMethod(QApplication::instance(), [held] {
        // Only the page the keyboard is still in shows its step: one it left by the key (Tab onto a
        // bar outside it) stays where the learner looks.
        QWidget* focus = QApplication::focusWidget();
        for (const Held& let : held)
            if (let.shownByAKey && let.holds(focus))
                let.shownByAKey();
        if ((focus = QApplication::focusWidget()))
            bringIntoView(focus);
    }, Qt::QueuedConnection);
}

bool keyShowsTheUnseenKeyboard(QWidget* focus, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // An arrow stays by the step and brings the control it reaches into view; Tab may leave it.
    const bool tab = isTab(key.key()) && (modifiers & ~Qt::ShiftModifier) == 0;
    if (!tab || !focus)
        return false;
    const auto unseenIn = [focus](const Held& held) {
        if (!held.holds(focus))
            return false;
        const QRect place(focus->mapTo(held.page->viewport(), QPoint()), focus->size());
        return !held.page->viewport()->rect().contains(place);
    };
    if (!std::any_of(heldPages.cbegin(), heldPages.cend(), unseenIn))
        return false;
    // Moving on from a control the learner never saw would skip it: the first key shows it.
    giveKeyboardWithRing(focus);
    endTopHolds(true);
    return true;
}

} // namespace detail

void keepInViewAsItMoves(QWidget* control) { followed = control; }

void holdTopAsItOpens(QScrollArea* area, std::function<void()> shownByAKey)
{
    area->verticalScrollBar()->setValue(0);
    holdWhereItShows(area);
    heldPages.last().shownByAKey = std::move(shownByAKey);
}

void holdWhereItShows(QScrollArea* area)
{
    auto& held = heldPages;
    held.erase(std::remove_if(held.begin(), held.end(), [area](const Held& h) { return !h.page || h.page == area; }), held.end());
    held.append(Held{area, {}});
}

bool heldAtTopAround(const QWidget* control)
{
    return std::any_of(heldPages.cbegin(), heldPages.cend(), [control](const Held& held) { return held.holds(control); });
}

void markCoveredBy(QWidget* area, QWidget* panel)
{
    area->setProperty(coveringProperty, QVariant::fromValue<QObject*>(panel));
    // A panel that goes first takes its mark with it.
    QObject::connect(panel, &QObject::destroyed, area, [area] { area->setProperty(coveringProperty, QVariant()); });
}

} // namespace sorvel::KeyboardConventions
