/*
 * Tests a folder cache that keeps a PDF under a key together with a JSON record of its
 * fingerprint, file name and time of saving. A plain lookup compares the requested fingerprint
 * with the recorded one, while validation also checks size and content hash and then records the
 * fingerprint, so a later plain lookup succeeds. Many cases write the document or the record
 * straight to disk to set up a state, then ask the cache about it. The order of calls within a
 * test matters, because stores and successful validations change the entry that the next lines
 * look at.
 */
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// Returns the path so that a call can stand inside a store call. The file closes on return, so its
// bytes are on hand before the caller uses the path. The parent folder has to exist, since QFile
// creates none.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A missing or malformed record yields an empty object, whose fields then read as empty or zero.
QJsonObject readRecord(const QString& path) { return QJsonDocument::fromJson(readFile(path)).object(); }

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Every test gets its own temporary directory. The cache folder is a subfolder of it, which leaves
// room beside it for source files, a legacy folder and files that must stay out of reach. The
// fixture does not create the cache folder.
struct PdfCacheTest : ::testing::Test {
    QString folder() const { return dir.filePath(QStringLiteral("cache")); }
    PdfCache cache() const { return PdfCache(folder(), clock); }
    // Hidden files are included so that a leftover temporary file with a leading dot would show up
    // too. Sorting by name gives a fixed order to compare with.
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Joins the key without checking it, so that tests can write a record without going through
    // the cache.
    QString recordPath(const QString& key) const { return folder() + u'/' + key + QStringLiteral(".meta.json"); }

    QTemporaryDir dir;
    // Shared with the caches under test, so advancing it shows in the saving time of later stores.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

} // namespace

TEST_F(PdfCacheTest, StoresLooksUpAndValidatesByFingerprint)
{
    const PdfCache cache(dir.filePath(QStringLiteral("cache")), clock);
    // Thirteen bytes long, which is what the sz=13 and sz=14 fingerprints below are measured
    // against.
    const QByteArray bytes("%PDF-1.4 body");
    const QString key = sha256(bytes);
    EXPECT_FALSE(cache.cachedFilePath(key, std::nullopt));

    // Stored without a fingerprint. A moving store uses up its source, which the next line checks.
    const QString stored = cache.storeMoving(writeFile(dir.filePath(QStringLiteral("dl")), bytes), key, std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("dl"))));
    EXPECT_EQ(cache.cachedFilePath(key, std::nullopt), stored);
    EXPECT_EQ(cache.cachedFilePath(key, QString()), stored);
    // The size would fit, but a plain lookup does not examine the document: no fingerprint is
    // recorded yet, so asking for one misses.
    EXPECT_FALSE(cache.cachedFilePath(key, QStringLiteral("v1:sz=13")));

    EXPECT_FALSE(cache.validatedFilePath(key, QStringLiteral("v1:sz=14"))) << "wrong size";
    // This call also writes. The size is 13 and the content hashes to the key, so the fingerprint
    // is accepted and recorded, and the two checks that follow depend on that.
    EXPECT_EQ(cache.validatedFilePath(key, QStringLiteral("v1:;sz=13;h=x")), stored);
    EXPECT_EQ(cache.cachedFilePath(key, QStringLiteral("v1:;sz=13;h=x")), stored) << "the fingerprint is recorded";
    // Size and hash would both pass here; the refusal comes solely from the different fingerprint
    // recorded two lines up.
    EXPECT_FALSE(cache.validatedFilePath(key, QStringLiteral("sz=13;other"))) << "a recorded fingerprint never changes";

    // A store under a key that is no plain name throws, whereas a lookup with such a key just
    // finds nothing.
    EXPECT_THROW(cache.storeMoving(writeFile(dir.filePath(QStringLiteral("x")), bytes), QStringLiteral("../x"), std::nullopt),
                 Error);
    EXPECT_FALSE(cache.cachedFilePath(QStringLiteral(".."), std::nullopt));

    EXPECT_EQ(PdfCache::fingerprintByteSize(QStringLiteral("a;sz=12;sz=4")), 12);
    // The first size part decides even when it is empty; there is no falling back to the second.
    EXPECT_FALSE(PdfCache::fingerprintByteSize(QStringLiteral("sz=;sz=4")));
    EXPECT_FALSE(PdfCache::fingerprintByteSize(QStringLiteral("sz=1x")));
}

