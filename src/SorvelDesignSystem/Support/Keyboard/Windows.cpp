#include "SorvelDesignSystem/Support/Keyboard/Windows.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace sorvel::KeyboardConventions::detail {

namespace {

// The control that had the keyboard as a dialog came over its window, and the control of its
// name, which may be drawn in its place by the time the dialog goes.
struct Opener {
    QPointer<QWidget> control;
    QString name;
};

// The window a dialog over it went from and the control that opened the dialog, until the window
// takes the keyboard back; the opener of each dialog shown.
struct Windows {
    QPointer<QWidget> closedOver;
    Opener closedOpener;
    QHash<const QObject*, Opener> openers;
};

Windows windows;

} // namespace

// What had the keyboard in the window a dialog comes over: it gets it back as the dialog goes.
void dialogShown(QWidget* dialog)
{
    if (!installed() || !dialog->isWindow() || dialog->windowType() != Qt::Dialog || !dialog->parentWidget())
        return;
    if (QWidget* focus = dialog->parentWidget()->window()->focusWidget())
        windows.openers.insert(dialog, Opener{ringTarget(focus), ringTarget(focus)->objectName()});
}

// A dialog or sheet in a window of its own that goes while it has the keyboard leaves no window
// active where no window manager hands the activation on: keys then reach nothing (Ctrl+Q among
// them) until a click. The window it was shown over takes the keyboard back, its focus where the
// learner left it, once it is active again (a window manager may take a while): as the sheet went,
// by a key or by a click.
void windowClosed(QWidget* closed)
{
    if (!installed() || !closed->isWindow() || closed->windowType() == Qt::Popup || closed->windowType() == Qt::ToolTip
        || !closed->parentWidget())
        return;
    const QPointer<QWidget> under = closed->parentWidget()->window();
    if (windows.openers.contains(closed)) {
        windows.closedOver = under;
        windows.closedOpener = windows.openers.take(closed);
    }
    QMetaObject::invokeMethod(
        under,
        [under] {
            QWidget* active = QApplication::activeWindow();
            if (under && under->isVisible() && (!active || !active->isVisible()))
                under->activateWindow();
        },
        Qt::QueuedConnection);
}

// A menu (the last one open) or a dialog over the window went; a dialog's going is taken once.
bool closedOver(const QWidget* target, Qt::FocusReason reason)
{
    if (!installed())
        return false;
    QWidget* window = target->window();
    if (reason == Qt::PopupFocusReason)
        return !QApplication::activePopupWidget() && window->windowType() != Qt::Popup;
    if (!windows.closedOver || windows.closedOver != window)
        return false;
    // Back on the control that opened it, or the one of its name drawn in its place; one that took
    // the keyboard instead (a screen came) shows it as any control given the keyboard does.
    windows.closedOver = nullptr;
    const Opener opener = std::exchange(windows.closedOpener, {});
    return opener.control == target
           || (!opener.name.isEmpty() && (!opener.control || !opener.control->isVisible()) && target->objectName() == opener.name);
}

// A window that a modal dialog over it blocks can still come to the front (a menu that opened
// the dialog closes and hands the activation back to it): keys sent to it are dropped. The
// dialog takes the keyboard instead.
void windowActivated(QWidget* window)
{
    if (!window->isWindow())
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window || !modal->isVisible())
        return;
    const bool blocks = modal->windowModality() == Qt::ApplicationModal
                        || (modal->parentWidget() && modal->parentWidget()->window() == window);
    if (!blocks)
        return;
    const QPointer<QWidget> dialog = modal;
    QMetaObject::invokeMethod(
        dialog,
        [dialog] {
            if (dialog && dialog->isVisible() && !dialog->isActiveWindow())
                dialog->activateWindow();
        },
        Qt::QueuedConnection);
}

} // namespace sorvel::KeyboardConventions::detail
