#include "SorvelMac/Platform/SingleInstance.h"

#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <unistd.h>

namespace sorvel {

// The hand-over is one message: each URL in its encoded form on a line, then an empty line. The
// running instance answers "ok" once it took them.

SingleInstance::SingleInstance(QString serverName, QObject* parent) : QObject(parent), serverName_(std::move(serverName)) {}

// The notifiers go before the sockets they watch are closed.
SingleInstance::~SingleInstance() { delete accepting_; }

QString SingleInstance::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("sorvel.socket"));
    return QDir::temp().filePath(QStringLiteral("sorvel-%1").arg(getuid()));
}

bool SingleInstance::isListening() const { return server_.isValid(); }

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    // A socket left by an app that ended without closing it answers nobody; it is replaced.
    server_ = LocalSocket::listenAt(serverName_);
    if (!server_.isValid())
        return false;
    accepting_ = new QSocketNotifier(server_.descriptor(), QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    for (LocalSocket accepted = server_.accept(); accepted.isValid(); accepted = server_.accept()) {
        auto connection = std::make_shared<LocalSocket>(std::move(accepted));
        auto* notifier = new QSocketNotifier(connection->descriptor(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, connection, notifier] { readFrom(connection, notifier); });
    }
}

void SingleInstance::readFrom(const std::shared_ptr<LocalSocket>& connection, QSocketNotifier* notifier)
{
    const std::optional<QByteArray> bytes = connection->readAvailable(maximumMessageBytes + 1);
    QByteArray message = notifier->property("message").toByteArray() + bytes.value_or(QByteArray());
    const auto finish = [notifier] {
        // The notifier holds the last reference to the connection: both go together.
        notifier->setEnabled(false);
        notifier->deleteLater();
    };
    if (!bytes || message.size() > maximumMessageBytes) {
        finish();
        return;
    }
    notifier->setProperty("message", message);
    const qsizetype end = message.indexOf("\n\n");
    if (end < 0 && message != "\n")
        return;
    QList<QUrl> urls;
    for (const QByteArray& line : message.left(std::max<qsizetype>(end, 0)).split('\n')) {
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!line.isEmpty() && url.isValid())
            urls << url;
    }
    connection->writeAll("ok\n", std::chrono::seconds(2));
    finish();
    emit urlsReceived(urls);
}

bool SingleInstance::handOver(const QString& serverName, const QList<QUrl>& urls, std::chrono::milliseconds timeout)
{
    QByteArray message;
    for (const QUrl& url : urls)
        message += url.toEncoded() + '\n';
    message += '\n';
    if (message.size() > maximumMessageBytes)
        return false;
    const LocalSocket socket = LocalSocket::connectTo(serverName, timeout);
    if (!socket.isValid() || !socket.writeAll(message, timeout))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadable(timeout))
            return false;
        const std::optional<QByteArray> bytes = socket.readAvailable(64);
        if (!bytes)
            return false;
        answer += *bytes;
    }
    return answer.startsWith("ok");
}

} // namespace sorvel
