#include "SorvelStorage/AtomicFileWriter.h"

#include "SorvelStorage/ContentDigest.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sorvel {

namespace {

constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::size_t uuidLength = 36;

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in hex digits, as QUuid writes it.
bool isUuidText(std::string_view text)
{
    if (text.size() != uuidLength)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// "." + file name + "." + uuid + ".tmp"; any file name when `fileName` is empty.
bool isTemporaryOf(std::string_view name, std::string_view fileName)
{
    const std::size_t fixed = 1 + 1 + uuidLength + temporarySuffix.size();
    if (name.size() < fixed + (fileName.empty() ? 1 : fileName.size()) || name.front() != '.' || !name.ends_with(temporarySuffix))
        return false;
    const std::string_view middle = name.substr(1, name.size() - 1 - temporarySuffix.size()); // <file name>.<uuid>
    if (!isUuidText(middle.substr(middle.size() - uuidLength)) || middle[middle.size() - uuidLength - 1] != '.')
        return false;
    return fileName.empty() || middle.substr(0, middle.size() - uuidLength - 1) == fileName;
}

qint64 readSome(int fd, char* into, qint64 count, const QString& path)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, size_t(count));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw UnreadableCopySource(PosixError::knownCodeOrEIO(errno), QStringLiteral("read"), path);
    }
}

constexpr qint64 overlappedChunkBytes = 65'536;

// Hands the bytes just written at `offset` to the disk without waiting for them, so a copy that is
// flushed at its end finds most of its bytes already there instead of writing them all at once
// then. Only a hint: a file system that cannot is flushed as before.
void startWriteback(int fd, qint64 offset, qint64 count)
{
    ::sync_file_range(fd, off_t(offset), off_t(count), SYNC_FILE_RANGE_WRITE);
}

// Writes the copy on a thread of its own while the caller hashes the same bytes: hashing is most of
// a hashed copy's time, so the writes add next to nothing. One chunk at a time; the caller keeps
// the chunk's bytes untouched until `wait` returns.
class ChunkWriter {
public:
    ChunkWriter(int fd, QString path, bool writeback)
        : fd_(fd), path_(std::move(path)), writeback_(writeback), thread_([this] { run(); })
    {
    }
    ~ChunkWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    void write(QByteArrayView bytes)
    {
        {
            std::lock_guard lock(mutex_);
            pending_ = bytes;
        }
        changed_.notify_all();
    }
    // Waits for the chunk handed over last; throws what writing it threw.
    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || pending_; });
            if (stopping_)
                return;
            const QByteArrayView bytes = *pending_;
            lock.unlock();
            std::exception_ptr error;
            try {
                posix::writeAll(fd_, QByteArray::fromRawData(bytes.data(), bytes.size()), path_);
                if (writeback_)
                    startWriteback(fd_, written_, bytes.size());
                written_ += bytes.size();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            error_ = std::move(error);
            pending_.reset();
            changed_.notify_all();
        }
    }

    const int fd_;
    const QString path_;
    const bool writeback_;
    qint64 written_ = 0; // the writing thread's
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<QByteArrayView> pending_;
    std::exception_ptr error_;
    bool stopping_ = false;
    // Last: it starts once everything it reads is in place.
    std::thread thread_;
};

// Copies what is left of `in` into `out`, handing each piece to the digest; returns the byte count.
// `writeback`: the copy is flushed once written, so its bytes go to the disk as they are written.
qint64 copyAll(int in, const QString& source, int out, const QString& target, const AtomicFileCopyOptions& options,
               bool writeback)
{
    QByteArray chunk(qsizetype(std::max<qint64>(1, options.chunkBytes)), Qt::Uninitialized);
    qint64 total = 0;
    // Small chunks hash faster than a hand-over to another thread takes.
    std::optional<ChunkWriter> writer;
    if (options.digest && options.chunkBytes >= overlappedChunkBytes)
        writer.emplace(out, target, writeback);
    for (;;) {
        const qint64 got = readSome(in, chunk.data(), chunk.size(), source);
        if (got == 0)
            break;
        const QByteArrayView piece(chunk.constData(), qsizetype(got));
        if (writer) {
            writer->write(piece);
        } else {
            posix::writeAll(out, QByteArray::fromRawData(piece.data(), piece.size()), target);
            if (writeback)
                startWriteback(out, total, got);
        }
        if (options.digest)
            options.digest->addData(piece);
        if (writer)
            writer->wait();
        total += got;
    }
    return total;
}

} // namespace

AtomicFileWriter::AtomicFileWriter(QString filePath, Options options)
    : filePath_(std::move(filePath)), options_(std::move(options))
{
}

