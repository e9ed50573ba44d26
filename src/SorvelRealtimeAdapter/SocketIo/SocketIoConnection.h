#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace sorvel {
class Clock;
class RandomSource;
}

namespace sorvel::socketio {

class WebSocketLink;

struct ConnectionOptions {
    // The server's origin (http or https); the socket goes to its path "/socket.io/".
    QUrl origin;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Sent with the namespace connect.
    QJsonObject auth;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
    // Waits between reconnection attempts: from the first, doubling up to the last, each spread by
    // the randomisation factor either way.
    std::chrono::milliseconds reconnectionDelay{10000};
    std::chrono::milliseconds reconnectionDelayMax{30000};
    double randomization = 0.5;
};

// One Socket.IO client connection to the default namespace over a WebSocket, reconnecting on its
// own after a lost link with growing waits on the clock. It lives on the thread of `context`, which
// runs an event loop; every handler is called there. Frames that break the protocol are reported
// through `protocolError` and dropped; the link stays.
class Connection {
public:
    struct Handlers {
        std::function<void()> connected;
        // The namespace connection ended; `willReconnect` says whether the connection tries again by
        // itself.
        std::function<void(const QString& reason, bool willReconnect)> disconnected;
        // A refused namespace connect or a failure of the link.
        std::function<void(const QString& detail)> error;
        std::function<void(const QString& detail)> protocolError;
        // An event's name and its items after the name.
        std::function<void(const QString& name, const QJsonArray& items)> event;
    };

    Connection(QObject* context, ConnectionOptions options, Handlers handlers);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open();
    // Leaves the namespace and closes the link for good; no handler is called afterwards. Destroying
    // the connection does the same.
    void close();
    bool isConnected() const { return state_ == State::connected; }
    // Sends an event with one item and no acknowledgement; nothing when not connected.
    void emitEvent(const QString& name, const QJsonValue& item);

    // The wait before reconnection attempt `attempt` (from 0) for a unit random number.
    static std::chrono::milliseconds backoff(const ConnectionOptions& options, int attempt, double unit);

private:
    enum class State { idle, opening, handshaking, connected, waiting, closed };

    void startLink();
    void dropLink(const QString& reason);
    void onText(const QString& frame);
    void onPacket(QStringView payload);
    void armPingDeadline();
    void scheduleReconnect();

    QObject* context_;
    ConnectionOptions options_;
    Handlers handlers_;
    State state_ = State::idle;
    WebSocketLink* socket_ = nullptr;
    std::chrono::milliseconds pingDeadline_{0};
    qint64 maxPayload_ = 1000000;
    int attempts_ = 0;
    TaskHandle pingTimer_;
    TaskHandle reconnectTimer_;
};

} // namespace sorvel::socketio
