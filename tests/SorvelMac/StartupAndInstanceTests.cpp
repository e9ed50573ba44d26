#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelMac/App/MainWindow.h"
#include "SorvelMac/App/SorvelMacApp.h"
#include "SorvelMac/Auth/MacAuthSession.h"
#include "SorvelData/Platform/ProfileLock.h"
#include "SorvelMac/Platform/DesktopNotifications.h"
#include "SorvelMac/Platform/RefusedStart.h"
#include "SorvelMac/Platform/SingleInstance.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/CardWebEngineTesting.h"
#include "support/ChildProcess.h"
#include "support/RowsMade.h"
#include "support/RunAgain.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMessageBox>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <atomic>
#include <functional>
#include <csignal>
#include <cstring>
#include <thread>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif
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
    // The lists' tests count their rows in a window of this size.
    EXPECT_EQ(window.size(), sorvel::testing::smallestWindow);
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

// A first window fits the screen it opens on: the default size where there is room for it, else
// the room there is, and never under the minimum.
TEST(StartupTest, TheFirstWindowFitsItsScreen)
{
    const struct {
        QSize room;
        QSize opens;
    } cases[] = {
        {{1920, 1080}, {1360, 860}}, {{1360, 860}, {1360, 860}}, {{1280, 800}, {1280, 800}},
        {{1366, 728}, {1360, 728}},  {{1080, 720}, {1080, 720}}, {{800, 600}, {1080, 720}},
    };
    for (const auto& screen : cases)
        EXPECT_EQ(MainWindow::firstSizeWithin(screen.room), screen.opens) << screen.room.width() << "x" << screen.room.height();
}

// Framed by the window manager, the first window stands inside the screen's room, centred, its
// title bar counted: on a screen as high as the window would be, its bottom row (a sheet's bar, a
// screen's main button) would lie under the screen's edge.
TEST(StartupTest, TheFirstWindowsFrameStandsInsideItsScreen)
{
    const QMargins frame(1, 20, 1, 1);
    const struct {
        QRect available;
        QRect opens;
    } cases[] = {
        {{0, 0, 1920, 1080}, {280, 119, 1360, 860}},
        {{0, 0, 1366, 768}, {3, 20, 1360, 747}},
        {{0, 28, 1280, 772}, {1, 48, 1278, 751}}, // below a panel
        {{0, 0, 1082, 741}, {1, 20, 1080, 720}},
        {{0, 0, 1080, 720}, {1, 20, 1080, 720}}, // no room for the smallest: its top-left stays in view
    };
    for (const auto& screen : cases) {
        const QRect opens = MainWindow::firstGeometryWithin(screen.available, frame);
        EXPECT_EQ(opens, screen.opens) << screen.available.width() << "x" << screen.available.height();
        if (screen.available.size().shrunkBy(frame).expandedTo(MainWindow::minimumWindowSize) == screen.available.size().shrunkBy(frame))
            EXPECT_TRUE(screen.available.contains(opens.marginsAdded(frame))) << "the frame runs past the screen";
    }
}

