/*
 * Runs a Node.js script as a child process, feeding it bytes and returning what it prints. A test
 * asks unavailableReason() first, then peersRequired() to choose between failing and skipping, and
 * only then calls run().
 */
#include "support/NodePeer.h"

#include "support/ChildProcess.h"

#include <QFileInfo>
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
    // The package's own package.json is the probe, so a bare node_modules directory does not count
    // as installed.
    if (!QFileInfo::exists(peersDirectory() + QStringLiteral("/node_modules/") + package + QStringLiteral("/package.json")))
        return QStringLiteral("%1 is not installed in %2 (scripts/test runs npm ci there)").arg(package, peersDirectory());
    return std::nullopt;
}

QByteArray NodePeer::run(const QByteArray& input, const QStringList& arguments, std::chrono::milliseconds timeout) const
{
    // The script path comes first, so node hands everything after it to the script as arguments.
    ChildProcess process(nodeExecutable(), QStringList{script_} + arguments,
                         {.workingDirectory = peersDirectory(), .captureErrors = true});
    if (!process.communicate(input, timeout))
        throw std::runtime_error("node peer timed out: " + script_.toStdString());
    if (!process.succeeded())
        throw std::runtime_error("node peer failed: " + process.errorOutput().toStdString());
    return process.output();
}

// An empty CI counts as unset, but any other value, even "false", gives true.
bool peersRequired() { return !qEnvironmentVariableIsEmpty("CI"); }

} // namespace sorvel::testing
