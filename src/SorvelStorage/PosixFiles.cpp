#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel {

PosixError::PosixError(int code, const QString& operation, const QString& path)
    : Error(QStringLiteral("%1 failed for %2: %3 (errno %4)")
                .arg(operation, path, QString::fromLocal8Bit(std::strerror(code)))
                .arg(code)),
      code_(code)
{
}

int PosixError::knownCodeOrEIO(int errnoValue)
{
    // Linux numbers its error codes densely from 1 (EPERM) to EHWPOISON; anything else has no name.
    if (errnoValue >= 1 && errnoValue <= EHWPOISON)
        return errnoValue;
    return EIO;
}

PosixError PosixError::fromErrno(const QString& operation, const QString& path)
{
    return PosixError(knownCodeOrEIO(errno), operation, path);
}

namespace posix {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

} // namespace

void writeAll(int fd, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PosixError::fromErrno(QStringLiteral("write"), path);
        }
        data += n;
        left -= n;
    }
}

void makeDirectories(const QString& path, Durability durability)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return;
    struct stat st {};
    if (::stat(native(clean).constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return;
        throw PosixError(ENOTDIR, QStringLiteral("mkdir"), clean);
    }
    const QString parent = QFileInfo(clean).path();
    if (!parent.isEmpty() && parent != clean)
        makeDirectories(parent, durability);
    if (::mkdir(native(clean).constData(), privateDirectoryMode) != 0) {
        if (errno == EEXIST)
            return;
        throw PosixError::fromErrno(QStringLiteral("mkdir"), clean);
    }
    // The new entry lives in the parent: until the parent is flushed, a power cut can take the
    // folder and everything later written into it.
    if (durability == Durability::synced)
        syncDirectory(parent.isEmpty() ? QStringLiteral(".") : parent);
}

void syncDirectory(const QString& path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open directory"), path);
    const int rc = ::fsync(fd);
    const int savedErrno = errno;
    ::close(fd);
    if (rc != 0) {
        errno = savedErrno;
        throw PosixError::fromErrno(QStringLiteral("fsync directory"), path);
    }
}

void renameFile(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw PosixError::fromErrno(QStringLiteral("rename"), to);
}

namespace {

// Reads what is left of `fd` and closes it. `shortReadEnds`: a read that fills less than the room
// it was given is the end, as for a regular file.
std::optional<QByteArray> readToEnd(int fd, qsizetype capacity, bool shortReadEnds)
{
    QByteArray bytes(capacity, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(size * 2);
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        size += got;
        if (got == 0 || (shortReadEnds && size < bytes.size()))
            break;
    }
    ::close(fd);
    bytes.truncate(size);
    return bytes;
}

} // namespace

std::optional<QByteArray> readFile(const QString& path)
{
    // Straight from the file: journals read a record at every update, and QFile's checks around
    // the read cost three more calls than the read.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return readToEnd(fd, 4096, false);
}

std::optional<QByteArray> readRegularFile(const QString& path, qsizetype expectedSize)
{
    const QByteArray name = native(path);
    int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOATIME);
    // Only the file's owner may keep its access time.
    if (fd < 0 && errno == EPERM)
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // One byte of room beyond the guess: a file of exactly that size then ends in one read.
    return readToEnd(fd, std::max<qsizetype>(expectedSize + 1, 4096), true);
}

void removeFile(const QString& path)
{
    ::unlink(native(path).constData());
}

} // namespace posix
} // namespace sorvel