// A link or a notification's click brings the window back as the learner left it.
TEST(StartupTest, TheWindowComesForwardAsTheLearnerLeftIt)
{
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    const struct {
        const char* name;
        Qt::WindowStates left;
        Qt::WindowStates comesBack;
    } cases[] = {
        {"normal", Qt::WindowNoState, Qt::WindowNoState},
        {"maximized", Qt::WindowMaximized, Qt::WindowMaximized},
        {"full screen", Qt::WindowFullScreen, Qt::WindowFullScreen},
        {"minimized", Qt::WindowMinimized, Qt::WindowNoState},
        {"minimized from maximized", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
        {"minimized from full screen", Qt::WindowMinimized | Qt::WindowFullScreen, Qt::WindowFullScreen},
    };
    for (const auto& windowCase : cases) {
        SCOPED_TRACE(windowCase.name);
        MainWindow window(&app.environment(), &app.updaterController());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(windowCase.left);
        ASSERT_TRUE(processEventsUntil([&] { return (window.windowState() & ~Qt::WindowActive) == windowCase.left; }));
        window.comeForward();
        EXPECT_TRUE(processEventsUntil([&] { return (window.windowState() & ~Qt::WindowActive) == windowCase.comesBack; }))
            << "state " << int(window.windowState());
        EXPECT_TRUE(window.isVisible());
    }
}

// The window's Quit, Sign Out and close button ask "Discard changes?" before they drop typing not
// saved (here a field that says it holds some): the window stays open until the learner discards
// it, and Keep Editing keeps it open.
TEST(StartupTest, QuitSignOutAndTheCloseButtonAskFirstOverTypingNotSaved)
{
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    const struct {
        const char* name;
        std::function<void(MainWindow&)> take;
    } ways[] = {
        {"Sign Out", [](MainWindow& window) { window.signOutAction()->trigger(); }},
        // Quit closes the windows first; a closing held back holds the quit back.
        {"the close button or Quit", [](MainWindow& window) { window.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MainWindow window(&app.environment(), &app.updaterController());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto* typing = new QWidget(window.rootView());
        typing->show();
        bool holds = true;
        new UnsavedWork(typing, [&] { return holds; });
        way.take(window);
        const auto answer = [&](const char* name) {
            return window.findChild<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.") + QLatin1String(name));
        };
        ASSERT_TRUE(processEventsUntil([&] { return answer("cancel") && answer("cancel")->isVisible(); }))
            << "no question over the typing";
        EXPECT_TRUE(window.isVisible());
        answer("cancel")->click();
        ASSERT_TRUE(processEventsUntil([&] { return !answer("cancel") || !answer("cancel")->isVisible(); }));
        EXPECT_TRUE(window.isVisible()) << "Keep Editing keeps the window";
        holds = false;
        way.take(window);
        // Nothing held: the way goes without a question (the close is let through).
        EXPECT_FALSE(answer("confirm") && answer("confirm")->isVisible());
        if (qstrcmp(way.name, "Sign Out") != 0)
            EXPECT_FALSE(window.isVisible());
    }
}

namespace {

// The display of a virtual X server on a free number, for as long as it lives; empty when Xvfb is
// not installed or did not start.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        // It writes the display's number once it is ready.
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(30000))
            return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(30000))
            number += server_.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            name_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        if (!server_.waitForFinished(30000))
            server_.kill();
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// This process's environment with Qt's X platform on `display`.
QProcessEnvironment onTheDisplay(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", display);
    environment.remove("WAYLAND_DISPLAY");
    // Without a session bus libdbus would start one for the X display itself and keep what
    // that made for good: a bus that is not there is enough.
    if (!environment.contains("DBUS_SESSION_BUS_ADDRESS"))
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::temp().filePath("sorvel-no-session-bus"));
    return environment;
}

// Counts the events of one type a widget, or any widget inside it, is sent.
class EventsSeen : public QObject {
public:
    EventsSeen(QWidget* widget, QEvent::Type type) : widget_(widget), type_(type) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == type_ && receiver->isWidgetType()
            && (receiver == widget_ || widget_->isAncestorOf(static_cast<QWidget*>(receiver))))
            ++count;
        return false;
    }

private:
    QWidget* widget_;
    QEvent::Type type_;
};

// The OpenGL driver's libraries mapped into this process: the vendor libraries the dispatchers
// hand OpenGL to (Mesa's, NVIDIA's...), Mesa's API table and the driver itself. QtGui links the
// dispatchers (libGLX, libEGL, libOpenGL, libGLdispatch), which load nothing until OpenGL is used.
QStringList openGLDriverMapped()
{
    static const QRegularExpression driver(QStringLiteral("/(libGLX_[^/]+|libEGL_[^/]+|libglapi[^/]*|[^/]+_dri\\.so|libgallium[^/]*)$"));
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList mapped;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (const QRegularExpressionMatch match = driver.match(QString::fromUtf8(line.trimmed())); match.hasMatch()
            && !mapped.contains(match.captured(1)))
            mapped << match.captured(1);
    return mapped;
}

