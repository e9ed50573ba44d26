#include "support/LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sorvel::testing {

namespace {

// One accepted connection as httplib reads and writes it: reads are buffered (the request line
// and headers are read a byte at a time), and every wait is bounded by the server's time-outs.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(int socket, int readTimeoutMs, int writeTimeoutMs)
        : socket_(socket), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs)
    {
    }

    bool hasBufferedBytes() const { return offset_ < filled_; }

    bool is_readable() const override { return hasBufferedBytes() || waitFor(POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return waitFor(POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* data, size_t size) override
    {
        if (!hasBufferedBytes()) {
            if (!waitFor(POLLIN, readTimeoutMs_))
                return -1;
            if (size >= sizeof(buffer_))
                return receive(data, size);
            const ssize_t received = receive(buffer_, sizeof(buffer_));
            if (received <= 0)
                return received;
            offset_ = 0;
            filled_ = size_t(received);
        }
        const size_t taken = std::min(size, filled_ - offset_);
        std::copy_n(buffer_ + offset_, taken, data);
        offset_ += taken;
        return ssize_t(taken);
    }

    ssize_t write(const char* data, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t sent = ::send(socket_, data, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR)
                return sent;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return socket_; }

private:
    bool waitFor(short events, int timeoutMs) const
    {
        pollfd entry{socket_, events, 0};
        for (;;) {
            const int ready = ::poll(&entry, 1, timeoutMs);
            if (ready >= 0 || errno != EINTR)
                return ready > 0;
        }
    }

    ssize_t receive(char* data, size_t size) const
    {
        for (;;) {
            const ssize_t received = ::recv(socket_, data, size, 0);
            if (received >= 0 || errno != EINTR)
                return received;
        }
    }

    template <class Query>
    void address(Query query, std::string& ip, int& port) const
    {
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        char text[INET_ADDRSTRLEN] = {};
        if (query(socket_, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
            || !::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof(text)))
            return;
        ip = text;
        port = ntohs(peer.sin_port);
    }

    int socket_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    char buffer_[4096];
    size_t offset_ = 0;
    size_t filled_ = 0;
};

// The socket the calling worker serves, so a handler's reply can end its connection instead.
thread_local int servedSocket = -1;

// httplib's server waits out its keep-alive time-out on an idle connection before a worker can
// end, and clients keep their connections open in a pool, so stopping would take that long. This
// server serves each connection itself: between requests it waits for the next one or for the
// stop signal (an eventfd that stop() raises), and only the worker that accepted a socket ever
// shuts it down or closes it. Stopping touches no descriptor that a worker may be closing.
class Server final : public httplib::Server {
public:
    Server() : stopSignal_(::eventfd(0, EFD_CLOEXEC))
    {
        if (stopSignal_ < 0)
            throw std::runtime_error("LoopbackServer: no eventfd");
        warmUp();
    }
    ~Server() override { ::close(stopSignal_); }

    // Wakes every worker that waits for a next request and ends the listener.
    void stopServing()
    {
        const uint64_t one = 1;
        while (::write(stopSignal_, &one, sizeof(one)) < 0 && errno == EINTR) {
        }
        stop();
    }

private:
    bool process_and_close_socket(socket_t socket) override
    {
        ConnectionStream stream(socket, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                                int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
        servedSocket = socket;
        bool served = false;
        for (size_t left = keep_alive_max_count_; left > 0 && nextRequestArrives(stream); --left) {
            bool connectionClosed = false;
            served = process_request(stream, left == 1, connectionClosed, nullptr);
            if (!served || connectionClosed)
                break;
        }
        servedSocket = -1;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return served;
    }

    // httplib keeps function-local statics (the known request methods among them) that its first
    // request fills. Its workers would fill them while racing each other, and their guard checks lie in
    // uninstrumented code where ThreadSanitizer cannot see them; one request served here, before
    // any worker exists, fills them on the thread that later starts the workers.
    void warmUp()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::runtime_error("LoopbackServer: no socket pair");
        static constexpr char request[] = "POST /warm-up?a=1 HTTP/1.1\r\nHost: localhost\r\nContent-Type: text/plain\r\n"
                                          "Content-Length: 2\r\nConnection: close\r\n\r\nok";
        if (::send(ends[0], request, sizeof(request) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(request) - 1)) {
            ConnectionStream stream(ends[1], 1000, 1000);
            bool connectionClosed = false;
            process_request(stream, true, connectionClosed, nullptr);
        }
        ::close(ends[0]);
        ::close(ends[1]);
    }

    // True when request bytes wait; false on the keep-alive time-out, a closed connection or stop.
    bool nextRequestArrives(const ConnectionStream& stream) const
    {
        if (stream.hasBufferedBytes())
            return true;
        pollfd entries[2] = {{stream.socket(), POLLIN, 0}, {stopSignal_, POLLIN, 0}};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const int ready = ::poll(entries, 2, int(std::max<std::int64_t>(left.count(), 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && entries[1].revents == 0 && (entries[0].revents & POLLIN) != 0;
        }
    }

    int stopSignal_;
};

} // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

std::string LoopbackRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

struct LoopbackServer::Impl {
    struct Route {
        std::string method;
        std::string path;
        std::optional<std::regex> pattern;
        Handler handler;
    };

    std::unique_ptr<Server> server;
    std::thread listener;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Route> routes;
    std::vector<LoopbackRequest> recorded;
    bool stopping = false;
    std::atomic<bool> compression{false};

    void dispatch(const httplib::Request& request, httplib::Response& response);
    void addRoute(Route route)
    {
        std::lock_guard lock(mutex);
        std::erase_if(routes, [&](const Route& r) {
            return r.method == route.method && r.path == route.path && r.pattern.has_value() == route.pattern.has_value();
        });
        routes.push_back(std::move(route));
    }
};

void LoopbackServer::Impl::dispatch(const httplib::Request& request, httplib::Response& response)
{
    LoopbackRequest received;
    received.method = request.method;
    received.path = request.path;
    received.target = request.target;
    received.headers.insert(request.headers.begin(), request.headers.end());
    received.params = request.params;
    received.body = request.body;
    for (const auto& [name, part] : request.files)
        received.files.emplace(name, FormPart{part.filename, part.content_type, part.content});
    received.remotePort = request.remote_port;

    Handler handler;
    {
        std::lock_guard lock(mutex);
        recorded.push_back(received);
        if (!compression) {
            // cpp-httplib compresses JSON and text replies for clients that accept it, which costs
            // far more than the exchange itself on loopback. The request object is the server's
            // own mutable one; only its view in this call is const.
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        }
        // The most recent matching registration wins.
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            if (it->method != "*" && it->method != request.method)
                continue;
            if (it->pattern ? std::regex_match(request.path, *it->pattern) : it->path == request.path) {
                handler = it->handler;
                break;
            }
        }
    }
    changed.notify_all();
    if (!handler) {
        response.status = 404;
        return;
    }
    LoopbackResponse answer;
    handler(received, answer);
    if (answer.resetConnection && servedSocket >= 0) {
        // Disconnecting a connected TCP socket aborts the connection with a reset; the descriptor
        // stays this worker's, and httplib's reply to it then fails, which ends the connection.
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        ::connect(servedSocket, &unspecified, sizeof unspecified);
        return;
    }
    if (answer.dropConnection && servedSocket >= 0) {
        // The reply that httplib then writes fails, which ends the connection on this worker.
        ::shutdown(servedSocket, SHUT_RDWR);
        return;
    }
    if (answer.truncateBody && servedSocket >= 0) {
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Cut\r\nContent-Type: " + answer.contentType +
                           "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
        head += answer.body.substr(0, answer.body.size() / 2);
        ::send(servedSocket, head.data(), head.size(), MSG_NOSIGNAL);
        ::shutdown(servedSocket, SHUT_RDWR);
        return;
    }
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        response.set_header(name, value);
    if (!answer.body.empty() || !answer.contentType.empty())
        response.set_content(answer.body, answer.contentType);
}

LoopbackServer::LoopbackServer(bool startNow) : impl_(std::make_unique<Impl>())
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
    if (impl_->server)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = false;
    }
    auto server = std::make_unique<Server>();
    // Clients keep connections open across many requests (the benchmarks send thousands).
    server->set_keep_alive_max_count(1'000'000);
    server->set_keep_alive_timeout(30);
    // Replies go out in several writes; without this, Nagle's algorithm meets the client's delayed
    // acknowledgement and every reply on a kept-alive connection waits about 40 ms.
    server->set_tcp_nodelay(true);
    auto catchAll = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->dispatch(request, response);
    };
    server->Get(".*", catchAll);
    server->Post(".*", catchAll);
    server->Put(".*", catchAll);
    server->Patch(".*", catchAll);
    server->Delete(".*", catchAll);
    server->Options(".*", catchAll);

    port_ = server->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("LoopbackServer: cannot bind 127.0.0.1");
    impl_->listener = std::thread([raw = server.get()] { raw->listen_after_bind(); });
    // stop() only takes effect once the listener runs; the socket already accepts connections.
    while (!server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->server = std::move(server);
}

