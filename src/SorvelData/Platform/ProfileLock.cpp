#include "SorvelData/Platform/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sorvel {

ProfileLock::~ProfileLock() { unlock(); }

ProfileLock::State ProfileLock::tryLock()
{
    if (isHeld())
        return State::held;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Closed on exec: a program the app starts (the web engine's helpers, a browser) keeps no
    // share of the lock after the app ended.
    int descriptor = -1;
    do {
        descriptor = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return State::unavailable;
    int locked = -1;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(descriptor);
        return taken ? State::heldByAnother : State::unavailable;
    }
    descriptor_ = descriptor;
    return State::held;
}

void ProfileLock::unlock()
{
    // Closing the only descriptor of the open file ends its lock.
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
}

} // namespace sorvel