#if defined(__SANITIZE_ADDRESS__)
// The driver is unloaded when the X display closes, before LeakSanitizer looks: what it keeps for the
// life of the process would then be reported lost, on stacks that name no module a suppression could
// match. Kept loaded, its data is searched like any other.
void keepOpenGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* module, size_t, void*) {
            if (module->dlpi_name && std::strstr(module->dlpi_name, "/dri/"))
                dlopen(module->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

// How many of the picture's pixels stand out from its background colour (text drawn on it).
int pixelsApartFrom(const QImage& picture, const QColor& background)
{
    int apart = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green())
                    + std::abs(pixel.blue() - background.blue()) > 96)
                ++apart;
        }
    return apart;
}

} // namespace

// A learner who never opens a card page loads no OpenGL driver, and one who does keeps the window
// the program made: card pages draw without OpenGL, so the sign-in and a card page load no driver,
// and the window keeps its native window when its first card page shows (Qt makes a window anew
// when it has to compose through OpenGL: it flashes, and the window manager, keys on their way
// and tools holding its id lose it). The page still draws its text. The offscreen platform has no
// OpenGL to load: the test program runs this test again on a virtual X server, where a context of
// the test's own shows the check sees a driver that is loaded.
TEST(StartupTest, NeitherTheSignInNorACardPageLoadsOpenGLAndTheWindowIsMadeOnce)
{
    if (const auto reason = cardWebEngineSkipReason())
        GTEST_SKIP() << reason->toStdString();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(isRunAgain()) << "run again, but not on the X server";
        const VirtualDisplay display;
        if (display.name().isEmpty())
            GTEST_SKIP() << "no virtual X server (apt-get install xvfb)";
        QProcessEnvironment environment = onTheDisplay(display.name());
        // The driver's shader compiler (the test's own context) holds the unwinder's lock while it
        // allocates: full unwinding at allocations would wait for it for good.
        if (environment.contains("ASAN_OPTIONS"))
            environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":fast_unwind_on_malloc=1");
        const RunAgain again = runThisTestAgain(environment);
        EXPECT_TRUE(again.passed()) << again.output.toStdString();
        return;
    }
    ASSERT_EQ(openGLDriverMapped(), QStringList{}) << "before the window was made";
    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    MainWindow window(&app.environment(), &app.updaterController());
    const EventsSeen painted(&window, QEvent::Paint);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(processEventsUntil([&] { return painted.count > 0; })) << "the sign-in was never painted";
    EXPECT_EQ(openGLDriverMapped(), QStringList{}) << "at the sign-in";
    const WId made = window.winId();
    const EventsSeen madeAgain(&window, QEvent::WinIdChange);

    auto* card = new CardHTMLView(window.centralWidget());
    card->setGeometry(40, 40, 480, 320);
    card->show();
    QSignalSpy shown(card, &CardHTMLView::pageShown);
    card->setHtml("<h1>What is a cell?</h1><p>The smallest unit of life.</p>");
    ASSERT_TRUE(processEventsUntil([&] { return shown.count() > 0; }, 60s)) << "the card page never showed";
    ASSERT_NE(card->surface(), nullptr) << "the card showed as text, not as a page";
    EXPECT_EQ(window.winId(), made);
    EXPECT_EQ(madeAgain.count, 0) << "native windows made anew";
    EXPECT_EQ(openGLDriverMapped(), QStringList{}) << "with a card page shown";
    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK")) << "left for the programs the app starts";
    // The page's text is drawn in the window, where the card stands.
    const QColor surface = Theme::Colors::surface().current();
    const QRect where(card->mapTo(&window, QPoint()), card->size());
    EXPECT_TRUE(processEventsUntil([&] { return pixelsApartFrom(window.grab(where).toImage(), surface) > 200; }))
        << pixelsApartFrom(window.grab(where).toImage(), surface) << " pixels of text drawn";

    // Where OpenGL is used, the check sees its driver.
    QOpenGLContext context;
    ASSERT_TRUE(context.create()) << "no OpenGL on the virtual X server: the checks above would see nothing";
#if defined(__SANITIZE_ADDRESS__)
    keepOpenGLDriverLoaded();
#endif
    EXPECT_NE(openGLDriverMapped(), QStringList{});
}

