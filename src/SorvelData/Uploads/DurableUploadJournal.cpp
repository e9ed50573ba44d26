#include "SorvelData/Uploads/DurableUploadJournal.h"

#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelStorage/PosixFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel {

namespace {

const QString recordSuffix = QStringLiteral(".json");
const QString setAsideSuffix = QStringLiteral(".removed");

// ".<UPLOAD-ID>.removed": parts set aside for deletion.
bool isSetAsideName(const QString& name)
{
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(setAsideSuffix))
        return false;
    const QString id = name.sliced(1, name.size() - 1 - setAsideSuffix.size());
    const QUuid uploadId(id);
    return !uploadId.isNull() && durableUploadIdText(uploadId) == id;
}

// The order accounts are searched in: QDir::Name's.
bool folderOrder(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseSensitive) < 0;
}

// The folders in `path` (hidden ones too, and links to folders), by name as QDir::Name orders
// them. Read straight from the folder: every update looks up its record's account this way, and
// QDir's listing cost more than the record's own read.
QStringList subdirectories(const QString& path)
{
    QStringList names;
    const QByteArray native = QFile::encodeName(path);
    DIR* folder = ::opendir(native.constData());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(folder), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            names.append(QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))));
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end(), folderOrder);
    return names;
}

void removeTree(const QString& path)
{
    QDir directory(path);
    if (directory.exists())
        directory.removeRecursively();
}

} // namespace

QString durableUploadIdText(const QUuid& uploadId)
{
    // Written straight in upper case: every record read and write names its file with it.
    const QByteArray bytes = uploadId.toRfc4122();
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0, at = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = u'-';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[at++] = digits[byte >> 4];
        out[at++] = digits[byte & 0xF];
    }
    return text;
}

namespace DurableUploadUpdates {

using Phase = DurableUploadRecord::Phase;

Body markFinishing()
{
    return [](DurableUploadRecord& r) { r.phase = Phase::finishing; };
}

Body markCancelled()
{
    return [](DurableUploadRecord& r) { r.phase = Phase::cancelled; };
}

Body blockReplaceFile(const std::optional<QString>& message)
{
    return [message](DurableUploadRecord& r) {
        r.phase = Phase::blocked;
        r.blocker = DurableUploadRecord::Blocker{
            message.value_or(QCoreApplication::translate("Uploads", "This file could not be prepared. Add it again.")),
            DurableUploadRepair::replaceFile};
    };
}

Body countRetry()
{
    return [](DurableUploadRecord& r) { ++r.retryCount; };
}

Body markPartsSubmitted(const QList<qint64>& indices)
{
    return [indices](DurableUploadRecord& r) {
        if (r.isTerminal())
            return;
        for (qint64 index : indices)
            r.submittedParts.insert(index);
        r.phase = Phase::transferring;
        r.earliestRetryAt.reset();
    };
}

Body markBlocked(const DurableUploadRecord::Blocker& blocker)
{
    return [blocker](DurableUploadRecord& r) {
        r.phase = Phase::blocked;
        r.blocker = blocker;
    };
}

Body keepLiveSubmissions(const QSet<qint64>& live)
{
    return [live](DurableUploadRecord& r) { r.submittedParts.intersect(live); };
}

Body noteBlocker(const DurableUploadRecord::Blocker& blocker)
{
    return [blocker](DurableUploadRecord& r) { r.blocker = blocker; };
}

Body cancelUnlessAccepted()
{
    return [](DurableUploadRecord& r) {
        if (r.phase != Phase::accepted)
            r.phase = Phase::cancelled;
    };
}

Body resetForRetry()
{
    return [](DurableUploadRecord& r) {
        if (r.isTerminal())
            return;
        r.blocker.reset();
        r.retryCount = 0;
        r.earliestRetryAt.reset();
        ++r.attempt;
        r.submittedParts.clear();
        if (r.fileHash && r.credentialAccount)
            r.phase = Phase::admitted;
        else if (r.fileHash)
            r.phase = Phase::staged;
        else
            r.phase = Phase::preparing;
    };
}

Body markAccepted(const DurableUploadRecord::Receipt& receipt)
{
    return [receipt](DurableUploadRecord& r) {
        r.phase = Phase::accepted;
        r.blocker.reset();
        r.earliestRetryAt.reset();
        r.receipt = receipt;
    };
}

} // namespace DurableUploadUpdates

