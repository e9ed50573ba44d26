#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelStorage/PosixFiles.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace sorvel {

class Sha256Stream;

// Where a write can be made to fail on purpose, to prove what a crash at that moment leaves behind.
enum class AtomicMutationJournalWriteFailurePoint { afterTemporaryFileSync, afterRename };
SORVEL_ENUM_STRINGS(AtomicMutationJournalWriteFailurePoint,
                    {AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync, "afterTemporaryFileSync"},
                    {AtomicMutationJournalWriteFailurePoint::afterRename, "afterRename"})

// The one way a whole file is replaced on disk (journals, preferences, caches): a fresh hidden
// temporary file beside it, ".<file name>.<uuid>.tmp" with mode 0600, write, rename over the file.
// A reader never sees half a file. Synced writes (the default) also fsync the temporary file before
// the rename and the folder after it, so after a crash the file holds the old or the new bytes,
// never a mixture; folders they create (0700) are flushed into their parents. Content-synced writes
// skip only the folder's flush (the file is whole after a power cut, possibly the one before it).
// Cache writes skip the fsyncs: what a power cut loses is fetched or made again. Temporaries of the
// same file that a writer killed mid-write left behind are deleted before each write, unless the
// owner sweeps them itself. Writes to one file must not overlap; the owners serialise them.
struct AtomicFileWriterOptions {
    Durability durability = Durability::synced;
    // Called as a write passes each point; an exception thrown there fails the write at that point.
    std::function<void(AtomicMutationJournalWriteFailurePoint)> checkpoint = {};
    // Off for an owner that sweeps its folder's temporaries itself (when it first reads it): the
    // sweep reads the whole folder, so in a folder of many files it costs as much as the write.
    bool sweepTemporaries = true;
};

// How a file is copied in.
struct AtomicFileCopyOptions {
    // Fed every byte copied, in order, while the copy is written.
    Sha256Stream* digest = nullptr;
    // How much is read at a time. From 64 KiB up, with a digest, a thread of its own writes each
    // piece while the digest takes it in.
    qint64 chunkBytes = 1'048'576;
};

// The file to copy in could not be opened or read.
class UnreadableCopySource : public PosixError {
public:
    using PosixError::PosixError;
};

class AtomicFileWriter {
public:
    using FailurePoint = AtomicMutationJournalWriteFailurePoint;
    using Checkpoint = std::function<void(FailurePoint)>;
    using Options = AtomicFileWriterOptions;

    explicit AtomicFileWriter(QString filePath, Options options = {});

    const QString& filePath() const { return filePath_; }

    // Throws PosixError, or what the checkpoint throws. A failure before the rename leaves the
    // previous file as it was; no failure leaves a temporary file behind.
    void write(const QByteArray& bytes) const;

    // Puts the file at `source` in place of the file and removes `source`: renamed when both are on
    // one file system, else copied through a temporary file beside the file. Throws PosixError; on
    // failure the previous file and `source` stay as they were.
    void moveIn(const QString& source) const;

    // Puts a copy of the file at `source` in place of the file: written into a temporary file beside
    // it, flushed when synced, then renamed over it. Returns the number of bytes copied. Throws
    // UnreadableCopySource when `source` is no regular file (EISDIR for a folder, EINVAL for a named
    // pipe or a device, never waited on) or cannot be opened or read, else PosixError or what the
    // checkpoint throws; on failure the previous file stays as it was and no temporary file is left.
    qint64 copyIn(const QString& source, const AtomicFileCopyOptions& options = {}) const;

    // Deletes the temporary files in `directory` of the file named `fileName`, or of any file when
    // `fileName` is empty. Failures are ignored.
    static void removeStaleTemporaries(const QString& directory, const QString& fileName = {});

private:
    // Creates the folder, sweeps the file's leftovers and opens a new temporary file; `fill` writes
    // it, then it is renamed over the file.
    void replace(const std::function<void(int fd, const QString& temporary)>& fill) const;

    QString filePath_;
    Options options_;
};

} // namespace sorvel
