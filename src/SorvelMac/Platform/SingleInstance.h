#pragma once

#include "SorvelData/Platform/LocalSockets.h"
#include "SorvelData/Platform/ProfileLock.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

class QFileSystemWatcher;
class QSocketNotifier;

namespace sorvel {

// One running app per profile. The first start takes the profile's lock and listens on a local
// socket in the user's runtime folder (readable by that user only); a later start on the same
// profile hands the URLs it was opened with (possibly none) to the running one and exits. The
// running app receives them through urlsReceived() and routes them as URLs opened by the system.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // How a start of the program ends here.
    enum class Start {
        running,      // this is the profile's app now
        handedOver,   // the running app took the links
        notAnswering, // an app answers on the profile's socket but did not take them in time
        unreachable,  // an app holds the profile but no socket of it could be reached in time
        linkTooLong,  // the links are more than a hand-over carries
    };

    explicit SingleInstance(QString serverName = defaultServerName(), QString lockPath = defaultLockPath(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // The lock in the profile's data folder.
    static QString defaultLockPath();
    // The socket of the profile's app: serverNameFor the default lock and XDG_RUNTIME_DIR.
    static QString defaultServerName();
    // The socket of the app holding `lockPath`, named after the lock's folder so that apps of two
    // profiles never take each other's links: in `runtimeFolder`, else (none) a per-user name in
    // the temporary folder.
    static QString serverNameFor(const QString& lockPath, const QString& runtimeFolder);

    const QString& serverName() const { return serverName_; }

    // Hands `urls` to the profile's app when one answers on its socket (the one noted in the lock
    // file, else `serverName`), waiting up to `patience` for it to answer (it may be busy, or still
    // starting); becomes the app when nobody answers and nobody else holds the lock.
    Start start(const QList<QUrl>& urls, std::chrono::milliseconds patience = std::chrono::seconds(10));
    // What a start that neither runs nor handed its links over tells the learner.
    static QString sentence(Start outcome);

    // Listens on the socket, notes it in the lock file when the lock is held here, and from then on
    // makes the lock file or the socket again whenever one is removed; false when it cannot be made or another listener still
    // answers there.
    bool listen();
    bool isListening() const;

    // Hands the URLs to the instance listening on `serverName`; true when it took them.
    static bool handOver(const QString& serverName, const QList<QUrl>& urls,
                         std::chrono::milliseconds timeout = std::chrono::seconds(2));

    // The most a hand-over may carry.
    static constexpr qsizetype maximumMessageBytes = 64 * 1024;

signals:
    // URLs from a later launch, in their order; empty when it was opened without one.
    void urlsReceived(const QList<QUrl>& urls);

private:
    void watchTheProfile();
    void keepTheProfile();
    void acceptConnections();
    void readFrom(const std::shared_ptr<LocalSocket>& connection, QSocketNotifier* notifier);

    QString serverName_;
    // Declared before the socket: released after it closed.
    ProfileLock lock_;
    LocalSocket server_;
    QSocketNotifier* accepting_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    // The device and inode of the socket file made here: one put at the path by anyone else is not it.
    std::optional<std::pair<dev_t, ino_t>> socketFile_;
};

} // namespace sorvel
