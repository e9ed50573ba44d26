#include "SorvelData/Uploads/UploadStagingStore.h"

#include "SorvelData/APIs/ChatImageAssetsAPI.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/ContentDigest.h"
#include "SorvelStorage/PosixFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QScopeGuard>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace sorvel {

namespace {

class StorageInfoFreeSpace final : public FreeSpaceReader {
public:
    std::optional<qint64> availableBytes(const QString& directory) const override
    {
        const QStorageInfo info(directory);
        if (!info.isValid() || !info.isReady())
            return std::nullopt;
        const qint64 free = info.bytesAvailable();
        return free < 0 ? std::nullopt : std::optional(free);
    }
};

// Closes the descriptor when the scope ends, whatever ends it.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString localPath(const QString& source)
{
    if (source.startsWith(QLatin1StringView("file:")))
        return QUrl(source).toLocalFile();
    return source;
}

// The copy keeps the picked file's name; a name that would leave the folder becomes "upload.pdf".
QString copyName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name == QLatin1StringView(".") || name == QLatin1StringView(".."))
        return QStringLiteral("upload.pdf");
    return name;
}

// Copies `length` bytes of `in` from `offset` to the start of `out`, inside the kernel where the
// file system can; returns how many there were before the end of `in`.
qint64 copyRange(int in, qint64 offset, int out, qint64 length, const QString& inPath, const QString& outPath)
{
    loff_t from = offset;
    qint64 copied = 0;
    while (copied < length) {
        const ssize_t got = ::copy_file_range(in, &from, out, nullptr, size_t(length - copied), 0);
        if (got > 0) {
            copied += got;
            continue;
        }
        if (got == 0)
            return copied;
        if (errno == EINTR)
            continue;
        const bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL;
        if (!unsupported || copied > 0)
            throw PosixError::fromErrno(QStringLiteral("copy_file_range"), outPath);
        // A file system that cannot: the bytes pass through this process, in one read.
        QByteArray bytes(qsizetype(length), Qt::Uninitialized);
        while (copied < length) {
            const ssize_t n = ::pread(in, bytes.data() + copied, size_t(length - copied), off_t(offset + copied));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw PosixError::fromErrno(QStringLiteral("read"), inPath);
            if (n == 0)
                break;
            copied += n;
        }
        posix::writeAll(out, QByteArray::fromRawData(bytes.constData(), qsizetype(copied)), outPath);
        return copied;
    }
    return copied;
}

} // namespace

UploadStagingFailure::UploadStagingFailure(UploadStagingError kind)
    : Error(QStringLiteral("Upload staging failed: ") + toRaw(kind)), kind_(kind)
{
}

std::shared_ptr<const FreeSpaceReader> FreeSpaceReader::system()
{
    static const auto reader = std::make_shared<const StorageInfoFreeSpace>();
    return reader;
}

UploadStagingStore::UploadStagingStore(std::shared_ptr<DurableUploadJournal> journal, qint64 chunkBytes,
                                       std::shared_ptr<const FreeSpaceReader> freeSpace)
    : journal_(std::move(journal)), chunkBytes_(std::max<qint64>(chunkBytes, 1)), freeSpace_(std::move(freeSpace))
{
}

void UploadStagingStore::ensureCapacity(qint64 bytes, const QString& directory) const
{
    if (bytes <= 0)
        return;
    const std::optional<qint64> available = freeSpace_->availableBytes(directory);
    if (!available)
        return;
    if (bytes >= *available - DurableUploadGeometry::stagingWindow)
        throw UploadStagingFailure(UploadStagingError::insufficientStorage);
}

StagedUploadSource UploadStagingStore::stage(const QString& source, const QString& userId, const QUuid& uploadId) const
{
    const QString sourcePath = localPath(source);
    const QString directory = journal_->sourceURL(userId, uploadId);
    DurableUploadJournal::ensureDirectory(directory);
    const QString destination = directory + QLatin1Char('/') + copyName(sourcePath);

    const QFileInfo info(sourcePath);
    ensureCapacity(info.exists() ? info.size() : 0, directory);

    Sha256Stream hash;
    qint64 total = 0;
    try {
        // The record says "staged" once this returns; the copy must outlive a power cut as long.
        total = AtomicFileWriter(destination).copyIn(sourcePath, {.digest = &hash, .chunkBytes = chunkBytes_});
    } catch (const UnreadableCopySource&) {
        throw UploadStagingFailure(UploadStagingError::sourceUnreadable);
    } catch (const PosixError& error) {
        if (error.code() == ENOSPC || error.code() == EDQUOT)
            throw UploadStagingFailure(UploadStagingError::insufficientStorage);
        throw;
    }
    if (total == 0)
        throw UploadStagingFailure(UploadStagingError::sourceUnreadable);
    return {destination, total, sha256HexDigest(hash.result()).join(QString())};
}

QString UploadStagingStore::stagePart(qint64 index, const DurableUploadRecord& record) const
{
    const QString partPath = journal_->partURL(record, index);
    const qint64 length = record.partLength(index);
    // Parts are cut again whenever the part size changes (the journal deletes them then), so a file
    // of the right length is this part.
    const QFileInfo existing(partPath);
    if (existing.isFile() && existing.size() == length)
        return partPath;
    const QString directory = QFileInfo(partPath).path();
    DurableUploadJournal::ensureDirectory(directory);

    const QString copy = journal_->stagedFileURL(record);
    Descriptor in{::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throw UploadStagingFailure(UploadStagingError::sourceUnreadable);
    // Cut beside the part file and moved over it whole, synced, so a part file of the right length
    // is always a whole part. A cut that a kill interrupted goes before the next cut of that part
    // (a fresh file, so it has our mode), or with the folder.
    const QString cut = directory + QStringLiteral("/.") + QFileInfo(partPath).fileName() + QStringLiteral(".cut");
    const QByteArray nativeCut = QFile::encodeName(cut);
    ::unlink(nativeCut.constData());
    Descriptor out{::open(nativeCut.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode)};
    if (out.fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), cut);
    bool moved = false;
    const auto removeCut = qScopeGuard([&] {
        if (!moved)
            ::unlink(nativeCut.constData());
    });
    const qint64 copied = copyRange(in.fd, index * record.partSize, out.fd, length, copy, cut);
    if (copied == 0 || copied != length)
        throw UploadStagingFailure(UploadStagingError::sourceChanged);
    if (::close(std::exchange(out.fd, -1)) != 0)
        throw PosixError::fromErrno(QStringLiteral("close"), cut);
    AtomicFileWriter(partPath).moveIn(cut);
    moved = true;
    return partPath;
}

QList<qint64> UploadStagingStore::partBatch(const QList<qint64>& candidates, const DurableUploadRecord& record) const
{
    QList<qint64> batch;
    qint64 budget = DurableUploadGeometry::stagingWindow;
    for (qint64 index : candidates) {
        const qint64 length = record.partLength(index);
        if (!batch.isEmpty() && length > budget)
            break;
        batch.append(index);
        budget -= length;
    }
    return batch;
}

bool UploadStagingStore::sourceExists(const DurableUploadRecord& record) const
{
    const QFileInfo info(journal_->stagedFileURL(record));
    return info.exists() && !info.isDir();
}

} // namespace sorvel
