/*
 * Signs in with a LiveTovoRealtimeClient connected to a Socket.IO peer, and reads from the peer's
 * reports what the client did: handshake and connect after sign-in, disconnect after sign-out.
 * makeRealtimeClient is set before start(), so that the session's client is the live one.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"
#include "support/NodePeer.h"
#include "support/SocketIoPeer.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class LiveRealtimeSessionTest : public SessionFixture {};

TEST_F(LiveRealtimeSessionTest, TheSessionConnectsItsRealtimeClientAtBootstrapAndStopsItAtSignOut)
{
    // A missing peer skips the test, except where peersRequired() holds; there it fails, so the
    // gap cannot go unnoticed.
    if (const auto reason = SocketIoPeer::unavailableReason()) {
        if (peersRequired())
            FAIL() << reason->toStdString();
        GTEST_SKIP() << "Socket.IO peer not available: " << reason->toStdString();
    }
    SocketIoPeer peer;
    makeRealtimeClient = [&](const QString& sessionId, std::shared_ptr<TokenProvider> tokens) {
        return std::make_shared<LiveTovoRealtimeClient>(peer.baseURL(), sessionId, std::move(tokens),
                                                        std::make_shared<ManualClock>(), std::make_shared<SeededRandom>(1));
    };
    start();
    session->signIn("alice");
    // The bootstrap runs on this thread's events.
    const auto reported = [&](const char* event) {
        std::optional<QJsonObject> report;
        // Each round waits at most 20 ms for the peer, then lets this thread's events run, which
        // the bootstrap needs to get anywhere. The whole wait ends after 30 seconds, with an empty
        // report.
        processEventsUntil([&] { return (report = peer.next(QString::fromUtf8(event), std::chrono::milliseconds(20))).has_value(); },
                           std::chrono::seconds(30));
        return report;
    };
    const auto handshake = reported("handshake");
    ASSERT_TRUE(handshake);
    // One sign-in makes one client, and the id it was given has to be the one in the handshake.
    ASSERT_EQ(realtimeSessionIds.size(), 1);
    EXPECT_EQ(handshake->value(QLatin1String("authorization")).toString(), QStringLiteral("Bearer id-token"));
    EXPECT_EQ(handshake->value(QLatin1String("auth")).toObject().value(QLatin1String("sessionId")).toString(),
              realtimeSessionIds.first());
    ASSERT_TRUE(reported("connect"));

    session->assign(AuthSessionState::signedOut());
    const auto left = reported("disconnect");
    ASSERT_TRUE(left);
    // The client said goodbye rather than dropping the link.
    EXPECT_EQ(left->value(QLatin1String("reason")).toString(), QStringLiteral("client namespace disconnect"));
}

} // namespace
