/*
 * Runs the file writer on a real temporary directory, in both durability modes, and judges it by
 * what is left on disk: bytes, permission bits and the folder's listing. The listing matters as
 * much as the content, since a forgotten temporary shows up nowhere else. Failures are provoked
 * with unusable sources, a file size limit and a checkpoint that throws. The remaining tests hold
 * the memory store to the same checkpoints and errors, and check the reader for regular files.
 */
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/ContentDigest.h"
#include "SorvelStorage/FileStore.h"
#include "support/FileSizeLimit.h"
#include "support/PicksThatAreNoFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>

using namespace sorvel;

namespace {

// Hidden files are included because the writer's temporaries start with a dot. A folder that does
// not exist gives an empty list, just as an empty one does, and the failed-copy test relies on
// that.
QStringList entriesOf(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The mask drops the file type bits, so files and folders compare by permissions alone. A failed
// stat gives 0.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Opening for writing truncates, so shorter bytes over a longer file leave no old tail. The file
// is flushed and closed when the function returns. A failed ASSERT leaves only this helper, and
// the calling test runs on.
void plant(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The size is rounded up to whole 32-bit words: 3'000'001 bytes need 750'001 words, of which the
// last three bytes are not used. The fixed seed gives the same bytes on every run.
QByteArray randomBytes(qsizetype size)
{
    QList<quint32> words((size + 3) / 4);
    QRandomGenerator(7).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.constData()), size);
}

class AtomicFileWriterTest : public ::testing::TestWithParam<Durability> {};

} // namespace

// Both modes make private folders and files, sweep the file's own leftovers and report POSIX errors.
TEST_P(AtomicFileWriterTest, WritesPrivateFilesAndSweepsTheirLeftovers)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a/b/cache.json";
    const AtomicFileWriter writer(path, {.durability = GetParam()});
    writer.write("one");
    EXPECT_EQ(posix::readFile(path), QByteArray("one"));
    EXPECT_EQ(modeOf(path), posix::privateFileMode);
    EXPECT_EQ(modeOf(dir.path() + "/a"), posix::privateDirectoryMode);
    EXPECT_EQ(modeOf(dir.path() + "/a/b"), posix::privateDirectoryMode);

    // The name has the form of the writer's own temporaries: a dot, the file name, a UUID without
    // braces and .tmp. The next write must remove it but keep other.png, which belongs to someone
    // else.
    const QString leftover = dir.path() + "/a/b/.cache.json." + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".tmp";
    plant(leftover, "half a write");
    plant(dir.path() + "/a/b/other.png", "kept");
    writer.write("two");
    EXPECT_EQ(posix::readFile(path), QByteArray("two"));
    EXPECT_EQ(entriesOf(dir.path() + "/a/b"), QStringList({"cache.json", "other.png"}));

    // A regular file stands where a folder is needed, which POSIX reports as ENOTDIR.
    plant(dir.path() + "/file", "x");
    try {
        AtomicFileWriter(dir.path() + "/file/cache.json", {.durability = GetParam()}).write("x");
        FAIL() << "a folder that cannot be made fails the write";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOTDIR);
    }
}

// A downloaded file is moved in whole; on failure neither the file in place nor the source changes.
TEST_P(AtomicFileWriterTest, MovesAFileIntoPlace)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/cache/key.pdf";
    const QString download = dir.path() + "/download";
    plant(download, "%PDF one");
    const AtomicFileWriter writer(path, {.durability = GetParam()});
    writer.moveIn(download);
    EXPECT_EQ(posix::readFile(path), QByteArray("%PDF one"));
    EXPECT_FALSE(QFile::exists(download));

    EXPECT_THROW(writer.moveIn(dir.path() + "/missing"), PosixError);
    EXPECT_EQ(posix::readFile(path), QByteArray("%PDF one"));
    EXPECT_EQ(entriesOf(dir.path() + "/cache"), QStringList{"key.pdf"});

    // From another file system the bytes are copied through a temporary file.
    struct stat here {}, shm {};
    // A rename works only within one file system. Where /dev/shm is missing or is on the same
    // device as the test folder, the copying path cannot be reached and the test ends here without
    // failing.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0 ||
        here.st_dev == shm.st_dev)
        return;
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/sorvel-writer-XXXXXX"));
    if (!elsewhere.isValid())
        return;
    const QByteArray large(300000, 'p');
    plant(elsewhere.filePath("download"), large);
    writer.moveIn(elsewhere.filePath("download"));
    EXPECT_EQ(posix::readFile(path), large);
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("download")));
    EXPECT_EQ(entriesOf(dir.path() + "/cache"), QStringList{"key.pdf"});
    // The planted download got its mode from the umask; the file in place must be private
    // regardless.
    EXPECT_EQ(modeOf(path), posix::privateFileMode);
}

