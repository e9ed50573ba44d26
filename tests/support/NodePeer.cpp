#include "support/NodePeer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace sorvel::testing {

namespace {

QString peersDirectory() { return QStringLiteral(SORVEL_TEST_PEERS_DIR); }

QString nodeExecutable() { return QStandardPaths::findExecutable(QStringLiteral("node")); }

} // namespace

NodePeer::NodePeer(QString script) : script_(scriptPath(script)) {}

QString NodePeer::scriptPath(const QString& script) { return peersDirectory() + QLatin1Char('/') + script; }

std::optional<QString> NodePeer::unavailableReason(const QString& package) const
{
    if (nodeExecutable().isEmpty())
        return QStringLiteral("node is not installed (scripts/install-deps installs it)");
    if (!QFileInfo::exists(peersDirectory() + QStringLiteral("/node_modules/") + package + QStringLiteral("/package.json")))
        return QStringLiteral("%1 is not installed in %2 (scripts/test runs npm ci there)").arg(package, peersDirectory());
    return std::nullopt;
}

QByteArray NodePeer::run(const QByteArray& input, const QStringList& arguments, std::chrono::milliseconds timeout) const
{
    QProcess process;
    process.setWorkingDirectory(peersDirectory());
    process.start(nodeExecutable(), QStringList{script_} + arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("node did not start: " + process.errorString().toStdString());
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("node peer timed out: " + script_.toStdString());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("node peer failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

bool peersRequired() { return !qEnvironmentVariableIsEmpty("CI"); }

} // namespace sorvel::testing
