#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelMac/App/MainWindow.h"
#include "SorvelMac/App/SorvelMacApp.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "SorvelMac/Platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// An updater whose can-check flag the test flips.
class ToggleUpdater final : public SoftwareUpdater {
public:
    bool canCheck = false;
    bool started = false;
    int checks = 0;
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    void startUpdater() override { started = true; }
    void setCanCheck(bool value)
    {
        canCheck = value;
        emit canCheckForUpdatesChanged(value);
    }
};

// The start-up with every step recorded.
struct RecordedStartup {
    QStringList steps;
    std::shared_ptr<ToggleUpdater> updater = std::make_shared<ToggleUpdater>();
    HostedServices app;
    BuildConfig::EnvironmentName environment = BuildConfig::EnvironmentName::development;

    SorvelMacApp::Steps steps_()
    {
        return SorvelMacApp::Steps{
            .makeAppDelegate =
                [this] {
                    steps << "delegate";
                    return std::make_unique<MacAppDelegate>(std::make_shared<FCMTokenManager>(nullptr, Clock::system()), nullptr);
                },
            .migratePreferences = [this] { steps << "migrate"; },
            .loadBuildConfig =
                [this] {
                    steps << "config";
                    BuildConfig config = BuildConfig::load();
                    config.environment = environment;
                    return config;
                },
            .makeUpdaterController =
                [this](bool starting) {
                    steps << (starting ? "updater started" : "updater");
                    return std::make_unique<StandardUpdaterController>(updater, starting);
                },
            .configureHostedServices = [this](const BuildConfig&) { steps << "hosted services"; },
            .makeAuthSession =
                [this](const BuildConfig& config) -> std::shared_ptr<AppAuthSession> {
                    steps << "auth session";
                    return std::make_shared<MacAuthSession>(config, MacAuthSession::Services{.client = {}, .googleSignIn = {},
                                                                                             .app = &app, .hasPresentationWindow = {}});
                },
            .makePlatformClients =
                [this] {
                    steps << "platform clients";
                    return AppPlatformClients{};
                },
            .makeEnvironment =
                [this](const BuildConfig& config, std::shared_ptr<AppAuthSession> session, const AppPlatformClients& clients) {
                    steps << "environment";
                    AppEnvironment::Services services;
                    services.preferences = std::make_shared<UserDefaultsStore>(PreferencesFile::open(directory.filePath("p.json")));
                    services.tokenManager = std::make_shared<FCMTokenManager>(services.preferences, Clock::system());
                    auto environment = std::make_unique<AppEnvironment>(config, std::move(session), clients, nullptr, services);
                    QObject::connect(environment.get(), &AppEnvironment::changed, environment.get(), [this, env = environment.get()] {
                        if (env->authState().stateCase() == AuthSessionState::Case::signedOut && !steps.contains("signed out"))
                            steps << "signed out";
                    });
                    return environment;
                },
        };
    }
    QTemporaryDir directory;
};

} // namespace

TEST(StartupTest, TheApplicationWiresItselfInItsFixedOrder)
{
    ensureCoreApplication();
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    EXPECT_EQ(startup.steps, (QStringList{"delegate", "migrate", "config", "updater", "hosted services", "auth session",
                                          "platform clients", "environment", "signed out"}));
    EXPECT_EQ(app.appDelegate().environment(), &app.environment());
    // Development builds never start the updater by themselves; production builds do.
    EXPECT_FALSE(startup.updater->started);
    RecordedStartup production;
    production.environment = BuildConfig::EnvironmentName::production;
    SorvelMacApp productionApp(production.steps_());
    EXPECT_TRUE(production.updater->started);
    EXPECT_TRUE(production.steps.contains("updater started"));
}

TEST(StartupTest, TheWindowKeepsItsSizesAndItsMenuFollowsTheUpdater)
{
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    MainWindow window(&app.environment(), &app.updaterController());
    window.show();
    EXPECT_EQ(window.size(), QSize(1360, 860));
    window.resize(400, 300);
    EXPECT_EQ(window.size(), QSize(1080, 720));
    EXPECT_FALSE(window.checkForUpdatesAction()->isEnabled());
    startup.updater->setCanCheck(true);
    EXPECT_TRUE(window.checkForUpdatesAction()->isEnabled());
    window.checkForUpdatesAction()->trigger();
    EXPECT_EQ(startup.updater->checks, 1);
    startup.updater->setCanCheck(false);
    EXPECT_FALSE(window.checkForUpdatesAction()->isEnabled());
    EXPECT_EQ(window.signOutAction()->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Q));
    EXPECT_NE(window.signOutAction()->shortcut(), QKeySequence(QKeySequence::Quit));
}

// Qt makes the window's native window anew when the first card page shows in it, and a window
// manager places a new window where it likes: the window goes back where the learner left it.
TEST(StartupTest, TheWindowMadeAnewGoesBackWhereItWas)
{
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    MainWindow window(&app.environment(), &app.updaterController());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.windowHandle()->setFramePosition(QPoint(300, 200));
    ASSERT_TRUE(processEventsUntil([&] { return window.pos() == QPoint(300, 200); }));
    QEvent made(QEvent::WinIdChange);
    QCoreApplication::sendEvent(&window, &made);
    // As the window manager puts the new window somewhere of its own.
    window.windowHandle()->setFramePosition(QPoint(11, 47));
    EXPECT_TRUE(processEventsUntil([&] { return window.windowHandle()->framePosition() == QPoint(300, 200); }))
        << window.windowHandle()->framePosition().x() << "," << window.windowHandle()->framePosition().y();
}

