/*
 * Checks the text layer of the Socket.IO client with plain strings and no socket. Frames from the
 * server pass through two steps: decodeEngineFrame takes off the leading engine digit, and
 * decodePacket reads the rest or throws ProtocolError. Frames the client sends are compared
 * character by character with the expected text. The reconnection delay is tested as a function of
 * attempt number and random share, so no test has to wait.
 */
#include "SorvelRealtimeAdapter/SocketIo/SocketIoConnection.h"
#include "SorvelRealtimeAdapter/SocketIo/SocketIoPacket.h"
#include "support/CaseNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::socketio;
using namespace std::chrono_literals;

namespace {

struct PacketCase {
    const char* name;
    const char* payload;
    // Empty when the packet is refused.
    const char* expected;
};

// The packet as "type nsp ackId data" for comparison.
QString describe(const Packet& packet)
{
    QString text = QString::number(int(packet.type)) + QLatin1Char(' ') + packet.nsp;
    text += QLatin1Char(' ') + (packet.ackId ? QString::number(*packet.ackId) : QStringLiteral("-"));
    // A packet without data ends after the ack id. Other data is wrapped in a one-element list, so
    // that a bare string can be printed too; this is why every expected text has an extra pair of
    // brackets, as in ["refused"].
    if (!packet.data.isUndefined())
        text += QLatin1Char(' ') + QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{packet.data.toVariant()}).toJson(QJsonDocument::Compact));
    return text;
}

class SocketIoPacketDecoding : public ::testing::TestWithParam<PacketCase> {};

TEST_P(SocketIoPacketDecoding, ReadsWhatTheClientUsesAndRefusesTheRest)
{
    const PacketCase& c = GetParam();
    if (!*c.expected) {
        EXPECT_THROW(decodePacket(QString::fromUtf8(c.payload)), ProtocolError);
        return;
    }
    EXPECT_EQ(describe(decodePacket(QString::fromUtf8(c.payload))), QString::fromUtf8(c.expected));
}

// The first digit is the type and digits right before the data are the ack id: 212["x"] is type 2
// with ack 12, while 31["ok"] is type 3 with ack 1. In the last case the sixteen digits after the
// 2 are refused as an ack id.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketIoPacketDecoding,
    ::testing::Values(
        PacketCase{"Connect", R"(0{"sid":"abc"})", R"(0 / - [{"sid":"abc"}])"},
        PacketCase{"Disconnect", "1", "1 / -"},
        PacketCase{"Event", R"(2["tovo:thread",{"a":1},2])", R"(2 / - [["tovo:thread",{"a":1},2]])"},
        PacketCase{"EventAskingAnAck", R"(212["x"])", R"(2 / 12 [["x"]])"},
        PacketCase{"EventOfAnotherNamespace", R"(2/admin,3["x"])", R"(2 /admin 3 [["x"]])"},
        PacketCase{"ConnectErrorObject", R"(4{"message":"tovo-auth-token-invalid"})",
                   R"(4 / - [{"message":"tovo-auth-token-invalid"}])"},
        PacketCase{"ConnectErrorText", R"(4"refused")", R"(4 / - ["refused"])"},
        PacketCase{"Empty", "", ""}, PacketCase{"UnknownType", R"(9["x"])", ""},
        PacketCase{"Ack", R"(31["ok"])", ""}, PacketCase{"BinaryEvent", R"(51-["x",{"_placeholder":true,"num":0}])", ""},
        PacketCase{"BinaryAck", R"(61-1[{"_placeholder":true,"num":0}])", ""},
        PacketCase{"BadJson", R"(2["x",)", ""}, PacketCase{"EventWithoutName", "2[1]", ""},
        PacketCase{"EventEmpty", "2[]", ""}, PacketCase{"EventNotArray", R"(2{"a":1})", ""},
        PacketCase{"ConnectWithoutObject", "0", ""}, PacketCase{"DisconnectWithData", "1[1]", ""},
        PacketCase{"AckIdOnConnect", R"(01{"sid":"a"})", ""},
        PacketCase{"AckIdTooLong", R"(21234567890123456["x"])", ""}),
    sorvel::testing::CaseName());

TEST(SocketIoFrames, EngineFramesAndTheOpenPacket)
{
    EXPECT_THROW(decodeEngineFrame(u""), ProtocolError);
    EXPECT_THROW(decodeEngineFrame(u"7"), ProtocolError);
    EXPECT_THROW(decodeEngineFrame(u"x"), ProtocolError);
    // Only the engine's 4 is removed; the 2 that follows is the packet type and stays in the
    // payload for decodePacket.
    const EngineFrame message = decodeEngineFrame(u"42[\"x\"]");
    EXPECT_EQ(message.type, EngineType::message);
    EXPECT_EQ(message.payload, u"2[\"x\"]");
    EXPECT_EQ(decodeEngineFrame(u"2").type, EngineType::ping);

    const EngineOpen open = decodeOpen(uR"({"sid":"s1","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    EXPECT_EQ(open.sid, QStringLiteral("s1"));
    // 300 and 200 add up to 500ms, so the numbers are read as milliseconds.
    EXPECT_EQ(open.pingInterval + open.pingTimeout, 500ms);
    EXPECT_EQ(open.maxPayload, 1000);
    // In turn: not an object, no sid, a negative interval, and an interval given as a string,
    // which is not converted.
    for (const char16_t* bad : {u"[]", u"{\"pingInterval\":300,\"pingTimeout\":200}", u"{\"sid\":\"s\",\"pingInterval\":-1,\"pingTimeout\":200}",
                                u"{\"sid\":\"s\",\"pingInterval\":\"300\",\"pingTimeout\":200}"})
        EXPECT_THROW(decodeOpen(bad), ProtocolError) << QString::fromUtf16(bad).toStdString();
}

TEST(SocketIoFrames, ClientFramesAreTextTheServerReads)
{
    EXPECT_EQ(connectFrame(QJsonObject{{QStringLiteral("sessionId"), QStringLiteral("d-1")}}), QStringLiteral(R"(40{"sessionId":"d-1"})"));
    // The thread id goes as a bare string, not an object.
    EXPECT_EQ(eventFrame(QStringLiteral("tovo:thread:join"), QStringLiteral("A")), QStringLiteral(R"(42["tovo:thread:join","A"])"));
    EXPECT_EQ(disconnectFrame(), QStringLiteral("41"));
    EXPECT_EQ(pongFrame(), QStringLiteral("3"));
}

TEST(SocketIoReconnection, WaitsDoubleFromTenToThirtySecondsSpreadByHalf)
{
    const ConnectionOptions options;
    struct Case {
        int attempt;
        double unit;
        std::chrono::milliseconds expected;
    };
    // The wait is 10 s doubled per attempt, times 0.5 plus unit, and capped last. Attempt 2 with
    // unit 0.0 gives 40 s * 0.5 = 20 s; a cap before the spread would give 15 s. Fractions of a
    // millisecond are cut off, hence 14999ms. Attempt 40 shows that the doubling must not overflow
    // before the cap.
    for (const Case& c : {Case{0, 0.0, 5s}, Case{0, 0.5, 10s}, Case{0, 0.999999, 14999ms}, Case{1, 0.0, 10s},
                          Case{1, 0.5, 20s}, Case{1, 0.999999, 29999ms}, Case{2, 0.0, 20s}, Case{2, 0.5, 30s},
                          Case{40, 0.0, 30s}})
        EXPECT_EQ(Connection::backoff(options, c.attempt, c.unit), c.expected) << c.attempt << " " << c.unit;
}

} // namespace
