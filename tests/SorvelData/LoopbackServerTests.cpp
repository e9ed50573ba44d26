#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

using sorvel::testing::LoopbackServer;

TEST(LoopbackServer, RecordsRequestsAndServesHandlers)
{
    LoopbackServer server;
    server.respond("POST", "/api/echo", 201, R"({"ok":true})");
    httplib::Client client("127.0.0.1", server.port());
    auto reply = client.Post("/api/echo?b=2&a=1", httplib::Headers{{"X-Test", "yes"}}, "{\"x\":1}", "application/json");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body, R"({"ok":true})");
    auto missing = client.Get("/nowhere");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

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
    server.respondInSequence("GET", "/s", {{503, "", "text/plain"}, {200, "done", "text/plain"}});
    server.handle("GET", "/slow", [&](const httplib::Request&, httplib::Response& res) {
        server.sleepFor(std::chrono::seconds(30));
        res.set_content("late", "text/plain");
    });
    httplib::Client client("127.0.0.1", server.port());
    EXPECT_EQ(client.Get("/s")->status, 503);
    EXPECT_EQ(client.Get("/s")->status, 200);
    EXPECT_EQ(client.Get("/s")->body, "done");

    std::thread slow([&] { httplib::Client other("127.0.0.1", server.port()); other.Get("/slow"); });
    ASSERT_TRUE(server.waitForRequests(4));
    const auto started = std::chrono::steady_clock::now();
    server.stop();
    slow.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}