// The size must be a whole number directly after "sz=": a plus sign is accepted, a leading space
// or trailing letter is not. A lower-case "v1:" may stand before the parts, but "V1:sz=7" yields
// no size because the prefix is matched by case.
TEST(PdfCacheFingerprint, SizeComesFromTheFirstSizePartOnly)
{
    const struct {
        const char* fingerprint;
        std::optional<qint64> size;
    } cases[] = {
        {"v1:sz=4096", 4096},     {"sz=4096;x", 4096},  {"v1:;;sz=7", 7},   {"v1:sz=;sz=7", std::nullopt},
        {"v1:sz=12a", std::nullopt}, {"v1:a=1", std::nullopt}, {"V1:sz=7", std::nullopt}, {"v1:sz=+7", 7},
        {"v1:sz= 7", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PdfCache::fingerprintByteSize(QString::fromLatin1(c.fingerprint)), c.size) << c.fingerprint;
}

TEST_F(PdfCacheTest, LookupsFollowTheEntryState)
{
    const QByteArray bytes(10, 'p');
    const QString key = sha256(bytes).toUpper(); // a key written in capitals still validates
    const PdfCache store = cache();
    // The path is known before any document exists. This test never creates the folder itself, so
    // writing to the path relies on the cache having done so by now.
    const QString pdf = *store.filePath(key);
    const QString fingerprint = QStringLiteral("v1:sz=10;h=abc");

    // Document only: the plain lookup without a fingerprint, nothing else.
    writeFile(pdf, bytes);
    EXPECT_EQ(store.cachedFilePath(key, std::nullopt), pdf);
    EXPECT_EQ(store.cachedFilePath(key, QString()), pdf);
    EXPECT_FALSE(store.cachedFilePath(key, fingerprint));
    EXPECT_FALSE(store.validatedFilePath(key, fingerprint));

    // Record only: as absent.
    const QString other = QStringLiteral("other");
    writeFile(recordPath(other), R"({"savedAt":1})");
    EXPECT_FALSE(store.cachedFilePath(other, std::nullopt));
    EXPECT_FALSE(store.validatedFilePath(other, QStringLiteral("sz=2")));

    // Unfingerprinted: a wrong size is refused before any hashing; the right size and hash pass and
    // leave the fingerprint recorded with the rest of the record unchanged.
    writeFile(recordPath(key), R"({"fileName":"Biology.pdf","savedAt":12.5})");
    // Has to run before the successful validation below. Once that has recorded a fingerprint, a
    // refusal here would no longer show that the size was the reason.
    EXPECT_FALSE(store.validatedFilePath(key, QStringLiteral("v1:sz=11")));
    EXPECT_EQ(store.validatedFilePath(key, fingerprint), pdf);
    // Compares the whole object, so a changed saving time or an added field fails as well.
    // Validating is not a new store, and 12.5 must survive it.
    EXPECT_EQ(readRecord(recordPath(key)),
              QJsonObject({{"fingerprint", fingerprint}, {"fileName", "Biology.pdf"}, {"savedAt", 12.5}}));

    // Fingerprinted: that fingerprint only, even for another of the same size.
    EXPECT_EQ(store.cachedFilePath(key, fingerprint), pdf);
    EXPECT_FALSE(store.cachedFilePath(key, QStringLiteral("v1:sz=10;h=zzz")));
    EXPECT_FALSE(store.validatedFilePath(key, QStringLiteral("v1:sz=10;h=zzz")));

    // Content that does not hash to the key never validates.
    const QString wrong = sha256("something else");
    writeFile(*store.filePath(wrong), bytes);
    writeFile(recordPath(wrong), R"({"savedAt":1})");
    EXPECT_FALSE(store.validatedFilePath(wrong, fingerprint));
    // An unreadable record answers nothing.
    writeFile(recordPath(wrong), "not json");
    EXPECT_FALSE(store.cachedFilePath(wrong, fingerprint));
}

TEST_F(PdfCacheTest, AKeyThatCouldReachOutsideTheFolderNamesNoFile)
{
    // A PDF and its record beside the folder, where "../outside" would lead.
    QDir().mkpath(folder());
    const QByteArray bytes(6, 'p');
    // Both files really exist, with six bytes and a matching fingerprint. A lookup that followed
    // the key out of the folder would therefore succeed, and the misses below cannot be put down
    // to absent files.
    writeFile(dir.filePath(QStringLiteral("outside.pdf")), bytes);
    writeFile(dir.filePath(QStringLiteral("outside.meta.json")), R"({"savedAt":1,"fingerprint":"sz=6"})");
    const PdfCache store = cache();
    // Covers parent and current folder names, an empty key, both kinds of slash and an embedded
    // null character.
    for (const QString& key : {QStringLiteral("../outside"), QStringLiteral(".."), QStringLiteral("."), QString(),
                               QStringLiteral("a/b"), QStringLiteral("..\\outside"), QStringLiteral("a") + QChar(0) + u'b'}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(store.filePath(key), std::nullopt);
        EXPECT_EQ(store.cachedFilePath(key, std::nullopt), std::nullopt);
        EXPECT_EQ(store.validatedFilePath(key, QStringLiteral("sz=6")), std::nullopt);
    }
    // Dots and spaces inside a name are fine; the key is taken over unchanged and gets its suffix.
    EXPECT_EQ(store.filePath(QStringLiteral("h .x")), folder() + QStringLiteral("/h .x.pdf"));
}

TEST_F(PdfCacheTest, StoresReplaceEntriesAndLeaveNoTemporaryFile)
{
    const PdfCache store = cache();
    const QString key = QStringLiteral("k");

    // A copy of a picked file keeps its source and its name.
    const QString picked = writeFile(dir.filePath(QStringLiteral("picked.pdf")), "first");
    EXPECT_EQ(store.storeCopy(picked, key, std::nullopt, QStringLiteral("Notes.pdf")), store.filePath(key));
    EXPECT_TRUE(QFile::exists(picked));
    EXPECT_EQ(readFile(*store.filePath(key)), "first");
    EXPECT_EQ(readRecord(recordPath(key)).value("fileName").toString(), QStringLiteral("Notes.pdf"));

    // A download stored after it replaces the document and the whole record.
    clock->advance(10s);
    // No file name is passed this time, so the old "Notes.pdf" must vanish from the record instead
    // of being carried over.
    store.storeMoving(writeFile(dir.filePath(QStringLiteral("dl")), "second"), key, QStringLiteral("v1:sz=6"));
    EXPECT_EQ(readFile(*store.filePath(key)), "second");
    const QJsonObject record = readRecord(recordPath(key));
    EXPECT_FALSE(record.contains("fileName"));
    EXPECT_EQ(record.value("fingerprint").toString(), QStringLiteral("v1:sz=6"));
    const double savedAt = record.value("savedAt").toDouble();

    // A store of the entry onto itself rewrites only the record.
    clock->advance(5s);
    // Source and destination are one file here, so the document must survive being stored over
    // itself. The saving time moves on by 5, because it counts in seconds and the clock was
    // advanced by five.
    store.store(*store.filePath(key), key, QStringLiteral("v1:sz=6;b"), QStringLiteral("Again.pdf"), true);
    EXPECT_EQ(readFile(*store.filePath(key)), "second");
    EXPECT_EQ(readRecord(recordPath(key)),
              QJsonObject({{"fingerprint", "v1:sz=6;b"}, {"fileName", "Again.pdf"}, {"savedAt", savedAt + 5}}));

    // A failed store (the source is missing) throws and leaves the entry as it was.
    EXPECT_THROW(store.storeMoving(dir.filePath(QStringLiteral("missing")), key, std::nullopt), Error);
    EXPECT_THROW(store.storeCopy(dir.filePath(QStringLiteral("missing")), key, std::nullopt, std::nullopt), Error);
    EXPECT_EQ(readFile(*store.filePath(key)), "second");
    // An exact listing after two successful stores, one onto itself and two failed ones: just the
    // document and its record remain.
    EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("k.meta.json"), QStringLiteral("k.pdf")}));
}

