#pragma once

#include "SorvelData/Platform/LocalSockets.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

class QSocketNotifier;

namespace sorvel {

// One running app per user. The first launch listens on a local socket in the user's runtime folder
// (readable by that user only); a later launch hands the URLs it was opened with (possibly none) to
// the running one and exits. The running app receives them through urlsReceived() and routes them as
// URLs opened by the system.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket of this user's app: "sorvel.socket" in XDG_RUNTIME_DIR, else a per-user name.
    static QString defaultServerName();

    const QString& serverName() const { return serverName_; }
    // Becomes the running instance; false when the socket cannot be made.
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
    void acceptConnections();
    void readFrom(const std::shared_ptr<LocalSocket>& connection, QSocketNotifier* notifier);

    QString serverName_;
    LocalSocket server_;
    QSocketNotifier* accepting_ = nullptr;
};

} // namespace sorvel
