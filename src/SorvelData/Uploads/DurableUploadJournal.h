#pragma once

#include "SorvelData/Uploads/DurableUploadRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class Clock;

// What a read of upload records found. This desktop has no device lock, so every read is `loaded`;
// `waitingForUnlock` is kept for the callers that tell the two apart.
struct DurableUploadJournalRead {
    enum class Kind { loaded, waitingForUnlock };
    Kind kind = Kind::loaded;
    QList<DurableUploadRecord> records{};

    static DurableUploadJournalRead loaded(QList<DurableUploadRecord> records) { return {Kind::loaded, std::move(records)}; }
    bool operator==(const DurableUploadJournalRead&) const = default;
};

// The changes the upload manager makes to a stored record, each applied by
// DurableUploadJournal::update under the journal's lock.
namespace DurableUploadUpdates {
using Body = std::function<void(DurableUploadRecord&)>;
Body markFinishing();
Body markCancelled();
// Without a message: "This file could not be prepared. Add it again."
Body blockReplaceFile(const std::optional<QString>& message = std::nullopt);
Body countRetry();
// Ignored by accepted and cancelled uploads.
Body markPartsSubmitted(const QList<qint64>& indices);
Body markBlocked(const DurableUploadRecord::Blocker& blocker);
Body keepLiveSubmissions(const QSet<qint64>& live);
// The blocker of a server failure, left on the record without changing its phase.
Body noteBlocker(const DurableUploadRecord::Blocker& blocker);
Body cancelUnlessAccepted();
// Ignored by accepted and cancelled uploads; goes back as far as the record's hash and credential allow.
Body resetForRetry();
Body markAccepted(const DurableUploadRecord::Receipt& receipt);
} // namespace DurableUploadUpdates

// The on-disk state of background uploads, under `root`:
//   <account>/jobs/<UPLOAD-ID>.json      one record per upload
//   <account>/sources/<UPLOAD-ID>/       the staged copy of the picked file
//   <account>/parts/<UPLOAD-ID>/<n>.part the parts cut from it
//   <account>/parts/.<UPLOAD-ID>.removed parts taken out of the way, being deleted
// where <account> is the user id made into one safe path component. Folders are 0700, files 0600;
// records are replaced whole through AtomicFileWriter, so a crash leaves the old or the new record.
// A record file that does not decode is moved aside ("<name>.unreadable-<time>") and logged, so it
// neither hides an upload's other copy nor is met again at every read. The first read of an account
// in a run sweeps what kills left there: record temporaries, copies and parts without a record, and
// parts taken out of the way (so no two journals may work on one root at once). A lookup by upload
// id searches the accounts as the root was last listed (with those this journal made since), and
// lists it again only when none of them holds the record. A record file is read whole at every
// lookup; when its bytes are exactly those this journal last wrote there, the record written is
// taken instead of decoding them again (a file edited since, even to the same size, differs in
// its bytes and is decoded). Every record operation holds
// the one lock from start to end; the lock is not re-entrant, so an update body must not call back
// into the journal. The path operations take no lock. Any thread may call.
class DurableUploadJournal {
public:
    explicit DurableUploadJournal(QString root, std::shared_ptr<Clock> clock = nullptr);

    // The platform's application data folder + "/DurableUploads"; nothing is created.
    static QString defaultRoot();
    const QString& root() const { return root_; }

    QString userDirectory(const QString& userId) const;
    QString sourceURL(const QString& userId, const QUuid& uploadId) const;
    QString partURL(const DurableUploadRecord& record, qint64 index) const;
    // The file's path below the user's folder, or its last component when it lies elsewhere.
    QString relativePath(const QString& userId, const QString& filePath) const;
    QString stagedFileURL(const DurableUploadRecord& record) const;
    // Creates the folder and its parents (0700). Throws PosixError.
    static void ensureDirectory(const QString& path);

    // Throws PosixError when the record cannot be written; the previous file then stays whole.
    void save(const DurableUploadRecord& record);
    // The first readable copy in any account, in folder-name order.
    std::optional<DurableUploadRecord> load(const QUuid& uploadId);
    // One account's records by createdAt (ties in file-name order).
    DurableUploadJournalRead readJobs(const QString& userId);
    // Every account's records, account by account.
    DurableUploadJournalRead readAllJobs();
    // Applies `body`, stamps updatedAt and writes the record into its own user's folder. Nothing when
    // no record was found, or when the write failed (logged; the file keeps its previous record), so
    // no caller acts on a change that is not on disk. A change of part size deletes the upload's part
    // files, which were cut for the old size.
    std::optional<DurableUploadRecord> update(const QUuid& uploadId, const DurableUploadUpdates::Body& body);
    // The record (durably), then the staged copy and the parts; when the record cannot be removed
    // (logged), the rest stays with it. What a removal cut short leaves is swept at the account's
    // first read of the next run. Other failures are ignored.
    void remove(const DurableUploadRecord& record);
    void deleteParts(const DurableUploadRecord& record);
    // The parts folder leaves its place at once, renamed aside; the returned path (empty when there
    // was none) is for deletePartsSetAside, which may run later, off the lock. Deleting a large
    // upload's parts can take tens of milliseconds (a file system that discards freed blocks), and
    // nothing need wait for the bytes to go once the folder is out of the way.
    QString setPartsAside(const DurableUploadRecord& record);
    static void deletePartsSetAside(const QString& path);

private:
    QString recordPath(const QString& userId, const QUuid& uploadId) const;
    QString partsDirectory(const QString& userId, const QUuid& uploadId) const;
    // With the lock held.
    std::optional<DurableUploadRecord> findLocked(const QUuid& uploadId);
    QList<DurableUploadRecord> readAccountLocked(const QString& accountDirectory);
    // At the first touch of an account's folder in this run: deletes the temporaries in "jobs", the
    // copies and parts no record owns, and parts set aside.
    void sweepOnceLocked(const QString& accountDirectory);
    std::optional<DurableUploadRecord> decodeOrMoveAside(const QString& path, const QByteArray& bytes);
    // The record in the file at `path`: the one last written there when the bytes are the same.
    std::optional<DurableUploadRecord> readRecordLocked(const QString& path);
    void writeLocked(const DurableUploadRecord& record);
    // The account folders under the root by name: listed at the first use, and again when asked.
    const QStringList& accountsLocked(bool relist);

    QString root_;
    std::shared_ptr<Clock> clock_;
    std::mutex mutex_;
    QSet<QString> swept_;
    // As last listed, with the accounts this journal's writes made since.
    std::optional<QStringList> accounts_;
    // Per record file, the bytes last written there and the record they read back as, when that
    // is known without decoding them.
    struct Written {
        QByteArray bytes;
        DurableUploadRecord record;
    };
    QHash<QString, Written> written_;
};

// The upload id as every file name and account carries it: upper-case hyphenated, no braces.
QString durableUploadIdText(const QUuid& uploadId);

} // namespace sorvel
