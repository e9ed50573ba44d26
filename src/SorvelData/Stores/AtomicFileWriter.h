#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace sorvel {

// Where a write can be made to fail on purpose, to prove what a crash at that moment leaves behind.
enum class AtomicMutationJournalWriteFailurePoint { afterTemporaryFileSync, afterRename };
SORVEL_ENUM_STRINGS(AtomicMutationJournalWriteFailurePoint,
                    {AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync, "afterTemporaryFileSync"},
                    {AtomicMutationJournalWriteFailurePoint::afterRename, "afterRename"})

// The one way a whole file is replaced on disk (journals, preferences, caches): a fresh hidden
// temporary file beside it, ".<file name>.<uuid>.tmp" with mode 0600, write, fsync, rename over the
// file, fsync of the folder. After a crash the file holds the old or the new bytes, never a mixture.
// Folders it creates are flushed into their parents, so a first file cannot vanish with its new
// folder at a power cut. Temporaries of the same file that a writer killed mid-write left behind are
// deleted before each write. Writes to one file must not overlap; the owners serialise them.
class AtomicFileWriter {
public:
    using FailurePoint = AtomicMutationJournalWriteFailurePoint;
    // Called as a write passes each point; an exception thrown there fails the write at that point.
    using Checkpoint = std::function<void(FailurePoint)>;

    explicit AtomicFileWriter(QString filePath, Checkpoint checkpoint = {});

    const QString& filePath() const { return filePath_; }

    // Throws PosixError, or what the checkpoint throws. A failure before the rename leaves the
    // previous file as it was; no failure leaves a temporary file behind.
    void write(const QByteArray& bytes) const;

    // Deletes the temporary files in `directory` of the file named `fileName`, or of any file when
    // `fileName` is empty. Failures are ignored.
    static void removeStaleTemporaries(const QString& directory, const QString& fileName = {});

private:
    QString filePath_;
    Checkpoint checkpoint_;
};

} // namespace sorvel
