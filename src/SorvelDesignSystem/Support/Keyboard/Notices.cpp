#include "SorvelDesignSystem/Support/Keyboard/Notices.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace sorvel::KeyboardConventions {

void holdWhileKeyboardIn(QWidget* notice, std::function<void(bool)> held)
{
    if (!notice || !held)
        return;
    auto state = std::make_shared<bool>(false);
    // Told on the event loop's next turn, in order: a change that comes while the screen around the
    // notice is being taken down (its parts deleted, the keyboard moved by Qt) reaches the owner
    // once that is over, never from inside it.
    auto change = [state, held](bool now) {
        if (*state == now)
            return;
        *state = now;
        QMetaObject::invokeMethod(qApp, [held, now] { held(now); }, Qt::QueuedConnection);
    };
    const QWidget* focus = QApplication::focusWidget();
    change(focus && (focus == notice || notice->isAncestorOf(focus)));
    QObject::connect(qApp, &QApplication::focusChanged, notice,
                     [notice, change](QWidget*, QWidget* now) {
                         // A window gone inactive (another program in front, the window closing)
                         // keeps its keyboard where it was: the notice stays held meanwhile.
                         const QWidget* at = now ? now : notice->window()->focusWidget();
                         change(at && (at == notice || notice->isAncestorOf(at)));
                     });
    // A notice that goes with the keyboard on it lets go: its owner's next notice starts free.
    QObject::connect(notice, &QObject::destroyed, qApp, [change] { change(false); });
}

} // namespace sorvel::KeyboardConventions