// A window manager starting as the window shows may take its map request and drop it (a session
// that starts the program with its window manager): the window is mapped again once a window manager
// names itself on the root window, instead of staying off screen for good. The test's own client
// takes the request and drops it; the next one to name itself maps nothing, as a real one would
// have to be asked.
TEST(StartupTest, AWindowWhoseMapAStartingWindowManagerDroppedShowsOnceOneNamesItself)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "left out of thread-sanitizer builds: Qt's X11 plugin, libxcb and Xlib hand events, memory and "
                    "locks between their threads through code that is not instrumented";
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(isRunAgain()) << "run again, but not on the X server";
        const VirtualDisplay display;
        if (display.name().isEmpty())
            GTEST_SKIP() << "no virtual X server (apt-get install xvfb)";
        const RunAgain again = runThisTestAgain(onTheDisplay(display.name()));
        EXPECT_TRUE(again.passed()) << again.output.toStdString();
        return;
    }
    xcb_connection_t* dropping = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(dropping), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(dropping)).data->root;
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* refused =
        xcb_request_check(dropping, xcb_change_window_attributes_checked(dropping, root, XCB_CW_EVENT_MASK, &redirect));
    ASSERT_EQ(refused, nullptr) << "another window manager runs on the virtual display";

    RecordedStartup startup;
    SorvelMacApp app(startup.steps_());
    MainWindow window(&app.environment(), &app.updaterController());
    window.show();
    bool requested = false;
    ASSERT_TRUE(processEventsUntil([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(dropping)) {
            requested = requested || (event->response_type & 0x7f) == XCB_MAP_REQUEST;
            std::free(event);
        }
        return requested;
    })) << "the map request never reached the window manager";
    // It goes, the request dropped.
    xcb_disconnect(dropping);
    settleOrFail();
    ASSERT_FALSE(window.windowHandle()->isExposed()) << "mapped though the request was dropped";

    xcb_connection_t* next = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(next), 0);
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(next, xcb_intern_atom(next, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_change_property(next, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32, 1, &root);
    std::free(atom);
    xcb_flush(next);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << "the window stayed off screen";
    xcb_disconnect(next);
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

    // A socket left behind by an app that died is taken over; one of an app still running is left
    // to it, whether or not the folder is private.
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFile::permissions(shared.path()) | QFile::ReadOther | QFile::ExeOther);
    for (const QString& stalePath : {name + ".2", shared.filePath("stale.socket")}) {
        SCOPED_TRACE(stalePath.toStdString());
        {
            const LocalSocket left = LocalSocket::listenAt(stalePath);
            ASSERT_TRUE(left.isValid());
        }
        EXPECT_FALSE(LocalSocket::connectTo(stalePath, 200ms).isValid());
        SingleInstance stale(stalePath);
        ASSERT_TRUE(stale.listen());
        EXPECT_FALSE(LocalSocket::listenAt(stalePath).isValid());
        SingleInstance next(stalePath);
        EXPECT_FALSE(next.listen());
        int staleReceived = 0;
        QObject::connect(&stale, &SingleInstance::urlsReceived, [&] { ++staleReceived; });
        std::thread toStale([&] { handedOver = SingleInstance::handOver(stalePath, {}); });
        const bool staleTook = processEventsUntil([&] { return staleReceived == 1; });
        toStale.join();
        EXPECT_TRUE(staleTook);
        QFile::remove(stalePath);
    }

    // In a folder others may enter, the socket is never open to them on its way in.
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

namespace {

// A desktop of its own for starts of the program: a private session bus whose notification service
// is this process, answering on the test's thread while the test processes events, and keeping the
// text of every notification it was asked to show.
class NotificationService final : public QDBusVirtualObject {
public:
    QStringList bodies;
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() < 5)
            return false;
        bodies << message.arguments().at(4).toString();
        connection.send(message.createReply(QVariant::fromValue(uint(bodies.size()))));
        return true;
    }
};

