/*
 * Checks two desktop services against real system interfaces: the notification permission over a
 * D-Bus bus started just for the test, and the clipboard through Qt's own clipboard object. The
 * permission test plays both sides on that bus, one connection asking and another coming and going
 * as the notification service.
 */
#include "SorvelMac/Platform/DesktopNotifications.h"
#include "SorvelMac/Platform/MacPlatformClients.h"
#include "SorvelMac/Platform/MacPushPermissionService.h"
#include "support/ChildProcess.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

// On a bus of its own (a private dbus-daemon), the permission follows whether a notification
// service answers there.
TEST(MacPushPermissionService, IsGrantedExactlyWhileANotificationServiceAnswers)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        // On CI a missing daemon fails the test, so it can't drop out of the run unnoticed. On
        // other machines it is skipped.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no dbus-daemon (package dbus)";
        GTEST_SKIP() << "no dbus-daemon on this machine (package dbus)";
    }
    // The option --nofork keeps the daemon in the process started here, and --print-address=1
    // makes it write its address to standard output, where the loop below waits for it.
    ChildProcess bus(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}, {});
    while (!bus.hasLine())
        ASSERT_TRUE(bus.waitForOutput(5s)) << "the private bus did not start";
    const QString address = QString::fromUtf8(*bus.takeLine()).trimmed();
    {
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("permission-client"));
        ASSERT_TRUE(client.isConnected());
        MacPushPermissionService service(std::make_shared<DesktopNotifications>(client));
        EXPECT_EQ(service.authorizationStatus(), "denied");
        EXPECT_FALSE(service.requestAuthorization());

        // A second connection with its own name owns the service, so the client sees it as a
        // separate program on the bus.
        QDBusConnection desktop = QDBusConnection::connectToBus(address, QStringLiteral("permission-desktop"));
        ASSERT_TRUE(desktop.registerService(DesktopNotifications::serviceName));
        EXPECT_EQ(service.authorizationStatus(), "authorized");
        EXPECT_TRUE(service.requestAuthorization());

        desktop.unregisterService(DesktopNotifications::serviceName);
        EXPECT_EQ(service.authorizationStatus(), "denied") << "read again on every ask";
    }
    // The block above has ended, so no connection objects are left. Qt closes a named connection
    // only once the last reference to it is gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("permission-desktop"));
    QDBusConnection::disconnectFromBus(QStringLiteral("permission-client"));
}

TEST(DesktopClipboard, ASecretIsMarkedSoClipboardHistoriesSkipIt)
{
    ASSERT_TRUE(copyToClipboard(QStringLiteral("aaaa-1111\nbbbb-2222"), true));
    const QMimeData* secret = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->text(), "aaaa-1111\nbbbb-2222");
    EXPECT_EQ(secret->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");

    ASSERT_TRUE(copyToClipboard(QStringLiteral("a link"), false));
    // The mime data is fetched anew because the second copy replaced what the earlier pointer
    // referred to. This also shows that the mark doesn't carry over to an ordinary copy.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));
}
