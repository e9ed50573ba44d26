/*
 * Checks how a picked file is copied into a staging folder and later cut into upload parts, and
 * which error comes out when a step cannot finish. Each test builds a Fixture, whose temporary
 * folder, journal and upload id serve all the stores it hands out, so a copy staged by one store
 * can be cut by another. The usual path is picked file, stage, recordFor, then stagePart with that
 * record. Refusals are caught as UploadStagingFailure through failureOf, while failed writes are
 * caught as PosixError. The last test checks batch sizes alone and stages no file.
 */
#include "SorvelData/Uploads/UploadStagingStore.h"

#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/ChildProcess.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

using namespace sorvel;

namespace upload_staging_store_tests {

namespace {

// Answers with the same number for any path, so a test can sit exactly on the space limit; nullopt
// plays a volume whose free space is unknown.
class FixedFreeSpace final : public FreeSpaceReader {
public:
    explicit FixedFreeSpace(std::optional<qint64> bytes) : bytes_(bytes) {}
    std::optional<qint64> availableBytes(const QString&) const override { return bytes_; }

private:
    std::optional<qint64> bytes_;
};

QByteArray randomBytes(qsizetype size)
{
    // Rounds up to whole 32-bit words: 3,000,001 bytes need 750,001 words, and the three spare
    // bytes are cut off by the size given below. The constant seed makes every run use the same
    // bytes.
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(42).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A fatal assertion ends only this helper, and the calling test runs on. The bytes are flushed
    // when file goes out of scope, so they are on disk once the helper returns.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so an empty result alone does not tell a
    // missing file from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Fixture {
    // Must stay declared before journal, whose initializer takes its path; it is also destroyed
    // last, and the folder goes with it.
    QTemporaryDir dir;
    std::shared_ptr<DurableUploadJournal> journal = std::make_shared<DurableUploadJournal>(dir.path() + "/DurableUploads");
    const QUuid uploadId = QUuid::createUuid();

    UploadStagingStore store(qint64 chunk = UploadStagingStore::defaultChunkBytes, std::optional<qint64> free = std::nullopt)
    {
        // Every call builds a new store over the same journal. Without a free argument the free
        // space is unknown, and staging goes ahead.
        return UploadStagingStore(journal, chunk, std::make_shared<FixedFreeSpace>(free));
    }
    QString picked(const QByteArray& bytes, const QString& name = "picked.pdf")
    {
        const QString path = dir.path() + "/picked/" + name;
        writeFile(path, bytes);
        return path;
    }
    DurableUploadRecord recordFor(const StagedUploadSource& staged, qint64 partSize)
    {
        // The owner "u" must match the one given to stage, because the relative path is worked out
        // from that owner and the staged copy's place.
        DurableUploadRecord r = DurableUploadRecord::make(uploadId, "u", "s", "f.pdf", {}, QDateTime::currentDateTimeUtc());
        r.relativePath = journal->relativePath("u", staged.url);
        r.fileSize = staged.fileSize;
        r.fileHash = staged.fileHash;
        r.partSize = partSize;
        return r;
    }
};

UploadStagingError failureOf(const std::function<void()>& call)
{
    // Only staging failures are turned into a kind. A PosixError that is no such failure passes
    // through and fails the test by itself.
    try {
        call();
    } catch (const UploadStagingFailure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no staging failure";
    // Reached only after the failure above is recorded; the value just satisfies the return type.
    return UploadStagingError::sourceChanged;
}

} // namespace

TEST(UploadStagingStore, FreeSpaceMustExceedTheFileByMoreThanTheWindow)
{
    struct Case {
        std::optional<qint64> free;
        bool staged;
    };
    // The window is 100,663,296 bytes (96 MiB). With a 10,000,000-byte file the sum is
    // 110,663,296: exactly that much free space is refused, and one byte more is enough. Unknown
    // space does not block staging, but a known zero does.
    const Case cases[] = {{110'663'296, false}, {110'663'297, true}, {std::nullopt, true}, {0, false}};
    const QByteArray bytes(10'000'000, 'x');
    for (const Case& c : cases) {
        Fixture f;
        const QString source = f.picked(bytes);
        const UploadStagingStore store = f.store(UploadStagingStore::defaultChunkBytes, c.free);
        if (c.staged) {
            EXPECT_EQ(store.stage(source, "u", f.uploadId).fileSize, 10'000'000);
        } else {
            EXPECT_EQ(failureOf([&] { store.stage(source, "u", f.uploadId); }), UploadStagingError::insufficientStorage);
            // The refusal has to come before anything is written, so the upload's folder holds
            // nothing.
            EXPECT_TRUE(QDir(f.journal->sourceURL("u", f.uploadId)).isEmpty());
        }
    }
    // The real volume answers too.
    EXPECT_TRUE(FreeSpaceReader::system()->availableBytes(QDir::tempPath()).value_or(0) > 0);
}

TEST(UploadStagingStore, TheHashIsSha256OfTheBytesWhateverTheChunkSize)
{
    const QByteArray all = randomBytes(3'000'001);
    const QString sha256sum = QStandardPaths::findExecutable("sha256sum");
    // Sizes that do not divide the file evenly test the last short read: 100,003 bytes in chunks
    // of 7 make 14,286 full chunks and one single byte.
    for (qint64 chunk : {qint64(1), qint64(7), qint64(1'048'576)}) {
        Fixture f;
        // Byte-sized reads are slow: a shorter file serves them.
        const QByteArray bytes = chunk < 1024 ? all.left(100'003) : all;
        const QString source = f.picked(bytes);
        // The source is given as a file URL here and as a plain path in the repeat below; both
        // must lead to the same copy.
        const StagedUploadSource staged = f.store(chunk).stage("file://" + source, "u", f.uploadId);
        EXPECT_EQ(staged.fileHash, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        EXPECT_EQ(staged.fileSize, bytes.size());
        EXPECT_EQ(staged.fileHash.size(), 64);
        // The outside check runs only where the tool is installed. Its output opens with the 64
        // hex digits, followed by the file name, hence the cut at 64.
        if (!sha256sum.isEmpty()) {
            sorvel::testing::ChildProcess process(sha256sum, {source}, {});
            ASSERT_TRUE(process.communicate({}, std::chrono::seconds(30)));
            EXPECT_EQ(QString::fromLatin1(process.output().left(64)), staged.fileHash) << chunk;
        }
        EXPECT_EQ(staged.url, f.journal->sourceURL("u", f.uploadId) + "/picked.pdf");
        EXPECT_EQ(readAll(staged.url), readAll(source));
        // The mask is hexadecimal, not octal: Qt's permission flags keep one hex digit per class,
        // and the two lowest are group and others.
        EXPECT_EQ(QFileInfo(staged.url).permissions() & 0x0077, QFile::Permissions()) << "group or others may read";
        // Staging again replaces the copy.
        EXPECT_EQ(f.store(chunk).stage(source, "u", f.uploadId), staged);
    }
}

TEST(UploadStagingStore, UnreadableEmptyAndOddlyNamedSources)
{
    Fixture f;
    const UploadStagingStore store = f.store();
    EXPECT_EQ(failureOf([&] { store.stage(f.dir.path() + "/missing.pdf", "u", f.uploadId); }),
              UploadStagingError::sourceUnreadable);
    // An empty file is refused with the same kind as a missing one, but only after its empty copy
    // was made, and that copy stays.
    const QString empty = f.picked({}, "empty.pdf");
    EXPECT_EQ(failureOf([&] { store.stage(empty, "u", f.uploadId); }), UploadStagingError::sourceUnreadable);
    EXPECT_TRUE(QFileInfo::exists(f.journal->sourceURL("u", f.uploadId) + "/empty.pdf"));
    // A folder is no file to send.
    EXPECT_EQ(failureOf([&] { store.stage(f.dir.path() + "/picked", "u", f.uploadId); }),
              UploadStagingError::sourceUnreadable);
    EXPECT_EQ(failureOf([&] { store.stage(f.dir.path() + "/picked/..", "u", f.uploadId); }),
              UploadStagingError::sourceUnreadable);
    // A copy that failed leaves no file that could pass for it.
    EXPECT_FALSE(QFileInfo::exists(f.journal->sourceURL("u", f.uploadId) + "/upload.pdf"));
}

TEST(UploadStagingStore, PartsAreCutFromTheCopy)
{
    Fixture f;
    const QByteArray bytes = randomBytes(10'000'000);
    const UploadStagingStore store = f.store();
    const StagedUploadSource staged = store.stage(f.picked(bytes), "u", f.uploadId);
    // Parts of 4,194,304 bytes split the 10,000,000 into two full ones and a last one that starts
    // at 8,388,608 and holds 1,611,392.
    DurableUploadRecord record = f.recordFor(staged, 4'194'304);
    EXPECT_TRUE(store.sourceExists(record));

    const QString last = store.stagePart(2, record);
    EXPECT_EQ(last, f.journal->partURL(record, 2));
    EXPECT_EQ(readAll(last), bytes.mid(8'388'608));
    EXPECT_EQ(readAll(last).size(), 1'611'392);
    EXPECT_EQ(readAll(store.stagePart(0, record)), bytes.left(4'194'304));

    // A part file of the right length is taken as cut, without opening the copy.
    writeFile(last, QByteArray(1'611'392, 'z'));
    QFile::remove(staged.url);
    EXPECT_FALSE(store.sourceExists(record));
    EXPECT_EQ(readAll(store.stagePart(2, record)), QByteArray(1'611'392, 'z'));
    // Part 1 was not cut before, so unlike part 2 it needs the copy that was just removed.
    EXPECT_EQ(failureOf([&] { store.stagePart(1, record); }), UploadStagingError::sourceUnreadable);

    // A copy cut short after staging.
    writeFile(staged.url, bytes.left(5'000'000));
    // Part 1 should end at 8,388,608, but the copy now stops at 5,000,000 and offers only 805,696
    // of its bytes.
    EXPECT_EQ(failureOf([&] { store.stagePart(1, record); }), UploadStagingError::sourceChanged);
    EXPECT_FALSE(QFileInfo::exists(f.journal->partURL(record, 1)));
    // A cut that a kill interrupted is cut again in full; no cut stays beside the parts.
    const QString parts = QFileInfo(last).path();
    // The leftover is nine bytes longer than a full part, so a cut that wrote over it without
    // truncating would show a wrong tail.
    writeFile(parts + "/.1.part.cut", QByteArray(4'194'304 + 9, 'k'));
    // Long enough for part 1 to the byte, though shorter than the recorded file: a cut needs only
    // its own range to be there.
    writeFile(staged.url, bytes.left(8'388'608));
    EXPECT_EQ(readAll(store.stagePart(1, record)), bytes.mid(4'194'304, 4'194'304));
    // Hidden files are listed too, because the unfinished cut's name begins with a dot.
    EXPECT_EQ(QDir(parts).entryList(QDir::Files | QDir::Hidden), QStringList({"0.part", "1.part", "2.part"}));
    EXPECT_EQ(QFileInfo(f.journal->partURL(record, 1)).permissions() & 0x0077, QFile::Permissions()) << "group or others may read";
    // With this size part 9 covers bytes 9,000,000 to 10,000,000, all of it past the end of the
    // shortened copy.
    record.partSize = 1'000'000;
    EXPECT_EQ(failureOf([&] { store.stagePart(9, record); }), UploadStagingError::sourceChanged);
}

TEST(UploadStagingStore, AFailedWriteIsThePlatformsErrorAndLeavesNoPart)
{
    Fixture f;
    const QByteArray bytes = randomBytes(3'000'000);
    const QString source = f.picked(bytes);
    // Staged before the limit is set, since the 3,000,000-byte copy could not be written under it.
    const StagedUploadSource staged = f.store().stage(source, "u", f.uploadId);
    const DurableUploadRecord record = f.recordFor(staged, 3'000'000);

    // No file of this process may grow past 2,000,000 bytes while the writes run.
    const sorvel::testing::FileSizeLimit fullVolume(2'000'000);

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    // Each failing copy gets its own upload id, so the good copy that the part is cut from stays
    // whole and the folders checked at the end hold only what these calls left.
    const QUuid copies[] = {QUuid::createUuid(), QUuid::createUuid()};
    const Case cases[] = {
        {"the copy, written beside the hash", [&] { f.store(1'048'576).stage(source, "u", copies[0]); }},
        {"the copy, in small chunks", [&] { f.store(4096).stage(source, "u", copies[1]); }},
        {"a part", [&] { f.store().stagePart(0, record); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero stands for no error thrown, so a call that wrongly succeeds fails the comparison
        // with EFBIG.
        int code = 0;
        try {
            c.call();
        } catch (const PosixError& error) {
            code = error.code();
        }
        EXPECT_EQ(code, EFBIG);
    }
    const QString parts = QFileInfo(f.journal->partURL(record, 0)).path();
    EXPECT_TRUE(QDir(parts).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // Nor does a failed copy leave half a file under the picked file's name.
    for (const QUuid& id : copies)
        EXPECT_TRUE(QDir(f.journal->sourceURL("u", id)).entryList(QDir::Files | QDir::Hidden).isEmpty()) << id.toString().toStdString();
}

TEST(UploadStagingStore, BatchesFitTheStagingWindow)
{
    struct Case {
        qint64 partSize;
        qint64 fileSize;
        QList<qint64> candidates;
        QList<qint64> batch;
    };
    // Against the 96 MiB window, two 40 MiB parts fit and a third would make 120, while three of
    // 32 MiB fill it exactly and are allowed. A 150 MiB part exceeds the window alone, yet the
    // first candidate is still taken, as otherwise such an upload could never move on. Candidates
    // keep the order they are given in.
    const Case cases[] = {
        {41'943'040, 41'943'040 * 3, {0, 1, 2}, {0, 1}},
        {33'554'432, 33'554'432 * 4, {0, 1, 2, 3}, {0, 1, 2}},
        {157'286'400, 157'286'400 * 2, {1, 0}, {1}},
        // A short last part still fits after two full ones.
        {41'943'040, 41'943'040 * 2 + 100, {0, 1, 2}, {0, 1, 2}},
        {41'943'040, 41'943'040 * 3, {}, {}},
    };
    Fixture f;
    const UploadStagingStore store = f.store();
    for (const Case& c : cases) {
        DurableUploadRecord r = DurableUploadRecord::make(f.uploadId, "u", "s", "f", {}, {});
        r.partSize = c.partSize;
        r.fileSize = c.fileSize;
        EXPECT_EQ(store.partBatch(c.candidates, r), c.batch) << c.partSize;
    }
}

}  // namespace upload_staging_store_tests
