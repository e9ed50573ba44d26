#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/FileStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace sorvel;

namespace {

QStringList entriesOf(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

void plant(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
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

    const QString leftover = dir.path() + "/a/b/.cache.json." + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".tmp";
    plant(leftover, "half a write");
    plant(dir.path() + "/a/b/other.png", "kept");
    writer.write("two");
    EXPECT_EQ(posix::readFile(path), QByteArray("two"));
    EXPECT_EQ(entriesOf(dir.path() + "/a/b"), QStringList({"cache.json", "other.png"}));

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
    EXPECT_EQ(modeOf(path), posix::privateFileMode);
}

INSTANTIATE_TEST_SUITE_P(Durabilities, AtomicFileWriterTest, ::testing::Values(Durability::synced, Durability::cache),
                         [](const auto& info) { return info.param == Durability::synced ? "synced" : "cache"; });

// The memory store answers as the disk does, checkpoints included, so a store over it behaves alike.
TEST(MemoryFileStore, ReadsWritesAndRenamesLikeTheDisk)
{
    MemoryFileStore files;
    EXPECT_FALSE(files.read("/a.json"));
    EXPECT_FALSE(files.exists("/a.json"));
    QList<AtomicFileWriter::FailurePoint> passed;
    files.write("/a.json", "one", {.checkpoint = [&](AtomicFileWriter::FailurePoint point) { passed << point; }});
    EXPECT_EQ(files.read("/a.json"), QByteArray("one"));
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
