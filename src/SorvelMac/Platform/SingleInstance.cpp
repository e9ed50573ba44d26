#include "SorvelMac/Platform/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <thread>
#include <unistd.h>

namespace sorvel {

// The hand-over is one message: each URL in its encoded form on a line, then an empty line. The
// running instance answers "ok" once it took them.

namespace {

using SteadyClock = std::chrono::steady_clock;

QByteArray messageOf(const QList<QUrl>& urls)
{
    QByteArray message;
    for (const QUrl& url : urls)
        message += url.toEncoded() + '\n';
    return message + '\n';
}

std::chrono::milliseconds left(SteadyClock::time_point deadline)
{
    return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()));
}

enum class Delivery { taken, nobodyListens, unanswered, tooLong };

Delivery deliver(const QString& serverName, const QByteArray& message, SteadyClock::time_point deadline)
{
    const LocalSocket socket = LocalSocket::connectTo(serverName, left(deadline));
    if (!socket.isValid())
        return Delivery::nobodyListens;
    if (message.size() > SingleInstance::maximumMessageBytes)
        return Delivery::tooLong;
    if (!socket.writeAll(message, left(deadline)))
        return Delivery::unanswered;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadable(left(deadline)))
            return Delivery::unanswered;
        const std::optional<QByteArray> bytes = socket.readAvailable(64);
        if (!bytes)
            return Delivery::unanswered;
        answer += *bytes;
    }
    return answer.startsWith("ok") ? Delivery::taken : Delivery::unanswered;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QString lockPath, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)), lock_(std::move(lockPath))
{
}

// The notifiers go before the sockets they watch are closed.
SingleInstance::~SingleInstance() { delete accepting_; }

QString SingleInstance::defaultLockPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty())
        return QDir(data).filePath(QStringLiteral("sorvel.lock"));
    return QDir::temp().filePath(QStringLiteral("sorvel-%1.lock").arg(getuid()));
}

QString SingleInstance::defaultServerName()
{
    return serverNameFor(defaultLockPath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString SingleInstance::serverNameFor(const QString& lockPath, const QString& runtimeFolder)
{
    const QByteArray profile = QCryptographicHash::hash(QFile::encodeName(QFileInfo(lockPath).absolutePath()),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(12);
    if (!runtimeFolder.isEmpty())
        return QDir(runtimeFolder).filePath(QStringLiteral("sorvel-%1.socket").arg(QLatin1String(profile)));
    return QDir::temp().filePath(QStringLiteral("sorvel-%1-%2").arg(getuid()).arg(QLatin1String(profile)));
}

SingleInstance::Start SingleInstance::start(const QList<QUrl>& urls, std::chrono::milliseconds patience)
{
    const QByteArray message = messageOf(urls);
    const SteadyClock::time_point deadline = SteadyClock::now() + patience;
    for (;;) {
        const ProfileLock::State lock = lock_.tryLock();
        if (lock == ProfileLock::State::held) {
            // Without its socket the app still runs; later starts then wait for it in vain.
            listen();
            return Start::running;
        }
        const Delivery delivery = deliver(serverName_, message, deadline);
        switch (delivery) {
        case Delivery::taken:
            return Start::handedOver;
        case Delivery::tooLong:
            return Start::linkTooLong;
        case Delivery::unanswered:
            return Start::notAnswering;
        case Delivery::nobodyListens:
            break;
        }
        // A profile that cannot be locked has only the socket to tell whether its app runs.
        if (lock == ProfileLock::State::unavailable) {
            listen();
            return Start::running;
        }
        if (SteadyClock::now() >= deadline)
            return Start::notAnswering;
        // The app holding the lock does not listen yet (it is starting) or any more (it is ending
        // and lets the lock go): asked again shortly.
        std::this_thread::sleep_for(std::min(left(deadline), std::chrono::milliseconds(50)));
    }
}

QString SingleInstance::sentence(Start outcome)
{
    switch (outcome) {
    case Start::notAnswering:
        return QCoreApplication::translate("SingleInstance", "Sorvel is already running but is not answering. Wait "
                                                             "a moment and try again, or quit Sorvel and start it again.");
    case Start::linkTooLong:
        return QCoreApplication::translate("SingleInstance", "This link is too long for Sorvel to open.");
    case Start::running:
    case Start::handedOver:
        break;
    }
    return {};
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
    // A start that stopped waiting (this app was busy) told the learner its links were not
    // taken: they are not opened later by surprise.
    const bool answered = connection->writeAll("ok\n", std::chrono::seconds(2));
    finish();
    if (answered)
        emit urlsReceived(urls);
}

bool SingleInstance::handOver(const QString& serverName, const QList<QUrl>& urls, std::chrono::milliseconds timeout)
{
    return deliver(serverName, messageOf(urls), SteadyClock::now() + timeout) == Delivery::taken;
}

} // namespace sorvel
