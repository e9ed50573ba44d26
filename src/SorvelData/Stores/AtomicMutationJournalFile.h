#pragma once

#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Foundation/CompactJson.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// The untyped part of the journal file: naming, and the crash-safe replacement of the whole file.
class AtomicJournalFileCore {
public:
    using FailurePoint = AtomicMutationJournalWriteFailurePoint;

    // Used when the application has no identifier of its own (no organisation domain set).
    static inline const QString fallbackBundleIdentifier = QStringLiteral("app.sorvel.desktop");

    // `applicationSupport` is the Application Support root; empty means the platform's
    // (QStandardPaths::AppDataLocation, else the temporary directory). A given file path is used as is.
    // The file lives in `files` (the disk, or memory for fuzzing).
    AtomicJournalFileCore(const QString& name, const QString& uid, const std::optional<QString>& filePath,
                          std::optional<FailurePoint> injectedFailurePoint, const QString& applicationSupport,
                          std::shared_ptr<FileStore> files);

    const QString& filePath() const { return filePath_; }
    const std::shared_ptr<FileStore>& files() const { return files_; }
    const std::optional<FailurePoint>& injectedFailurePoint() const { return injectedFailurePoint_; }
    // Not synchronised with writes: the owner sets it between them.
    void setInjectedFailurePoint(std::optional<FailurePoint> point) { injectedFailurePoint_ = point; }

    // Replaces the journal with `bytes` (on disk through AtomicFileWriter), stopping at the injected
    // failure point when one is set.
    void writeBytes(const QByteArray& bytes, Durability durability = Durability::synced) const;

    // Standard Base64 of the UTF-8 bytes with "/" -> "_", "+" -> "-" and no "=".
    static QString base64URLComponent(const QString& text);
    static void removeFile(const QString& filePath);
    void throwIfInjectedFailure(FailurePoint point) const;
    // POSIX rename replacing `to`; throws PosixError carrying errno (EIO when unknown).
    static void renameFile(const QString& from, const QString& to);
    // open + fsync + close of a directory; throws PosixError.
    static void syncDirectory(const QString& directory);

    static QString bundleIdentifier();
    static QString defaultApplicationSupport();

private:
    QString filePath_;
    std::optional<FailurePoint> injectedFailurePoint_;
    std::shared_ptr<FileStore> files_;
    // The folder's leftovers of this file were swept; writes are serialised by the owner.
    mutable bool swept_ = false;
};

// The file under one durable journal: a bare JSON array of every record, rewritten whole at each
// write. It has no read operation; owners read and decode the file themselves when they start, and
// MutationJournal keeps the bytes of what it wrote, so that a change encodes only its own records.
template <class Record>
class AtomicMutationJournalFile {
public:
    using FailurePoint = AtomicMutationJournalWriteFailurePoint;

    AtomicMutationJournalFile(const QString& name, const QString& uid, const std::optional<QString>& filePath = std::nullopt,
                              std::optional<FailurePoint> injectedFailurePoint = std::nullopt,
                              const QString& applicationSupport = {},
                              std::shared_ptr<FileStore> files = FileStore::disk())
        : core_(name, uid, filePath, injectedFailurePoint, applicationSupport, std::move(files))
    {
    }

    // The journal's local file path.
    const QString& url() const { return core_.filePath(); }
    // Where the file lives; owners read it from there.
    const std::shared_ptr<FileStore>& files() const { return core_.files(); }
    const std::optional<FailurePoint>& injectedFailurePoint() const { return core_.injectedFailurePoint(); }
    // For tests that fail an owner's writes on purpose; the owner serialises it with its writes.
    void setInjectedFailurePoint(std::optional<FailurePoint> point) { core_.setInjectedFailurePoint(point); }

    // Throws EncodingError (a number JSON cannot carry) before touching the file, or what the
    // writer throws.
    void write(const QList<Record>& records) const { core_.writeBytes(encode(records)); }
    // Replaces the journal with bytes the owner encoded (the array encode() gives).
    void writeBytes(const QByteArray& bytes, Durability durability = Durability::synced) const
    {
        core_.writeBytes(bytes, durability);
    }

    // Compact JSON array; the keys of every object are sorted. Records that write themselves
    // straight to bytes (json::WritesCompactJson) skip Qt's JSON objects; the bytes are the same.
    static QByteArray encode(const QList<Record>& records) { return json::compactBytes(records); }

    static QString base64URLComponent(const QString& text) { return AtomicJournalFileCore::base64URLComponent(text); }
    static void removeFile(const QString& filePath) { AtomicJournalFileCore::removeFile(filePath); }
    void throwIfInjectedFailure(FailurePoint point) const { core_.throwIfInjectedFailure(point); }
    static void renameFile(const QString& from, const QString& to) { AtomicJournalFileCore::renameFile(from, to); }
    static void syncDirectory(const QString& directory) { AtomicJournalFileCore::syncDirectory(directory); }

private:
    AtomicJournalFileCore core_;
};

} // namespace sorvel
