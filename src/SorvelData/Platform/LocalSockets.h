#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace sorvel {

// The program's own sockets on this machine (a Unix socket for the single running app, a loopback
// TCP port for a browser's redirect), on the system's calls: the first window then starts without
// Qt Network. Every descriptor is non-blocking and closed on exec; waits poll it.
class LocalSocket {
public:
    LocalSocket() = default;
    explicit LocalSocket(int descriptor) : descriptor_(descriptor) {}
    ~LocalSocket();
    LocalSocket(LocalSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    LocalSocket& operator=(LocalSocket&& other) noexcept;
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    bool isValid() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    void close();

    // Listens at `path`, readable and writable by this user only, replacing a socket nobody listens
    // on (left by an app that ended without closing it). In a folder only this user may enter it is
    // made in place; elsewhere it is made in a private folder and moved over the path, so it is
    // never open to others. Invalid when it cannot be made or a listener still answers there.
    static LocalSocket listenAt(const QString& path);
    // Listens on 127.0.0.1 at a port the system picks; `port` gets it. Invalid when it cannot.
    static LocalSocket listenOnLoopback(quint16* port);
    // Connects to the socket at `path` within `timeout`; invalid when nobody listens there or the
    // listener is another user's.
    static LocalSocket connectTo(const QString& path, std::chrono::milliseconds timeout);

    // The next waiting connection of a listening socket; invalid when none waits.
    LocalSocket accept() const;
    // Waits until a connection or bytes can be read, or the peer closed; false on timeout.
    bool waitForReadable(std::chrono::milliseconds timeout) const;
    // What can be read now, at most `limit` bytes; empty when nothing waits, nothing when the peer
    // closed or the read failed.
    std::optional<QByteArray> readAvailable(qsizetype limit) const;
    // Writes all of `bytes` within `timeout`; false when they could not all be written.
    bool writeAll(const QByteArray& bytes, std::chrono::milliseconds timeout) const;

private:
    int descriptor_ = -1;
};

} // namespace sorvel
