#include "SorvelFeatureAuth/WebBrowser.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // Started by fork and exec rather than QProcess, whose vfork-style start runs the child in this
    // program's memory (and hides from the race checker every lock the caller takes after it). The
    // child gets a session of its own: a browser the opener leaves running is not tied to our terminal.
    const QList<QByteArray> arguments{QFile::encodeName(shell), QByteArrayLiteral("-c"), QByteArray(openerScript),
                                      QByteArrayLiteral("sorvel-open"), QFile::encodeName(opener),
                                      url.toString(QUrl::FullyEncoded).toUtf8(), QByteArray::number(openerWaitTenths)};
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int nowhere = ::open("/dev/null", O_RDWR);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDIN_FILENO);
            ::dup2(nowhere, STDOUT_FILENO);
            ::dup2(nowhere, STDERR_FILENO);
        }
        // Nothing of ours (sockets, journals) passes on to the opener and the browser it leaves.
        ::closefrom(3);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    if (child < 0) {
        FeatureLog::warn(QStringLiteral("auth.browser.open.failed"), {{QStringLiteral("reason"), QStringLiteral("opener did not start")}});
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) != child) {
        if (waited.elapsed() > openerWaitTenths * 100 + 5000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FeatureLog::warn(QStringLiteral("auth.browser.open.failed"), {{QStringLiteral("reason"), QStringLiteral("opener did not answer")}});
            return false;
        }
        QThread::msleep(20);
    }
    const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!opened)
        FeatureLog::warn(QStringLiteral("auth.browser.open.failed"),
                         {{QStringLiteral("exitCode"), QString::number(WIFEXITED(status) ? WEXITSTATUS(status) : -1)}});
    return opened;
}

} // namespace sorvel
