#include "support/LoopbackServer.h"

#include <QDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>

namespace sorvel::testing {

std::string RecordedRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

LoopbackServer::LoopbackServer(bool startNow)
{
    if (startNow)
        start();
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

void LoopbackServer::start()
{
    if (server_)
        return;
    stopping_ = false;
    server_ = std::make_unique<httplib::Server>();
    // Clients keep connections open across many requests (the benchmarks send thousands).
    server_->set_keep_alive_max_count(1'000'000);
    server_->set_keep_alive_timeout(30);
    // Replies go out in several writes; without this, Nagle's algorithm meets the client's delayed
    // acknowledgement and every reply on a kept-alive connection waits about 40 ms.
    server_->set_tcp_nodelay(true);
    auto catchAll = [this](const httplib::Request& request, httplib::Response& response) { dispatch(request, response); };
    server_->Get(".*", catchAll);
    server_->Post(".*", catchAll);
    server_->Put(".*", catchAll);
    server_->Patch(".*", catchAll);
    server_->Delete(".*", catchAll);
    server_->Options(".*", catchAll);

    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        server_.reset();
        throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    }
    thread_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // stop() only takes effect once the listener runs; the socket already accepts connections.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackServer::stop()
{
    if (!server_)
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    shutDownAcceptedConnections();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

// The server waits out its keep-alive time-out on idle connections before it can stop, and clients
// keep their connections open in a pool. Shutting down the server side of every connection
// accepted on our port (local port == ours, with a peer) lets the workers end at once.
void LoopbackServer::shutDownAcceptedConnections()
{
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_storage local{};
        socklen_t length = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.ss_family != AF_INET)
            continue;
        if (ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port) != port_)
            continue;
        sockaddr_storage peer{};
        length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0)
            ::shutdown(fd, SHUT_RDWR);
    }
}

bool LoopbackServer::isRunning() const
{
    return server_ && server_->is_running();
}

QString LoopbackServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

std::string LoopbackServer::url(const std::string& path) const
{
    return baseUrl().toStdString() + path;
}

void LoopbackServer::handle(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    std::erase_if(routes_, [&](const Route& r) { return r.method == method && r.path == path && !r.pattern; });
    routes_.push_back({method, path, std::nullopt, std::move(handler)});
}

void LoopbackServer::handleRegex(const std::string& method, const std::string& pattern, Handler handler)
{
    std::lock_guard lock(mutex_);
    std::erase_if(routes_, [&](const Route& r) { return r.method == method && r.path == pattern && r.pattern; });
    routes_.push_back({method, pattern, std::regex(pattern), std::move(handler)});
}

void LoopbackServer::respond(const std::string& method, const std::string& path, int status, std::string body,
                             std::string contentType, httplib::Headers extraHeaders)
{
    handle(method, path,
           [status, body = std::move(body), contentType = std::move(contentType),
            extraHeaders = std::move(extraHeaders)](const httplib::Request&, httplib::Response& response) {
               response.status = status;
               for (const auto& [name, value] : extraHeaders)
                   response.set_header(name, value);
               if (!body.empty() || !contentType.empty())
                   response.set_content(body, contentType.c_str());
           });
}

void LoopbackServer::respondInSequence(const std::string& method, const std::string& path, std::vector<Reply> replies)
{
    if (replies.empty())
        throw std::invalid_argument("respondInSequence needs at least one reply");
    auto script = std::make_shared<std::vector<Reply>>(std::move(replies));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    handle(method, path, [this, script, next](const httplib::Request&, httplib::Response& response) {
        const std::size_t index = std::min(next->fetch_add(1), script->size() - 1);
        const Reply& reply = (*script)[index];
        if (reply.delay.count() > 0)
            sleepFor(reply.delay);
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            response.set_header(name, value);
        response.set_content(reply.body, reply.contentType.c_str());
    });
}

void LoopbackServer::dispatch(const httplib::Request& request, httplib::Response& response)
{
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.target = request.target;
        recorded.headers = request.headers;
        recorded.params = request.params;
        recorded.body = request.body;
        recorded.files = request.files;
        recorded.remotePort = request.remote_port;
        recorded_.push_back(std::move(recorded));
        if (!compression_) {
            // cpp-httplib compresses JSON and text replies for clients that accept it, which costs
            // far more than the exchange itself on loopback. The request object is the server's
            // own mutable one; only its view in this call is const.
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        }

        // The most recent matching registration wins.
        for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
            if (it->method != "*" && it->method != request.method)
                continue;
            const bool matches = it->pattern ? std::regex_match(request.path, *it->pattern) : it->path == request.path;
            if (matches) {
                handler = it->handler;
                break;
            }
        }
    }
    changed_.notify_all();
    if (!handler) {
        response.status = 404;
        return;
    }
    handler(request, response);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return recorded_;
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(mutex_);
    return recorded_.size();
}

std::optional<RecordedRequest> LoopbackServer::lastRequest() const
{
    std::lock_guard lock(mutex_);
    if (recorded_.empty())
        return std::nullopt;
    return recorded_.back();
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(mutex_);
    recorded_.clear();
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return recorded_.size() >= count; });
}

bool LoopbackServer::sleepFor(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

} // namespace sorvel::testing
