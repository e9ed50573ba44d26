#pragma once

#include <QObject>
#include <functional>

class QAction;
class QWidget;

namespace sorvel {

// The application's own commands, each an action with its shortcut: "Quit" and "Sign Out"
// (Shift+Ctrl+Q, which signs out and leaves the app running).
class AppCommands : public QObject {
public:
    struct Handlers {
        std::function<void()> quit;
        std::function<void()> signOut;
    };

    // The actions are added to `window`, which owns this object.
    AppCommands(QWidget* window, Handlers handlers);

    QAction* quitAction() const { return quit_; }
    QAction* signOutAction() const { return signOut_; }

private:
    QAction* quit_;
    QAction* signOut_;
};

} // namespace sorvel