DurableUploadJournal::DurableUploadJournal(QString root, std::shared_ptr<Clock> clock)
    : root_(std::move(root)), clock_(clock ? std::move(clock) : Clock::system())
{
}

QString DurableUploadJournal::defaultRoot()
{
    return AtomicJournalFileCore::defaultApplicationSupport() + QStringLiteral("/DurableUploads");
}

QString DurableUploadJournal::userDirectory(const QString& userId) const
{
    // The user id comes from the server: "..", "/" or a leading "." must not steer the path.
    return root_ + QLatin1Char('/') + text::safePathComponent(userId);
}

QString DurableUploadJournal::sourceURL(const QString& userId, const QUuid& uploadId) const
{
    return userDirectory(userId) + QStringLiteral("/sources/") + durableUploadIdText(uploadId);
}

QString DurableUploadJournal::partsDirectory(const QString& userId, const QUuid& uploadId) const
{
    return userDirectory(userId) + QStringLiteral("/parts/") + durableUploadIdText(uploadId);
}

QString DurableUploadJournal::partURL(const DurableUploadRecord& record, qint64 index) const
{
    return partsDirectory(record.userId, record.uploadId) + QLatin1Char('/') + QString::number(index)
        + QStringLiteral(".part");
}

QString DurableUploadJournal::recordPath(const QString& userId, const QUuid& uploadId) const
{
    return userDirectory(userId) + QStringLiteral("/jobs/") + durableUploadIdText(uploadId) + recordSuffix;
}

QString DurableUploadJournal::relativePath(const QString& userId, const QString& filePath) const
{
    const QString base = QDir::cleanPath(userDirectory(userId));
    const QString candidate = QDir::cleanPath(filePath);
    if (candidate.startsWith(base + QLatin1Char('/')))
        return candidate.mid(base.size() + 1);
    return QFileInfo(candidate).fileName();
}

QString DurableUploadJournal::stagedFileURL(const DurableUploadRecord& record) const
{
    return userDirectory(record.userId) + QLatin1Char('/') + record.relativePath;
}

void DurableUploadJournal::ensureDirectory(const QString& path) { posix::makeDirectories(path); }

void DurableUploadJournal::writeLocked(const DurableUploadRecord& record)
{
    // The account's first read sweeps the temporaries kills left, so a write need not read the
    // folder of every record again.
    const QString path = recordPath(record.userId, record.uploadId);
    QByteArray bytes = record.toJsonBytes();
    // Forgotten first: a write that fails after its rename leaves the file holding bytes the entry
    // would not match anyway, but nothing stale is kept.
    written_.remove(path);
    AtomicFileWriter(path, {.sweepTemporaries = false}).write(bytes);
    if (std::optional<DurableUploadRecord> back = record.readBack())
        written_.insert(path, Written{std::move(bytes), std::move(*back)});
    if (accounts_) {
        const QString account = text::safePathComponent(record.userId);
        const auto place = std::lower_bound(accounts_->begin(), accounts_->end(), account, folderOrder);
        if (place == accounts_->end() || *place != account)
            accounts_->insert(place, account);
    }
}

const QStringList& DurableUploadJournal::accountsLocked(bool relist)
{
    if (!accounts_ || relist)
        accounts_ = subdirectories(root_);
    return *accounts_;
}

void DurableUploadJournal::save(const DurableUploadRecord& record)
{
    std::lock_guard lock(mutex_);
    writeLocked(record);
}

