#include "support/SocketIoPeer.h"

#include "support/NodePeer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace sorvel::testing {

std::optional<QString> SocketIoPeer::unavailableReason()
{
    return NodePeer(QStringLiteral("socketio-peer.cjs")).unavailableReason(QStringLiteral("socket.io"));
}

SocketIoPeer::SocketIoPeer() : process_(std::make_unique<QProcess>())
{
    const QString script = NodePeer::scriptPath(QStringLiteral("socketio-peer.cjs"));
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStandardPaths::findExecutable(QStringLiteral("node")), {script});
    if (!process_->waitForStarted())
        throw std::runtime_error("node did not start: " + process_->errorString().toStdString());
    const std::optional<QJsonObject> listening = next(QStringLiteral("listening"));
    if (!listening)
        throw std::runtime_error("the Socket.IO peer did not start listening");
    port_ = listening->value(QLatin1String("port")).toInt();
}

SocketIoPeer::~SocketIoPeer()
{
    process_->closeWriteChannel();
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished();
    }
}

QUrl SocketIoPeer::baseURL() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

void SocketIoPeer::command(const QJsonObject& command)
{
    process_->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    process_->waitForBytesWritten(3000);
    const QString name = command.value(QLatin1String("cmd")).toString();
    const QDeadlineTimer deadline(10000);
    while (true) {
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
    while (readSome(std::chrono::milliseconds(0))) {
    }
    QList<QJsonObject> taken;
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
    if (!process_->canReadLine() && !process_->waitForReadyRead(int(timeout.count())))
        return false;
    while (process_->canReadLine())
        reports_ << QJsonDocument::fromJson(process_->readLine()).object();
    return true;
}

} // namespace sorvel::testing
