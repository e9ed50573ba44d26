/*
 * Builds paths that look like files but hang, lead nowhere or never end. A watchdog thread shares
 * flags with the owner under one mutex and frees stuck readers after the cap.
 */
#include "support/PicksThatAreNoFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel::testing {

UnansweredPipe::UnansweredPipe(QString path, std::chrono::seconds cap) : path_(std::move(path))
{
    made_ = ::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0;
    if (!made_)
        return;
    watchdog_ = std::thread([this, cap] {
        std::unique_lock lock(mutex_);
        // True means the destructor set stopping_ before the cap, so no reader is released and
        // released_ stays false.
        if (stop_.wait_for(lock, cap, [this] { return stopping_; }))
            return;
        // The cap passed: let every reader that comes go, until the pipe goes.
        while (!stopping_) {
            // Unlocked during the open, so hadToRelease() and the destructor need not wait for it.
            lock.unlock();
            const bool released = releaseReader();
            lock.lock();
            released_ = released_ || released;
            stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; });
        }
    });
}

UnansweredPipe::~UnansweredPipe()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (watchdog_.joinable())
        watchdog_.join();
    // mkfifo fails on an existing path, so a file made by someone else is never unlinked here.
    if (made_) {
        releaseReader();
        ::unlink(QFile::encodeName(path_).constData());
    }
}

bool UnansweredPipe::hadToRelease() const
{
    std::lock_guard lock(mutex_);
    return released_;
}

bool UnansweredPipe::releaseReader()
{
    // Opens at once when a reader holds the other end (one waiting in its open too), else fails.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    // Opening and closing without writing gives the waiting reader end of file.
    return true;
}

PicksThatAreNoFiles::PicksThatAreNoFiles(const QString& folder, const QString& pipeName, const QString& danglingName,
                                         const QString& deviceName)
    : pipe(QDir(folder).filePath(pipeName)), dangling(QDir(folder).filePath(danglingName)),
      device(QDir(folder).filePath(deviceName))
{
    // With danglingName "a.pdf" the link points to "gone-a.pdf", which must not exist in the
    // folder.
    made_ = pipe.made() && QFile::link(QDir(folder).filePath(QStringLiteral("gone-") + danglingName), dangling) &&
            QFile::link(QStringLiteral("/dev/zero"), device);
}

} // namespace sorvel::testing
