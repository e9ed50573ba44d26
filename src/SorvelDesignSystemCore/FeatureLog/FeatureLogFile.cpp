/*
 * Works on the log by path and opens it afresh on each call, keeping no state in memory. append
 * writes one line and caps the size; claimForUser compares a hash of the user id with the marker
 * beside the log and empties the log when they differ. A claim has to come before the new user's
 * first line, or it drops that line too.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLogFile.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel::FeatureLogFile {

namespace {

constexpr mode_t ownerOnly = S_IRUSR | S_IWUSR;

// Never follows a link and never waits on a pipe: the cache folder is not trusted to hold only
// the files this log made.
int openForWriting(const QString& path, int extraFlags)
{
    // O_NOFOLLOW makes open fail with ELOOP when the path itself is a link, which claimForUser
    // tests for.
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | extraFlags, ownerOnly);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void writeAll(int fd, const QByteArray& bytes)
{
    // One write may take only part of the bytes: after 40 of 100, the next starts at offset 40
    // with 60 left.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

QString ownerPath(const QString& path)
{
    // "featurelog.txt" gets the marker "featurelog.owner" in the same folder.
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".owner"));
}

void ensureFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

} // namespace

void append(const QString& path, const QByteArray& line)
{
    ensureFolder(path);
    const int fd = openForWriting(path, O_APPEND | O_CREAT);
    if (fd < 0)
        return;
    struct stat info {};
    // Asks the open descriptor, not the path, so the file checked is the file written.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if ((info.st_mode & 0777) != ownerOnly)
            ::fchmod(fd, ownerOnly); // a file left by an older build
        // The size is tested before the line is added, so a file of exactly 4,000,000 bytes still
        // takes one more.
        if (info.st_size > FeatureLog::maximumFileSize)
            (void)::ftruncate(fd, 0);
        writeAll(fd, line);
    }
    ::close(fd);
}

void claimForUser(const QString& path, const QString& userId)
{
    const QByteArray owner = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString marker = ownerPath(path);
    QFile recorded(marker);
    if (recorded.open(QIODevice::ReadOnly) && recorded.readAll() == owner)
        return;
    recorded.close();

    ensureFolder(path);
    // The log is emptied before the new owner is recorded: if the process stops in between, the
    // old marker remains and this user's next claim empties the log again. Without O_CREAT a
    // missing log stays missing.
    const int log = openForWriting(path, O_TRUNC);
    if (log >= 0)
        ::close(log);
    else if (errno == ELOOP)
        ::unlink(QFile::encodeName(path).constData()); // drop a planted link, never its target

    const int fd = openForWriting(marker, O_CREAT | O_TRUNC);
    if (fd < 0)
        return;
    writeAll(fd, owner);
    ::close(fd);
}

} // namespace sorvel::FeatureLogFile
