#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QFileInfo>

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

std::optional<QByteArray> readFile(const QString& path)
{
    // Straight from the file: journals read a record at every update, and QFile's checks around
    // the read cost three more calls than the read.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes(4096, Qt::Uninitialized);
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
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    bytes.truncate(size);
    return bytes;
}

void removeFile(const QString& path)
{
    ::unlink(native(path).constData());
}

} // namespace posix
} // namespace sorvel
