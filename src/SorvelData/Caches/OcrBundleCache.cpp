/*
 * Keeps OCR bundles in a small memory map and in one JSON file per key, and lets concurrent
 * callers share one load. A lookup tries memory, then the file, and copies a file hit back into
 * memory; a store fills memory, writes the file and prunes the folder. `mutex` guards the maps and
 * `fileMutex` the folder; where both are held, `fileMutex` is taken first. Lookups and stores let
 * go of one lock before taking the other, and compare `generation` to notice a clear in between.
 * File ages are modification times set from the caller's `now`.
 */
#include "SorvelData/Caches/OcrBundleCache.h"

#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/PosixFiles.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <sys/stat.h>

namespace sorvel {

namespace {

// Seconds since 2001-01-01 00:00:00 UTC, the default date encoding of the cache files.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

// Marks the folder as a cache for backup tools (the Cache Directory Tagging convention).
void tagAsCache(const QString& directory)
{
    // The tag only informs other tools, so a failed write is ignored. Its name does not end in
    // ".json", which keeps it out of filesLocked and so out of the entry cap.
    try {
        AtomicFileWriter(directory + QStringLiteral("/CACHEDIR.TAG"))
            .write("Signature: 8a477f597d28d172789f06886806bc55\n"
                   "# Sorvel OCR cache: rebuilt from the server when missing.\n");
    } catch (const Error&) {
    }
}

void makeFolder(const QString& directory)
{
    try {
        posix::makeDirectories(directory);
    } catch (const Error&) {
    }
}

// Empty when stat fails, which expired() takes as not expired and pruneLocked() as oldest of all.
std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

void setModificationDate(const QString& path, const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Seconds are rounded down so that the nanoseconds stay positive, also before 1970: -1500 ms
    // gives -2 s plus 500,000,000 ns.
    times[1].tv_sec = time_t(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    times[1].tv_nsec = long(((ms % 1000) + 1000) % 1000) * 1'000'000;
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// What one cache file holds. The key is stored inside so that cachedBundle can check whose bundle
// it is. `cachedAt` counts seconds from referenceDate (86400.0 is 2001-01-02 00:00 UTC) and plays
// no part in expiry, which goes by the file's modification time.
struct PersistedEntry {
    QString key;
    OcrBundle bundle;
    double cachedAt = 0;

    static PersistedEntry fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<QString>(QStringLiteral("key")), in.required<OcrBundle>(QStringLiteral("bundle")),
                in.required<double>(QStringLiteral("cachedAt"))};
    }
    QJsonValue toJson() const
    {
        return json::Writer().set(QStringLiteral("key"), key).set(QStringLiteral("bundle"), bundle).set(QStringLiteral("cachedAt"), cachedAt).value();
    }
};

} // namespace

// Methods ending in Locked expect the caller to hold the matching lock: `mutex` for
// putInMemoryLocked, `fileMutex` for filesLocked and pruneLocked.
struct OcrBundleCache::State {
    QString directory;
    Limits limits;

    struct MemoryEntry {
        OcrBundle bundle;
        QDateTime lastAccessedAt;
    };

    // One load shared by every caller of a key.
    struct Flight {
        // Tells this load from a later one of the same key.
        QUuid id;
        TaskHandle task;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        // Changed under the flight's mutex but read by waiterCount without it, hence atomic.
        std::atomic<int> waiters = 0;
        std::optional<OcrBundle> bundle;
        std::exception_ptr error;
    };

    // Guards the maps; never held during file work, while a loader runs or while a caller waits.
    mutable std::mutex mutex;
    QMap<QString, MemoryEntry> memory;
    QMap<QString, std::shared_ptr<Flight>> inFlight;
    // Serialises the file work, one operation at a time; a memory hit never waits for it.
    mutable std::mutex fileMutex;
    // Moves on at every clear (under both locks), so work that began before a clear puts nothing
    // back into memory or onto disk.
    std::atomic<quint64> generation = 0;

