#pragma once

#include "SorvelStorage/AtomicFileWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// The file operations of the stores that keep their state in whole files (journals, preferences):
// the disk, or a private map in memory, where a fuzz target's every input would otherwise cost
// files, folders and fsyncs of its own.
class FileStore {
public:
    virtual ~FileStore() = default;

    // The whole file; nothing when it is missing or cannot be read.
    virtual std::optional<QByteArray> read(const QString& path) const = 0;
    // A file, or a link, of that name exists.
    virtual bool exists(const QString& path) const = 0;
    // Replaces the file whole, as AtomicFileWriter does with these options. Throws PosixError, or
    // what the options' checkpoint throws.
    virtual void write(const QString& path, const QByteArray& bytes, const AtomicFileWriterOptions& options = {}) const = 0;
    // Renames `from` over `to`. Throws PosixError. On disk the folder is flushed afterwards as a
    // best effort: the next write into it flushes it again.
    virtual void rename(const QString& from, const QString& to) const = 0;

    // The process's file system; one shared instance.
    static std::shared_ptr<FileStore> disk();
};

// `stem` when nothing has that name in `files`, else the first free one of "<stem>-2", "<stem>-3", ...:
// where a file that cannot be read is kept for diagnosis without replacing one kept before.
QString firstFreeName(const FileStore& files, const QString& stem);
// The first free "<path>.unreadable-<UTC time>" (numbered when taken), for a store's file that
// cannot be read.
QString unreadableCopyName(const FileStore& files, const QString& path, const QDateTime& now);

// Files kept in a map for the life of the object; nothing touches the disk. Safe for concurrent
// use.
class MemoryFileStore final : public FileStore {
public:
    std::optional<QByteArray> read(const QString& path) const override;
    bool exists(const QString& path) const override;
    void write(const QString& path, const QByteArray& bytes, const AtomicFileWriterOptions& options = {}) const override;
    void rename(const QString& from, const QString& to) const override;

    // Every path held, in order.
    QStringList paths() const;

private:
    mutable std::mutex mutex_;
    mutable QMap<QString, QByteArray> files_;
};

} // namespace sorvel