struct PrivateDesktop {
    PrivateDesktop()
    {
        const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemonPath.isEmpty())
            return;
        daemon = std::make_unique<ChildProcess>(daemonPath, QStringList{"--session", "--nofork", "--print-address=1"},
                                                ChildProcess::Options{});
        while (!daemon->hasLine())
            if (!daemon->waitForOutput(5s))
                return;
        address = QString::fromUtf8(*daemon->takeLine()).trimmed();
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        if (bus.isConnected() && bus.registerVirtualObject("/org/freedesktop/Notifications", &service)
            && bus.registerService(DesktopNotifications::serviceName))
            ready = true;
    }
    ~PrivateDesktop() { QDBusConnection::disconnectFromBus(connectionName); }

    static inline const QString connectionName = QStringLiteral("private-desktop");
    std::unique_ptr<ChildProcess> daemon;
    QString address;
    bool ready = false;
    NotificationService service;
};

// Skips the test where no private bus can be had (outside CI).
#define REQUIRE_PRIVATE_DESKTOP(desktop)                                                                         \
    do {                                                                                                        \
        if (!(desktop).ready) {                                                                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                                \
                FAIL() << "no private session bus (package dbus)";                                             \
            GTEST_SKIP() << "no private session bus on this machine (package dbus)";                           \
        }                                                                                                       \
    } while (false)

// A profile of its own for starts of the program (offscreen): its folders, and the lock and socket
// a start on it looks for.
struct ProgramProfile {
    QTemporaryDir root;

    ProgramProfile()
    {
        QDir(root.path()).mkdir("runtime");
        QFile::setPermissions(root.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString lockPath() const { return root.filePath("data/Sorvel/Sorvel/sorvel.lock"); }
    QString serverName() const { return SingleInstance::serverNameFor(lockPath(), root.filePath("runtime")); }

    // Started with `arguments` on `desktop` (none: no desktop at all, no session bus), with the
    // profile's runtime folder or `runtime`; a start that becomes the app prints "first-paint" and ends.
    std::unique_ptr<QProcess> start(const QStringList& arguments, const PrivateDesktop* desktop = nullptr,
                                    const QString& runtime = {}) const
    {
        auto program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtime.isEmpty() ? root.filePath("runtime") : runtime);
        environment.insert("XDG_CONFIG_HOME", root.filePath("config"));
        environment.insert("XDG_DATA_HOME", root.filePath("data"));
        environment.insert("XDG_CACHE_HOME", root.filePath("cache"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("DISPLAY");
        if (desktop)
            environment.insert("DBUS_SESSION_BUS_ADDRESS", desktop->address);
        else
            environment.remove("DBUS_SESSION_BUS_ADDRESS");
        program->setProcessEnvironment(environment);
        program->start(SORVEL_PROGRAM, QStringList{"--exit-after-first-paint"} + arguments);
        return program;
    }
};

// The profile's running app, in this process, with the links later starts hand it.
struct RunningApp {
    explicit RunningApp(const ProgramProfile& profile) : instance(profile.serverName(), profile.lockPath())
    {
        QObject::connect(&instance, &SingleInstance::urlsReceived, [this](const QList<QUrl>& urls) { received << urls; });
    }
    const bool application = (ensureCoreApplication(), true); // before the instance's socket
    SingleInstance instance;
    const SingleInstance::Start started = instance.start({});
    QList<QList<QUrl>> received;
};

bool ended(QProcess& program) { return program.state() == QProcess::NotRunning; }

// The last line a start wrote on its error output: its sentence, after whatever Qt said.
QByteArray lastErrorLine(QProcess& program) { return program.readAllStandardError().trimmed().split('\n').last(); }

// The whole message of one hand-over on `connection`; empty when none came within the cap.
QByteArray handOverMessage(const LocalSocket& connection)
{
    QByteArray message;
    while (!message.endsWith("\n\n") && connection.waitForReadable(30s)) {
        const std::optional<QByteArray> bytes = connection.readAvailable(SingleInstance::maximumMessageBytes);
        if (!bytes)
            break;
        message += *bytes;
    }
    return message;
}

} // namespace

TEST(SingleInstanceTest, TheProgramStartedWithLinksHandsThemToTheRunningAppAndEnds)
{
    const ProgramProfile profile;
    RunningApp running(profile);
    ASSERT_EQ(running.started, SingleInstance::Start::running);
    QList<QList<QUrl>>& received = running.received;

    // A demo fixture's launch argument is taken, and is no link.
    const auto later = profile.start({"-ui-testing-support", "sorvel://subjects/abc?tab=chat", "https://sorvel.app/pricing"});
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty() && ended(*later); }, 30s));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_FALSE(later->readAllStandardOutput().contains("first-paint"));
    EXPECT_EQ(received, (QList<QList<QUrl>>{{QUrl("sorvel://subjects/abc?tab=chat"), QUrl("https://sorvel.app/pricing")}}));
}