    QString fileFor(const QString& key) const
    {
        // The key's part leaves room for ".json" in the file name's 255 bytes.
        return directory + QLatin1Char('/') + text::safePathComponent(key, 255 - 5) + QStringLiteral(".json");
    }

    bool agesOut() const { return limits.maxAge > limits.maxAge.zero(); }
    // Files last touched before this instant (ms since the epoch) have aged out.
    qint64 cutoff(const QDateTime& now) const
    {
        // For sixty days this is `now` minus 5,184,000,000 ms. A file touched exactly then is
        // kept, as the comparisons are strict.
        return now.toMSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::milliseconds>(limits.maxAge).count();
    }

    bool expired(const QString& path, const QDateTime& now) const
    {
        if (!agesOut())
            return false;
        const auto modified = modificationDate(path);
        return modified && modified->toMSecsSinceEpoch() < cutoff(now);
    }

    // Least recently used first; among equal times the smaller key (QMap iterates in key order).
    void putInMemoryLocked(const OcrBundle& bundle, const QString& key, const QDateTime& now)
    {
        memory.insert(key, {bundle, now});
        // The new entry counts too: with a limit of 8, a ninth key pushes out the one used longest
        // ago. That is the newcomer itself if its `now` is earlier than all the other times.
        while (memory.size() > limits.maxMemoryEntries) {
            auto oldest = memory.begin();
            for (auto it = memory.begin(); it != memory.end(); ++it)
                if (it->lastAccessedAt < oldest->lastAccessedAt)
                    oldest = it;
            memory.erase(oldest);
        }
    }

    QStringList filesLocked() const
    {
        QStringList out;
        const QFileInfoList entries = QDir(directory).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : entries)
            if (info.suffix() == QLatin1String("json") && !info.fileName().startsWith(QLatin1Char('.')))
                out.append(info.absoluteFilePath());
        return out;
    }

    void pruneLocked(const QDateTime& now)
    {
        struct Kept {
            QString path;
            QString name;
            qint64 modified;
        };
        QList<Kept> kept;
        for (const QString& path : filesLocked()) {
            const auto modified = modificationDate(path);
            // A file whose time cannot be read ranks as the oldest, so it is the first to go.
            const qint64 ms = modified ? modified->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            if (agesOut() && ms < cutoff(now)) {
                posix::removeFile(path);
                continue;
            }
            kept.append({path, QFileInfo(path).fileName(), ms});
        }
        // Aged-out files are no longer in `kept`; 43 survivors under a cap of 40 lose their three
        // oldest.
        const qsizetype excess = kept.size() - limits.maxPersistedEntries;
        if (excess < 1)
            return;
        std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
            return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
        });
        for (qsizetype i = 0; i < excess; ++i)
            posix::removeFile(kept.at(i).path);
    }
};

QString OcrBundleCache::userDirectory(const QString& userId, const QString& applicationSupport)
{
    QString root = applicationSupport;
    if (root.isEmpty()) {
        const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
        root = locations.isEmpty() ? QDir::tempPath() : locations.first();
    }
    return root + QStringLiteral("/ocr-cache/") + text::safePathComponent(text::trimmed(userId));
}

OcrBundleCache::OcrBundleCache(QString directory, Limits limits) : state_(std::make_shared<State>())
{
    state_->directory = QDir::cleanPath(directory);
    state_->limits = limits;
    makeFolder(state_->directory);
    // The writer only sweeps the file it writes; a key never stored again would keep its leftovers.
    AtomicFileWriter::removeStaleTemporaries(state_->directory);
    tagAsCache(state_->directory);
}

OcrBundleCache::~OcrBundleCache() = default;

const QString& OcrBundleCache::directory() const { return state_->directory; }
const OcrBundleCache::Limits& OcrBundleCache::limits() const { return state_->limits; }

QString OcrBundleCache::fileURL(const QString& key) const
{
    return state_->fileFor(key);
}

