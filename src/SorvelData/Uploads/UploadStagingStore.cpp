#include "SorvelData/Uploads/UploadStagingStore.h"

#include "SorvelData/APIs/ChatImageAssetsAPI.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/PosixFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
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

qint64 readSome(int fd, char* into, qint64 count, const QString& path)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, size_t(count));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw PosixError::fromErrno(QStringLiteral("read"), path);
    }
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

    Descriptor in{::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throw UploadStagingFailure(UploadStagingError::sourceUnreadable);
    Descriptor out{::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          posix::privateFileMode)};
    if (out.fd < 0)
        throw UploadStagingFailure(UploadStagingError::insufficientStorage);

    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(qsizetype(chunkBytes_), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 got = readSome(in.fd, chunk.data(), chunkBytes_, sourcePath);
        if (got == 0)
            break;
        const QByteArray piece = QByteArray::fromRawData(chunk.constData(), qsizetype(got));
        posix::writeAll(out.fd, piece, destination);
        hash.addData(piece);
        total += got;
    }
    // The record says "staged" once this returns; the copy must outlive a power cut as long.
    if (::fsync(out.fd) != 0)
        throw PosixError::fromErrno(QStringLiteral("fsync"), destination);
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0)
        throw PosixError::fromErrno(QStringLiteral("close"), destination);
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
    DurableUploadJournal::ensureDirectory(QFileInfo(partPath).path());

    const QString copy = journal_->stagedFileURL(record);
    Descriptor in{::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throw UploadStagingFailure(UploadStagingError::sourceUnreadable);
    if (::lseek(in.fd, off_t(index * record.partSize), SEEK_SET) < 0)
        throw PosixError::fromErrno(QStringLiteral("lseek"), copy);
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < length) {
        const qint64 got = readSome(in.fd, bytes.data() + filled, length - filled, copy);
        if (got == 0)
            break;
        filled += got;
    }
    if (filled == 0 || filled != length)
        throw UploadStagingFailure(UploadStagingError::sourceChanged);
    AtomicFileWriter(partPath).write(bytes);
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