TEST_F(PdfCacheTest, TheLegacyFolderMovesInAndGoes)
{
    // Set up so that a file is in one folder only (a.pdf), hidden (.hidden), or present in both
    // with different content (b.pdf).
    const QString legacy = dir.filePath(QStringLiteral("old-cache"));
    QDir().mkpath(legacy);
    writeFile(legacy + QStringLiteral("/a.pdf"), "legacy a");
    writeFile(legacy + QStringLiteral("/a.meta.json"), R"({"savedAt":1})");
    writeFile(legacy + QStringLiteral("/.hidden"), "h");
    writeFile(legacy + QStringLiteral("/b.pdf"), "legacy b");
    QDir().mkpath(folder());
    writeFile(folder() + QStringLiteral("/b.pdf"), "current b");

    // Migration happens during construction, as the checks start without any further call. Where
    // both folders have the file, the legacy copy is dropped and its folder still goes.
    const PdfCache migrated(PdfCache::Folders{.directory = folder(), .legacyDirectory = legacy}, clock);
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(readFile(*migrated.filePath(QStringLiteral("a"))), "legacy a");
    EXPECT_EQ(readFile(*migrated.filePath(QStringLiteral("b"))), "current b") << "the current folder wins";
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/.hidden")));
    EXPECT_EQ(migrated.cachedFilePath(QStringLiteral("a"), std::nullopt), migrated.filePath(QStringLiteral("a")));

    // A later run finds nothing to do; a cache with a folder of its own migrates nothing.
    const PdfCache again(PdfCache::Folders{.directory = folder(), .legacyDirectory = legacy}, clock);
    // Recreated only after the cache above was built, so the one constructed next is the only one
    // that could have moved c.pdf.
    QDir().mkpath(legacy);
    writeFile(legacy + QStringLiteral("/c.pdf"), "c");
    const PdfCache plain(folder(), clock);
    EXPECT_TRUE(QFile::exists(legacy + QStringLiteral("/c.pdf")));
    EXPECT_FALSE(QFile::exists(*plain.filePath(QStringLiteral("c"))));
}
