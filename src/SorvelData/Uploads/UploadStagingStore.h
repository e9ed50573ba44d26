#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace sorvel {

class DurableUploadJournal;
struct DurableUploadRecord;

enum class UploadStagingError { insufficientStorage, sourceUnreadable, sourceChanged };
SORVEL_ENUM_STRINGS(UploadStagingError, {UploadStagingError::insufficientStorage, "insufficientStorage"},
                    {UploadStagingError::sourceUnreadable, "sourceUnreadable"},
                    {UploadStagingError::sourceChanged, "sourceChanged"})

// Staging refused the file; the manager turns the case into a blocker.
class UploadStagingFailure : public Error {
public:
    explicit UploadStagingFailure(UploadStagingError kind);
    UploadStagingError kind() const { return kind_; }

private:
    UploadStagingError kind_;
};

// The private copy of a picked file.
struct StagedUploadSource {
    QString url{};
    qint64 fileSize = 0;
    // SHA-256 of the copied bytes, 64 lower-case hexadecimal digits.
    QString fileHash{};
    bool operator==(const StagedUploadSource&) const = default;
};

// The free bytes of the volume holding a folder; tests put in their own.
class FreeSpaceReader {
public:
    virtual ~FreeSpaceReader() = default;
    // Nothing when the volume does not say.
    virtual std::optional<qint64> availableBytes(const QString& directory) const = 0;
    // QStorageInfo's reading.
    static std::shared_ptr<const FreeSpaceReader> system();
};

// Copies a picked file into the journal's sources folder, hashing it in the same pass, and cuts the
// parts the transport sends out of that copy, never out of the picked file. Holds no state; calls
// block on the disk and belong off the GUI thread.
class UploadStagingStore {
public:
    static constexpr qint64 defaultChunkBytes = 1'048'576;

    explicit UploadStagingStore(std::shared_ptr<DurableUploadJournal> journal, qint64 chunkBytes = defaultChunkBytes,
                                std::shared_ptr<const FreeSpaceReader> freeSpace = FreeSpaceReader::system());

    // `source` is a local path or a file URL. Throws UploadStagingFailure, or PosixError for other
    // disk failures; a copy that fails leaves nothing under its name, the folders made stay.
    StagedUploadSource stage(const QString& source, const QString& userId, const QUuid& uploadId) const;
    // The part file of part `index`, cut now unless a file of the right length is there. Throws as
    // stage() does (sourceChanged when the copy no longer holds the whole part).
    QString stagePart(qint64 index, const DurableUploadRecord& record) const;
    // The leading parts of `candidates` that fit one staging window; the first always does.
    QList<qint64> partBatch(const QList<qint64>& candidates, const DurableUploadRecord& record) const;
    bool sourceExists(const DurableUploadRecord& record) const;
    // Throws insufficientStorage unless the volume keeps more than a staging window free beyond `bytes`.
    void ensureCapacity(qint64 bytes, const QString& directory) const;

private:
    std::shared_ptr<DurableUploadJournal> journal_;
    qint64 chunkBytes_;
    std::shared_ptr<const FreeSpaceReader> freeSpace_;
};

} // namespace sorvel
