// 10,000 streamed reply pieces from the Socket.IO peer: through the realtime client (the link,
// decoding, the delta record and the subscriber's call on the client's thread) beside a bare
// QWebSocket that reads the same frames and only counts them. Wall time from the peer's command to
// the last piece, both sides alternating within each round; min / median / max of the per-round
// ratios, client / bare. The peer's own work is in both.
//
// Usage: realtime_deltas_bench [rounds [pieces]]   (build with CMAKE_BUILD_TYPE=Release)

#include "BenchSupport.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"
#include "support/SocketIoPeer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QWebSocket>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// Both sides send this same command, so the peer's share of the work is alike in the two timings.
QJsonObject deltasCommand(int count)
{
    return QJsonObject{{QStringLiteral("cmd"), QStringLiteral("deltas")}, {QStringLiteral("threadId"), QStringLiteral("A")},
                       {QStringLiteral("runId"), QStringLiteral("run")}, {QStringLiteral("count"), count}};
}

// Times one run through the realtime client: wait for the peer to see the connection, start the
// clock, send the command, then sleep until the subscriber has counted `count` pieces. Returns
// nanoseconds; a missing connection or a run over 60 seconds aborts the benchmark.
double throughClient(testing::SocketIoPeer& peer, int count)
{
    // Guards `received`, which the subscriber raises on the client's thread while this thread
    // reads it. These locals are declared before the client and subscription, so they outlive
    // both.
    std::mutex mutex;
    std::condition_variable done;
    int received = 0;
    auto client = std::make_shared<LiveTovoRealtimeClient>(peer.baseURL(), QStringLiteral("bench"),
                                                           FunctionTokenProvider::make([](bool) { return QStringLiteral("t"); }),
                                                           Clock::system(), RandomSource::system());
    auto subscription = client->observe([&](const TovoRealtimeEvent& event) {
        if (!std::holds_alternative<TovoRealtimeEvent::MessageDelta>(event.value))
            return;
        std::lock_guard lock(mutex);
        // Notifying only at the last piece wakes the waiting thread once, not once per piece.
        if (++received == count)
            done.notify_all();
    });
    client->start();
    if (!peer.next(QStringLiteral("connect")))
        std::abort();
    QElapsedTimer timer;
    timer.start();
    peer.command(deltasCommand(count));
    {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so a last piece that arrived before this wait
        // is not missed.
        if (!done.wait_for(lock, 60s, [&] { return received == count; }))
            std::abort();
    }
    const double elapsed = double(timer.nsecsElapsed());
    // The clock has already been read, so tearing down the client is not timed.
    client.reset();
    peer.next(QStringLiteral("disconnect"));
    return elapsed;
}

// The yardstick run: the socket's callback runs on this thread, inside `processEventsUntil`, so
// the counters need no lock.
double throughBareSocket(testing::SocketIoPeer& peer, int count)
{
    QWebSocket socket;
    int received = 0;
    bool joined = false;
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString& frame) {
        // Frames are told apart by prefix alone, with no JSON parsing: "42" is an event and is
        // counted, "0" opens the session and is answered with "40" to join, "2" is a ping that
        // needs the pong "3", and "40" confirms the join.
        if (frame.startsWith(QLatin1String("42")))
            ++received;
        else if (frame.startsWith(QLatin1Char('0')))
            socket.sendTextMessage(QStringLiteral("40"));
        else if (frame == QLatin1String("2"))
            socket.sendTextMessage(QStringLiteral("3"));
        else if (frame.startsWith(QLatin1String("40")))
            joined = true;
    });
    QUrl url = peer.baseURL();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/socket.io/"));
    // Asks for the WebSocket transport directly, with no long-polling phase first.
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    socket.open(url);
    // Both ends must report the connection before the clock starts, which keeps the handshake out
    // of the result.
    if (!testing::processEventsUntil([&] { return joined; }, 10s) || !peer.next(QStringLiteral("connect")))
        std::abort();
    QElapsedTimer timer;
    timer.start();
    peer.command(deltasCommand(count));
    if (!testing::processEventsUntil([&] { return received == count; }, 60s))
        std::abort();
    const double elapsed = double(timer.nsecsElapsed());
    socket.close();
    peer.next(QStringLiteral("disconnect"));
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // The bare socket needs an application object for its event processing.
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (const auto reason = testing::SocketIoPeer::unavailableReason()) {
        std::fprintf(stderr, "realtime_deltas_bench: %s\n", qPrintable(*reason));
        return 1;
    }
    testing::SocketIoPeer peer;
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        const double client = throughClient(peer, count);
        const double bare = throughBareSocket(peer, count);
        // Both values are nanoseconds, so the ratio has no unit: 30 ms against 20 ms gives 1.5.
        ratios.push_back(client / bare);
    }
    std::printf("%d pieces per round, %d rounds (wall time, client / bare QWebSocket)\n", count, rounds);
    bench::printRatios("realtime client / bare socket", ratios);
    return 0;
}
