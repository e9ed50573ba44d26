#include "SorvelData/Platform/ProfileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel {

ProfileLock::~ProfileLock() { unlock(); }

namespace {

// The lock file at `path`, opened and locked here; -1 when it cannot be made, or another holds it
// (`taken`).
int lockedFile(const QString& path, bool* taken)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Closed on exec: a program the app starts (the web engine's helpers, a browser) keeps no
    // share of the lock after the app ended.
    int descriptor = -1;
    do {
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    int locked = -1;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        *taken = errno == EWOULDBLOCK;
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

ProfileLock::State ProfileLock::tryLock()
{
    if (isHeld())
        return State::held;
    bool taken = false;
    const int descriptor = lockedFile(path_, &taken);
    if (descriptor < 0)
        return taken ? State::heldByAnother : State::unavailable;
    descriptor_ = descriptor;
    return State::held;
}

bool ProfileLock::keepAtPath()
{
    if (!isHeld())
        return false;
    struct stat held {};
    struct stat atPath {};
    if (::fstat(descriptor_, &held) == 0 && ::stat(QFile::encodeName(path_).constData(), &atPath) == 0
        && held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino)
        return true;
    bool taken = false;
    const int descriptor = lockedFile(path_, &taken);
    if (descriptor < 0)
        return false;
    ::close(std::exchange(descriptor_, descriptor));
    return note_.isEmpty() || writeNote(note_);
}

bool ProfileLock::writeNote(const QByteArray& note)
{
    if (!isHeld())
        return false;
    note_ = note;
    if (::ftruncate(descriptor_, 0) != 0)
        return false;
    qsizetype written = 0;
    while (written < note.size()) {
        const ssize_t step = ::pwrite(descriptor_, note.constData() + written, size_t(note.size() - written), off_t(written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

QByteArray ProfileLock::noteAt(const QString& path)
{
    QFile file(path);
    // A note is a path: anything longer is no note of ours.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

void ProfileLock::unlock()
{
    // Closing the only descriptor of the open file ends its lock.
    note_.clear();
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
}

} // namespace sorvel