// A copy comes in whole, with the digest of exactly its bytes, whatever the size of the reads.
TEST_P(AtomicFileWriterTest, CopiesAFileInAndHashesItOnTheWay)
{
    QTemporaryDir dir;
    const QByteArray bytes = randomBytes(3'000'001);
    const QString source = dir.path() + "/picked.pdf";
    plant(source, bytes);
    const QString path = dir.path() + "/copies/key.pdf";
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // No chunk size divides its file evenly: 50'003 bytes in sevens leave 2, and 3'000'001 bytes
    // in pieces of 4096 leave 1'729. Each pass therefore has a short last piece, which must be
    // neither dropped nor padded.
    for (qint64 chunk : {qint64(7), qint64(4096), qint64(65'536), qint64(1'048'576)}) {
        SCOPED_TRACE(chunk);
        // Seven-byte reads are slow: a shorter file serves them.
        const QByteArray part = chunk < 1024 ? bytes.left(50'003) : bytes;
        plant(source, part);
        Sha256Stream digest;
        const AtomicFileWriter writer(path, {.durability = GetParam()});
        EXPECT_EQ(writer.copyIn(source, {.digest = &digest, .chunkBytes = chunk}), part.size());
        EXPECT_EQ(posix::readFile(path), part);
        EXPECT_EQ(digest.result(), QCryptographicHash::hash(part, QCryptographicHash::Sha256));
        EXPECT_EQ(modeOf(path), posix::privateFileMode);
        EXPECT_EQ(entriesOf(dir.path() + "/copies"), QStringList{"key.pdf"});
        // Unlike moveIn, copyIn leaves its source where it was.
        EXPECT_EQ(posix::readFile(source), part);
    }
    plant(source, bytes);
    EXPECT_EQ(AtomicFileWriter(path).copyIn(source), bytes.size());
    EXPECT_EQ(posix::readFile(path), bytes);
    EXPECT_EQ(QCryptographicHash::hash(*posix::readFile(path), QCryptographicHash::Sha256), expected);
}

// A copy that fails on the way, at the source, the disk or the commit point, leaves the file in
// place as it was (or no file), no temporary beside it, and says why.
TEST_P(AtomicFileWriterTest, AFailedCopyLeavesNothingUnderTheFinalName)
{
    QTemporaryDir dir;
    const QString source = dir.path() + "/picked.pdf";
    // Planted before the size limit below is set, as 3'000'000 bytes would not fit under it.
    plant(source, randomBytes(3'000'000));
    const QString folder = dir.path() + "/copies";
    const QString path = folder + "/key.pdf";

    // No file of this process may grow past 2,000,000 bytes while the writes run.
    const sorvel::testing::FileSizeLimit fullVolume(2'000'000);

    // Throws once the temporary is complete but does not yet have the final name, the last moment
    // at which the old file must still be intact.
    const auto failAfterSync = [](AtomicMutationJournalWriteFailurePoint point) {
        if (point == AtomicMutationJournalWriteFailurePoint::afterTemporaryFileSync)
            throw std::runtime_error("killed");
    };
    struct Case {
        const char* name;
        QString source;
        AtomicFileCopyOptions copy;
        AtomicFileWriter::Checkpoint checkpoint;
        int code; // 0: the checkpoint's exception
        // True when the file being read is at fault, false when the disk or the checkpoint is.
        bool sourceFault;
    };
    // Its result is never read here; it only makes the copy take the hashing path.
    Sha256Stream digest;
    plant(dir.path() + "/small.pdf", "%PDF small");
    const sorvel::testing::PicksThatAreNoFiles none(dir.path(), "fifo.pdf", "broken.pdf", "zero.pdf");
    ASSERT_TRUE(none.made());
    // The limit of 2'000'000 falls inside the 489th chunk of 4096 bytes and inside the second of
    // 1'048'576, so both full-disk cases stop partway through the source.
    const Case cases[] = {
        {"a missing source", dir.path() + "/missing.pdf", {}, {}, ENOENT, true},
        {"a folder", dir.path(), {}, {}, EISDIR, true},
        {"a named pipe nobody writes to", none.pipe.path(), {}, {}, EINVAL, true},
        {"a link to /dev/zero", none.device, {}, {}, EINVAL, true},
        {"a link to nothing", none.dangling, {}, {}, ENOENT, true},
        {"a full disk", source, {.chunkBytes = 4096}, {}, EFBIG, false},
        {"a full disk, hashed on the way", source, {.digest = &digest, .chunkBytes = 1'048'576}, {}, EFBIG, false},
        {"a failure before the rename", dir.path() + "/small.pdf", {}, failAfterSync, 0, false},
    };
    for (const bool fileInPlace : {false, true}) {
        for (const Case& c : cases) {
            // Opening a pipe for reading normally blocks until a writer comes. The guard checks
            // this at the end of every pass, however the pass ends.
            const auto waited = qScopeGuard([&] { EXPECT_FALSE(none.pipe.hadToRelease()) << "the copy waited on the pipe"; });
            SCOPED_TRACE(std::string(c.name) + (fileInPlace ? ", over a file" : ""));
            // Each pass starts without the folder, so nothing left by the case before can hide or
            // cause a failure.
            QDir(folder).removeRecursively();
            if (fileInPlace) {
                QDir().mkpath(folder);
                plant(path, "%PDF before");
            }
            const AtomicFileWriter writer(path, {.durability = GetParam(), .checkpoint = c.checkpoint});
            // No case expects -1, so a copy that wrongly succeeds also fails the comparison of
            // codes.
            int code = -1;
            bool sourceFault = false;
            try {
                writer.copyIn(c.source, c.copy);
                ADD_FAILURE() << "the copy succeeded";
            } catch (const UnreadableCopySource& error) {
                code = error.code();
                sourceFault = true;
            } catch (const PosixError& error) {
                code = error.code();
            } catch (const std::runtime_error&) {
                code = 0;
            }
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(sourceFault, c.sourceFault);
            EXPECT_EQ(entriesOf(folder), fileInPlace ? QStringList{"key.pdf"} : QStringList{});
            if (fileInPlace)
                EXPECT_EQ(posix::readFile(path), QByteArray("%PDF before"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Durabilities, AtomicFileWriterTest, ::testing::Values(Durability::synced, Durability::cache),
                         [](const auto& info) { return info.param == Durability::synced ? "synced" : "cache"; });

// The memory store answers as the disk does, checkpoints included, so a store over it behaves alike.
TEST(MemoryFileStore, ReadsWritesAndRenamesLikeTheDisk)
{
    MemoryFileStore files;
    // Reading a missing file gives no value instead of an error, whereas renaming one throws
    // ENOENT, as checked below.
    EXPECT_FALSE(files.read("/a.json"));
    EXPECT_FALSE(files.exists("/a.json"));
    QList<AtomicFileWriter::FailurePoint> passed;
    files.write("/a.json", "one", {.checkpoint = [&](AtomicFileWriter::FailurePoint point) { passed << point; }});
    EXPECT_EQ(files.read("/a.json"), QByteArray("one"));
    // Both points are reported once each, in the order in which a write to disk passes them.
    EXPECT_EQ(passed, (QList{AtomicFileWriter::FailurePoint::afterTemporaryFileSync, AtomicFileWriter::FailurePoint::afterRename}));

    // A failure before the rename leaves the previous bytes, as on disk.
    EXPECT_THROW(files.write("/a.json", "two",
                             {.checkpoint =
                                  [](AtomicFileWriter::FailurePoint point) {
                                      if (point == AtomicFileWriter::FailurePoint::afterTemporaryFileSync)
                                          throw Error(QStringLiteral("stop"));
                                  }}),
                 Error);
    EXPECT_EQ(files.read("/a.json"), QByteArray("one"));

    files.rename("/a.json", "/a.json.corrupt");
    EXPECT_EQ(files.paths(), QStringList{"/a.json.corrupt"});
    try {
        files.rename("/a.json", "/b.json");
        FAIL() << "a missing file cannot be renamed";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOENT);
    }
}

// A regular file is read whole whatever the guess at its size, and its access time stays.
TEST(PosixFiles, ReadsARegularFileWholeWhateverItsExpectedSize)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/record.json";
    // The size is what the file really holds, expected is only the guess handed to the reader.
    // With 442 bytes and a guess of 441, a reader that stops once the guess is filled loses the
    // last byte.
    const struct {
        const char* name;
        qsizetype size;
        qsizetype expected;
    } cases[] = {
        {"empty", 0, 0},
        {"as expected", 441, 441},
        {"smaller than expected", 100, 441},
        {"one more than expected", 442, 441},
        {"far larger than expected", 70'000, 441},
        {"exactly the first room", 4096, 0},
        {"a byte over the first room", 4097, 0},
        {"exactly twice the first room", 8192, 0},
    };
    for (const auto& c : cases) {
        QByteArray bytes(c.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char('a' + i % 26);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes now; a later flush would change the modification time set
        // below.
        file.close();
        // An access time before the modification time: a plain read would move it.
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        // The first entry is the access time, moved 100 seconds back; the second puts the
        // modification time back unchanged. Under Linux's relatime a read updates an access time
        // that is older than the modification time, so the gap is what exposes a plain read.
        const timespec times[2] = {{before.st_mtim.tv_sec - 100, 0}, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

        EXPECT_EQ(posix::readRegularFile(path, c.expected), bytes) << c.name;
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_atim.tv_sec, before.st_mtim.tv_sec - 100) << c.name;
        // This ordinary read comes after the access time has been checked, because it may move
        // that time itself.
        EXPECT_EQ(posix::readFile(path), bytes) << c.name;
    }
    // No value means no file; an empty file gives empty bytes, as in the first case.
    EXPECT_EQ(posix::readRegularFile(dir.path() + "/missing.json", 10), std::nullopt);
}
