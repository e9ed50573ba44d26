#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"

#include "SorvelDesignSystem/Support/Keyboard/ArrowRuns.h"
#include "SorvelDesignSystem/Support/Keyboard/DefaultButton.h"
#include "SorvelDesignSystem/Support/Keyboard/EscapeAndShiftF10.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/IntoView.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Parking.h"
#include "SorvelDesignSystem/Support/Keyboard/Successors.h"
#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"
#include "SorvelDesignSystem/Support/Keyboard/Windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace sorvel::KeyboardConventions {

namespace {

// The one application event filter: it hands each event to the rules that act on it, in the order
// they act (parking sees a control lose the keyboard while its ring still shows, a member of a run
// becomes its current one before the ring goes round it).
class Conventions : public QObject {
public:
    using QObject::QObject;

protected:
    // Only this function asks the object what it is: Qt WebEngine's objects carry no type
    // information for the undefined behaviour check (tests/sanitizers/ubsan.supp), so the rules are
    // handed widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* widget = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
        switch (event->type()) {
        case QEvent::Wheel:
            detail::followEnds();
            detail::endTopHolds(false);
            break;
        case QEvent::Move:
            if (widget && !widget->isWindow())
                detail::movedInItsPage(widget);
            break;
        case QEvent::MouseButtonPress:
            detail::followEnds();
            detail::mousePressed(widget);
            detail::endTopHolds(false);
            if (widget)
                detail::endLandingWait();
            break;
        case QEvent::ShortcutOverride:
            // A shortcut may take the key before any widget sees it pressed (Escape leaving a screen).
            detail::keyCame(*static_cast<QKeyEvent*>(event), true);
            break;
        case QEvent::FocusIn:
            if (widget) {
                detail::keyboardArrived(widget);
                detail::runFocusIn(widget);
                detail::focusArrived(widget, static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::Polish:
            if (widget) {
                detail::tabOrderPolished(widget);
                detail::runPolished(widget);
            }
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
            if (!widget)
                break;
            if (event->type() == QEvent::EnabledChange) {
                detail::unparkIfOn(widget);
                if (!widget->isEnabled()) {
                    detail::turnedOffUnheard(widget);
                    detail::runRowTurned(widget);
                }
            }
            if (event->type() == QEvent::Show)
                detail::dialogShown(widget);
            detail::runMemberTurned(widget);
            detail::landingControlShown(widget);
            break;
        case QEvent::FocusOut:
            // Qt also sends focus events to objects that are no widgets (the style, for one).
            if (widget) {
                detail::parkIfTurnedOff(widget);
                detail::focusLeft(widget, static_cast<QFocusEvent*>(event)->reason());
            }
            break;
        case QEvent::Hide:
            if (widget) {
                detail::parkedControlGoesWith(widget);
                detail::keyboardGoesWith(widget);
                // Only a member hidden itself: one hidden with its window (which may be going, and
                // its run's owner with it) keeps the run as it was.
                if (widget->isHidden()) {
                    detail::runMemberTurned(widget);
                    detail::runRowTurned(widget);
                }
                detail::windowClosed(widget);
            }
            break;
        case QEvent::WindowActivate:
            if (widget) {
                detail::windowGetsTheKeyboardBack(widget);
                detail::windowActivated(widget);
            }
            break;
        case QEvent::WindowDeactivate:
            if (widget)
                detail::windowDeactivated(widget);
            break;
        case QEvent::KeyPress: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            // The window's own keys, only once every widget between the focus and the window has
            // left the key unused.
            if (widget && widget->isWindow() && detail::openContextMenu(widget, key)) {
                event->accept();
                return true;
            }
            detail::keyCame(key, widget);
            detail::followEnds();
            if (widget && widget == QApplication::focusWidget()) {
                if (!detail::isModifier(key.key())) {
                    if (detail::keyShowsTheUnseenKeyboard(widget, key)) {
                        event->accept();
                        return true;
                    }
                    detail::tabMayLeavePages(widget, key);
                    detail::endLandingWait();
                    detail::endTopHolds(true);
                }
                detail::keyPressedOn(widget, key);
                if (detail::stepInRun(widget, key))
                    return true;
            }
            if (detail::fieldTakesReturn(widget, *static_cast<QKeyEvent*>(event)))
                return true;
            if (widget && widget->isWindow() && detail::pressDefault(widget, key)) {
                event->accept();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<Conventions> conventions;

} // namespace

bool detail::installed() { return conventions; }

void ensureInstalled()
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (conventions || !application)
        return;
    conventions = new Conventions(application);
    detail::installRing(application);
    detail::installSuccessors(application);
    application->installEventFilter(conventions);
    // Whatever moves the keyboard while a landing waits (a key, a click, a sheet, the program) is
    // where the learner now works: the landing no longer takes it. A window losing the keyboard
    // for a while is no move.
    QObject::connect(application, &QApplication::focusChanged, conventions,
                     [](QWidget*, QWidget* now) { detail::landingFocusChanged(now); });
}

} // namespace sorvel::KeyboardConventions
