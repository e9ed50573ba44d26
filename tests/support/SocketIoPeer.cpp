/*
 * Drives a node child process that talks in lines of JSON: commands go to its input, reports come
 * back on its output. readSome moves finished lines into one shared buffer, and command, next and
 * take pick out their own reports and leave the rest in order for later calls.
 */
#include "support/SocketIoPeer.h"

#include "support/ChildProcess.h"
#include "support/NodePeer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QStandardPaths>
#include <stdexcept>

namespace sorvel::testing {

std::optional<QString> SocketIoPeer::unavailableReason()
{
    return NodePeer(QStringLiteral("socketio-peer.cjs")).unavailableReason(QStringLiteral("socket.io"));
}

SocketIoPeer::SocketIoPeer()
    : process_(std::make_unique<ChildProcess>(QStandardPaths::findExecutable(QStringLiteral("node")),
                                              QStringList{NodePeer::scriptPath(QStringLiteral("socketio-peer.cjs"))},
                                              ChildProcess::Options{}))
{
    // The port is known only from this report, so baseURL depends on it having come first.
    const std::optional<QJsonObject> listening = next(QStringLiteral("listening"));
    if (!listening)
        throw std::runtime_error("the Socket.IO peer did not start listening");
    port_ = listening->value(QLatin1String("port")).toInt();
}

SocketIoPeer::~SocketIoPeer()
{
    // The end of input comes first so that the peer can leave by itself; after 3 s it is killed.
    process_->closeInput();
    if (!process_->waitForExit(std::chrono::seconds(3)))
        process_->kill();
}

QUrl SocketIoPeer::baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

void SocketIoPeer::command(const QJsonObject& command)
{
    // Compact JSON holds no line break, so the newline marks the command's end.
    process_->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    const QString name = command.value(QLatin1String("cmd")).toString();
    const QDeadlineTimer deadline(10000);
    while (true) {
        // The buffer is searched before reading, since an earlier call may already have stored the
        // report.
        for (qsizetype i = 0; i < reports_.size(); ++i) {
            if (reports_[i].value(QLatin1String("event")) == QLatin1String("done") &&
                reports_[i].value(QLatin1String("cmd")) == name) {
                reports_.removeAt(i);
                return;
            }
        }
        if (deadline.hasExpired() || !readSome(std::chrono::milliseconds(deadline.remainingTime())))
            throw std::runtime_error("the Socket.IO peer did not finish " + name.toStdString());
    }
}

std::optional<QJsonObject> SocketIoPeer::next(const QString& event, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (true) {
        for (qsizetype i = 0; i < reports_.size(); ++i) {
            if (reports_[i].value(QLatin1String("event")) == event)
                return reports_.takeAt(i);
        }
        if (deadline.hasExpired() || !readSome(std::chrono::milliseconds(deadline.remainingTime())))
            return std::nullopt;
    }
}

QList<QJsonObject> SocketIoPeer::take(const QString& event) { return take(QStringList{event}); }

QList<QJsonObject> SocketIoPeer::take(const QStringList& events)
{
    // A zero wait collects what has already arrived.
    while (readSome(std::chrono::milliseconds(0))) {
    }
    QList<QJsonObject> taken;
    // The index stays put after a removal because the next report moves into its place.
    for (qsizetype i = 0; i < reports_.size();) {
        if (events.contains(reports_[i].value(QLatin1String("event")).toString()))
            taken << reports_.takeAt(i);
        else
            ++i;
    }
    return taken;
}

bool SocketIoPeer::readSome(std::chrono::milliseconds timeout)
{
    if (!process_->hasLine() && !process_->waitForOutput(timeout))
        return false;
    while (const std::optional<QByteArray> line = process_->takeLine())
        reports_ << QJsonDocument::fromJson(*line).object();
    // True can come without a whole line, so callers search again and retry.
    return true;
}

} // namespace sorvel::testing
