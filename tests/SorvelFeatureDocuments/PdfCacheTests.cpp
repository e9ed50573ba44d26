#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

TEST(PdfCache, StoresLooksUpAndValidatesByFingerprint)
{
    QTemporaryDir dir;
    const PdfCache cache(dir.filePath(QStringLiteral("cache")));
    const QByteArray bytes("%PDF-1.4 body");
    const QString key = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(cache.cachedFilePath(key, std::nullopt));

    const QString stored = cache.storeMoving(writeFile(dir.filePath(QStringLiteral("dl")), bytes), key, std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("dl"))));
    EXPECT_EQ(cache.cachedFilePath(key, std::nullopt), stored);
    EXPECT_EQ(cache.cachedFilePath(key, QString()), stored);
    EXPECT_FALSE(cache.cachedFilePath(key, QStringLiteral("v1:sz=13")));

    EXPECT_FALSE(cache.validatedFilePath(key, QStringLiteral("v1:sz=14"))) << "wrong size";
    EXPECT_EQ(cache.validatedFilePath(key, QStringLiteral("v1:;sz=13;h=x")), stored);
    EXPECT_EQ(cache.cachedFilePath(key, QStringLiteral("v1:;sz=13;h=x")), stored) << "the fingerprint is recorded";
    EXPECT_FALSE(cache.validatedFilePath(key, QStringLiteral("sz=13;other"))) << "a recorded fingerprint never changes";

    EXPECT_THROW(cache.storeMoving(writeFile(dir.filePath(QStringLiteral("x")), bytes), QStringLiteral("../x"), std::nullopt),
                 Error);
    EXPECT_FALSE(cache.cachedFilePath(QStringLiteral(".."), std::nullopt));

    EXPECT_EQ(PdfCache::fingerprintByteSize(QStringLiteral("a;sz=12;sz=4")), 12);
    EXPECT_FALSE(PdfCache::fingerprintByteSize(QStringLiteral("sz=;sz=4")));
    EXPECT_FALSE(PdfCache::fingerprintByteSize(QStringLiteral("sz=1x")));
}
