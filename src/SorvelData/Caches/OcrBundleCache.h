#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/OcrBundle.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// OCR bundles the learner opened: a few in memory, more as files that survive restarts for sixty
// days, and one shared load per key for concurrent requests. The folder belongs to one user, so a
// later account on the machine never sees an earlier one's documents. Thread-safe; file-system
// errors are absorbed (the worst case is a bundle kept in memory only).
class OcrBundleCache {
public:
    struct Limits {
        int maxMemoryEntries = 8;
        int maxPersistedEntries = 40;
        // Sixty days; zero or less switches age expiry off.
        std::chrono::duration<double> maxAge = std::chrono::days(60);
    };

    // The user's folder: "ocr-cache" in Application Support (the platform's when empty), then one
    // safe path component made from the user id.
    static QString userDirectory(const QString& userId, const QString& applicationSupport = {});

    explicit OcrBundleCache(QString directory, Limits limits);
    explicit OcrBundleCache(QString directory) : OcrBundleCache(std::move(directory), Limits{}) {}
    ~OcrBundleCache();
    OcrBundleCache(const OcrBundleCache&) = delete;
    OcrBundleCache& operator=(const OcrBundleCache&) = delete;

    const QString& directory() const;
    const Limits& limits() const;

    // Memory first, then the file (which then counts as used now).
    std::optional<OcrBundle> cachedBundle(const QString& key, const QDateTime& now);
    // Memory and file, then the files are aged out and capped.
    void storeBundle(const OcrBundle& bundle, const QString& key, const QDateTime& now);
    // Runs `loader` at most once at a time per key on the worker pool; every concurrent caller gets
    // its bundle or its error. It neither reads nor fills the cache: the loader stores. A caller whose
    // own task is cancelled stops waiting (CancellationError) without cancelling the load.
    OcrBundle loadBundle(const QString& key, std::function<OcrBundle()> loader);
    // Empties memory, cancels loads in flight and deletes every file.
    void clear();

    void storeInMemory(const OcrBundle& bundle, const QString& key, const QDateTime& now);
    bool isFileExpired(const QString& filePath, const QDateTime& now) const;
    void prunePersisted(const QDateTime& now);
    QStringList persistedFileURLs() const;
    // The key's UTF-8 bytes in base64url plus ".json": always one path component.
    QString fileURL(const QString& key) const;

    // Number of loads in flight, and of callers waiting for the one of a key (for tests and
    // diagnostics).
    int inFlightCount() const;
    int waiterCount(const QString& key) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace sorvel
