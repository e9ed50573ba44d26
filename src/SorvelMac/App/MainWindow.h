#pragma once

#include <QMainWindow>

class QAction;

namespace sorvel {

class AppEnvironment;
class AppStateSource;
class SorvelAppRootView;
class StandardUpdaterController;
class UpdateCheckAvailability;

// The app's one window: at least 1080 by 720, 1360 by 860 at first, the root view as its content,
// and the app menu with "Check for Updates…" (disabled while the updater cannot check), "Sign Out"
// (Shift+Ctrl+Q; it signs out and leaves the app running) and Quit.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{1080, 720};
    static constexpr QSize defaultWindowSize{1360, 860};

    MainWindow(AppEnvironment* environment, StandardUpdaterController* updaterController, AppStateSource* appState = nullptr,
               QWidget* parent = nullptr);

    // The size a first window opens at on a screen offering `room`: the default where it fits, else
    // the room there is, never under the minimum (a small laptop's screen would cut the default).
    static QSize firstSizeWithin(QSize room) { return defaultWindowSize.boundedTo(room).expandedTo(minimumWindowSize); }

    SorvelAppRootView* rootView() const { return rootView_; }
    // Brings the window to the learner for what came from outside (a link, a notification's click)
    // as they left it: a minimized window comes back, maximized if it was; a maximized or full
    // screen one stays so.
    void comeForward();
    QAction* checkForUpdatesAction() const { return checkForUpdates_; }
    QAction* signOutAction() const { return signOut_; }

private:
    SorvelAppRootView* rootView_;
    UpdateCheckAvailability* availability_;
    QAction* checkForUpdates_;
    QAction* signOut_;
};

} // namespace sorvel
