/*
 * Sends HTTP requests through HttpTransport to a LoopbackServer in the same process, and checks
 * the replies the client gets, the requests the server recorded and how the server stops. Each
 * test registers its replies before the first request. Where a request must be under way when
 * stop() is called, the test first waits on waitForRequests, whose count covers the server's
 * requests since the test began. The stop tests then time stop() against a bound of a few seconds.
 */
#include "Rest/RestTestSupport.h"
#include "support/LoopbackServer.h"

#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelData/Rest/NetworkError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

TEST(LoopbackServer, RecordsRequestsAndServesHandlers)
{
    LoopbackServer server;
    // X-Reply is given twice on purpose: both values must reach the client, joined in order as "1,
    // 2".
    server.respond("POST", "/api/echo", 201, R"({"ok":true})", "application/json", {{"X-Reply", "1"}, {"X-Reply", "2"}});
    HttpTransport client;
    HttpRequest post = loopbackRequest(server, "/api/echo?b=2&a=1", "POST");
    post.headers.set("X-Test", "yes");
    post.headers.set("Content-Type", "application/json");
    post.body = QByteArray("{\"x\":1}");
    const HttpReply reply = client.send(post).reply;
    EXPECT_EQ(reply.statusCode, 201);
    EXPECT_EQ(reply.body, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(reply.headers.combinedValue("x-reply"), QByteArray("1, 2"));
    EXPECT_EQ(client.send(loopbackRequest(server, "/nowhere")).reply.statusCode, 404);

    // The /nowhere request counts too: a request that no handler matches is answered 404 and still
    // recorded.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/echo");
    EXPECT_EQ(requests[0].target, "/api/echo?b=2&a=1");
    EXPECT_EQ(requests[0].header("x-test"), "yes");
    EXPECT_EQ(requests[0].body, "{\"x\":1}");
    EXPECT_EQ(requests[0].params.find("a")->second, "1");
    server.stop();
    EXPECT_FALSE(server.isRunning());
}

TEST(LoopbackServer, SequenceRepeatsItsLastReplyAndStopWakesSleepers)
{
    LoopbackServer server;
    // The third GET has no reply of its own, so it gets the last one, 200 "done", again.
    server.respondInSequence("GET", "/s", {{503, "", "text/plain"}, {200, "done", "text/plain"}});
    server.handle("GET", "/slow", [&](const LoopbackRequest&, LoopbackResponse& response) {
        server.sleepFor(30s);
        response.setContent("late", "text/plain");
    });
    HttpTransport client;
    EXPECT_EQ(client.send(loopbackRequest(server, "/s")).reply.statusCode, 503);
    EXPECT_EQ(client.send(loopbackRequest(server, "/s")).reply.statusCode, 200);
    EXPECT_EQ(client.send(loopbackRequest(server, "/s")).reply.body, "done");

    std::thread slow([&] { HttpTransport().send(loopbackRequest(server, "/slow")); });
    // Three requests to /s and one to /slow make four, so the slow request has arrived before the
    // server is stopped.
    ASSERT_TRUE(server.waitForRequests(4));
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    slow.join();
    // The time includes the join, so a handler left to sleep its full 30 seconds would break the
    // bound.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

// Stopping ends the connections clients keep open at once, while other clients close theirs at
// the same moment; each socket is shut down and closed only by the thread that serves it (a
// thread sanitizer build checks that no descriptor is touched while another thread closes it).
TEST(LoopbackServer, StopEndsKeptConnectionsWhileOthersClose)
{
    LoopbackServer server;
    server.respond("GET", "/k", 200, "{}");
    HttpTransport pooled;
    ASSERT_EQ(pooled.send(loopbackRequest(server, "/k")).reply.statusCode, 200);

    std::atomic<bool> running{true};
    std::vector<std::thread> closers;
    for (int i = 0; i < 4; ++i) {
        closers.emplace_back([&] {
            HttpTransport transport;
            HttpRequest once = loopbackRequest(server, "/k");
            once.headers.set("Connection", "close");
            while (running) {
                try {
                    transport.send(once);
                } catch (const NetworkError&) {
                    // The server has stopped.
                }
            }
        });
    }
    // One of the 50 is the pooled request, so the closers have sent at least 49 and are still
    // sending when stop() runs.
    ASSERT_TRUE(server.waitForRequests(50));
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // Cleared only after stop() returns, to keep the closers busy throughout it. They swallow
    // NetworkError, so this flag is what ends their loops.
    running = false;
    for (std::thread& closer : closers)
        closer.join();
    EXPECT_THROW(pooled.send(loopbackRequest(server, "/k")), NetworkError);
}
