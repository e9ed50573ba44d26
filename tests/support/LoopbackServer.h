#pragma once

#include <httplib.h>

#include <QString>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace sorvel::testing {

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // decoded path, without the query
    std::string target; // the request target exactly as sent (path and raw query)
    httplib::Headers headers;
    httplib::Params params; // decoded query parameters
    std::string body;
    httplib::MultipartFormDataMap files; // parsed multipart/form-data parts, when the body is one
    int remotePort = -1;                 // tells connections apart: same port, same connection

    bool hasHeader(const std::string& name) const { return headers.count(name) > 0; }
    // The first value of a header (names compare case-insensitively); empty when absent.
    std::string header(const std::string& name) const;
    std::size_t headerCount(const std::string& name) const { return headers.count(name); }
};

// A real HTTP server on 127.0.0.1 with an ephemeral port, running on its own thread. Tests
// register handlers per method and path, send real requests, and read back what arrived.
//
//   LoopbackServer server;                          // started
//   server.handle("GET", "/api/ping", [](auto&, auto& res) { res.set_content("{}", "application/json"); });
//   ... client calls server.baseURL() ...
//   EXPECT_EQ(server.requests().size(), 1u);
//
// A request that matches no handler gets 404 with an empty body. Handlers run on the server's
// worker threads; stop() (or the destructor) wakes handlers that wait in sleepFor().
class LoopbackServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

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
    QString baseUrl() const;
    QUrl baseURL() const { return QUrl(baseUrl()); }
    // baseUrl() + path, for a path that begins with "/".
    std::string url(const std::string& path) const;

    // Registers a handler for a method ("GET", "POST", ..., or "*" for any) and a path. The path
    // is matched exactly unless it is given as a regular expression with `handleRegex`. Later
    // registrations for the same method and path replace earlier ones.
    void handle(const std::string& method, const std::string& path, Handler handler);
    void handleRegex(const std::string& method, const std::string& pattern, Handler handler);

    // Convenience: a fixed reply.
    void respond(const std::string& method, const std::string& path, int status, std::string body = {},
                 std::string contentType = "application/json", httplib::Headers extraHeaders = {});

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
        httplib::Headers headers;
        std::chrono::milliseconds delay{0};
    };
    void respondInSequence(const std::string& method, const std::string& path, std::vector<Reply> replies);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    std::optional<RecordedRequest> lastRequest() const;
    void clearRequests();
    // Waits in real time until at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Compressed replies (gzip/brotli for clients that accept them) are off unless switched on.
    void setCompressionEnabled(bool enabled) { compression_ = enabled; }

    // For handlers: waits up to `duration`, returning early (false) once the server is stopping.
    bool sleepFor(std::chrono::milliseconds duration) const;

    httplib::Server& raw() { return *server_; }

private:
    struct Route {
        std::string method;
        std::string path;
        std::optional<std::regex> pattern;
        Handler handler;
    };
    void dispatch(const httplib::Request& request, httplib::Response& response);
    void shutDownAcceptedConnections();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Route> routes_;
    std::vector<RecordedRequest> recorded_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> compression_{false};
};

} // namespace sorvel::testing
