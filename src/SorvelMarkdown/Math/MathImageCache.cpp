/*
 * Keeps typeset formula images in a bounded memory cache backed by a folder of PNG files. load
 * tries memory first, then the file named by the key's hash, and remembers what it reads from
 * disk; store fills memory and then writes the file as a best effort. The mutex guards the memory
 * cache and the pruning counters, while file work runs outside it. An empty folder name turns the
 * disk half off.
 */
#include "SorvelMarkdown/Math/MathImageCache.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace sorvel {

namespace {

// Names of the PNG text fields that store writes and load reads back. Renaming one makes load
// reject and delete the files already on disk.
constexpr char keyText[] = "SorvelKey";
constexpr char descentText[] = "SorvelDescent";
constexpr char ratioText[] = "SorvelRatio";

qint64 costOf(const QImage& image)
{
    return std::max<qint64>(1, image.sizeInBytes());
}

} // namespace

MathImageCache::MathImageCache(QString folder, std::shared_ptr<Clock> clock)
    : MathImageCache(std::move(folder), std::move(clock), Limits{})
{
}

MathImageCache::MathImageCache(QString folder, std::shared_ptr<Clock> clock, Limits limits)
    : folder_(std::move(folder)), clock_(std::move(clock)), limits_(limits)
{
    // QCache counts cost in int; a kilobyte unit keeps large limits in range.
    memory_.setMaxCost(int(std::max<qint64>(1, limits_.memoryBytes / 1024)));
}

// Hands out a copy made under the lock, since an insert from another thread may delete the cached
// object. Even a lookup needs the lock, because QCache updates its order of use.
std::optional<MathImageCache::Entry> MathImageCache::memoryLookup(const QString& key) const
{
    std::lock_guard lock(mutex_);
    if (const Entry* entry = memory_.object(key))
        return *entry;
    return std::nullopt;
}

void MathImageCache::remember(const QString& key, const Entry& entry)
{
    std::lock_guard lock(mutex_);
    // The cache owns the new entry and drops an older one under the same key. A 200 by 50 image of
    // 40,000 bytes costs 39 units; one costlier than the whole cache is deleted at once.
    memory_.insert(key, new Entry(entry), int(std::max<qint64>(1, costOf(entry.image) / 1024)));
}

QString MathImageCache::fileFor(const QString& key) const
{
    // Hashing gives a name of fixed length that is valid in a path, whatever characters the key
    // holds.
    return folder_ + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".png");
}

std::optional<MathImageCache::Entry> MathImageCache::load(const QString& key)
{
    if (auto entry = memoryLookup(key))
        return entry;
    if (folder_.isEmpty())
        return std::nullopt;
    const QString path = fileFor(key);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImageReader reader(path, "png");
    QImage image = reader.read();
    bool descentOk = false, ratioOk = false;
    const double descent = image.text(QString::fromLatin1(descentText)).toDouble(&descentOk);
    const double ratio = image.text(QString::fromLatin1(ratioText)).toDouble(&ratioOk);
    // A failed read gives a null image without texts, so one test covers unreadable and incomplete
    // files. Comparing the full key makes sure the image belongs to this request and not merely to
    // this file name.
    if (image.isNull() || image.text(QString::fromLatin1(keyText)) != key || !descentOk || !ratioOk || ratio <= 0) {
        QFile::remove(path); // torn or foreign: typeset again
        return std::nullopt;
    }
    // The file's time records its last use, so that pruning by age and count drops unused ones.
    QFile file(path);
    // ReadWrite keeps the contents. If the file cannot be opened the image is still returned; it
    // only looks older to pruneDisk.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(clock_->now(), QFileDevice::FileModificationTime);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    Entry entry{std::move(image), descent};
    remember(key, entry);
    return entry;
}

void MathImageCache::store(const QString& key, const Entry& entry)
{
    remember(key, entry);
    if (folder_.isEmpty())
        return;
    bool prune = false;
    {
        std::lock_guard lock(mutex_);
        // Prunes while pruned_ is false, then after every hundred further stores: a prune at store
        // 1 is followed by one at store 101. The folder can exceed its limit in between.
        prune = !pruned_ || ++storesSincePrune_ >= 100;
    }
    // Called after the lock is released, because pruneDisk takes the same mutex.
    if (prune)
        pruneDisk();
    QImage image = entry.image;
    image.setText(QString::fromLatin1(keyText), key);
    // Seventeen significant digits bring a double back exactly when it is read.
    image.setText(QString::fromLatin1(descentText), QString::number(entry.descent, 'g', 17));
    image.setText(QString::fromLatin1(ratioText), QString::number(entry.image.devicePixelRatio(), 'g', 17));
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so a failed encoding leaves the folder untouched.
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "png").write(image))
        return;
    // A file lost in a crash is typeset again, and a torn one fails the key check on reading.
    bestEffort("math.imageCache.store",
               [&] { AtomicFileWriter(fileFor(key), {.durability = Durability::cache}).write(png); });
}

void MathImageCache::pruneDisk()
{
    {
        std::lock_guard lock(mutex_);
        // Reset before the slow folder scan, so that stores on other threads meanwhile do not
        // start a scan too.
        pruned_ = true;
        storesSincePrune_ = 0;
    }
    if (folder_.isEmpty())
        return;
    QDir dir(folder_);
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time); // newest first
    const QDateTime now = clock_->now();
    const QDateTime oldest = now.addSecs(-std::chrono::duration_cast<std::chrono::seconds>(limits_.diskAge).count());
    qsizetype kept = 0;
    for (const QFileInfo& info : files) {
        // Files come newest first, so with a limit of 3 and five recent files, the two least
        // recently used go.
        if (info.lastModified() < oldest || kept >= limits_.diskFiles)
            QFile::remove(info.filePath());
        else
            ++kept;
    }
    // Leftovers of a process that died mid-write; a write in progress is younger than an hour.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.png.*")}, QDir::Files | QDir::Hidden))
        if (info.lastModified() < now.addSecs(-3600))
            QFile::remove(info.filePath());
}

// An estimate in whole kilobytes: each image is rounded down, but counts as at least one.
qint64 MathImageCache::memoryBytes() const
{
    std::lock_guard lock(mutex_);
    return qint64(memory_.totalCost()) * 1024;
}

} // namespace sorvel