// The running app is busy (a file read on its GUI thread) and reads its socket late: a later start
// waits for it and never becomes a second app on the profile.
TEST(SingleInstanceTest, ASecondStartWaitsForABusyAppAndNeverBecomesASecondOne)
{
    const ProgramProfile profile;
    ProfileLock lock(profile.lockPath());
    ASSERT_EQ(lock.tryLock(), ProfileLock::State::held);
    const LocalSocket server = LocalSocket::listenAt(profile.serverName());
    ASSERT_TRUE(server.isValid());

    const auto later = profile.start({"sorvel://dashboard"});
    ASSERT_TRUE(server.waitForReadable(30s)) << "the later start did not connect";
    const LocalSocket connection = server.accept();
    EXPECT_EQ(handOverMessage(connection), "sorvel://dashboard\n\n");
    // Busy for longer than a start once waited before it made a second app.
    std::this_thread::sleep_for(3s);
    EXPECT_FALSE(ended(*later));
    ASSERT_TRUE(connection.writeAll("ok\n", 2s));
    ASSERT_TRUE(later->waitForFinished(30000));
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_FALSE(later->readAllStandardOutput().contains("first-paint"));
    // The socket is still the running app's.
    EXPECT_TRUE(LocalSocket::connectTo(profile.serverName(), 2s).isValid());
}

// An app that holds the profile and never takes the links (hung), or one whose socket cannot be
// reached: a later start says which in a sentence, on the desktop too, and ends without a window.
TEST(SingleInstanceTest, AStartTheRunningAppDoesNotAnswerSaysSoAndOpensNoWindow)
{
    const PrivateDesktop desktop;
    REQUIRE_PRIVATE_DESKTOP(desktop);
    const ProgramProfile hung;
    ProfileLock hungLock(hung.lockPath());
    ASSERT_EQ(hungLock.tryLock(), ProfileLock::State::held);
    const LocalSocket unread = LocalSocket::listenAt(hung.serverName());
    ASSERT_TRUE(unread.isValid());
    const ProgramProfile withoutSocket;
    ProfileLock socketlessLock(withoutSocket.lockPath());
    ASSERT_EQ(socketlessLock.tryLock(), ProfileLock::State::held);

    // Both wait out their patience at once.
    const auto toHung = hung.start({"sorvel://dashboard"}, &desktop);
    const auto toSocketless = withoutSocket.start({"sorvel://dashboard"}, &desktop);
    ASSERT_TRUE(processEventsUntil([&] { return ended(*toHung) && ended(*toSocketless); }, 60s));
    const QString notAnswering = SingleInstance::sentence(SingleInstance::Start::notAnswering);
    const QString unreachable = SingleInstance::sentence(SingleInstance::Start::unreachable);
    for (const auto& [later, sentence] : {std::pair{toHung.get(), notAnswering}, std::pair{toSocketless.get(), unreachable}}) {
        EXPECT_EQ(later->exitCode(), 1);
        EXPECT_FALSE(later->readAllStandardOutput().contains("first-paint"));
        EXPECT_EQ(lastErrorLine(*later), sentence.toUtf8());
    }
    EXPECT_NE(notAnswering, unreachable);
    QStringList told = desktop.service.bodies;
    told.sort();
    QStringList expected{notAnswering, unreachable};
    expected.sort();
    EXPECT_EQ(told, expected);
    EXPECT_FALSE(QFileInfo::exists(withoutSocket.serverName()));
}

