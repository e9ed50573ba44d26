#pragma once

#include <QObject>
#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

namespace sorvel {

// The application's own commands, each an action with its shortcut: "Quit" (Ctrl+Q) and
// "Sign Out" (Shift+Ctrl+Q, which signs out and leaves the app running). Their keys work wherever
// a key of the program lands: while a sheet, a message box or a menu is open, and while no window
// of the program is active (keys then go to the window under the pointer), where Qt's own shortcut
// matching stays silent; so the learner never has to click first to quit. (A key sent to a window
// that is gone meanwhile comes through `take`, from the platform's layer.)
class AppCommands : public QObject {
public:
    struct Handlers {
        std::function<void()> quit;
        std::function<void()> signOut;
    };

    // The actions are added to `window`, which owns this object.
    AppCommands(QWidget* window, Handlers handlers);
    ~AppCommands() override;

    QAction* quitAction() const { return quit_; }
    QAction* signOutAction() const { return signOut_; }
    // Carries out the command whose key `event` is, if any is enabled; whether one was.
    bool take(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The enabled command whose shortcut `event` is, if any.
    QAction* commandFor(const QKeyEvent& event) const;

    QAction* quit_;
    QAction* signOut_;
};

} // namespace sorvel
