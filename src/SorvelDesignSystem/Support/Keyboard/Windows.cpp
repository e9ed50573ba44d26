#include "SorvelDesignSystem/Support/Keyboard/Hooks.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

// Windows: a dialog in a window of its own that goes gives the keyboard back to the window it was
// shown over; a window blocked by a modal dialog hands the keyboard to the dialog; a window whose
// native window Qt makes again takes the keyboard back.
namespace sorvel::KeyboardConventions::detail {

namespace {

// The window a dialog over it went from and the control that opened the dialog, until the
// window takes the keyboard back.
class WindowKeeper : public QObject {
public:
    using QObject::QObject;

    // Whether the keyboard comes back to `target` because a menu (the last one open) or a dialog
    // over its window went; a dialog's going is taken once.
    bool closedOver(const QWidget* target, Qt::FocusReason reason)
    {
        QWidget* window = target->window();
        if (reason == Qt::PopupFocusReason)
            return !QApplication::activePopupWidget() && window->windowType() != Qt::Popup;
        if (!closedDialog_.over || closedDialog_.over != window)
            return false;
        // Back on the control that opened it, or the one of its name drawn in its place; one that
        // took the keyboard instead (a screen came) shows it as any control given the keyboard does.
        const Opener opener = std::exchange(closedDialog_, {}).opener;
        return opener.control == target
               || (!opener.name.isEmpty() && (!opener.control || !opener.control->isVisible()) && target->objectName() == opener.name);
    }

    // What had the keyboard in the window a dialog comes over: it gets it back as the dialog goes.
    void dialogShown(QWidget* dialog)
    {
        if (!dialog->isWindow() || dialog->windowType() != Qt::Dialog || !dialog->parentWidget())
            return;
        QWidget* under = dialog->parentWidget()->window();
        QWidget* focus = under->focusWidget();
        if (focus)
            openers_.insert(dialog, Opener{ringTarget(focus), ringTarget(focus)->objectName()});
    }

    // A dialog or sheet in a window of its own that goes while it has the keyboard leaves no
    // window active where no window manager hands the activation on: keys then reach nothing
    // (Ctrl+Q among them) until a click. The window it was shown over takes the keyboard back,
    // its focus where the learner left it.
    void windowClosed(QWidget* closed)
    {
        if (!closed->isWindow() || closed->windowType() == Qt::Popup || closed->windowType() == Qt::ToolTip
            || !closed->parentWidget())
            return;
        const QPointer<QWidget> under = closed->parentWidget()->window();
        // The window under it takes the keyboard back once it is active again (a window manager may
        // take a while): as the sheet went, by a key or by a click.
        if (openers_.contains(closed))
            closedDialog_ = {under, openers_.take(closed)};
        QMetaObject::invokeMethod(
            under,
            [under] {
                QWidget* active = QApplication::activeWindow();
                if (under && under->isVisible() && (!active || !active->isVisible()))
                    under->activateWindow();
            },
            Qt::QueuedConnection);
    }

private:
    struct Opener {
        QPointer<QWidget> control;
        QString name;
    };
    struct ClosedDialog {
        QPointer<QWidget> over;
        Opener opener;
    };
    ClosedDialog closedDialog_;
    // The control that had the keyboard as each dialog shown came.
    QHash<const QObject*, Opener> openers_;
};

QPointer<WindowKeeper> windows;

} // namespace

void installWindows(QApplication* application) { windows = new WindowKeeper(application); }

void dialogShown(QWidget* dialog)
{
    if (windows)
        windows->dialogShown(dialog);
}

void windowClosed(QWidget* closed)
{
    if (windows)
        windows->windowClosed(closed);
}

bool closedOver(const QWidget* target, Qt::FocusReason reason) { return windows && windows->closedOver(target, reason); }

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