std::optional<DurableUploadRecord> DurableUploadJournal::decodeOrMoveAside(const QString& path, const QByteArray& bytes)
{
    try {
        return DurableUploadRecord::fromJsonBytes(bytes);
    } catch (const Error& error) {
        // Kept for diagnosis under a name no read picks up again.
        const QString aside = unreadableCopyName(*FileStore::disk(), path, clock_->now());
        Log::Attributes attributes{{QStringLiteral("error"), error.description()}};
        try {
            posix::renameFile(path, aside);
            attributes.insert(QStringLiteral("keptAs"), QFileInfo(aside).fileName());
        } catch (const PosixError& moveError) {
            attributes.insert(QStringLiteral("moveFailed"), moveError.description());
        }
        Log::error(QStringLiteral("uploads.journal.unreadable"), attributes);
        return std::nullopt;
    }
}

void DurableUploadJournal::sweepOnceLocked(const QString& accountDirectory)
{
    if (swept_.contains(accountDirectory))
        return;
    swept_.insert(accountDirectory);
    const QString jobs = accountDirectory + QStringLiteral("/jobs");
    // Temporaries of records a kill cut short, or of records removed since: no later write of
    // theirs sweeps them.
    AtomicFileWriter::removeStaleTemporaries(jobs);
    // A copy or parts without a record are what a removal cut short left (the record goes first).
    for (const QString& folder : {QStringLiteral("/sources"), QStringLiteral("/parts")}) {
        const QString parent = accountDirectory + folder;
        for (const QString& name : subdirectories(parent)) {
            if (isSetAsideName(name)) {
                removeTree(parent + QLatin1Char('/') + name);
                continue;
            }
            const QUuid uploadId(name);
            if (uploadId.isNull() || durableUploadIdText(uploadId) != name
                || QFileInfo::exists(jobs + QLatin1Char('/') + name + recordSuffix))
                continue;
            removeTree(parent + QLatin1Char('/') + name);
        }
    }
}

std::optional<DurableUploadRecord> DurableUploadJournal::readRecordLocked(const QString& path)
{
    const auto known = written_.constFind(path);
    const std::optional<QByteArray> bytes = posix::readRegularFile(path, known == written_.cend() ? 0 : known->bytes.size());
    if (!bytes)
        return std::nullopt;
    if (known != written_.cend() && known->bytes == *bytes)
        return known->record;
    return decodeOrMoveAside(path, *bytes);
}

std::optional<DurableUploadRecord> DurableUploadJournal::findLocked(const QUuid& uploadId)
{
    const QString fileName = QStringLiteral("/jobs/") + durableUploadIdText(uploadId) + recordSuffix;
    auto readIn = [&](const QString& account) -> std::optional<DurableUploadRecord> {
        sweepOnceLocked(root_ + QLatin1Char('/') + account);
        return readRecordLocked(root_ + QLatin1Char('/') + account + fileName);
    };
    // The accounts as last listed, with those this journal made since: listing the root at every
    // update cost more than reading the record.
    const QStringList known = accountsLocked(false);
    for (const QString& account : known) {
        if (auto record = readIn(account))
            return record;
    }
    // Not there: an account made since by another hand (the staging of a new upload, or a copy put
    // in by hand) may hold it. Those sort among the known ones, which held no copy.
    for (const QString& account : accountsLocked(true)) {
        if (std::binary_search(known.begin(), known.end(), account, folderOrder))
            continue;
        if (auto record = readIn(account))
            return record;
    }
    return std::nullopt;
}

std::optional<DurableUploadRecord> DurableUploadJournal::load(const QUuid& uploadId)
{
    std::lock_guard lock(mutex_);
    return findLocked(uploadId);
}

QList<DurableUploadRecord> DurableUploadJournal::readAccountLocked(const QString& accountDirectory)
{
    sweepOnceLocked(accountDirectory);
    const QString jobsDirectory = accountDirectory + QStringLiteral("/jobs");
    QList<DurableUploadRecord> records;
    const QStringList names = QDir(jobsDirectory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (QFileInfo(name).suffix() != QLatin1StringView("json") || name.startsWith(QLatin1Char('.')))
            continue;
        if (auto record = readRecordLocked(jobsDirectory + QLatin1Char('/') + name))
            records.append(std::move(*record));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const DurableUploadRecord& a, const DurableUploadRecord& b) { return a.createdAt < b.createdAt; });
    return records;
}

