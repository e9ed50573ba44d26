#pragma once

#include "../Rest/RestTestSupport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sorvel::testing {

// A request body as compact JSON with sorted keys, so bodies compare as text.
inline std::string compactBody(const LoopbackRequest& request)
{
    return json::toCompactJson(json::parseOrThrow(QByteArray::fromStdString(request.body))).toStdString();
}

// An API server that answers every method and path from a script (the last reply repeats), and a
// service over it.
struct ApiServer : RestHarness {
    void reply(int status, std::string body = {}) { replyInTurn({{status, std::move(body)}}); }

    void replyInTurn(std::vector<LoopbackServer::Reply> replies)
    {
        struct Script {
            std::mutex mutex;
            std::vector<LoopbackServer::Reply> replies;
            std::size_t next = 0;
        };
        auto script = std::make_shared<Script>();
        script->replies = std::move(replies);
        api.clearRequests();
        api.handleRegex("*", ".*", [script](const LoopbackRequest&, LoopbackResponse& response) {
            std::lock_guard lock(script->mutex);
            const auto& reply = script->replies.at(std::min(script->next++, script->replies.size() - 1));
            response.status = reply.status;
            response.setContent(reply.body, reply.contentType);
        });
    }

    LoopbackRequest last() const
    {
        const auto request = api.lastRequest();
        EXPECT_TRUE(request.has_value());
        return request.value_or(LoopbackRequest{});
    }
};

// For each id of the table, `call(id)` must reach `target(encoded id)` on the wire; "." and ".."
// must be refused before anything is sent.
inline void expectPathIdsEncoded(ApiServer& server, const std::string& replyBody,
                                 const std::function<void(const QString&)>& call,
                                 const std::function<std::string(const std::string&)>& target)
{
    const std::pair<QString, std::string> cases[] = {{"a/b", "a%2Fb"}, {"50%", "50%25"}, {"x y", "x%20y"}, {"a..", "a.."}};
    server.reply(200, replyBody);
    for (const auto& [id, encoded] : cases) {
        SCOPED_TRACE(id.toStdString());
        call(id);
        EXPECT_EQ(server.last().target, target(encoded));
    }
    for (const QString dots : {".", ".."}) {
        server.api.clearRequests();
        EXPECT_THROW(call(dots), HTTPError);
        EXPECT_EQ(server.api.requestCount(), 0u);
    }
}

} // namespace sorvel::testing
