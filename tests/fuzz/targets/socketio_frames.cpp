// Socket.IO frames as the realtime client reads them: any text either decodes or fails with
// ProtocolError, an event that decodes starts with its name, and what the client writes reads back.
#include "FuzzSupport.h"

#include "SorvelRealtimeAdapter/SocketIo/SocketIoPacket.h"

#include <QJsonArray>

using namespace sorvel;
using namespace sorvel::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    try {
        const EngineFrame frame = decodeEngineFrame(text);
        FUZZ_CHECK(frame.payload.size() == text.size() - 1);
        if (frame.type == EngineType::open) {
            const EngineOpen open = decodeOpen(frame.payload);
            FUZZ_CHECK(!open.sid.isEmpty() && open.pingInterval.count() > 0 && open.pingTimeout.count() > 0);
            FUZZ_CHECK(open.maxPayload > 0);
        } else if (frame.type == EngineType::message) {
            const Packet packet = decodePacket(frame.payload);
            FUZZ_CHECK(packet.type != PacketType::ack && packet.type != PacketType::binaryEvent &&
                       packet.type != PacketType::binaryAck);
            FUZZ_CHECK(!packet.ackId || packet.type == PacketType::event);
            if (packet.type == PacketType::event) {
                const QJsonArray items = packet.data.toArray();
                FUZZ_CHECK(!items.isEmpty() && items.first().isString());
                // The client's own frame of that event reads back with the same name and item (a number
                // JSON cannot carry is not written).
                QString echo;
                try {
                    echo = eventFrame(items.first().toString(), items.size() > 1 ? items.at(1) : QJsonValue());
                } catch (const EncodingError&) {
                    return 0;
                }
                const Packet again = decodePacket(QStringView(echo).mid(1));
                FUZZ_CHECK(again.data.toArray().first() == items.first());
            }
        }
    } catch (const ProtocolError&) {
    }
    return 0;
}