DurableUploadJournalRead DurableUploadJournal::readJobs(const QString& userId)
{
    std::lock_guard lock(mutex_);
    return DurableUploadJournalRead::loaded(readAccountLocked(userDirectory(userId)));
}

DurableUploadJournalRead DurableUploadJournal::readAllJobs()
{
    std::lock_guard lock(mutex_);
    QList<DurableUploadRecord> records;
    for (const QString& account : accountsLocked(true))
        records.append(readAccountLocked(root_ + QLatin1Char('/') + account));
    return DurableUploadJournalRead::loaded(std::move(records));
}

std::optional<DurableUploadRecord> DurableUploadJournal::update(const QUuid& uploadId, const DurableUploadUpdates::Body& body)
{
    std::lock_guard lock(mutex_);
    std::optional<DurableUploadRecord> record = findLocked(uploadId);
    if (!record)
        return std::nullopt;
    const qint64 previousPartSize = record->partSize;
    body(*record);
    // Whole seconds, as the file keeps it: the record handed back equals the one read later.
    record->updatedAt = QDateTime::fromSecsSinceEpoch(clock_->now().toSecsSinceEpoch(), QTimeZone::utc());
    try {
        writeLocked(*record);
    } catch (const Error& error) {
        Log::error(QStringLiteral("uploads.journal.update.failed"),
                   {{QStringLiteral("uploadId"), durableUploadIdText(uploadId)}, {QStringLiteral("error"), error.description()}});
        return std::nullopt;
    }
    if (record->partSize != previousPartSize)
        removeTree(partsDirectory(record->userId, record->uploadId));
    return record;
}

void DurableUploadJournal::remove(const DurableUploadRecord& record)
{
    std::lock_guard lock(mutex_);
    // The record first, and durably: once it is gone the upload is, and a run that ends before the
    // copy and the parts follow leaves only folders the next start sweeps. A record left behind
    // keeps its copy, so it never comes back without one.
    const QString path = recordPath(record.userId, record.uploadId);
    written_.remove(path);
    try {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            throw PosixError::fromErrno(QStringLiteral("unlink"), path);
        posix::syncDirectory(QFileInfo(path).path());
    } catch (const PosixError& error) {
        if (error.code() != ENOENT) {
            Log::error(QStringLiteral("uploads.journal.remove.failed"), {{QStringLiteral("uploadId"), durableUploadIdText(record.uploadId)},
                                                                         {QStringLiteral("error"), error.description()}});
            return;
        }
    }
    removeTree(sourceURL(record.userId, record.uploadId));
    removeTree(partsDirectory(record.userId, record.uploadId));
}

void DurableUploadJournal::deleteParts(const DurableUploadRecord& record)
{
    std::lock_guard lock(mutex_);
    removeTree(partsDirectory(record.userId, record.uploadId));
}

QString DurableUploadJournal::setPartsAside(const DurableUploadRecord& record)
{
    std::lock_guard lock(mutex_);
    const QString parts = partsDirectory(record.userId, record.uploadId);
    const QString aside = userDirectory(record.userId) + QStringLiteral("/parts/.") + durableUploadIdText(record.uploadId)
        + setAsideSuffix;
    const QByteArray from = QFile::encodeName(parts);
    const QByteArray to = QFile::encodeName(aside);
    if (::rename(from.constData(), to.constData()) == 0)
        return aside;
    if (errno == ENOENT)
        return {};
    // An earlier set-aside of this upload still there: it goes first.
    removeTree(aside);
    if (::rename(from.constData(), to.constData()) == 0)
        return aside;
    removeTree(parts);
    return {};
}

void DurableUploadJournal::deletePartsSetAside(const QString& path)
{
    if (!path.isEmpty())
        removeTree(path);
}

} // namespace sorvel
