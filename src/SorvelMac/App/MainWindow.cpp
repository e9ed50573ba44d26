#include "SorvelMac/App/MainWindow.h"

#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Root/AppCommands.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelMac/App/GoneWindowKeys.h"
#include "SorvelMac/Updates/SoftwareUpdater.h"

#include <QAction>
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

} // namespace sorvel