// Without a desktop that shows notifications, a refused start shows its sentence in a small window of
// its own, which the learner closes.
TEST(SingleInstanceTest, ARefusedStartWithoutNotificationsShowsItsSentenceInAWindow)
{
    DesktopNotifications nowhere(QDBusConnection(QStringLiteral("no bus")));
    const QString sentence = SingleInstance::sentence(SingleInstance::Start::linkTooLong);
    const QPointer<QWidget> window = tellRefusedStart(sentence, nowhere);
    ASSERT_TRUE(window);
    auto* box = qobject_cast<QMessageBox*>(window.data());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->text(), sentence);
    EXPECT_EQ(box->windowTitle(), "Sorvel");
    box->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }, 10s));
}

// A link more than a hand-over carries is refused in a sentence; the running app keeps its socket.
TEST(SingleInstanceTest, ALinkTooLongToHandOverIsRefused)
{
    const PrivateDesktop desktop;
    REQUIRE_PRIVATE_DESKTOP(desktop);
    const ProgramProfile profile;
    RunningApp running(profile);
    ASSERT_EQ(running.started, SingleInstance::Start::running);
    QList<QList<QUrl>>& received = running.received;

    const QString tooLong = "sorvel://dashboard?q=" + QString(SingleInstance::maximumMessageBytes, 'a');
    const auto later = profile.start({tooLong}, &desktop);
    ASSERT_TRUE(processEventsUntil([&] { return ended(*later); }, 30s));
    EXPECT_EQ(later->exitCode(), 1);
    EXPECT_FALSE(later->readAllStandardOutput().contains("first-paint"));
    EXPECT_EQ(lastErrorLine(*later), SingleInstance::sentence(SingleInstance::Start::linkTooLong).toUtf8());
    EXPECT_EQ(desktop.service.bodies, QStringList{SingleInstance::sentence(SingleInstance::Start::linkTooLong)});
    EXPECT_TRUE(received.isEmpty());

    const auto next = profile.start({"sorvel://dashboard"});
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty() && ended(*next); }, 30s));
    EXPECT_EQ(next->exitCode(), 0);
    EXPECT_EQ(received, (QList<QList<QUrl>>{{QUrl("sorvel://dashboard")}}));
}

// Taken from the running app, neither its lock file nor its socket file lets a later start become a
// second app or miss it: the start asks the socket before it takes the lock, the app makes its
// socket again, and the lock file names the socket for a start made with another runtime folder.
TEST(SingleInstanceTest, ALaterStartReachesTheRunningAppWhateverWasRemovedOrWhereverItRuns)
{
    const ProgramProfile profile;
    RunningApp running(profile);
    ASSERT_EQ(running.started, SingleInstance::Start::running);
    QTemporaryDir otherRuntime;
    const auto removeLock = [&] { return QFile::remove(profile.lockPath()); };
    const auto removeSocket = [&] {
        if (!QFile::remove(profile.serverName()))
            return false;
        // The app notices and listens again before the later start is made.
        return processEventsUntil([&] { return LocalSocket::connectTo(profile.serverName(), 1s).isValid(); }, 30s);
    };
    const struct {
        const char* name;
        std::function<bool()> remove;
        QString runtime;
    } cases[] = {
        {"its lock file removed", removeLock, {}},
        {"its socket file removed", removeSocket, {}},
        {"started with another runtime folder", [] { return true; }, otherRuntime.path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.remove());
        running.received.clear();
        const auto later = profile.start({"sorvel://dashboard"}, nullptr, c.runtime);
        ASSERT_TRUE(processEventsUntil([&] { return ended(*later); }, 60s));
        EXPECT_EQ(later->exitCode(), 0);
        EXPECT_FALSE(later->readAllStandardOutput().contains("first-paint")) << "a second app on the profile";
        EXPECT_EQ(running.received, (QList<QList<QUrl>>{{QUrl("sorvel://dashboard")}}));
    }
}

// The socket of an app that died without closing it is taken over by the next start, which becomes
// the app.
TEST(SingleInstanceTest, AStaleSocketIsTakenOverByTheNextStart)
{
    const ProgramProfile profile;
    {
        const LocalSocket left = LocalSocket::listenAt(profile.serverName());
        ASSERT_TRUE(left.isValid());
    }
    ASSERT_TRUE(QFileInfo::exists(profile.serverName()));
    const auto first = profile.start({});
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_TRUE(first->readAllStandardOutput().contains("first-paint"));
}
