#include "SorvelMac/App/MainWindow.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelMac/App/GoneWindowKeys.h"
#include "SorvelMac/Updates/SoftwareUpdater.h"

#include <QAction>
#include <QEvent>
#include <QWindow>
#include <QApplication>
#include <QMenuBar>
#include <QtGui/qguiapplication_platform.h>

namespace sorvel {

MainWindow::MainWindow(AppEnvironment* environment, StandardUpdaterController* updaterController, AppStateSource* appState,
                       QWidget* parent)
    : QMainWindow(parent), rootView_(new SorvelAppRootView(environment, appState)),
      availability_(new UpdateCheckAvailability(updaterController->updater(), this))
{
    setObjectName(QStringLiteral("app.window"));
    setWindowTitle(QStringLiteral("Sorvel"));
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    setCentralWidget(rootView_);

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Sorvel"));
    checkForUpdates_ = menu->addAction(QCoreApplication::translate("App", "Check for Updates\u2026"));
    checkForUpdates_->setObjectName(QStringLiteral("menu.checkForUpdates"));
    checkForUpdates_->setEnabled(availability_->canCheckForUpdates());
    connect(availability_, &UpdateCheckAvailability::changed, checkForUpdates_, &QAction::setEnabled);
    const std::shared_ptr<SoftwareUpdater> updater = updaterController->updater();
    connect(checkForUpdates_, &QAction::triggered, this, [updater] { updater->checkForUpdates(); });

    auto* commands = new AppCommands(this, {.quit = [] { QApplication::quit(); },
                                            .signOut = [environment] { environment->signOut(); }});
    if (const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
        new GoneWindowKeys(commands, GoneWindowKeys::lettersOf(x11->connection()));
    signOut_ = commands->signOutAction();
    menu->addAction(signOut_);
    menu->addSeparator();
    menu->addAction(commands->quitAction());
}

void MainWindow::comeForward()
{
    // A minimized window keeps its maximized or full screen state beside the minimized one.
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool MainWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
        if (isVisible() && !isMaximized() && !isFullScreen())
            placedAt_ = pos();
        break;
    case QEvent::WinIdChange:
        // The native window was made again (the first card page turned on the GPU's compositing):
        // it goes back where it was once it is mapped.
        if (const std::optional<QPoint> at = placedAt_)
            QMetaObject::invokeMethod(this, [this, at = *at] {
                if (!isMaximized() && !isFullScreen() && windowHandle())
                    windowHandle()->setFramePosition(at);
            }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

} // namespace sorvel
