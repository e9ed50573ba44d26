#pragma once

#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QJsonArray>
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
    void write(const QList<Record>& records) const { core_.writeBytes(encodeReusing(records)); }

    // Compact JSON array; the keys of every object are sorted.
    static QByteArray encode(const QList<Record>& records)
    {
        QJsonArray array;
        for (const Record& record : records)
            array.append(json::encode(record));
        return json::toCompactJson(array);
    }

    static QString base64URLComponent(const QString& text) { return AtomicJournalFileCore::base64URLComponent(text); }
    static void removeFile(const QString& filePath) { AtomicJournalFileCore::removeFile(filePath); }
    void throwIfInjectedFailure(FailurePoint point) const { core_.throwIfInjectedFailure(point); }
    static void renameFile(const QString& from, const QString& to) { AtomicJournalFileCore::renameFile(from, to); }
    static void syncDirectory(const QString& directory) { AtomicJournalFileCore::syncDirectory(directory); }

private:
    // Owners rewrite the whole journal after appending or dropping a few records, so the bytes of
    // the previous write are kept and each record that is still there is copied from them. Each
    // element is encoded exactly as inside the array, so the bytes equal those of encode(); only
    // types whose equality covers their encoding take part (EqualityCoversEncoding). One buffer
    // with element boundaries keeps this free of per-record allocations and reference counts, and
    // the kept records are moved on from write to write rather than shared with the owner, whose
    // next change to its list would otherwise copy all of it.
    struct EncodedRecords {
        std::mutex mutex;
        QList<Record> records;
        QByteArray bytes;         // the last file written
        QList<qsizetype> starts;  // where element i begins in bytes, then where one more would begin
    };

    QByteArray encodeReusing(const QList<Record>& records) const
    {
        if constexpr (!EqualityCoversEncoding<Record>) {
            return encode(records);
        } else {
            std::lock_guard lock(encoded_->mutex);
            try {
                return encodeReusingLocked(records, *encoded_);
            } catch (...) {
                // Some kept records may have been moved from already.
                encoded_->records.clear();
                encoded_->bytes.clear();
                encoded_->starts.clear();
                throw;
            }
        }
    }

    static QByteArray encodeReusingLocked(const QList<Record>& records, EncodedRecords& encoded)
    {
        QList<Record>& previous = encoded.records;
        const char* previousBytes = encoded.bytes.constData();
        const QList<qsizetype>& previousStarts = encoded.starts;
        QList<Record> kept;
        kept.reserve(records.size());
        QList<qsizetype> starts;
        starts.reserve(records.size() + 1);
        QByteArray bytes;
        bytes.reserve(std::max<qsizetype>(encoded.bytes.size() + 256, 2 + records.size() * 64));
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
            bool same = old < previous.size() && previous.at(old) == records.at(i);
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
                bytes.append(json::toCompactJson(json::encode(records.at(i))));
                kept.append(records.at(i));
            }
        }
        flushRun();
        starts.append(bytes.size() + 1); // as if a separator followed the last element
        bytes.append(']');
        encoded.records = std::move(kept);
        encoded.bytes = bytes;
        encoded.starts = std::move(starts);
        return bytes;
    }

    AtomicJournalFileCore core_;
    std::shared_ptr<EncodedRecords> encoded_ = std::make_shared<EncodedRecords>();
};

} // namespace sorvel
