#pragma once

#include "SorvelDomain/Foundation/Error.h"

#include <QJsonValue>
#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

// The text frames of Socket.IO (protocol 5) over Engine.IO (protocol 4) on a WebSocket. Only what
// the tutor's channel uses: the default namespace, events in, events out, no acknowledgements sent
// and nothing binary.
namespace sorvel::socketio {

// A frame or packet that does not follow the protocol, or uses what this client refuses.
class ProtocolError final : public Error {
public:
    using Error::Error;
};

enum class EngineType { open, close, ping, pong, message, upgrade, noop };

struct EngineFrame {
    EngineType type = EngineType::noop;
    QStringView payload;
};

// The server's open packet.
struct EngineOpen {
    QString sid;
    std::chrono::milliseconds pingInterval{0};
    std::chrono::milliseconds pingTimeout{0};
    qint64 maxPayload = 0;
};

enum class PacketType { connect, disconnect, event, ack, connectError, binaryEvent, binaryAck };

struct Packet {
    PacketType type = PacketType::event;
    QString nsp = QStringLiteral("/");
    // An event that asks for an acknowledgement carries its id.
    std::optional<qint64> ackId;
    // Undefined when the packet has no data.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
};

// The frame's type and payload (a view into `frame`). Throws ProtocolError.
EngineFrame decodeEngineFrame(QStringView frame);
EngineOpen decodeOpen(QStringView payload);
// A Socket.IO packet from the payload of an Engine.IO message. Throws ProtocolError for an unknown
// type, a binary or acknowledgement packet, unreadable JSON and data of the wrong shape for its type
// (an event needs an array starting with its name).
Packet decodePacket(QStringView payload);

// Whole Engine.IO frames, ready to send.
QString pongFrame();
QString connectFrame(const QJsonObject& auth);
QString disconnectFrame();
QString eventFrame(const QString& name, const QJsonValue& argument);

} // namespace sorvel::socketio
