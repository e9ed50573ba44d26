#include "SorvelMac/Platform/SingleInstance.h"

#include "SorvelDomain/Foundation/Log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <sys/stat.h>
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

// The app notes its socket in the lock file: a start made with another runtime folder (another
// login's environment, a launcher's) finds it there; else the socket this start would make.
Delivery deliverToTheApp(const QString& lockPath, const QString& serverName, const QByteArray& message,
                         SteadyClock::time_point deadline)
{
    const QString noted = QFile::decodeName(ProfileLock::noteAt(lockPath));
    if (!noted.isEmpty() && noted != serverName && QFileInfo(noted).isAbsolute()) {
        const Delivery delivery = deliver(noted, message, deadline);
        if (delivery != Delivery::nobodyListens)
            return delivery;
    }
    return deliver(serverName, message, deadline);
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
        // The lock alone does not make this the app: one whose lock file was removed still runs
        // and answers on its socket, so the socket is asked first.
        switch (deliverToTheApp(lock_.path(), serverName_, message, deadline)) {
        case Delivery::taken:
            lock_.unlock();
            return Start::handedOver;
        case Delivery::tooLong:
            lock_.unlock();
            return Start::linkTooLong;
        case Delivery::unanswered:
            lock_.unlock();
            return Start::notAnswering;
        case Delivery::nobodyListens:
            break;
        }
        // A profile that cannot be locked has only the socket to tell whether its app runs.
        if (lock == ProfileLock::State::held || lock == ProfileLock::State::unavailable) {
            // Without its socket the app still runs; later starts then say they cannot reach it.
            listen();
            return Start::running;
        }
        if (SteadyClock::now() >= deadline)
            return Start::unreachable;
        // The app holding the lock does not listen yet (it is starting, or making its socket again)
        // or any more (it is ending and lets the lock go): asked again shortly.
        std::this_thread::sleep_for(std::min(left(deadline), std::chrono::milliseconds(50)));
    }
}

QString SingleInstance::sentence(Start outcome)
{
    switch (outcome) {
    case Start::notAnswering:
        return QCoreApplication::translate("SingleInstance", "Sorvel is already running but is not answering. Wait "
                                                             "a moment and try again, or quit Sorvel and start it again.");
    case Start::unreachable:
        return QCoreApplication::translate("SingleInstance", "Sorvel is already running, but this start could not reach it. "
                                                             "Switch to its window, or quit Sorvel and start it again.");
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
    struct stat made {};
    if (::stat(QFile::encodeName(serverName_).constData(), &made) == 0)
        socketFile_ = {made.st_dev, made.st_ino};
    accepting_ = new QSocketNotifier(server_.descriptor(), QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    if (lock_.isHeld())
        lock_.writeNote(QFile::encodeName(serverName_));
    watchTheProfile();
    return true;
}

void SingleInstance::watchTheProfile()
{
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &SingleInstance::keepTheProfile);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::keepTheProfile);
    }
    // The folders too: a removed socket file is still open here, so the file alone may say nothing.
    QStringList paths{serverName_, QFileInfo(serverName_).absolutePath()};
    if (lock_.isHeld())
        paths << QFileInfo(lock_.path()).absolutePath();
    for (const QString& path : paths)
        if (!watcher_->files().contains(path) && !watcher_->directories().contains(path))
            watcher_->addPath(path);
}

void SingleInstance::keepTheProfile()
{
    // A lock file removed (by a cleaner, or by hand) is made again, so that later starts find that
    // the profile is taken, and where its app listens.
    if (lock_.isHeld() && !lock_.keepAtPath())
        Log::error(QStringLiteral("singleInstance.lock.lost"), {{QStringLiteral("path"), lock_.path()}});
    if (!isListening())
        return;
    struct stat now {};
    const bool ours = ::stat(QFile::encodeName(serverName_).constData(), &now) == 0 && socketFile_
                      && socketFile_->first == now.st_dev && socketFile_->second == now.st_ino;
    if (ours)
        return;
    // The socket file was removed: no later start could reach this app, so it listens again under
    // the same name.
    Log::info(QStringLiteral("singleInstance.socket.remade"), {{QStringLiteral("path"), serverName_}});
    delete std::exchange(accepting_, nullptr);
    server_.close();
    socketFile_.reset();
    if (!listen())
        Log::error(QStringLiteral("singleInstance.socket.lost"), {{QStringLiteral("path"), serverName_}});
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
