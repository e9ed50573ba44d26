#include "SorvelData/Stores/AtomicMutationJournalFile.h"

#include "SorvelData/Stores/PosixFiles.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sorvel {

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Closing never raises; a failed close of a file already fsynced loses nothing.
void closeQuietly(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

QString AtomicJournalFileCore::bundleIdentifier()
{
    const QString domain = QCoreApplication::organizationDomain();
    return domain.isEmpty() ? fallbackBundleIdentifier : domain;
}

QString AtomicJournalFileCore::defaultApplicationSupport()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return locations.isEmpty() ? QDir::tempPath() : locations.first();
}

AtomicJournalFileCore::AtomicJournalFileCore(const QString& name, const QString& uid, const std::optional<QString>& filePath,
                                             std::optional<FailurePoint> injectedFailurePoint, const QString& applicationSupport)
    : injectedFailurePoint_(injectedFailurePoint)
{
    if (filePath) {
        url_ = *filePath;
        return;
    }
    const QString root = applicationSupport.isEmpty() ? defaultApplicationSupport() : applicationSupport;
    const QString user = uid.isEmpty() ? QStringLiteral("anonymous") : uid;
    // Both outside texts become one path component each; the name is the owner's own constant. The
    // user's part leaves room in a file name's 255 bytes for the name, "-" and ".json", and for the
    // temporary written beside the journal ("." + its name + "." + a UUID + ".tmp").
    constexpr qsizetype temporaryExtra = 1 + 1 + 36 + 4;
    const qsizetype userRoom = 255 - name.toUtf8().size() - qsizetype(sizeof("-.json") - 1) - temporaryExtra;
    url_ = root + QLatin1Char('/') + text::safePathComponent(bundleIdentifier()) + QStringLiteral("/DurableMutations/") + name
        + QLatin1Char('-') + text::safePathComponent(user, userRoom) + QStringLiteral(".json");
}

QString AtomicJournalFileCore::base64URLComponent(const QString& text)
{
    return QString::fromLatin1(text::base64UrlEncode(text.toUtf8()));
}

void AtomicJournalFileCore::removeFile(const QString& path)
{
    posix::removeFile(path);
}

void AtomicJournalFileCore::throwIfInjectedFailure(FailurePoint point) const
{
    if (injectedFailurePoint_ && *injectedFailurePoint_ == point)
        throw DurableMutationJournalError::unavailable(QStringLiteral("Injected atomic journal write failure at %1.").arg(toRaw(point)));
}

void AtomicJournalFileCore::renameFile(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        throw PosixError::fromErrno(QStringLiteral("rename"), to);
}

void AtomicJournalFileCore::syncDirectory(const QString& directory)
{
    posix::syncDirectory(directory);
}

void AtomicJournalFileCore::writeBytes(const QByteArray& bytes) const
{
    const QFileInfo info(url_);
    const QString directory = info.path();
    posix::makeDirectories(directory);

    const QString temporary = directory + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");

    // Write the new journal to the temporary file through one handle, then flush it to disk.
    int fd = ::open(native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode);
    if (fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), temporary);
    try {
        posix::writeAll(fd, bytes, temporary);
        if (::fsync(fd) != 0)
            throw PosixError::fromErrno(QStringLiteral("fsync"), temporary);
        throwIfInjectedFailure(FailurePoint::afterTemporaryFileSync);
        // The commit point: afterwards the journal holds the new content.
        renameFile(temporary, url_);
    } catch (...) {
        closeQuietly(fd);
        removeFile(temporary);
        throw;
    }
    try {
        throwIfInjectedFailure(FailurePoint::afterRename);
    } catch (...) {
        closeQuietly(fd);
        removeFile(temporary);
        throw;
    }
    std::exception_ptr syncFailure;
    try {
        syncDirectory(directory);
    } catch (...) {
        syncFailure = std::current_exception();
    }
    closeQuietly(fd);
    removeFile(temporary);
    if (syncFailure)
        std::rethrow_exception(syncFailure);
}

} // namespace sorvel
