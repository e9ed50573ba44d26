/*
 * Starts a private dbus-daemon, puts the media controls on one connection to it, and drives them
 * from a second one standing in for the desktop. Both connections belong to the test thread, so
 * each client call has to keep events running while it waits for its answer. The callbacks given
 * to install() write to local variables, which show what reached the narration side. The controls
 * live in an inner block, so they are destroyed before the connections are dropped and the daemon
 * is killed.
 */
#include "SorvelFeaturePlan/Narration/MprisMediaControls.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <chrono>
#include <optional>

using namespace sorvel;

// On a bus of its own (a private dbus-daemon), a client drives the narration through MPRIS as the
// desktop's media keys would.
TEST(MprisMediaControls, TheDesktopSeesTheNarrationAndDrivesIt)
{
    sorvel::testing::ensureCoreApplication();
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "no dbus-daemon on this machine";
    // Started with fork and exec: a QProcess start would leave ThreadSanitizer blind to this
    // thread's later locks.
    std::optional<sorvel::testing::ChildProcess> bus;
    try {
        // --nofork keeps the daemon as this very child, so kill() at the end reaches it, and
        // --print-address=1 makes it write its address to standard output, where it is read below.
        bus.emplace(daemon, QStringList{QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")},
                    sorvel::testing::ChildProcess::Options{});
    } catch (const std::exception&) {
        GTEST_SKIP() << "no private session bus could be started";
    }
    // Ends once a full line is buffered, or when a wait brings no more output; in the second case
    // takeLine() has nothing to give and the test is skipped.
    while (!bus->hasLine() && bus->waitForOutput(std::chrono::seconds(5))) {
    }
    const std::optional<QByteArray> line = bus->takeLine();
    if (!line)
        GTEST_SKIP() << "no private session bus could be started";
    const QString address = QString::fromUtf8(*line).trimmed();
    {
        // The two names must differ: connectToBus hands back the existing connection when a name
        // is already in use.
        const QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("mpris-server"));
        const QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("mpris-client"));
        ASSERT_TRUE(server.isConnected() && client.isConnected());

        MprisMediaControls controls(server, QStringLiteral("test"));
        int toggles = 0;
        qint64 seekedTo = -1;
        controls.install({.toggle = [&] { ++toggles; }, .seekTo = [&](qint64 ms) { seekedTo = ms; }});
        ASSERT_TRUE(controls.isRegistered());
        controls.setNowPlaying(NarrationMediaControls::NowPlaying{
            .title = QStringLiteral("Chapter 2"), .artist = QStringLiteral("Biology"), .durationSeconds = 9});
        controls.setPlaybackState(NarrationMediaControls::PlaybackState::playing);

        const auto call = [&](const QString& interface, const QString& method, const QVariantList& arguments) {
            QDBusMessage message = QDBusMessage::createMethodCall(controls.serviceName(),
                                                                  QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
            message.setArguments(arguments);
            // BlockWithGui runs an event loop while waiting. With a plain Block this thread would
            // sleep, and the controls, which answer on the same thread, could not reply before the
            // 5000 ms timeout.
            return client.call(message, QDBus::BlockWithGui, 5000);
        };
        const auto property = [&](const QString& name) {
            const QDBusMessage reply =
                call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QStringLiteral("org.mpris.MediaPlayer2.Player"), name});
            // Get wraps its result in a D-Bus variant, hence the two steps. An error reply ends up
            // as an invalid QVariant, so the comparison fails without a crash.
            return reply.arguments().value(0).value<QDBusVariant>().variant();
        };
        EXPECT_EQ(property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
        call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlayPause"), {});
        EXPECT_EQ(toggles, 1);
        // MPRIS counts positions in microseconds while the callback takes milliseconds: 4,500,000
        // becomes 4500. The argument has to be a 64-bit integer to match the method's signature.
        call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("SetPosition"),
             {QVariant::fromValue(QDBusObjectPath(QStringLiteral("/app/sorvel/narration/track"))), qlonglong(4'500'000)});
        EXPECT_EQ(seekedTo, 4500);

        controls.remove();
        EXPECT_FALSE(controls.isRegistered());
        // After remove() the same call that worked before must come back as an error, and the
        // toggle count must stay at 1.
        const QDBusMessage gone = call(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlayPause"), {});
        EXPECT_EQ(gone.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(toggles, 1);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client"));
    bus->kill();
    bus->waitForExit(std::chrono::seconds(5));
}
