// The tutor's realtime events as the client reads them, from any frame text: what the socket
// decodes as an event becomes at most one event for the subscribers, never an error; a stored
// message keeps the thread it came for; what is handed on is stored and read back equal.
#include "FuzzSupport.h"

#include "SorvelRealtimeAdapter/SocketIo/SocketIoPacket.h"
#include "SorvelRealtimeAdapter/TovoRealtimeEvents.h"

using namespace sorvel;
using namespace sorvel::socketio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    QJsonArray items;
    try {
        const EngineFrame frame = decodeEngineFrame(text);
        if (frame.type != EngineType::message)
            return 0;
        const Packet packet = decodePacket(frame.payload);
        if (packet.type != PacketType::event)
            return 0;
        items = packet.data.toArray();
    } catch (const ProtocolError&) {
        return 0;
    }
    const QString name = items.first().toString();
    items.removeFirst();
    const std::optional<TovoRealtimeEvent> event = readTovoRealtimeEvent(name, items);
    if (!event)
        return 0;
    if (const auto* delta = std::get_if<TovoRealtimeEvent::MessageDelta>(&event->value)) {
        FUZZ_CHECK(name == QLatin1String("tovo:message:delta"));
        FUZZ_CHECK(fuzz::survivesJson(delta->delta));
    } else if (const auto* received = std::get_if<TovoRealtimeEvent::MessageReceived>(&event->value)) {
        FUZZ_CHECK(name == QLatin1String("tovo:message"));
        FUZZ_CHECK(received->threadId == items.first().toObject().value(QLatin1String("threadId")).toString());
        FUZZ_CHECK(fuzz::survivesJson(received->message));
    } else if (const auto* thread = std::get_if<TovoRealtimeEvent::ThreadUpdated>(&event->value)) {
        FUZZ_CHECK(name == QLatin1String("tovo:thread"));
        FUZZ_CHECK(fuzz::survivesJson(thread->thread));
    } else {
        FUZZ_CHECK(false);
    }
    return 0;
}