TEST(SingleInstanceTest, ASecondLaunchHandsItsLinksToTheRunningOne)
{
    ensureCoreApplication();
    QTemporaryDir runtime;
    const QString name = runtime.filePath("sorvel.socket");
    EXPECT_FALSE(SingleInstance::handOver(name, {QUrl("sorvel://dashboard")}, std::chrono::milliseconds(200)));

    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QList<QList<QUrl>> received;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&](const QList<QUrl>& urls) { received << urls; });

    // The later launch runs on its own thread here, as it would in its own process.
    std::optional<bool> handedOver;
    std::thread later([&] {
        handedOver = SingleInstance::handOver(name, {QUrl("sorvel://subjects/abc?tab=chat"), QUrl("https://sorvel.app/x y")});
    });
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 1; }));
    later.join();
    EXPECT_EQ(handedOver, true);
    EXPECT_EQ(received.first(), (QList<QUrl>{QUrl("sorvel://subjects/abc?tab=chat"), QUrl("https://sorvel.app/x y")}));

    // Without links: the running app only comes to the front.
    std::thread empty([&] { handedOver = SingleInstance::handOver(name, {}); });
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 2; }));
    empty.join();
    EXPECT_TRUE(received.last().isEmpty());

    // Only this user may connect.
    EXPECT_EQ(QFileInfo(name).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    // A message past the limit is turned away unread, and the app goes on taking hand-overs.
    std::atomic<bool> closedUnanswered = false;
    std::atomic<bool> floodEnded = false;
    std::thread flood([&] {
        const LocalSocket socket = LocalSocket::connectTo(name, 2s);
        if (socket.writeAll(QByteArray(SingleInstance::maximumMessageBytes + 10, 'x'), 2s)) {
            std::optional<QByteArray> answer = QByteArray();
            while (answer && answer->isEmpty() && socket.waitForReadable(5s))
                answer = socket.readAvailable(16);
            closedUnanswered = !answer;
        }
        floodEnded = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return floodEnded.load(); }));
    flood.join();
    EXPECT_TRUE(closedUnanswered);
    std::thread again([&] { handedOver = SingleInstance::handOver(name, {QUrl("sorvel://dashboard")}); });
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 3; }));
    again.join();
    EXPECT_EQ(received.size(), 3);

    // A socket left behind by an app that died is taken over, as is one of an app still running.
    const QString stalePath = name + ".2";
    {
        const LocalSocket left = LocalSocket::listenAt(stalePath);
        ASSERT_TRUE(left.isValid());
    }
    EXPECT_FALSE(LocalSocket::connectTo(stalePath, 200ms).isValid());
    SingleInstance stale(stalePath);
    ASSERT_TRUE(stale.listen());
    SingleInstance next(stalePath);
    EXPECT_TRUE(next.listen());

    // In a folder others may enter, the socket is never open to them on its way in.
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFile::permissions(shared.path()) | QFile::ReadOther | QFile::ExeOther);
    SingleInstance inShared(shared.filePath("sorvel.socket"));
    ASSERT_TRUE(inShared.listen());
    EXPECT_EQ(QFileInfo(shared.filePath("sorvel.socket")).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"sorvel.socket"});
    int sharedReceived = 0;
    QObject::connect(&inShared, &SingleInstance::urlsReceived, [&] { ++sharedReceived; });
    std::thread toShared([&] { handedOver = SingleInstance::handOver(shared.filePath("sorvel.socket"), {}); });
    ASSERT_TRUE(processEventsUntil([&] { return sharedReceived == 1; }));
    toShared.join();
    EXPECT_EQ(handedOver, true);
}

TEST(SingleInstanceTest, LinksGoOnlyToAListenerOfThisUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's listener needs the tests to run as root";
    // A shared folder where another user put a socket at the app's path first and answers "ok".
    QTemporaryDir shared;
    ASSERT_TRUE(QFile::setPermissions(shared.path(), QFile::Permissions(0x7777)));
    const QString path = shared.filePath(QStringLiteral("sorvel-0"));
    const QByteArray encoded = QFile::encodeName(path);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls from here: the child of a threaded process.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || listener < 0 ||
            ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::chmod(address.sun_path, 0777) != 0 || ::listen(listener, 4) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            char bytes[256];
            (void)!::read(connection, bytes, sizeof(bytes));
            (void)!::write(connection, "ok\n", 3);
            ::close(connection);
        }
    }
    ::close(ready[1]);
    char signal = 0;
    const bool listening = ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    if (listening) {
        EXPECT_FALSE(LocalSocket::connectTo(path, 1s).isValid());
        EXPECT_FALSE(SingleInstance::handOver(path, {QUrl("sorvel://auth/callback?code=secret")}, 1s));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(listening) << "the other user's listener did not start";
}

TEST(SingleInstanceTest, TheProgramStartedWithLinksHandsThemToTheRunningAppAndEnds)
{
    ensureCoreApplication();
    QTemporaryDir runtime;
    SingleInstance running(QDir(runtime.path()).filePath("sorvel.socket"));
    ASSERT_TRUE(running.listen());
    QList<QList<QUrl>> received;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&](const QList<QUrl>& urls) { received << urls; });

    QProcess later;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_CONFIG_HOME", runtime.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    later.setProcessEnvironment(environment);
    // A demo fixture's launch argument is taken, and is no link.
    later.start(SORVEL_PROGRAM, {"-ui-testing-support", "sorvel://subjects/abc?tab=chat", "https://sorvel.app/pricing"});
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty() && later.state() == QProcess::NotRunning; },
                                   std::chrono::seconds(20)));
    EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(received, (QList<QList<QUrl>>{{QUrl("sorvel://subjects/abc?tab=chat"), QUrl("https://sorvel.app/pricing")}}));
}
