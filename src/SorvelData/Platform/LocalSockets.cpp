#include "SorvelData/Platform/LocalSockets.h"

#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sorvel {

namespace {

constexpr int socketFlags = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;

std::optional<sockaddr_un> unixAddress(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return address;
}

// Waits for `events` on the descriptor; false on timeout or failure. A signal does not end the wait.
bool waitFor(int descriptor, short events, std::chrono::milliseconds timeout)
{
    pollfd polled{descriptor, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&polled, 1, int(std::max<qint64>(0, timeout.count())));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Binds the socket at `address`, limits it to its user and listens.
bool bindForUser(int descriptor, const sockaddr_un& address)
{
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
           ::chmod(address.sun_path, S_IRUSR | S_IWUSR) == 0 && ::listen(descriptor, 16) == 0;
}

// Something listens at `address`: a connection is taken or waits for a full queue. A socket file
// nobody listens on refuses it.
bool answersAt(const sockaddr_un& address)
{
    const int probe = ::socket(AF_UNIX, socketFlags, 0);
    if (probe < 0)
        return true; // unknown: what is there is left alone
    const bool answers = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                         (errno != ECONNREFUSED && errno != ENOENT);
    ::close(probe);
    return answers;
}

} // namespace

LocalSocket::~LocalSocket() { close(); }

LocalSocket& LocalSocket::operator=(LocalSocket&& other) noexcept
{
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

void LocalSocket::close()
{
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
}

LocalSocket LocalSocket::listenAt(const QString& path)
{
    const auto target = unixAddress(path);
    if (!target)
        return {};
    const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat folderStatus {};
    if (::stat(parent.constData(), &folderStatus) == 0 && folderStatus.st_uid == ::geteuid() &&
        (folderStatus.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        // Nobody else can reach the path (the user's runtime folder): a stale socket is unlinked
        // and the new one bound in its place, without the cost of a folder made and removed.
        LocalSocket socket(::socket(AF_UNIX, socketFlags, 0));
        if (!socket.isValid())
            return {};
        if (bindForUser(socket.descriptor_, *target))
            return socket;
        if (errno != EADDRINUSE || answersAt(*target) || ::unlink(target->sun_path) != 0 ||
            !bindForUser(socket.descriptor_, *target))
            return {};
        return socket;
    }
    if (answersAt(*target))
        return {};
    // Made in a private folder beside the path, limited to this user, then moved over the path: the
    // rename replaces a stale socket and nobody can connect before the rights are set.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.sorvel-socket-XXXXXX"));
    if (!::mkdtemp(folder.data()))
        return {};
    const QByteArray staged = folder + "/socket";
    LocalSocket socket(::socket(AF_UNIX, socketFlags, 0));
    bool listening = false;
    if (const auto address = unixAddress(QFile::decodeName(staged)); address && socket.isValid())
        listening = bindForUser(socket.descriptor_, *address) && ::rename(staged.constData(), target->sun_path) == 0;
    ::unlink(staged.constData());
    ::rmdir(folder.constData());
    return listening ? std::move(socket) : LocalSocket();
}

LocalSocket LocalSocket::listenOnLoopback(quint16* port)
{
    LocalSocket socket(::socket(AF_INET, socketFlags, 0));
    if (!socket.isValid())
        return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(socket.descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket.descriptor_, 16) != 0 ||
        ::getsockname(socket.descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    if (port)
        *port = ntohs(address.sin_port);
    return socket;
}

LocalSocket LocalSocket::connectTo(const QString& path, std::chrono::milliseconds timeout)
{
    const auto address = unixAddress(path);
    if (!address)
        return {};
    LocalSocket socket(::socket(AF_UNIX, socketFlags, 0));
    if (!socket.isValid())
        return {};
    if (::connect(socket.descriptor_, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        // A listener whose queue is full lets the connection finish later.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return {};
        int error = 0;
        socklen_t length = sizeof(error);
        if (!waitFor(socket.descriptor_, POLLOUT, timeout) ||
            ::getsockopt(socket.descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return {};
    }
    // In a shared folder another user may have put a socket at the path first: what is sent here
    // (links that can carry a sign-in's code) goes only to a listener of this user.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket.descriptor_, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid())
        return {};
    return socket;
}

LocalSocket LocalSocket::accept() const
{
    int accepted = -1;
    do {
        accepted = ::accept4(descriptor_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (accepted < 0 && errno == EINTR);
    return LocalSocket(accepted);
}

bool LocalSocket::waitForReadable(std::chrono::milliseconds timeout) const { return waitFor(descriptor_, POLLIN, timeout); }

std::optional<QByteArray> LocalSocket::readAvailable(qsizetype limit) const
{
    QByteArray bytes(std::max<qsizetype>(1, limit), Qt::Uninitialized);
    ssize_t count = 0;
    do {
        count = ::recv(descriptor_, bytes.data(), size_t(bytes.size()), 0);
    } while (count < 0 && errno == EINTR);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return QByteArray();
    if (count <= 0)
        return std::nullopt;
    bytes.truncate(count);
    return bytes;
}

bool LocalSocket::writeAll(const QByteArray& bytes, std::chrono::milliseconds timeout) const
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // No SIGPIPE when the peer went: the write fails instead.
        const ssize_t count = ::send(descriptor_, bytes.constData() + written, size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (count > 0) {
            written += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(descriptor_, POLLOUT, timeout))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace sorvel