void LoopbackServer::stop()
{
    if (!impl_->server)
        return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server->stopServing();
    // The listener returns once every worker has ended.
    if (impl_->listener.joinable())
        impl_->listener.join();
    impl_->server.reset();
}

bool LoopbackServer::isRunning() const
{
    return impl_->server && impl_->server->is_running();
}

QUrl LoopbackServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_));
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::handle(const std::string& method, const std::string& path, Handler handler)
{
    impl_->addRoute({method, path, std::nullopt, std::move(handler)});
}

void LoopbackServer::handleRegex(const std::string& method, const std::string& pattern, Handler handler)
{
    impl_->addRoute({method, pattern, std::regex(pattern), std::move(handler)});
}

void LoopbackServer::respond(const std::string& method, const std::string& path, int status, std::string body,
                             std::string contentType, std::vector<std::pair<std::string, std::string>> extraHeaders)
{
    Reply reply(status, std::move(body), std::move(contentType));
    reply.headers = std::move(extraHeaders);
    handle(method, path, [reply = std::move(reply)](const LoopbackRequest&, LoopbackResponse& response) {
        response.status = reply.status;
        response.headers = reply.headers;
        response.setContent(reply.body, reply.contentType);
    });
}

void LoopbackServer::respondInSequence(const std::string& method, const std::string& path, std::vector<Reply> replies)
{
    if (replies.empty())
        throw std::invalid_argument("respondInSequence needs at least one reply");
    auto script = std::make_shared<std::vector<Reply>>(std::move(replies));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    handle(method, path, [this, script, next](const LoopbackRequest&, LoopbackResponse& response) {
        const std::size_t index = std::min(next->fetch_add(1), script->size() - 1);
        const Reply& reply = (*script)[index];
        if (reply.delay.count() > 0)
            sleepFor(reply.delay);
        response.status = reply.status;
        response.headers = reply.headers;
        response.setContent(reply.body, reply.contentType);
    });
}

std::vector<LoopbackRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

std::size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

std::optional<LoopbackRequest> LoopbackServer::lastRequest() const
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->recorded.empty())
        return std::nullopt;
    return impl_->recorded.back();
}

void LoopbackServer::clearRequests()
{
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

bool LoopbackServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recorded.size() >= count; });
}

void LoopbackServer::setCompressionEnabled(bool enabled)
{
    impl_->compression = enabled;
}

bool LoopbackServer::sleepFor(std::chrono::milliseconds duration) const
{
    std::unique_lock lock(impl_->mutex);
    return !impl_->changed.wait_for(lock, duration, [&] { return impl_->stopping; });
}

} // namespace sorvel::testing
