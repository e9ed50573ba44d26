#include "SorvelFeatureAuth/WebBrowser.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace sorvel {

namespace {

// How long an opener that has not finished is waited for before it counts as having opened the page.
constexpr int openerWaitTenths = 30;

// Runs the opener in the background and answers its exit status once it ends, or success while it
// still runs after the wait (a browser it started in the foreground keeps it running; the shell
// leaves it so). The opener and the address come as arguments, never as part of the script.
const char* const openerScript = R"(
"$1" "$2" >/dev/null 2>&1 </dev/null &
opener=$!
tenths=0
while [ "$tenths" -lt "$3" ]; do
    kill -0 "$opener" 2>/dev/null || { wait "$opener"; exit $?; }
    sleep 0.1
    tenths=$((tenths + 1))
done
exit 0
)";

bool openWithQt(const QUrl& url)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    if (QThread::currentThread() == application->thread())
        return QDesktopServices::openUrl(url);
    bool opened = false;
    postCall(application, [&] { opened = QDesktopServices::openUrl(url); }, Qt::BlockingQueuedConnection);
    return opened;
}

} // namespace

bool openInWebBrowser(const QUrl& url)
{
    // Qt's own opener starts xdg-open and answers that it started, not whether a browser opened
    // (with none set up xdg-open says "no method available" and the sign-in waited for nothing).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (opener.isEmpty() || shell.isEmpty())
        return openWithQt(url);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(shell, {QStringLiteral("-c"), QString::fromLatin1(openerScript), QStringLiteral("sorvel-open"), opener,
                          url.toString(QUrl::FullyEncoded), QString::number(openerWaitTenths)});
    if (!process.waitForStarted(5000) || !process.waitForFinished(openerWaitTenths * 100 + 5000)) {
        process.kill();
        process.waitForFinished(1000);
        FeatureLog::warn(QStringLiteral("auth.browser.open.failed"), {{QStringLiteral("reason"), QStringLiteral("opener did not answer")}});
        return false;
    }
    const bool opened = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!opened)
        FeatureLog::warn(QStringLiteral("auth.browser.open.failed"), {{QStringLiteral("exitCode"), QString::number(process.exitCode())}});
    return opened;
}

} // namespace sorvel
