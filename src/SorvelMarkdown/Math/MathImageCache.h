#pragma once

#include <QCache>
#include <QImage>
#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class Clock;

// Typeset formulas by exact cache key: a memory cache bounded by the bytes of its images (least
// recently used goes first) over an optional folder of PNG files bounded by count and by age
// since last use (on the clock). Files are written through AtomicFileWriter in its cache mode.
// Safe for concurrent use. Disk work happens only in `load` and `store`, which run off the GUI
// thread; `memoryLookup` never touches the disk.
class MathImageCache {
public:
    struct Entry {
        QImage image; // device pixel ratio set
        double descent = 0;
    };

    struct Limits {
        qint64 memoryBytes = 48ll << 20;
        int diskFiles = 4000;
        std::chrono::hours diskAge{24 * 30};
    };

    // An empty folder keeps everything in memory.
    MathImageCache(QString folder, std::shared_ptr<Clock> clock);
    MathImageCache(QString folder, std::shared_ptr<Clock> clock, Limits limits);

    std::optional<Entry> memoryLookup(const QString& key) const;
    // Memory first, then the folder (a file found there is brought into memory).
    std::optional<Entry> load(const QString& key);
    void store(const QString& key, const Entry& entry);

    // Removes files past the age limit, then the least recently used ones beyond the count limit.
    void pruneDisk();

    qint64 memoryBytes() const;
    const QString& folder() const { return folder_; }

private:
    QString fileFor(const QString& key) const;
    void remember(const QString& key, const Entry& entry);

    QString folder_;
    std::shared_ptr<Clock> clock_;
    Limits limits_;
    mutable std::mutex mutex_;
    mutable QCache<QString, Entry> memory_;
    int storesSincePrune_ = 0;
    bool pruned_ = false;
};

} // namespace sorvel