void AtomicFileWriter::removeStaleTemporaries(const QString& directory, const QString& fileName)
{
    DIR* folder = ::opendir(QFile::encodeName(directory).constData());
    if (!folder)
        return;
    const QByteArray ownName = QFile::encodeName(fileName);
    const std::string_view own(ownName.constData(), std::size_t(ownName.size()));
    while (const dirent* entry = ::readdir(folder)) {
        if (isTemporaryOf(entry->d_name, own))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

void AtomicFileWriter::write(const QByteArray& bytes) const
{
    replace([&](int fd, const QString& temporary) { posix::writeAll(fd, bytes, temporary); });
}

void AtomicFileWriter::moveIn(const QString& source) const
{
    const QByteArray nativeSource = QFile::encodeName(source);
    if (options_.durability == Durability::synced) {
        const int fd = ::open(nativeSource.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw PosixError::fromErrno(QStringLiteral("open"), source);
        const int rc = ::fsync(fd);
        const int savedErrno = errno;
        ::close(fd);
        if (rc != 0) {
            errno = savedErrno;
            throw PosixError::fromErrno(QStringLiteral("fsync"), source);
        }
    }
    const QString directory = QFileInfo(filePath_).path();
    posix::makeDirectories(directory, options_.durability);
    if (options_.sweepTemporaries)
        removeStaleTemporaries(directory, QFileInfo(filePath_).fileName());
    if (::rename(nativeSource.constData(), QFile::encodeName(filePath_).constData()) == 0) {
        if (options_.durability == Durability::synced)
            posix::syncDirectory(directory);
        return;
    }
    if (errno != EXDEV)
        throw PosixError::fromErrno(QStringLiteral("rename"), filePath_);
    // Another file system: the bytes are copied beside the file first.
    copyIn(source);
    posix::removeFile(source);
}

qint64 AtomicFileWriter::copyIn(const QString& source, const AtomicFileCopyOptions& options) const
{
    // Not waiting for a writer: a named pipe opens at once and is refused by its type, as a device
    // is (/dev/zero would be copied until the disk is full).
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0)
        throw UnreadableCopySource(PosixError::knownCodeOrEIO(errno), QStringLiteral("open"), source);
    const auto closeIn = qScopeGuard([&] { ::close(in); });
    struct stat status {};
    if (::fstat(in, &status) != 0)
        throw UnreadableCopySource(PosixError::knownCodeOrEIO(errno), QStringLiteral("fstat"), source);
    if (!S_ISREG(status.st_mode))
        throw UnreadableCopySource(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, QStringLiteral("open"), source);
    if (const int flags = ::fcntl(in, F_GETFL); flags >= 0)
        ::fcntl(in, F_SETFL, flags & ~O_NONBLOCK);
    qint64 total = 0;
    const bool flushed = options_.durability == Durability::synced || options_.durability == Durability::contentSynced;
    replace([&](int fd, const QString& temporary) { total = copyAll(in, source, fd, temporary, options, flushed); });
    return total;
}

void AtomicFileWriter::replace(const std::function<void(int fd, const QString& temporary)>& fill) const
{
    const bool synced = options_.durability == Durability::synced;
    const bool contentSynced = synced || options_.durability == Durability::contentSynced;
    const QFileInfo info(filePath_);
    const QString directory = info.path();
    const QString fileName = info.fileName();
    const Durability folders = contentSynced ? Durability::synced : options_.durability;
    // Only a writer killed between creating its temporary file and the rename leaves one behind.
    // A sweep reads the folder, so it is made first; without one, the folder is made only when the
    // temporary file cannot be created for want of it (most writes go to a folder that exists).
    if (options_.sweepTemporaries) {
        posix::makeDirectories(directory, folders);
        removeStaleTemporaries(directory, fileName);
    }

    const QString temporary = directory + QStringLiteral("/.") + fileName + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1String(temporarySuffix);
    const QByteArray nativeTemporary = QFile::encodeName(temporary);
    auto create = [&] { return ::open(nativeTemporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, posix::privateFileMode); };
    int fd = create();
    if (fd < 0 && !options_.sweepTemporaries && (errno == ENOENT || errno == ENOTDIR)) {
        posix::makeDirectories(directory, folders);
        fd = create();
    }
    if (fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), temporary);
    bool renamed = false;
    // On every way out the handle is closed (a failed close of a flushed file loses nothing) and
    // the temporary file is gone.
    const auto cleanUp = qScopeGuard([&] {
        ::close(fd);
        if (!renamed)
            ::unlink(nativeTemporary.constData());
    });
    fill(fd, temporary);
    if (contentSynced && ::fsync(fd) != 0)
        throw PosixError::fromErrno(QStringLiteral("fsync"), temporary);
    if (options_.checkpoint)
        options_.checkpoint(FailurePoint::afterTemporaryFileSync);
    // The commit point: afterwards the file holds the new content.
    posix::renameFile(temporary, filePath_);
    renamed = true;
    if (options_.checkpoint)
        options_.checkpoint(FailurePoint::afterRename);
    // Makes the rename itself durable.
    if (synced)
        posix::syncDirectory(directory);
}

} // namespace sorvel
