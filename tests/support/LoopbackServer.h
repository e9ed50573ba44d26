#pragma once

#include <QUrl>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvel::testing {

// Orders header names ignoring ASCII case, as HTTP compares them.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HeaderMap = std::multimap<std::string, std::string, HeaderNameLess>;

// One part of a multipart/form-data body.
struct FormPart {
    std::string filename;
    std::string contentType;
    std::string content;
};

// One request as the server received it: what a handler reads, and what the log keeps.
struct LoopbackRequest {
    std::string method;
    std::string path;   // decoded path, without the query
    std::string target; // the request target exactly as sent (path and raw query)
    HeaderMap headers;
    std::multimap<std::string, std::string> params; // decoded query parameters
    std::string body;
    std::multimap<std::string, FormPart> files; // parsed multipart/form-data parts, when the body is one
    int remotePort = -1;                        // tells connections apart: same port, same connection

    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    // The first value of a header; empty when absent.
    std::string header(const std::string& name) const;
    std::size_t headerCount(const std::string& name) const { return headers.count(name); }
};

// What a handler answers.
struct LoopbackResponse {
    int status = 200;
    // Sent in this order; a name may come several times, each on a line of its own.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    // Closes the connection without sending anything, as a server that dies mid-request would.
    bool dropConnection = false;
    // Resets the connection (TCP RST) once the request is read, without a reply, as a server or a
    // middlebox that drops it after reading the request would.
    bool resetConnection = false;
    // Sends the head (with the whole body's length) and the first half of the body, then closes the
    // connection, as a server cut off mid-reply would.
    bool truncateBody = false;

    void setContent(std::string content, std::string type)
    {
        body = std::move(content);
        contentType = std::move(type);
    }
    void addHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
};

// A real HTTP server on 127.0.0.1 with an ephemeral port, running on its own threads. Tests
// register handlers per method and path, send real requests, and read back what arrived.
//
//   LoopbackServer server;                          // started
//   server.handle("GET", "/api/ping", [](auto&, auto& res) { res.setContent("{}", "application/json"); });
//   ... client calls server.baseUrl() ...
//   EXPECT_EQ(server.requests().size(), 1u);
//
// A request that matches no handler gets 404 with an empty body. Handlers run on the server's
// worker threads; stop() (or the destructor) wakes handlers that wait in sleepFor() and ends the
// connections clients keep open.
class LoopbackServer {
public:
    using Handler = std::function<void(const LoopbackRequest&, LoopbackResponse&)>;

    // Starts at once unless told otherwise.
    explicit LoopbackServer(bool startNow = true);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void start();
    void stop();
    bool isRunning() const;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (no trailing slash).
    QUrl baseUrl() const;
    // The base URL's text + path, for a path that begins with "/".
    std::string url(const std::string& path) const;

    // Registers a handler for a method ("GET", "POST", ..., or "*" for any) and a path. The path
    // is matched exactly unless it is given as a regular expression with `handleRegex`. Later
    // registrations for the same method and path replace earlier ones.
    void handle(const std::string& method, const std::string& path, Handler handler);
    void handleRegex(const std::string& method, const std::string& pattern, Handler handler);

    // Convenience: a fixed reply.
    void respond(const std::string& method, const std::string& path, int status, std::string body = {},
                 std::string contentType = "application/json",
                 std::vector<std::pair<std::string, std::string>> extraHeaders = {});

    // Replies in turn from a script: each request to the path takes the next reply; the last one
    // repeats once the script runs out.
    struct Reply {
        Reply() = default;
        Reply(int status, std::string body = {}, std::string contentType = "application/json",
              std::chrono::milliseconds delay = std::chrono::milliseconds(0))
            : status(status), body(std::move(body)), contentType(std::move(contentType)), delay(delay)
        {
        }
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
        std::chrono::milliseconds delay{0};
    };
    void respondInSequence(const std::string& method, const std::string& path, std::vector<Reply> replies);

    std::vector<LoopbackRequest> requests() const;
    std::size_t requestCount() const;
    std::optional<LoopbackRequest> lastRequest() const;
    void clearRequests();
    // Waits in real time until at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // Compressed replies (gzip/brotli for clients that accept them) are off unless switched on.
    void setCompressionEnabled(bool enabled);

    // For handlers: waits up to `duration`, returning early (false) once the server is stopping.
    bool sleepFor(std::chrono::milliseconds duration) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
};

} // namespace sorvel::testing
