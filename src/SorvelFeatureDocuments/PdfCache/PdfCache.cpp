#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace sorvel {

namespace {

struct Meta {
    std::optional<QString> fingerprint;
    QJsonObject json;
};

std::optional<Meta> readMeta(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject() || !document.object().value(QLatin1String("savedAt")).isDouble())
        return std::nullopt;
    Meta meta{.fingerprint = std::nullopt, .json = document.object()};
    if (const QJsonValue value = meta.json.value(QLatin1String("fingerprint")); value.isString())
        meta.fingerprint = value.toString();
    return meta;
}

void writeJsonAtomically(const QString& path, const QJsonObject& object)
{
    AtomicFileWriter(path, {.durability = Durability::cache}).write(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Keys name files inside the folder: a key that could reach outside it is never used.
bool isUsableKey(const QString& key)
{
    return !key.isEmpty() && key != u"." && key != u".." && !key.contains(u'/') && !key.contains(u'\\') &&
           !key.contains(QChar(0));
}

} // namespace

PdfCache::PdfCache(std::optional<QString> directory)
{
    dir_ = directory ? *directory
                     : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pdf-cache");
    bestEffort("pdfCache.folder.create", [&] { posix::makeDirectories(dir_, Durability::cache); });
}

QString PdfCache::filePath(const QString& key) const { return dir_ + u'/' + key + QStringLiteral(".pdf"); }

QString PdfCache::metaPath(const QString& key) const { return dir_ + u'/' + key + QStringLiteral(".meta.json"); }

std::optional<QString> PdfCache::cachedFilePath(const QString& key, const std::optional<QString>& fingerprint) const
{
    const QString path = filePath(key);
    if (!isUsableKey(key) || !QFileInfo::exists(path))
        return std::nullopt;
    if (!fingerprint || fingerprint->isEmpty())
        return path;
    const auto meta = readMeta(metaPath(key));
    if (!meta || !meta->fingerprint || *meta->fingerprint != *fingerprint)
        return std::nullopt;
    return path;
}

std::optional<QString> PdfCache::validatedFilePath(const QString& key, const std::optional<QString>& fingerprint) const
{
    if (auto path = cachedFilePath(key, fingerprint))
        return path;
    if (!fingerprint)
        return std::nullopt;
    const auto size = fingerprintByteSize(*fingerprint);
    auto meta = readMeta(metaPath(key));
    if (!size || !meta || meta->fingerprint)
        return std::nullopt;
    const QFileInfo info(filePath(key));
    if (!info.exists() || info.size() != *size || entryKey(info.filePath()) != key.toLower())
        return std::nullopt;
    meta->json.insert(QLatin1String("fingerprint"), *fingerprint);
    try {
        writeJsonAtomically(metaPath(key), meta->json);
    } catch (const Error&) {
        return std::nullopt;
    }
    return info.filePath();
}

QString PdfCache::storeMoving(const QString& sourcePath, const QString& key,
                              const std::optional<QString>& fingerprint) const
{
    if (!isUsableKey(key))
        throw Error(QStringLiteral("A PDF cache key must be a plain file name."));
    const QString destination = filePath(key);
    if (QFileInfo(sourcePath).absoluteFilePath() != QFileInfo(destination).absoluteFilePath())
        AtomicFileWriter(destination, {.durability = Durability::cache}).moveIn(sourcePath);
    writeMeta(key, fingerprint);
    return destination;
}

QString PdfCache::storeCopy(const QString& sourcePath, const QString& key) const
{
    if (!isUsableKey(key))
        throw Error(QStringLiteral("A PDF cache key must be a plain file name."));
    if (!QDir().mkpath(dir_))
        throw Error(QStringLiteral("The PDF cache folder could not be made."));
    // A copy beside the entry first, so the move into place stays on one file system.
    const QString copy = QDir(dir_).filePath(QStringLiteral(".copy-") + key + QStringLiteral(".tmp"));
    QFile::remove(copy);
    if (!QFile::copy(sourcePath, copy))
        throw Error(QStringLiteral("The PDF could not be copied into the cache."));
    try {
        return storeMoving(copy, key, std::nullopt);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
}

void PdfCache::writeMeta(const QString& key, const std::optional<QString>& fingerprint) const
{
    QJsonObject object;
    if (fingerprint)
        object.insert(QLatin1String("fingerprint"), *fingerprint);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    object.insert(QLatin1String("savedAt"), double(reference.msecsTo(Clock::system()->now())) / 1000.0);
    writeJsonAtomically(metaPath(key), object);
}

std::optional<qint64> PdfCache::fingerprintByteSize(const QString& fingerprint)
{
    QStringView rest(fingerprint);
    if (rest.startsWith(u"v1:"))
        rest = rest.mid(3);
    for (const QStringView part : rest.split(u';', Qt::SkipEmptyParts)) {
        if (!part.startsWith(u"sz="))
            continue;
        bool ok = false;
        const qint64 size = part.mid(3).toLongLong(&ok, 10);
        return ok ? std::optional(size) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> PdfCache::entryKey(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (true) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace sorvel
