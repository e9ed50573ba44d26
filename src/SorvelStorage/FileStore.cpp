/*
 * Implements whole-file storage twice: on disk, through AtomicFileWriter and the posix helpers,
 * and in a map guarded by a mutex. The naming helpers need only `exists`, so they work with either
 * store. Both stores throw PosixError for a rename whose source is missing.
 */
#include "SorvelStorage/FileStore.h"

#include "SorvelDomain/Foundation/BestEffort.h"

#include <QFileInfo>

#include <cerrno>

namespace sorvel {

namespace {

class DiskFileStore final : public FileStore {
public:
    std::optional<QByteArray> read(const QString& path) const override { return posix::readFile(path); }

    bool exists(const QString& path) const override
    {
        const QFileInfo info(path);
        // `exists` follows links and is false for a dangling one; the second test makes such a
        // name count as taken.
        return info.exists() || info.isSymLink();
    }

    void write(const QString& path, const QByteArray& bytes, const AtomicFileWriterOptions& options) const override
    {
        AtomicFileWriter(path, options).write(bytes);
    }

    void rename(const QString& from, const QString& to) const override
    {
        posix::renameFile(from, to);
        bestEffort("storage.rename.sync", [&] { posix::syncDirectory(QFileInfo(to).path()); });
    }
};

} // namespace

QString firstFreeName(const FileStore& files, const QString& stem)
{
    // With "a" and "a-2" taken, the result is "a-3". Nothing reserves the name, so it is free only
    // as of the check.
    QString name = stem;
    for (int n = 2; files.exists(name); ++n)
        name = stem + QLatin1Char('-') + QString::number(n);
    return name;
}

QString unreadableCopyName(const FileStore& files, const QString& path, const QDateTime& now)
{
    return firstFreeName(files, path + QStringLiteral(".unreadable-")
                                    + now.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'")));
}

std::shared_ptr<FileStore> FileStore::disk()
{
    static const std::shared_ptr<FileStore> store = std::make_shared<DiskFileStore>();
    return store;
}

std::optional<QByteArray> MemoryFileStore::read(const QString& path) const
{
    std::lock_guard lock(mutex_);
    const auto found = files_.constFind(path);
    if (found == files_.constEnd())
        return std::nullopt;
    return *found;
}

bool MemoryFileStore::exists(const QString& path) const
{
    std::lock_guard lock(mutex_);
    return files_.contains(path);
}

void MemoryFileStore::write(const QString& path, const QByteArray& bytes, const AtomicFileWriterOptions& options) const
{
    // The same points as on disk, so a failure injected there leaves the same outcome.
    if (options.checkpoint)
        options.checkpoint(AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync);
    {
        // Held for the insert alone: the checkpoints run unlocked, so one that calls back into
        // this store does not deadlock.
        std::lock_guard lock(mutex_);
        files_.insert(path, bytes);
    }
    if (options.checkpoint)
        options.checkpoint(AtomicMutationJournalWriteFailurePoint::afterRename);
}

void MemoryFileStore::rename(const QString& from, const QString& to) const
{
    // One lock spans the removal and the insert, so no reader finds the bytes under neither name.
    std::lock_guard lock(mutex_);
    const auto found = files_.find(from);
    if (found == files_.end())
        throw PosixError(ENOENT, QStringLiteral("rename"), to);
    // Taken out before the erase invalidates the iterator. Erasing before inserting also keeps the
    // file when `from` equals `to`.
    QByteArray bytes = std::move(*found);
    files_.erase(found);
    files_.insert(to, std::move(bytes));
}

QStringList MemoryFileStore::paths() const
{
    std::lock_guard lock(mutex_);
    return files_.keys();
}

} // namespace sorvel
