/*
 * Builds the window around the root view with its menu, and settles size and place when it is
 * first shown. That takes two passes: showAtFirstSize() chooses a size while the frame is still
 * unknown and leaves the screen's free area in fitInto_; event() then uses that area once, when
 * the frame margins are there, to correct a window that sticks out.
 */
#include "SorvelMac/App/MainWindow.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelMac/Platform/WindowManagerArrival.h"
#include "SorvelMac/Updates/SoftwareUpdater.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace sorvel {

MainWindow::MainWindow(AppEnvironment* environment, StandardUpdaterController* updaterController, AppStateSource* appState,
                       QWidget* parent)
    : QMainWindow(parent), rootView_(new SorvelAppRootView(environment, appState)),
      availability_(new UpdateCheckAvailability(updaterController->updater(), this))
{
    setObjectName(QStringLiteral("app.window"));
    setWindowTitle(QStringLiteral("Sorvel"));
    WindowManagerArrival::installOnce();
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    setCentralWidget(rootView_);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Sorvel"));
    checkForUpdates_ = menu->addAction(QCoreApplication::translate("App", "Check for Updates\u2026"));
    checkForUpdates_->setObjectName(QStringLiteral("menu.checkForUpdates"));
    // The signal tells of changes, so the state at the start is read directly.
    checkForUpdates_->setEnabled(availability_->canCheckForUpdates());
    connect(availability_, &UpdateCheckAvailability::changed, checkForUpdates_, &QAction::setEnabled);
    // The shared pointer captured below keeps the updater alive as long as the menu action can
    // call it.
    const std::shared_ptr<SoftwareUpdater> updater = updaterController->updater();
    connect(checkForUpdates_, &QAction::triggered, this, [updater] { updater->checkForUpdates(); });

    // Quit closes the window first, and the root view asks before a window holding unsaved typing
    // closes; Sign Out asks the same question before it ends the session.
    auto* commands = new AppCommands(this, {.quit = [] { QApplication::quit(); },
                                            .signOut = [environment] { environment->signOutAskingFirst(); }});
    // The sign-out function above holds environment as a bare pointer, so the environment must
    // outlive these commands.
    signOut_ = commands->signOutAction();
    menu->addAction(signOut_);
    menu->addSeparator();
    menu->addAction(commands->quitAction());
}

QRect MainWindow::firstGeometryWithin(QRect available, QMargins frame)
{
    const QSize size = firstSizeWithin(available.size().shrunkBy(frame));
    const QSize framed = size.grownBy(frame);
    // In an area 1920 wide starting at 0, a size of 1200 with 5 of frame on each side is 1210
    // framed: left is 355 and the content starts at 360. The lower bound of 0 pins a window that
    // is too large to the top left corner, so its title bar does not slide out of the area.
    const int left = available.left() + std::max(0, (available.width() - framed.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - framed.height()) / 2);
    return {QPoint(left + frame.left(), top + frame.top()), size};
}

void MainWindow::showAtFirstSize(const QScreen* screen)
{
    // Without a screen the default size from the constructor stands and no later correction is
    // made.
    if (screen) {
        resize(firstSizeWithin(screen->availableGeometry().size()));
        fitInto_ = screen->availableGeometry();
    }
    show();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The frame is known only once the window manager has framed the window, after it shows.
    if (fitInto_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Expose)
        && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        // fitInto_ is emptied before setGeometry(), whose own move and resize events come back
        // through here. It also means that later moves by the user are left alone.
        const QRect room = *std::exchange(fitInto_, std::nullopt);
        // A maximized or full screen window keeps the geometry that state gave it.
        if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && !room.contains(frameGeometry()))
            setGeometry(firstGeometryWithin(room, windowHandle()->frameMargins()));
    }
    return handled;
}

void MainWindow::comeForward()
{
    // A minimized window keeps its maximized or full screen state beside the minimized one.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // show() brings back a hidden window, raise() lifts it above others and activateWindow() asks
    // for the keyboard focus; none of them does the work of the other two.
    show();
    raise();
    activateWindow();
}

} // namespace sorvel
