/*
 * Turns text frames into typed packets and builds the frames to send. Decoding has two layers:
 * `decodeEngineFrame` takes off the Engine.IO digit, then `decodeOpen` reads an open payload or
 * `decodePacket` a message payload. Bad input leaves as a `ProtocolError`, so a returned packet
 * already has the data shape its type requires and callers can read it without checking again. The
 * functions keep no state between calls.
 */
#include "SorvelRealtimeAdapter/SocketIo/SocketIoPacket.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace sorvel::socketio {

namespace {

QJsonValue parseJson(QStringView text)
{
    const std::optional<QJsonValue> value = json::parse(text.toUtf8());
    if (!value)
        throw ProtocolError(QStringLiteral("unreadable JSON"));
    return *value;
}

// Accepts 1 to 86400000 ms, one day. Zero or a negative value would make the ping deadline
// meaningless, and the upper bound keeps the sum of interval and timeout small.
std::chrono::milliseconds milliseconds(const QJsonObject& object, const QString& key)
{
    const std::optional<qint64> value = json::wholeNumber(object.value(key));
    if (!value || *value <= 0 || *value > 24 * 3600 * 1000)
        throw ProtocolError(QStringLiteral("open packet without a usable %1").arg(key));
    return std::chrono::milliseconds(*value);
}

QString compact(const QJsonValue& value) { return QString::fromUtf8(json::toCompactJson(value)); }

} // namespace

EngineFrame decodeEngineFrame(QStringView frame)
{
    if (frame.isEmpty())
        throw ProtocolError(QStringLiteral("empty frame"));
    const QChar type = frame.front();
    if (type < u'0' || type > u'6')
        throw ProtocolError(QStringLiteral("unknown frame type"));
    // The digit is the enum's value, so the order of `EngineType` is part of the protocol and must
    // not change. The frame `42["a"]` gives message with the payload `2["a"]`, which is valid only
    // as long as the frame's text.
    return EngineFrame{EngineType(type.unicode() - u'0'), frame.mid(1)};
}

EngineOpen decodeOpen(QStringView payload)
{
    const QJsonValue value = parseJson(payload);
    if (!value.isObject())
        throw ProtocolError(QStringLiteral("open packet is not an object"));
    const QJsonObject object = value.toObject();
    EngineOpen open;
    open.sid = object.value(QLatin1String("sid")).toString();
    if (open.sid.isEmpty())
        throw ProtocolError(QStringLiteral("open packet without sid"));
    open.pingInterval = milliseconds(object, QStringLiteral("pingInterval"));
    open.pingTimeout = milliseconds(object, QStringLiteral("pingTimeout"));
    const std::optional<qint64> maxPayload = json::wholeNumber(object.value(QLatin1String("maxPayload")));
    // Servers that leave it out take the protocol's default.
    open.maxPayload = maxPayload && *maxPayload > 0 ? *maxPayload : 1000000;
    return open;
}

// Reads type, optional namespace, optional acknowledgement id and optional JSON, in that order. In
// `2/admin,17["note",5]` the namespace is "/admin", the id 17 and the data the array.
Packet decodePacket(QStringView payload)
{
    if (payload.isEmpty() || payload.front() < u'0' || payload.front() > u'6')
        throw ProtocolError(QStringLiteral("unknown packet type"));
    Packet packet;
    packet.type = PacketType(payload.front().unicode() - u'0');
    // Refused before the rest is read: binary packets carry an attachment count that the steps
    // below do not parse.
    switch (packet.type) {
    case PacketType::binaryEvent:
    case PacketType::binaryAck:
        throw ProtocolError(QStringLiteral("binary packets are not supported"));
    case PacketType::ack:
        throw ProtocolError(QStringLiteral("acknowledgements are not supported"));
    default:
        break;
    }
    qsizetype at = 1;
    if (at < payload.size() && payload[at] == u'/') {
        const qsizetype comma = payload.indexOf(u',', at);
        // Without a comma the namespace runs to the end and no data follows, as in `1/admin`. A
        // packet that names no namespace keeps the default "/".
        const qsizetype end = comma < 0 ? payload.size() : comma;
        packet.nsp = payload.mid(at, end - at).toString();
        at = comma < 0 ? end : comma + 1;
    }
    const qsizetype digits = at;
    // `isDigit` also accepts decimal digits of other scripts; the bound of 128 leaves only ASCII 0
    // to 9.
    while (at < payload.size() && payload[at].isDigit() && payload[at].unicode() < 128)
        ++at;
    if (at > digits) {
        // Fifteen digits always fit in a qint64, so the conversion below cannot overflow.
        if (at - digits > 15)
            throw ProtocolError(QStringLiteral("acknowledgement id too long"));
        packet.ackId = payload.mid(digits, at - digits).toLongLong();
    }
    if (at < payload.size())
        packet.data = parseJson(payload.mid(at));

    // Absent data is still undefined here, which a disconnect requires and the other types in this
    // switch refuse. `toArray` gives an empty array for anything that is not one.
    switch (packet.type) {
    case PacketType::connect:
        if (!packet.data.isObject())
            throw ProtocolError(QStringLiteral("connect packet without an object"));
        break;
    case PacketType::disconnect:
        if (!packet.data.isUndefined())
            throw ProtocolError(QStringLiteral("disconnect packet with data"));
        break;
    case PacketType::event: {
        const QJsonArray items = packet.data.toArray();
        if (!packet.data.isArray() || items.isEmpty() || !items.first().isString())
            throw ProtocolError(QStringLiteral("event packet without a name"));
        break;
    }
    case PacketType::connectError:
        if (!packet.data.isObject() && !packet.data.isString())
            throw ProtocolError(QStringLiteral("connect error without a reason"));
        break;
    default:
        break;
    }
    if (packet.ackId && packet.type != PacketType::event)
        throw ProtocolError(QStringLiteral("acknowledgement id on a packet that takes none"));
    return packet;
}

QString pongFrame() { return QStringLiteral("3"); }

// The digit 4 marks an Engine.IO message and the second digit the packet type: 0 connects, 1
// disconnects, 2 is an event. An empty `auth` still sends an object, `40{}`.
QString connectFrame(const QJsonObject& auth) { return QStringLiteral("40") + compact(auth); }

QString disconnectFrame() { return QStringLiteral("41"); }

// The name goes first in the array, where `decodePacket` also expects it: "note" with 5 becomes
// `42["note",5]`.
QString eventFrame(const QString& name, const QJsonValue& argument)
{
    return QStringLiteral("42") + compact(QJsonArray{name, argument});
}

} // namespace sorvel::socketio
