/*
 * Keeps each PDF as a .pdf file beside a .meta.json record, both named by the key, in one folder.
 * Storing places the PDF first and writes its record last; a lookup checks the key, then the file,
 * then the record, and answers none at the first mismatch. validatedFilePath starts from
 * cachedFilePath and hashes the file only when the record lacks a fingerprint. Nothing about the
 * entries is held in memory, so each call reads the state of the disk anew.
 */
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/ContentDigest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace sorvel {

namespace {

// The whole JSON object is kept beside the fingerprint so that validatedFilePath can write the
// record back with its other fields intact.
struct Meta {
    std::optional<QString> fingerprint;
    QJsonObject json;
};

std::optional<Meta> readMeta(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = json::parseDocument(file.readAll());
    // A numeric savedAt is what makes a record count as one; writeMeta puts it in each record it
    // writes.
    if (!document.isObject() || !document.object().value(QLatin1String("savedAt")).isDouble())
        return std::nullopt;
    Meta meta{.fingerprint = std::nullopt, .json = document.object()};
    // A fingerprint that is not a string reads as absent, while the record itself still counts.
    if (const QJsonValue value = meta.json.value(QLatin1String("fingerprint")); value.isString())
        meta.fingerprint = value.toString();
    return meta;
}

void writeJsonAtomically(const QString& path, const QJsonObject& object)
{
    AtomicFileWriter(path, {.durability = Durability::cache}).write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keys name files inside the folder: a key that could reach outside it is never used.
bool isUsableKey(const QString& key) { return text::isPlainFileName(key); }

// Stores throw on an unusable key, whereas lookups answer none.
void requireUsableKey(const QString& key)
{
    if (!isUsableKey(key))
        throw Error(QStringLiteral("A PDF cache key must be a plain file name."));
}

// Answers true only if everything was copied, but a failure does not stop the rest from being
// tried.
bool copyRecursively(const QString& from, const QString& to)
{
    const QFileInfo info(from);
    if (!info.isDir())
        return QFile::copy(from, to);
    if (!QDir().mkpath(to))
        return false;
    bool copied = true;
    const QDir source(from);
    // The recursive call stands left of && on purpose: with `copied` first, one failure would skip
    // all the later names.
    for (const QString& name : source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        copied = copyRecursively(source.filePath(name), to + u'/' + name) && copied;
    return copied;
}

} // namespace

PdfCache::Folders PdfCache::applicationFolders()
{
    Folders folders{.directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                 QStringLiteral("/pdf-cache")};
    // Without a cache location there is no older folder to name, and the constructor then skips
    // the migration.
    if (const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation); !caches.isEmpty())
        folders.legacyDirectory = caches + QStringLiteral("/pdf-cache");
    return folders;
}

PdfCache::PdfCache(const std::optional<QString>& directory, std::shared_ptr<Clock> clock)
    : PdfCache(directory ? Folders{.directory = *directory} : applicationFolders(), std::move(clock))
{
}

PdfCache::PdfCache(Folders folders, std::shared_ptr<Clock> clock) : dir_(std::move(folders.directory)), clock_(std::move(clock))
{
    // A folder that cannot be made here does not stop construction; store() makes it again before
    // writing.
    bestEffort("pdfCache.folder.create", [&] { posix::makeDirectories(dir_, Durability::cache); });
    if (folders.legacyDirectory)
        migrateLegacyDirectory(*folders.legacyDirectory);
}

void PdfCache::migrateLegacyDirectory(const QString& legacyDirectory) const
{
    const QFileInfo legacy(legacyDirectory);
    // The same folder under both names must end here: each entry would be found already present
    // and skipped, and the removal at the end would then delete the cache itself.
    if (!legacy.exists() || QDir::cleanPath(legacy.absoluteFilePath()) == QDir::cleanPath(QFileInfo(dir_).absoluteFilePath()))
        return;
    QDir folder(legacyDirectory);
    if (!folder.isReadable())
        return;
    // The names are listed in full before the first move, so moving entries out does not disturb
    // the loop.
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Unsorted);
    for (const QString& name : names) {
        // exists() follows links and is false for a broken one, so the test below asks about links
        // separately and leaves such a link in place.
        const QString target = dir_ + u'/' + name;
        // What the current folder already holds wins.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // A rename can fail, for example for a directory on another file system; the entry is then
        // copied.
        if (!QDir().rename(folder.filePath(name), target))
            copyRecursively(folder.filePath(name), target);
    }
    // Entries skipped because the current folder already had them are deleted here with the old
    // folder.
    folder.removeRecursively();
}

std::optional<QString> PdfCache::filePath(const QString& key) const
{
    if (!isUsableKey(key))
        return std::nullopt;
    return entryPath(key);
}

QString PdfCache::entryPath(const QString& key) const { return dir_ + u'/' + key + QStringLiteral(".pdf"); }

QString PdfCache::metaPath(const QString& key) const { return dir_ + u'/' + key + QStringLiteral(".meta.json"); }

std::optional<QString> PdfCache::cachedFilePath(const QString& key, const std::optional<QString>& fingerprint) const
{
    if (!isUsableKey(key))
        return std::nullopt;
    const QString path = entryPath(key);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    // Without a fingerprint to compare, the record is not read, so a missing or damaged one does
    // not hide the PDF.
    if (!fingerprint || fingerprint->isEmpty())
        return path;
    const auto meta = readMeta(metaPath(key));
    // A PDF whose record is missing, unreadable or without a fingerprint cannot be shown to be
    // current, so it counts as a miss although the file exists.
    if (!meta || !meta->fingerprint || *meta->fingerprint != *fingerprint)
        return std::nullopt;
    return path;
}

std::optional<QString> PdfCache::validatedFilePath(const QString& key, const std::optional<QString>& fingerprint) const
{
    // The cheap comparison goes first; a file whose recorded fingerprint matches is not hashed.
    if (auto path = cachedFilePath(key, fingerprint))
        return path;
    if (!fingerprint || !isUsableKey(key))
        return std::nullopt;
    // The size is compared before anything is hashed.
    const auto size = fingerprintByteSize(*fingerprint);
    if (!size)
        return std::nullopt;
    auto meta = readMeta(metaPath(key));
    // Only a readable record with no fingerprint can be completed. One that names another
    // fingerprint describes a different state of the file and stays a miss.
    if (!meta || meta->fingerprint)
        return std::nullopt;
    const QFileInfo info(entryPath(key));
    // The tests run from cheap to costly, the hash last. entryKey gives lower-case digits, hence
    // the lowered key, and a file it cannot read gives none, which never equals the key.
    if (!info.exists() || info.size() != *size || entryKey(info.filePath()) != key.toLower())
        return std::nullopt;
    meta->json.insert(QLatin1String("fingerprint"), *fingerprint);
    try {
        writeJsonAtomically(metaPath(key), meta->json);
    } catch (const Error&) {
        // If the fingerprint cannot be recorded the lookup is a miss, so a path is answered here
        // only once the record agrees with it.
        return std::nullopt;
    }
    return info.filePath();
}

QString PdfCache::store(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint,
                        const std::optional<QString>& fileName, bool move) const
{
    requireUsableKey(key);
    posix::makeDirectories(dir_, Durability::cache);
    const QString destination = entryPath(key);
    // Cleaned absolute paths are compared, so the entry's own PDF is recognised through a relative
    // path too and is not copied or moved onto itself.
    if (QDir::cleanPath(QFileInfo(sourcePath).absoluteFilePath()) != QDir::cleanPath(QFileInfo(destination).absoluteFilePath())) {
        const AtomicFileWriter writer(destination, {.durability = Durability::cache});
        if (move)
            writer.moveIn(sourcePath);
        else
            writer.copyIn(sourcePath);
    }
    // The record comes last: an error while placing the PDF leaves the earlier record untouched.
    writeMeta(key, fingerprint, fileName);
    return destination;
}

QString PdfCache::storeMoving(const QString& sourcePath, const QString& key,
                              const std::optional<QString>& fingerprint) const
{
    return store(sourcePath, key, fingerprint, std::nullopt, true);
}

QString PdfCache::storeCopy(const QString& sourcePath, const QString& key, const std::optional<QString>& fingerprint,
                            const std::optional<QString>& fileName) const
{
    return store(sourcePath, key, fingerprint, fileName, false);
}

void PdfCache::writeMeta(const QString& key, const std::optional<QString>& fingerprint,
                         const std::optional<QString>& fileName) const
{
    // The record starts empty rather than from the old one, so a fingerprint or file name not
    // passed this time is dropped.
    QJsonObject object;
    if (fingerprint)
        object.insert(QLatin1String("fingerprint"), *fingerprint);
    if (fileName)
        object.insert(QLatin1String("fileName"), *fileName);
    // Seconds since 2001-01-01 UTC, as earlier versions wrote them.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Milliseconds are divided as a double to keep the fraction: a time 1500 ms after the
    // reference is stored as 1.5.
    object.insert(QLatin1String("savedAt"), double(reference.msecsTo(clock_->now())) / 1000.0);
    writeJsonAtomically(metaPath(key), object);
}

// For "v1:ab=1;sz=2048" the prefix is cut, "ab=1" is passed over and "sz=2048" gives 2048. "sz=",
// "sz=+" and "sz=12a" give none, even if a later part holds a good size.
std::optional<qint64> PdfCache::fingerprintByteSize(const QString& fingerprint)
{
    QStringView rest(fingerprint);
    if (rest.startsWith(u"v1:"))
        rest = rest.mid(3);
    for (const QStringView part : rest.split(u';', Qt::SkipEmptyParts)) {
        if (!part.startsWith(u"sz="))
            continue;
        // That part alone decides: a sign and digits, nothing else.
        const QStringView digits = part.mid(3);
        qsizetype at = digits.startsWith(u'+') || digits.startsWith(u'-') ? 1 : 0;
        if (at == digits.size())
            return std::nullopt;
        // toLongLong alone would accept white space around the number, so each character is
        // checked first.
        for (qsizetype k = at; k < digits.size(); ++k) {
            if (digits[k] < u'0' || digits[k] > u'9')
                return std::nullopt;
        }
        bool ok = false;
        // A number too large for 64 bits clears ok and gives none. A negative one is returned as
        // it is and can never equal a file's size.
        const qint64 size = digits.toLongLong(&ok, 10);
        return ok ? std::optional(size) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PdfCache::entryKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256Stream hash;
    while (true) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
    }
    // read() returns an empty chunk both at the end and on an error; only this check keeps the
    // hash of a half-read file from being answered.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace sorvel
