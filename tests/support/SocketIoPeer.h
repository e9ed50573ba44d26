#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

namespace sorvel::testing {

class ChildProcess;

// The Socket.IO server of tests/peers (socketio-peer.cjs) under node, on 127.0.0.1 with a port of
// the system's choosing, pinging every 300 ms and waiting 200 ms for the pong. Commands go as JSON
// objects ({"cmd": ...}, see the script); what clients did comes back as reports ({"event": ...}).
class SocketIoPeer {
public:
    // Why the peer cannot run here, or nothing.
    static std::optional<QString> unavailableReason();

    SocketIoPeer();
    ~SocketIoPeer();
    SocketIoPeer(const SocketIoPeer&) = delete;
    SocketIoPeer& operator=(const SocketIoPeer&) = delete;

    // http://127.0.0.1:<port>, the same across restarts.
    QUrl baseURL() const;
    // Runs one command and waits until the peer has done it.
    void command(const QJsonObject& command);
    // The first report of this event not taken yet, waiting for it; nothing after `timeout`.
    std::optional<QJsonObject> next(const QString& event, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Every report of this event not taken yet, without waiting; they are taken.
    QList<QJsonObject> take(const QString& event);
    // Every report of these events not taken yet, in the order the peer wrote them.
    QList<QJsonObject> take(const QStringList& events);

private:
    bool readSome(std::chrono::milliseconds timeout);

    std::unique_ptr<ChildProcess> process_;
    QList<QJsonObject> reports_;
    int port_ = 0;
};

} // namespace sorvel::testing
