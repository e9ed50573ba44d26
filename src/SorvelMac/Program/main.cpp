#include "SorvelData/Platform/LinuxProcessUptime.h"
#include "SorvelDomain/Foundation/PluralForms.h"
#include "SorvelAppShared/Platform/AppStateSource.h"
#include "SorvelAppShared/Platform/ProcessMemory.h"
#include "SorvelAppShared/Root/AppRootView.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/SystemColorScheme.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelMac/App/MainWindow.h"
#include "SorvelMac/App/SorvelMacApp.h"
#include "SorvelMac/Platform/DesktopNotifications.h"
#include "SorvelMac/Platform/RefusedStart.h"
#include "SorvelMac/Platform/SingleInstance.h"
#include "SorvelMac/Program/FirstPaintProbe.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <fontconfig/fontconfig.h>
#include <cstdio>
#include <sched.h>
#include <thread>

using namespace sorvel;

namespace {

// The font configuration (its files and the system's font cache) takes a few milliseconds to
// read; a thread reads it from the start of the program's own initialisation (the libraries' is
// done by then) while the application and its services are made, so the first window's fonts find
// it ready instead of reading it in turn. The library makes it once; `main` joins the thread
// before anything else reads fonts and before the application goes.
std::jthread& fontConfigurationReader()
{
    static std::jthread reader;
    return reader;
}

// Left to the scheduler, a new thread often starts on its parent's processor, and the two then
// take that processor by turns for the first milliseconds: the main thread would wait for the very
// reading it is meant to overlap. The reader moves to the other processors the program may use
// (when there are any) before it reads.
void leaveProcessor(int processor)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (processor < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0 || !CPU_ISSET(processor, &allowed)
        || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(processor, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
}

[[gnu::constructor(101)]] void startReadingFontConfiguration()
{
    fontConfigurationReader() = std::jthread([mainProcessor = sched_getcpu()] {
        leaveProcessor(mainProcessor);
        FcInit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    returnLargeBlocksWhenFreed();
    std::jthread& fontConfiguration = fontConfigurationReader();
    LaunchTrace::setProcessUptime(std::make_shared<LinuxProcessUptime>(Clock::system()));
    LaunchTrace::begin();

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sorvel"));
    QApplication::setOrganizationDomain(QStringLiteral("app.sorvel.desktop"));
    QApplication::setApplicationName(QStringLiteral("Sorvel"));
    QApplication::setApplicationVersion(InfoDictionary::main().object(QStringLiteral("CFBundleShortVersionString")).toString());
    QApplication::setDesktopFileName(QStringLiteral("sorvel"));
    installPluralForms();

    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("url"), QStringLiteral("Links to open (sorvel:// and the product's web links)."));
    const QCommandLineOption exitAfterFirstPaint(QStringLiteral("exit-after-first-paint"),
                                                 QStringLiteral("Print \"first-paint\" once the window is painted, then quit."));
    parser.addOption(exitAfterFirstPaint);
    // "-ui-testing-..." arguments choose the demo session's fixtures, which read them from the
    // application's arguments; they are neither options nor links here.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeIf([](const QString& argument) { return argument.startsWith(QLatin1String("-ui-testing-")); });
    // Help and a wrong option end the program inside process(): the thread is joined before, and
    // the configuration it read for nothing is let go.
    if (!parser.parse(arguments) || parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        fontConfiguration.join();
        FcFini();
    }
    parser.process(arguments);
    QList<QUrl> urls;
    for (const QString& argument : parser.positionalArguments()) {
        const QUrl url = QUrl::fromUserInput(argument);
        if (url.isValid())
            urls << url;
    }

    // A later start on the profile hands its links to the running app and ends; it never becomes a
    // second app beside it. Declared before the app: the profile stays locked until the app went.
    SingleInstance instance;
    if (const SingleInstance::Start start = instance.start(urls); start != SingleInstance::Start::running) {
        // The application's font database ends the font configuration as the application goes.
        fontConfiguration.join();
        if (start == SingleInstance::Start::handedOver)
            return 0;
        const QString sentence = SingleInstance::sentence(start);
        std::fprintf(stderr, "%s\n", qPrintable(sentence));
        // Started from a link or the launcher, nobody reads the error output: the learner is told
        // on the desktop, in a window with the app's look when no notification can say it.
        QApplication::setStyle(new ApplicationStyle);
        // In the learner's theme, read from the preferences the running app keeps; nothing is written.
        if (const auto stored = PreferencesFile::standard()->object(Theme::appearanceStorageKey()); stored && stored->asString())
            AppearanceSetting::shared().setAppearance(Theme::appearanceFromStored(*stored->asString()));
        ThemeEnvironment::shared().followSystemColorScheme();
        ThemeEnvironment::shared().applyToApplication();
        DesktopNotifications desktop;
        if (tellRefusedStart(sentence, desktop))
            application.exec();
        return 1;
    }

    QApplication::setStyle(new ApplicationStyle);
    ThemeEnvironment::shared().followSystemColorScheme();
    readSystemReduceMotion(&ThemeEnvironment::shared(), [](bool on) { ThemeEnvironment::shared().setReduceMotion(on); });
    auto notifications = std::make_shared<DesktopNotifications>();
    SorvelMacApp app(SorvelMacApp::Steps::process(notifications));
    ApplicationStateSource appState;
    app.appDelegate().observeAppState(&appState);

    fontConfiguration.join();
    // The theme's application font reads the font database: only once the configuration is read.
    ThemeEnvironment::shared().applyToApplication();
    MainWindow window(&app.environment(), &app.updaterController(), &appState);
    FirstPaintProbe probe;
    if (parser.isSet(exitAfterFirstPaint))
        application.installEventFilter(&probe);
    window.showAtFirstSize(window.screen());
    // Without a window manager to do it, the window takes the keyboard itself: the learner's first
    // keys (Tab, Ctrl+Q) reach it without a click.
    window.activateWindow();
    app.appDelegate().applicationDidFinishLaunching();

    QObject::connect(notifications.get(), &DesktopNotifications::activated, &window, [&](const QVariantMap& userInfo) {
        window.comeForward();
        app.appDelegate().routeNotification(userInfo);
    });
    QObject::connect(&instance, &SingleInstance::urlsReceived, &window, [&](const QList<QUrl>& received) {
        window.comeForward();
        app.appDelegate().openURLs(received);
    });
    app.appDelegate().openURLs(urls);
    return application.exec();
}
