#include "SorvelMac/Platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace sorvel {

// The hand-over is one message: each URL in its encoded form on a line, then an empty line. The
// running instance answers "ok" once it took them.

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("sorvel.socket"));
    return QStringLiteral("sorvel-%1").arg(getuid());
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an app that ended without closing it answers nobody; it is replaced.
    if (!server_->listen(serverName_)) {
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray message = socket->property("message").toByteArray() + socket->readAll();
            if (message.size() > maximumMessageBytes) {
                socket->abort();
                return;
            }
            socket->setProperty("message", message);
            const qsizetype end = message.indexOf("\n\n");
            if (end < 0 && message != "\n")
                return;
            QList<QUrl> urls;
            for (const QByteArray& line : message.left(std::max<qsizetype>(end, 0)).split('\n')) {
                const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
                if (!line.isEmpty() && url.isValid())
                    urls << url;
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            emit urlsReceived(urls);
        });
    }
}

bool SingleInstance::handOver(const QString& serverName, const QList<QUrl>& urls, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(int(timeout.count())))
        return false;
    QByteArray message;
    for (const QUrl& url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    if (message.size() > maximumMessageBytes)
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(int(timeout.count())))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(int(timeout.count())))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok");
}

} // namespace sorvel
