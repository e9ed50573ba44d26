#pragma once

#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Foundation/CompactJson.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <concepts>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Reusing a kept record's bytes from the previous write is sound only when records that compare
// equal also encode alike. A record type whose == compares every field it encodes (a defaulted ==)
// says so with
//     static constexpr bool equalityCoversEncoding = true;
// Records of other types (equal by id, say) are encoded afresh at every write.
template <class Record>
concept EqualityCoversEncoding = std::equality_comparable<Record> && requires { requires Record::equalityCoversEncoding; };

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
    void writeBytes(const QByteArray& bytes) const;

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
};

// The file under one durable journal: a bare JSON array of every record, rewritten whole at each
// write. It has no read operation; owners read and decode the file themselves when they start.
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
    void write(const QList<Record>& records) const
    {
        std::lock_guard lock(written_->mutex);
        Written& written = *written_;
        try {
            core_.writeBytes(encodeReusing(records, written));
        } catch (...) {
            forget(written);
            throw;
        }
        ++written.number;
        written.current = true;
    }

    // The number of the last write that reached the disk (whole or appending); 0 before the first.
    quint64 lastWrite() const
    {
        std::lock_guard lock(written_->mutex);
        return written_->current ? written_->number : 0;
    }

    // Writes the list of write number `after` with `record` at its end, encoding only the record:
    // an owner whose list is the one that write wrote appends without handing over (or copying)
    // the whole list. False, with nothing written, when `after` is not the last write that reached
    // the disk (the owner writes its whole list then). Throws as write() does.
    bool append(quint64 after, const Record& record) const
    {
        std::lock_guard lock(written_->mutex);
        Written& written = *written_;
        if (after == 0 || !written.current || written.number != after)
            return false;
        try {
            QByteArray& bytes = written.bytes;
            // The record goes where the closing bracket was.
            bytes.chop(1);
            if (bytes.size() > 1)
                bytes.append(',');
            written.starts.last() = bytes.size();
            json::appendCompact(bytes, record);
            written.starts.append(bytes.size() + 1);
            bytes.append(']');
            if constexpr (EqualityCoversEncoding<Record>)
                written.records.append(record);
            core_.writeBytes(bytes);
        } catch (...) {
            forget(written);
            throw;
        }
        ++written.number;
        return true;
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
    // Owners rewrite the whole journal after appending or dropping a few records, so the bytes of
    // the last write are kept and each record that is still there is copied from them. Each
    // element is encoded exactly as inside the array, so the bytes equal those of encode(); only
    // types whose equality covers their encoding take part (EqualityCoversEncoding). One buffer
    // with element boundaries keeps this free of per-record allocations and reference counts, and
    // the kept records are moved on from write to write rather than shared with the owner, whose
    // next change to its list would otherwise copy all of it. The same bytes let append() add a
    // record to the file without the rest of the list.
    struct Written {
        std::mutex mutex;         // held across each write: one write of the file at a time
        quint64 number = 0;       // writes that reached the disk
        bool current = false;     // records, bytes and starts are what the disk holds
        QList<Record> records;    // kept for reuse (EqualityCoversEncoding types only)
        QByteArray bytes;         // the last file written
        QList<qsizetype> starts;  // where element i begins in bytes, then where one more would begin
    };

    // After a failed write nothing kept can be trusted: some kept records may have been moved
    // from, and the disk may hold the file before or after the write.
    static void forget(Written& written)
    {
        written.current = false;
        written.records.clear();
        written.bytes.clear();
        written.starts.clear();
    }

    static QByteArray encodeReusing(const QList<Record>& records, Written& written)
    {
        QList<Record>& previous = written.records;
        const char* previousBytes = written.bytes.constData();
        const QList<qsizetype>& previousStarts = written.starts;
        QList<Record> kept;
        if constexpr (EqualityCoversEncoding<Record>)
            kept.reserve(records.size());
        QList<qsizetype> starts;
        starts.reserve(records.size() + 1);
        QByteArray bytes;
        bytes.reserve(std::max<qsizetype>(written.bytes.size() + 256, 2 + records.size() * 64));
        bytes.append('[');
        // Kept elements that follow each other are copied as one run, separators included.
        qsizetype runFrom = 0;
        qsizetype runTo = 0;
        auto flushRun = [&] {
            bytes.append(previousBytes + runFrom, runTo - runFrom);
            runFrom = runTo = 0;
        };
        qsizetype old = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            starts.append(bytes.size() + (runTo - runFrom) + (i ? 1 : 0));
            bool same = false;
            if constexpr (EqualityCoversEncoding<Record>) {
                same = old < previous.size() && previous.at(old) == records.at(i);
                // Resynchronise after a dropped run (usually the acknowledged head of the journal).
                if (!same && old < previous.size()) {
                    qsizetype found = old + 1;
                    const qsizetype limit = i == 0 ? previous.size() : std::min(previous.size(), old + 16);
                    while (found < limit && !(previous.at(found) == records.at(i)))
                        ++found;
                    if (found < limit) {
                        old = found;
                        same = true;
                    }
                }
            }
            if (same) {
                const qsizetype start = previousStarts.at(old);
                const qsizetype end = previousStarts.at(old + 1) - 1;
                if (runTo > runFrom && start == runTo + 1) {
                    runTo = end;
                } else {
                    flushRun();
                    if (i)
                        bytes.append(',');
                    runFrom = start;
                    runTo = end;
                }
                // Only records after `old` are looked at again.
                kept.append(std::move(previous[old]));
                ++old;
            } else {
                flushRun();
                if (i)
                    bytes.append(',');
                json::appendCompact(bytes, records.at(i));
                if constexpr (EqualityCoversEncoding<Record>)
                    kept.append(records.at(i));
            }
        }
        flushRun();
        starts.append(bytes.size() + 1); // as if a separator followed the last element
        bytes.append(']');
        written.records = std::move(kept);
        written.bytes = bytes;
        written.starts = std::move(starts);
        return bytes;
    }

    AtomicJournalFileCore core_;
    std::shared_ptr<Written> written_ = std::make_shared<Written>();
};

} // namespace sorvel
