#pragma once

#include <QMainWindow>
#include <optional>

class QAction;

namespace sorvel {

class AppEnvironment;
class AppStateSource;
class SorvelAppRootView;
class StandardUpdaterController;
class UpdateCheckAvailability;

// The app's one window: at least 1080 by 720, 1360 by 860 at first, the root view as its content,
// and the app menu with "Check for Updates…" (disabled while the updater cannot check), "Sign Out"
// (Shift+Ctrl+Q; it signs out and leaves the app running) and Quit. Quit, Sign Out and the window's
// close button ask "Discard changes?" first while a screen or sheet holds unsaved typing.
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
    // Where a first window stands on a screen offering `available` once the window manager has
    // framed it with `frame` (its title bar, its borders): its frame inside the room, centred, so
    // no bottom row of the window lies under the screen's edge.
    static QRect firstGeometryWithin(QRect available, QMargins frame);
    // Opens the window at its first size on `screen`, and fits its frame inside the screen once the
    // window manager has framed it, when the frame ran past the screen's edge.
    void showAtFirstSize(const QScreen* screen);

    SorvelAppRootView* rootView() const { return rootView_; }
    // Brings the window to the learner for what came from outside (a link, a notification's click)
    // as they left it: a minimized window comes back, maximized if it was; a maximized or full
    // screen one stays so.
    void comeForward();
    QAction* checkForUpdatesAction() const { return checkForUpdates_; }
    QAction* signOutAction() const { return signOut_; }

private:
    bool event(QEvent* event) override;

    SorvelAppRootView* rootView_;
    // The screen's room, while the first frame is still to be fitted into it.
    std::optional<QRect> fitInto_;
    UpdateCheckAvailability* availability_;
    QAction* checkForUpdates_;
    QAction* signOut_;
};

} // namespace sorvel
