// The PDF cache's record beside a cached file, any content, and any fingerprint the server gives
// (the input's first line): a lookup answers the file only when no fingerprint is asked for or the
// record holds that one; one that validates an unrecorded file records the fingerprint, keeps the
// record's other fields, and the next lookup answers at once; nothing fails.
//
// One folder and one cached file serve every input; only the record is written for each.
#include "FeatureFuzzSupport.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

using namespace sorvel;

namespace {

struct Folder {
    PdfCache cache{std::optional<QString>(fuzz::scratchFolder()), std::make_shared<ManualClock>()};
    QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n% one cached file\n");
    QString key = QString::fromLatin1(QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex());

    Folder()
    {
        QFile file(cache.filePath(key).value());
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            std::abort();
    }
};

QJsonObject withoutFingerprint(const QByteArray& bytes)
{
    QJsonObject object = QJsonDocument::fromJson(bytes).object();
    object.remove(QStringLiteral("fingerprint"));
    return object;
}

// What a record says about a fingerprint: none when it is not a record.
std::optional<QJsonValue> recordedFingerprint(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() || !document.object().value(QStringLiteral("savedAt")).isDouble())
        return std::nullopt;
    return document.object().value(QStringLiteral("fingerprint"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    static Folder folder;
    const QByteArray input = fuzz::bytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const std::optional<QString> fingerprint =
        lineEnd < 0 ? std::nullopt : std::optional(QString::fromUtf8(input.first(lineEnd)));
    const QByteArray record = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    const QString metaPath = fuzz::scratchFolder() + u'/' + folder.key + QStringLiteral(".meta.json");
    {
        QFile meta(metaPath);
        if (!meta.open(QIODevice::WriteOnly | QIODevice::Truncate) || meta.write(record) != record.size())
            std::abort();
    }
    const std::optional<QJsonValue> recorded = recordedFingerprint(record);
    const QString path = folder.cache.filePath(folder.key).value();

    const std::optional<QString> cached = folder.cache.cachedFilePath(folder.key, fingerprint);
    if (!fingerprint || fingerprint->isEmpty())
        FUZZ_CHECK(cached == path);
    else
        FUZZ_CHECK((cached == path) == (recorded && *recorded == QJsonValue(*fingerprint)));

    const std::optional<QString> validated = folder.cache.validatedFilePath(folder.key, fingerprint);
    if (cached)
        FUZZ_CHECK(validated == cached);
    if (validated && !cached) {
        // Only a record without a fingerprint of text is taken for the one given.
        FUZZ_CHECK(recorded && !recorded->isString());
        FUZZ_CHECK(PdfCache::fingerprintByteSize(*fingerprint) == folder.pdf.size());
        QFile meta(metaPath);
        FUZZ_CHECK(meta.open(QIODevice::ReadOnly));
        FUZZ_CHECK(withoutFingerprint(meta.readAll()) == withoutFingerprint(record));
        FUZZ_CHECK(folder.cache.cachedFilePath(folder.key, fingerprint) == path);
    }
    return 0;
}
