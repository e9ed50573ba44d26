#include "SorvelDesignSystem/Support/Keyboard/Landing.h"

#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char landingProperty[] = "sorvel.keyboardLanding";
constexpr char holdsProperty[] = "sorvel.holdsKeyboard";
constexpr char navigationProperty[] = "sorvel.navigation";
// Where landIn left the keyboard while its area had no marked control to take it.
QPointer<QWidget> landedArea;
QPointer<QWidget> landedFocus;

// The keyboard goes to `area`'s main control, if one is shown and enabled; whether it went.
bool landOnMain(QWidget* area)
{
    QWidget* main = landingIn(area);
    if (main)
        main->setFocus(Qt::OtherFocusReason);
    return main;
}

// Whether the keyboard still waits where landIn left it.
bool stillLanded(const QWidget* focus) { return focus && landedArea && focus == landedFocus.data(); }

// An area that took the keyboard as a whole before its marked control was made or enabled
// holds it for that control, which takes it once it shows and is enabled. The mark is read as
// the landing happens: one that moved on meanwhile (a choice set as the value it waited for came
// in) lands the keyboard on the control marked now.
void landingShown(QWidget* control)
{
    QMetaObject::invokeMethod(control, [control] {
        if (!stillLanded(QApplication::focusWidget()) || !landedArea->isAncestorOf(control))
            return;
        QWidget* main = isLanding(control) && control->isVisible() && control->isEnabled() ? control : landingIn(landedArea);
        if (main)
            main->setFocus(Qt::OtherFocusReason);
    }, Qt::QueuedConnection);
}

// An area that holds the keyboard because it had no control yet hands it to the first that
// shows (or to its landing, should that show at the same time). So does the area it waited on
// inside the one landed in: a list that takes the keyboard as a whole, but held no row yet.
void controlShownInParkedArea(QWidget* control)
{
    const QPointer<QWidget> stand = landedFocus;
    if (!(control->focusPolicy() & Qt::TabFocus) || !stand->isAncestorOf(control) || QApplication::focusWidget() != stand.data())
        return;
    QMetaObject::invokeMethod(stand, [area = landedArea, stand] {
        if (!area || !stand || stand != landedFocus || QApplication::focusWidget() != stand.data() || !firstTabStop(stand))
            return;
        if (!landOnMain(area))
            landIn(stand);
    }, Qt::QueuedConnection);
}

// An area whose keyboard waits on a way out (its Close, Back) because it offered nothing else yet
// hands it to the first control that stays in it, as that shows (the rows its read brings).
void controlShownBesideAWayOut(QWidget* control)
{
    if (!(control->focusPolicy() & Qt::TabFocus) || inNavigation(control) || !landedArea->isAncestorOf(control))
        return;
    QMetaObject::invokeMethod(control, [control = QPointer<QWidget>(control)] {
        if (control && stillLanded(QApplication::focusWidget()) && inNavigation(landedFocus) && control->isVisible()
            && control->isEnabled())
            landIn(landedArea);
    }, Qt::QueuedConnection);
}

} // namespace

namespace detail {

void endLandingWait()
{
    landedArea = nullptr;
    landedFocus = nullptr;
}

void landingFocusChanged(QWidget* now)
{
    if (now && landedArea && now != landedFocus.data())
        endLandingWait();
}

void landingControlShown(QWidget* widget)
{
    if (detail::isMarked(widget, landingProperty))
        landingShown(widget);
    else if (landedArea && landedFocus && (landedArea == landedFocus || landedFocus->isAncestorOf(widget)))
        controlShownInParkedArea(widget);
    else if (landedArea && landedFocus && inNavigation(landedFocus))
        controlShownBesideAWayOut(widget);
}

bool isParkedArea(const QWidget* widget) { return widget == landedArea && widget == landedFocus; }

bool handsOnAsAWhole(QWidget* focused, bool tabbed)
{
    // A page took the keyboard as a whole (a stacked page shown again, whose control that had
    // it went; a screen that gave it to itself): it goes on to the page's landing or first
    // control, unless it holds the keyboard on purpose (a run of pages as one stop, a sheet's
    // host while the sheet's control is off). One that is a Tab stop of its own keeps it by Tab.
    if ((tabbed && (focused->focusPolicy() & Qt::TabFocus)) || holdsKeyboard(focused) || isLayerOverTheWindow(focused)
        || !firstTabStop(focused))
        return false;
    QMetaObject::invokeMethod(focused, [page = QPointer<QWidget>(focused)] {
        if (page && page->hasFocus())
            landIn(page);
    }, Qt::QueuedConnection);
    return true;
}

void waitForLanding(QWidget* area, QWidget* stand)
{
    landedArea = area;
    landedFocus = stand;
}

} // namespace detail