bool OcrBundleCache::isFileExpired(const QString& filePath, const QDateTime& now) const
{
    return state_->expired(filePath, now);
}

QStringList OcrBundleCache::persistedFileURLs() const
{
    std::lock_guard lock(state_->fileMutex);
    return state_->filesLocked();
}

void OcrBundleCache::prunePersisted(const QDateTime& now)
{
    std::lock_guard lock(state_->fileMutex);
    state_->pruneLocked(now);
}

void OcrBundleCache::storeInMemory(const OcrBundle& bundle, const QString& key, const QDateTime& now)
{
    std::lock_guard lock(state_->mutex);
    state_->putInMemoryLocked(bundle, key, now);
}

// Works in three steps, each under one lock: look in memory, read the file, put the bundle into
// memory. A clear can come in between them, and the generation noted in the first step reveals it.
std::optional<OcrBundle> OcrBundleCache::cachedBundle(const QString& key, const QDateTime& now)
{
    quint64 generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->memory.find(key); it != state_->memory.end()) {
            // Only the memory entry is renewed; the file keeps its older modification time.
            it->lastAccessedAt = now;
            return it->bundle;
        }
        generation = state_->generation;
    }
    std::optional<PersistedEntry> entry;
    {
        std::lock_guard files(state_->fileMutex);
        // clear holds `fileMutex` for its whole run, so once this check passes the folder cannot
        // be emptied until this block ends.
        if (generation != state_->generation)
            return std::nullopt;
        const QString file = state_->fileFor(key);
        if (!QFileInfo::exists(file))
            return std::nullopt;
        if (state_->expired(file, now)) {
            posix::removeFile(file);
            return std::nullopt;
        }
        if (const auto bytes = posix::readFile(file)) {
            try {
                entry = json::decodeBytes<PersistedEntry>(*bytes);
            } catch (const DecodingError&) {
            }
        }
        // A file that cannot be read or decoded, or that names another key, is deleted and
        // reported as a miss, so later lookups do not stumble over it again.
        if (!entry || entry->key != key) {
            posix::removeFile(file);
            return std::nullopt;
        }
        // The file's age counts from its last use.
        setModificationDate(file, now);
    }
    std::lock_guard lock(state_->mutex);
    // After a clear the bundle already read is still returned, but it does not go back into
    // memory.
    if (generation == state_->generation)
        state_->putInMemoryLocked(entry->bundle, key, now);
    return entry->bundle;
}

void OcrBundleCache::storeBundle(const OcrBundle& bundle, const QString& key, const QDateTime& now)
{
    quint64 generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        // Memory comes first, so the bundle can be served even when encoding or writing fails
        // below.
        state_->putInMemoryLocked(bundle, key, now);
        generation = state_->generation;
    }
    const double cachedAt = double(referenceDate.msecsTo(now)) / 1000.0;
    QByteArray bytes;
    try {
        bytes = json::toCompactJson(PersistedEntry{key, bundle, cachedAt}.toJson());
    } catch (const EncodingError&) {
        return; // kept in memory only
    }
    std::lock_guard files(state_->fileMutex);
    if (generation != state_->generation)
        return;
    const QString file = state_->fileFor(key);
    try {
        AtomicFileWriter(file).write(bytes);
    } catch (const Error&) {
        return;
    }
    // Writing leaves the system's time on the file. It is replaced by the caller's `now` before
    // pruning, which measures ages against that same `now`.
    setModificationDate(file, now);
    state_->pruneLocked(now);
}

