// What the upload benchmarks share: the file they send, the development build they send it with,
// and a sink that takes uploads as fast as they come.
#pragma once

#include "SorvelDomain/Core/BuildConfig.h"

#include <QFile>
#include <QUrl>

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvel::bench {

// A file of `size` bytes in a repeating pattern, written a mebibyte at a time.
inline void writePatternedFile(const QString& path, qint64 size)
{
    QFile file(path);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block);
}

// A development build whose API and uploads hosts are both the loopback server.
inline BuildConfig loopbackDevelopmentConfig(const QUrl& baseUrl)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = baseUrl;
    config.uploadsBaseURL = baseUrl;
    return config;
}

// An HTTP/1.1 server on 127.0.0.1 that reads each request's body into one reused buffer and
// throws it away: a thread per connection, keep-alive, "100 Continue" when asked, no log. What it
// answers `reply` says from the method and path: (status, JSON body). The loopback test server
// keeps every request it gets, body and all, on threads of its own, so a large upload waits on it;
// this one is not what an upload waits on.
class SinkServer {
public:
    using Reply = std::function<std::pair<int, std::string>(const std::string& method, const std::string& path)>;

    explicit SinkServer(Reply reply) : reply_(std::move(reply))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~SinkServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (const int fd : connections_)
            ::shutdown(fd, SHUT_RDWR);
        for (std::thread& thread : threads_)
            thread.join();
    }
    SinkServer(const SinkServer&) = delete;
    SinkServer& operator=(const SinkServer&) = delete;

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void acceptAll()
    {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            std::lock_guard lock(mutex_);
            connections_.push_back(fd);
            threads_.emplace_back([this, fd] { serve(fd); });
        }
    }

    static bool sendAll(int fd, const std::string& text)
    {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }

    void serve(int fd)
    {
        std::vector<char> buffer(1 << 20);
        std::string head;
        size_t held = 0; // bytes in `buffer` not yet taken
        for (;;) {
            // The head, up to the blank line.
            size_t end = std::string::npos;
            head.clear();
            while ((end = head.find("\r\n\r\n")) == std::string::npos) {
                if (held == 0) {
                    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                    if (n <= 0) {
                        ::close(fd);
                        return;
                    }
                    held = size_t(n);
                }
                head.append(buffer.data(), held);
                held = 0;
            }
            // What came after the head belongs to the body.
            size_t extra = head.size() - (end + 4);
            std::memmove(buffer.data(), head.data() + end + 4, extra);
            head.resize(end + 2);
            const std::string method = head.substr(0, head.find(' '));
            const size_t pathStart = method.size() + 1;
            const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
            size_t contentLength = 0;
            bool expectsContinue = false;
            for (size_t line = head.find("\r\n") + 2; line < head.size();) {
                const size_t lineEnd = head.find("\r\n", line);
                std::string name = head.substr(line, head.find(':', line) - line);
                for (char& c : name)
                    c = char(std::tolower(uchar(c)));
                const size_t valueStart = head.find_first_not_of(' ', line + name.size() + 1);
                const std::string value = head.substr(valueStart, lineEnd - valueStart);
                if (name == "content-length")
                    contentLength = size_t(std::stoull(value));
                else if (name == "expect" && value == "100-continue")
                    expectsContinue = true;
                line = lineEnd + 2;
            }
            if (expectsContinue && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n"))
                break;
            // The body, read and dropped.
            size_t taken = std::min(extra, contentLength);
            held = extra - taken;
            std::memmove(buffer.data(), buffer.data() + taken, held);
            while (taken < contentLength) {
                const ssize_t n = ::recv(fd, buffer.data(), std::min(buffer.size(), contentLength - taken), 0);
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                taken += size_t(n);
            }
            const auto [status, body] = reply_(method, path);
            const std::string response = "HTTP/1.1 " + std::to_string(status) + " OK\r\nContent-Type: application/json\r\n"
                                         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            if (!sendAll(fd, response))
                break;
        }
        ::close(fd);
    }

    Reply reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ = false;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> connections_;
    std::vector<std::thread> threads_;
};

} // namespace sorvel::bench