void markLanding(QWidget* control, bool landing) { control->setProperty(landingProperty, landing); }

bool isLanding(const QWidget* control) { return detail::isMarked(control, landingProperty); }

void landIn(QWidget* area, QWidget* stand)
{
    if (landOnMain(area))
        return;
    // The area's first control meanwhile, where the learner sees the keyboard; the area itself only
    // while it holds none.
    if (!stand)
        stand = landingStopIn(area);
    detail::waitForLanding(area, stand ? stand : area);
    landedFocus->setFocus(Qt::OtherFocusReason);
}

void endLandingIn(QWidget* area)
{
    // After the landing a control shown by that read has queued.
    QMetaObject::invokeMethod(area, [area = QPointer(area)] {
        if (area && landedArea && (landedArea == area || area->isAncestorOf(landedArea) || landedArea->isAncestorOf(area)))
            detail::endLandingWait();
    }, Qt::QueuedConnection);
}

QWidget* landingIn(QWidget* area, const QWidget* outside)
{
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && isLanding(widget) && widget->isVisible() && widget->isEnabled()
            && !(outside && (widget == outside || outside->isAncestorOf(widget))))
            return widget;
    return nullptr;
}

void showPage(QStackedWidget* pages, QWidget* page)
{
    QWidget* old = pages->currentWidget();
    if (old == page)
        return;
    QWidget* focus = QApplication::focusWidget();
    // An old page that held the keyboard itself (a load) was no control the learner clicked into:
    // the new page's main control shows where the keyboard went.
    const KeyboardBefore onTheOldPage(old);
    const bool waiting = focus && stillLanded(focus) && landedArea->isAncestorOf(pages);
    const QPointer<QWidget> waitingArea = waiting ? landedArea : nullptr;
    pages->setCurrentWidget(page);
    if (onTheOldPage.held()) {
        if (QWidget* main = landingStopIn(page))
            onTheOldPage.handTo(main);
        else
            landIn(page, page);
    } else if (waitingArea) {
        // The screen's landing still waits (its load ended): the new page's main control takes it.
        landOnMain(page);
    }
}

QWidget* landingStopIn(QWidget* area)
{
    QWidget* main = landingIn(area);
    if (!main)
        main = firstTabStop(area, [](const QWidget* widget) { return !inNavigation(widget); });
    return main ? main : firstTabStop(area);
}

void openAgain(QWidget* screen)
{
    for (QScrollArea* page : screen->findChildren<QScrollArea*>())
        page->verticalScrollBar()->setValue(0);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !screen->isAncestorOf(focus))
        return;
    QWidget* main = landingStopIn(screen);
    if (main && main != focus)
        returnKeyboardToOpener(main, !hasRing(focus));
}

void markHoldsKeyboard(QWidget* area, bool holds) { area->setProperty(holdsProperty, holds); }

bool holdsKeyboard(const QWidget* area) { return area && detail::isMarked(area, holdsProperty); }

void markNavigation(QWidget* bar) { bar->setProperty(navigationProperty, true); }

bool inNavigation(const QWidget* control)
{
    // A bar inside the window; the window itself is none.
    const QWidget* bar = detail::markedAround(control, navigationProperty);
    return bar && !bar->isWindow();
}

} // namespace sorvel::KeyboardConventions
