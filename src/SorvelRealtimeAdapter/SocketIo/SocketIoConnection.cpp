/*
 * Drives one Socket.IO connection as a state machine. `open` starts a link, the server's open
 * packet moves it from opening to handshaking, and the accepted namespace connect moves it to
 * connected. Incoming text runs through `onText` and, for messages, `onPacket`, while a lost link
 * goes through `dropLink` into waiting and back to `startLink` after a backoff. `socket_` is set
 * while a link is in use and cleared before that link is closed or aborted. State, timers and
 * socket have no lock, so calls belong on the context's thread.
 */
#include "SorvelRealtimeAdapter/SocketIo/SocketIoConnection.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"
#include "SorvelRealtimeAdapter/SocketIo/SocketIoPacket.h"
#include "SorvelRealtimeAdapter/SocketIo/WebSocketLink.h"
#include "SorvelStorage/OpenSslSetUp.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace sorvel::socketio {

namespace {

// Keeps only the scheme, host and port of the origin: https on port 8443 with path "/api" becomes
// wss on port 8443 with path "/socket.io/". Any scheme other than https gives ws. An origin
// without a port yields -1, which QUrl takes as unset, so the scheme's default applies.
QUrl socketUrl(const QUrl& origin)
{
    QUrl url;
    url.setScheme(origin.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(origin.host());
    url.setPort(origin.port());
    url.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    return url;
}

// The reason a refused namespace connect gives: the error's message and, when the server added
// any, its data.
QString refusalDetail(const QJsonValue& data)
{
    if (data.isString())
        return data.toString();
    // `decodePacket` lets only a string or an object through, so this is an object here.
    // {"message":"expired","data":"retry"} reads as "expired, retry"; data that is not a string is
    // added as compact JSON.
    const QJsonObject object = data.toObject();
    QString detail = object.value(QLatin1String("message")).toString();
    if (object.contains(QLatin1String("data"))) {
        const QJsonValue extra = object.value(QLatin1String("data"));
        detail += QStringLiteral(", ") + (extra.isString() ? extra.toString() : QString::fromUtf8(json::toCompactJson(extra)));
    }
    return detail;
}

// Qt WebSockets, from the program's plugin on the first connection. Its TLS is Qt's OpenSSL
// backend, which may be the process's first use of OpenSSL.
WebSocketLinks* webSocketLinks()
{
    // Has to come before the plugin is fetched, so that the process's OpenSSL set-up is in place
    // when Qt's backend first uses it. The cast gives null when the plugin's root is not a
    // `WebSocketLinks`, which `startLink` handles.
    setUpOpenSslForTheProcess();
    return qobject_cast<WebSocketLinks*>(ProgramPlugins::instance(QStringLiteral("SorvelWebSocket")));
}

} // namespace

Connection::Connection(QObject* context, ConnectionOptions options, Handlers handlers)
    : context_(context), options_(std::move(options)), handlers_(std::move(handlers))
{
}

// The link's handlers and the timers' callbacks capture `this`, so both must be shut down before
// the members go.
Connection::~Connection() { close(); }

// With the default options, attempt 0 has a base of 10000 ms and a unit of 0, 0.5 or 1 gives 5000,
// 10000 or 15000 ms. Attempt 2 has a base of 40000 ms, so a unit of 0 gives 20000 and 0.5 is cut
// to 30000. The cap comes after the spread, so no wait exceeds the maximum. Holding the exponent
// at 20 keeps the power bounded however long the server stays away.
std::chrono::milliseconds Connection::backoff(const ConnectionOptions& options, int attempt, double unit)
{
    const double base = double(options.reconnectionDelay.count()) * std::pow(2.0, std::min(attempt, 20));
    const double spread = base * (1.0 + options.randomization * (2.0 * unit - 1.0));
    return std::chrono::milliseconds(qint64(std::min(spread, double(options.reconnectionDelayMax.count()))));
}

void Connection::open()
{
    // Does nothing while a link is in progress or a retry is pending, so calling it during a wait
    // does not shorten that wait. After `close` it starts afresh with the shortest backoff.
    if (state_ != State::idle && state_ != State::closed)
        return;
    attempts_ = 0;
    startLink();
}

void Connection::close()
{
    pingTimer_.cancel();
    reconnectTimer_.cancel();
    if (socket_) {
        // Once the namespace CONNECT has gone, the server hears a goodbye even if its answer has
        // not arrived yet: frames keep their order on the link.
        const bool joined = state_ == State::connected || state_ == State::handshaking;
        // The member is cleared before the call, so code reached from within it finds no link to
        // use or close a second time.
        std::exchange(socket_, nullptr)->close(joined ? disconnectFrame() : QString());
    }
    state_ = State::closed;
}

void Connection::emitEvent(const QString& name, const QJsonValue& item)
{
    // An event emitted in any other state is dropped, not queued for the next connection. Being
    // connected implies that `socket_` is set.
    if (state_ == State::connected)
        socket_->sendText(eventFrame(name, item));
}

void Connection::startLink()
{
    state_ = State::opening;
    WebSocketLinks* links = webSocketLinks();
    if (!links) {
        // The program was installed without its plugin: the same happens on every attempt.
        handlers_.error(QStringLiteral("no WebSocket client"));
        state_ = State::waiting;
        scheduleReconnect();
        return;
    }
    // Known before it opens: a link that fails at once is dropped like any other.
    socket_ = links->create(context_, WebSocketLink::Handlers{
                                          .text = [this](const QString& frame) { onText(frame); },
                                          .binary = [this] { handlers_.protocolError(QStringLiteral("binary frame")); },
                                          .error = [this](const QString& detail) { handlers_.error(detail); },
                                          .closed = [this] { dropLink(QStringLiteral("transport close")); },
                                      });
    // Nothing may use `socket_` after this call: if the link fails inside it, `dropLink` has
    // already cleared the pointer and scheduled the next attempt.
    socket_->open(socketUrl(options_.origin), options_.headers);
}

// Ends the current link without a goodbye and plans the next one. The state is read first because
// it is overwritten below, and `disconnected` is reported only if the namespace had been joined.
// That handler runs last, so one that calls `close` cancels the retry already scheduled here.
void Connection::dropLink(const QString& reason)
{
    const bool wasConnected = state_ == State::connected;
    pingTimer_.cancel();
    if (socket_)
        std::exchange(socket_, nullptr)->abort();
    state_ = State::waiting;
    scheduleReconnect();
    if (wasConnected)
        handlers_.disconnected(reason, true);
}

void Connection::scheduleReconnect()
{
    // The count rises after use, so the first wait after a success is for attempt 0. The waiting
    // step captures its own clock and delay and reads nothing from this object.
    const std::chrono::milliseconds delay = backoff(options_, attempts_++, options_.random->nextUnit());
    reconnectTimer_.cancel();
    reconnectTimer_ = runTask(
        context_, [clock = options_.clock, delay] { clock->sleep(delay); },
        [this] {
            // A wait that ends after `close`, or after a new `open`, must not start another link.
            if (state_ == State::waiting)
                startLink();
        },
        "socketio.reconnect.wait");
}

// Restarts the countdown to a silent server's link being dropped. With a ping interval of 25000 ms
// and a timeout of 20000 ms it is 45000 ms. Only the open packet and pings restart it; other
// traffic does not.
void Connection::armPingDeadline()
{
    pingTimer_.cancel();
    pingTimer_ = runTask(
        context_, [clock = options_.clock, wait = pingDeadline_] { clock->sleep(wait); },
        [this] { dropLink(QStringLiteral("ping timeout")); }, "socketio.ping.wait");
}

// Handles one text frame; a `ProtocolError` from decoding or from `onPacket` ends here as a report
// and leaves the link up. The length limit is in UTF-8 bytes: with 1000000 allowed, 300000 units
// need at most 900000 bytes and skip the conversion, while 400000 might need 1200000 and are
// measured.
void Connection::onText(const QString& frame)
{
    // A UTF-16 unit is at least one byte in UTF-8 and at most three.
    if (frame.size() > maxPayload_ || (frame.size() * 3 > maxPayload_ && frame.toUtf8().size() > maxPayload_)) {
        handlers_.protocolError(QStringLiteral("frame longer than maxPayload"));
        return;
    }
    try {
        const EngineFrame engine = decodeEngineFrame(frame);
        switch (engine.type) {
        case EngineType::open: {
            // A second open packet would restart the handshake on a joined link, so it is refused
            // before any limit changes.
            if (state_ != State::opening)
                throw ProtocolError(QStringLiteral("open packet on an open link"));
            const EngineOpen open = decodeOpen(engine.payload);
            pingDeadline_ = open.pingInterval + open.pingTimeout;
            maxPayload_ = open.maxPayload;
            state_ = State::handshaking;
            socket_->sendText(connectFrame(options_.auth));
            armPingDeadline();
            break;
        }
        case EngineType::ping:
            socket_->sendText(pongFrame());
            armPingDeadline();
            break;
        case EngineType::close:
            dropLink(QStringLiteral("transport close"));
            break;
        case EngineType::message:
            onPacket(engine.payload);
            break;
        case EngineType::pong:
        case EngineType::upgrade:
        case EngineType::noop:
            break;
        }
    } catch (const ProtocolError& error) {
        handlers_.protocolError(error.description());
    }
}

void Connection::onPacket(QStringView payload)
{
    Packet packet = decodePacket(payload);
    if (packet.nsp != QLatin1String("/"))
        throw ProtocolError(QStringLiteral("packet for namespace %1").arg(packet.nsp));
    switch (packet.type) {
    case PacketType::connect:
        if (state_ != State::handshaking)
            throw ProtocolError(QStringLiteral("connect packet out of turn"));
        state_ = State::connected;
        // Reset only once the namespace is joined: a server that accepts the socket but refuses
        // the connect keeps facing longer waits.
        attempts_ = 0;
        handlers_.connected();
        break;
    case PacketType::connectError: {
        // The link stays up on the server's side; a fresh one retries after the wait.
        const QString detail = refusalDetail(packet.data);
        dropLink(QStringLiteral("connect error"));
        handlers_.error(detail);
        break;
    }
    case PacketType::disconnect: {
        // Saved before the state changes. With the state already closed, `close` sends no last
        // frame, and no retry follows until `open` is called again.
        const bool wasConnected = state_ == State::connected;
        state_ = State::closed; // the server has left already: nothing to tell it
        close();
        if (wasConnected)
            handlers_.disconnected(QStringLiteral("io server disconnect"), false);
        break;
    }
    case PacketType::event: {
        if (state_ != State::connected)
            throw ProtocolError(QStringLiteral("event before connect"));
        // `decodePacket` has checked that this is an array starting with a string, so taking the
        // first item yields the name and leaves the arguments. An acknowledgement id is not
        // answered.
        QJsonArray items = packet.data.toArray();
        const QString name = items.takeAt(0).toString();
        handlers_.event(name, items);
        break;
    }
    default:
        break;
    }
}

} // namespace sorvel::socketio