// The first caller of a key starts the load on the pool and later ones join its flight, their own
// loaders unused. All of them then wait on the flight's condition variable and copy the result
// out.
OcrBundle OcrBundleCache::loadBundle(const QString& key, std::function<OcrBundle()> loader)
{
    std::shared_ptr<State::Flight> flight;
    {
        std::lock_guard lock(state_->mutex);
        if (auto it = state_->inFlight.find(key); it != state_->inFlight.end()) {
            flight = *it;
        } else {
            flight = std::make_shared<State::Flight>();
            flight->id = QUuid::createUuid();
            // Weak, so that a long load does not keep the state alive once the cache is destroyed.
            std::weak_ptr<State> weakState = state_;
            // Not a child of the caller: the load goes on when the caller stops waiting; only clear
            // cancels it.
            flight->task = detail::startOnPool([flight, weakState, key, loader = std::move(loader)](const std::shared_ptr<CancellationToken>&) {
                std::optional<OcrBundle> bundle;
                std::exception_ptr error;
                try {
                    bundle = loader();
                } catch (...) {
                    error = std::current_exception();
                }
                // The flight leaves the map before it is marked done, so a call arriving after the
                // load has finished or failed starts a new one.
                if (auto state = weakState.lock()) {
                    std::lock_guard lock(state->mutex);
                    auto it = state->inFlight.find(key);
                    // After a clear the key may already belong to a newer flight, which must stay.
                    if (it != state->inFlight.end() && (*it)->id == flight->id)
                        state->inFlight.erase(it);
                }
                {
                    std::lock_guard lock(flight->mutex);
                    flight->bundle = std::move(bundle);
                    flight->error = error;
                    flight->done = true;
                }
                flight->finished.notify_all();
            });
            // Still under the lock the task needs for erasing its flight, so even a loader that
            // ends at once finds the entry in place.
            state_->inFlight.insert(key, flight);
        }
    }

    // Wait for the shared load; a cancelled caller stops waiting.
    auto cancelled = std::make_shared<bool>(false);
    // Declared before the lock below, so on return the flight's mutex is released before the
    // registration goes; the callback takes that mutex.
    CancellationToken::Registration registration;
    if (auto token = currentCancellationToken()) {
        registration = token->onCancel([flight, cancelled] {
            {
                // Setting the flag under the mutex keeps the wake-up from falling between the
                // waiter's check of the flag and its going to sleep.
                std::lock_guard lock(flight->mutex);
                *cancelled = true;
            }
            flight->finished.notify_all();
        });
    }
    std::unique_lock lock(flight->mutex);
    ++flight->waiters;
    // A wake-up reaches every waiter of the flight, so each checks again: a cancellation sets only
    // its own caller's flag, and the others go back to waiting.
    flight->finished.wait(lock, [&] { return flight->done || *cancelled; });
    --flight->waiters;
    // If the load has finished, its outcome is delivered even when this caller was cancelled
    // meanwhile.
    if (!flight->done)
        throw CancellationError();
    if (flight->error)
        std::rethrow_exception(flight->error);
    // Copied, as other waiters may read it too. `done` without an error means the loader returned
    // a bundle.
    return *flight->bundle;
}

void OcrBundleCache::clear()
{
    std::lock_guard files(state_->fileMutex);
    QMap<QString, std::shared_ptr<State::Flight>> cancelled;
    {
        std::lock_guard lock(state_->mutex);
        state_->memory.clear();
        cancelled.swap(state_->inFlight);
        // Raised while both locks are held, so code holding either one sees a value that cannot
        // change under it.
        ++state_->generation;
    }
    // Cancelling runs the tasks' wake-up callbacks; done outside the map lock.
    for (const auto& flight : std::as_const(cancelled))
        flight->task.cancel();
    // Removes everything in the directory, not just the ".json" files, so the folder must belong
    // to this cache alone.
    QDir(state_->directory).removeRecursively();
    makeFolder(state_->directory);
    tagAsCache(state_->directory);
}

int OcrBundleCache::waiterCount(const QString& key) const
{
    std::lock_guard lock(state_->mutex);
    const auto it = state_->inFlight.constFind(key);
    return it == state_->inFlight.constEnd() ? 0 : (*it)->waiters.load();
}

int OcrBundleCache::inFlightCount() const
{
    std::lock_guard lock(state_->mutex);
    // Loads cancelled by clear have left the map and are not counted, even while their loaders
    // still run.
    return int(state_->inFlight.size());
}

} // namespace sorvel
