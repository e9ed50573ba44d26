/*
 * Starts a separate bus daemon and joins it twice, once as the app asking for permission and once
 * as the desktop that takes and gives up the notification service's name. One permission object is
 * asked before, during and after, so its answers must follow the bus.
 */
#include "SorvelMac/Platform/MacPushPermissionService.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace sorvel;

// On a bus of its own (a private dbus-daemon): notifications are allowed exactly while a
// notification service answers there.
TEST(MacPushPermissionService, AllowsNotificationsWhileTheDesktopServiceRuns)
{
    sorvel::testing::ensureCoreApplication();
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    // The daemon writes its address to standard output, where takeLine() picks it up; --nofork
    // keeps it as this child process, so kill() below ends it.
    sorvel::testing::ChildProcess bus(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                                      {});
    ASSERT_TRUE(bus.waitForOutput(std::chrono::seconds(5)));
    const auto line = bus.takeLine();
    ASSERT_TRUE(line);
    const QString address = QString::fromUtf8(*line).trimmed();
    {
        QDBusConnection app = QDBusConnection::connectToBus(address, QStringLiteral("permission-app"));
        QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("permission-desktop"));
        ASSERT_TRUE(app.isConnected() && desktop.isConnected());
        MacPushPermissionService permissions(std::make_shared<DesktopNotifications>(app));
        EXPECT_EQ(permissions.authorizationStatus(), QStringLiteral("denied"));
        EXPECT_FALSE(permissions.requestAuthorization());

        ASSERT_TRUE(desktop.registerService(DesktopNotifications::serviceName));
        EXPECT_EQ(permissions.authorizationStatus(), QStringLiteral("authorized"));
        EXPECT_TRUE(permissions.requestAuthorization());
        // Nothing to register with on the desktop.
        permissions.registerForRemoteNotifications();

        desktop.unregisterService(DesktopNotifications::serviceName);
        // The same object said "authorized" a moment ago: an answer kept from then would fail
        // here.
        EXPECT_EQ(permissions.authorizationStatus(), QStringLiteral("denied"));
    }
    // Qt keeps named connections until they are disconnected by name; the block above has already
    // dropped the objects that use them.
    QDBusConnection::disconnectFromBus(QStringLiteral("permission-app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("permission-desktop"));
    bus.kill();
}
