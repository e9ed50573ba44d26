/*
 * Checks that journal writes replace a file as a whole: after a failure, a refused record or a
 * killed process, the path holds either the old content or the new. Each test works in its own
 * temporary directory and judges the outcome from disk, by reading the file back and by listing
 * the folder, where a leftover temporary file would show up. Failures come from an injected
 * failure point, from real POSIX errors, or from a forked child that the parent kills with
 * SIGKILL. The fork tests share one order: the child signals through a pipe, the parent waits for
 * it, then kills and reaps the child before it looks at the files.
 */
#include "Journal/JournalTestEntry.h"
#include "SorvelData/Caches/OcrBundleCache.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelStorage/PosixFiles.h"
#include "SorvelData/Stores/PreferencesFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvel;

namespace {

using Entry = sorvel::testing::JournalTestEntry;
using sorvel::testing::journalOf;

using Journal = AtomicMutationJournalFile<Entry>;
using Point = AtomicMutationJournalWriteFailurePoint;

// A file that can't be opened gives an empty array, the same as an empty file, so tests that care
// about absence check QFile::exists or the folder listing instead.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are included because the temporary files start with a dot. The result is sorted by
// name, so it can be compared with a literal list, and an exact match also proves that nothing
// else was left in the folder.
QStringList entriesOf(const QString& directory)
{
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Waits for a child's one-byte signal on the read end of a pipe, then closes it.
bool awaitSignal(int readEnd, int timeoutMs)
{
    pollfd wait{readEnd, POLLIN, 0};
    char byte = 0;
    // If the child exits without writing, poll still wakes up on the hang-up, but read returns 0
    // and the result is false. That needs the parent to have closed its own write end first;
    // otherwise a dead child is noticed only at the timeout.
    const bool arrived = ::poll(&wait, 1, timeoutMs) == 1 && ::read(readEnd, &byte, 1) == 1;
    ::close(readEnd);
    return arrived;
}

// Builds a name in the pattern the writer sweeps: a dot, the target's name, a dot, a fresh UUID
// without braces, then ".tmp".
QString temporaryNameOf(const QString& fileName)
{
    return "." + fileName + "." + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".tmp";
}

// The folder must already exist, since opening the file doesn't create it. A failed ASSERT here
// returns from this helper only, not from the calling test.
void plant(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("half a write");
}

} // namespace

TEST(AtomicMutationJournalFile, NamesTheFileUnderApplicationSupport)
{
    QTemporaryDir dir;
    // An empty user id is filed under the encoded word "anonymous". The last argument replaces the
    // base directory, which keeps the test out of the real application folder.
    const Journal anonymous("planner-v2", "", std::nullopt, std::nullopt, dir.path());
    const QString folder = dir.path() + "/" + Journal::base64URLComponent(AtomicJournalFileCore::bundleIdentifier()) + "/DurableMutations/";
    EXPECT_EQ(anonymous.url(), folder + "planner-v2-" + Journal::base64URLComponent("anonymous") + ".json");

    // "\xfb\xff" in Base64 is "+/8=": the component keeps "-" and "_" and drops the padding.
    const QString awkward = QString::fromUtf8("\xc3\xbb\xc3\xbf?>");
    // The six bytes C3 BB C3 BF 3F 3E make eight characters with no padding; the last six bits are
    // 62, which is "-" here and "+" in plain Base64. The single byte of "?" gives "Pw" with its
    // "==" dropped.
    EXPECT_EQ(Journal::base64URLComponent(awkward), "w7vDvz8-");
    EXPECT_EQ(Journal::base64URLComponent("?"), "Pw");
    // Encoding the id removes its slashes, so "a/../b" can't lead out of the folder.
    const Journal user("quiz-answers-v2", "a/../b", std::nullopt, std::nullopt, dir.path());
    EXPECT_EQ(QFileInfo(user.url()).path() + "/", folder);
    EXPECT_FALSE(QFileInfo(user.url()).fileName().contains('/'));

    const Journal exact("quiz-cursor-v1", "u", dir.path() + "/exact.json");
    EXPECT_EQ(exact.url(), dir.path() + "/exact.json");
}

TEST(AtomicMutationJournalFile, WritesWholeJournalsWithPrivatePermissions)
{
    QTemporaryDir dir;
    const Journal journal("planner-v2", "u1", std::nullopt, std::nullopt, dir.path());
    journal.write({});
    // An empty journal is still a file holding an empty array, not a missing or zero-length one.
    EXPECT_EQ(readAll(journal.url()), "[]");

    journal.write(journalOf(1, 2));
    journal.write(journalOf(2, 3));
    EXPECT_EQ(json::decodeBytes<QList<Entry>>(readAll(journal.url())), journalOf(2, 3));
    // The first 40 bytes are enough to pin the key order and the lack of whitespace.
    EXPECT_EQ(readAll(journal.url()).left(40), R"([{"generation":2,"index":0,"payload":"re)") << "keys sorted, compact";
    const QString folder = QFileInfo(journal.url()).path();
    EXPECT_EQ(entriesOf(folder), QStringList{QFileInfo(journal.url()).fileName()});

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(journal.url()).constData(), &st), 0);
    // The mask strips the file type bits from st_mode. The mode is read after three writes, so it
    // is that of a replacement file, not just of the first one created.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {

// A small record with a floating-point field, so that a test can hand the journal a number that
// JSON can't hold.
struct Reading {
    QString id;
    double value = 0;
    static Reading fromJson(const QJsonValue& json)
    {
        const json::Reader in(json);
        return {in.required<QString>("id"), in.required<double>("value")};
    }
    QJsonValue toJson() const { return json::Writer().set("id", id).set("value", value).value(); }
    bool operator==(const Reading&) const = default;
};

} // namespace

// JSON has no form for these numbers: writing one as null would make the journal unreadable.
TEST(AtomicMutationJournalFile, ARecordHoldingANonFiniteNumberWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/j.json";
    const AtomicMutationJournalFile<Reading> journal("n", "u", path);
    const QList<Reading> good{{"a", 1.5}, {"b", 2}};
    journal.write(good);
    const QByteArray before = readAll(path);
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        // The two good records come before the bad one, so this also shows that a failure late in
        // the list leaves no partial output.
        EXPECT_THROW(journal.write(good + QList<Reading>{{"c", bad}}), EncodingError);
        EXPECT_THROW(AtomicMutationJournalFile<Reading>("n", "u", path).write({{"c", bad}}), EncodingError) << "a first write too";
        EXPECT_EQ(readAll(path), before) << "the previous file stays as it was";
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"j.json"});
    }
    // The same journal object has thrown three times by now and must still be able to write.
    const QList<Reading> next = good + QList<Reading>{{"c", 3}};
    journal.write(next);
    EXPECT_EQ(readAll(path), AtomicMutationJournalFile<Reading>::encode(next));
}

TEST(AtomicMutationJournalFile, InjectedFailurePoints)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/j.json";
    // The failure point belongs to the object, so every write through it fails; other journals on
    // the same path are unaffected.
    const Journal first("n", "u", path, Point::afterTemporaryFileSync);
    try {
        first.write(journalOf(1, 1));
        FAIL() << "expected the injected failure";
    } catch (const DurableMutationJournalError& e) {
        EXPECT_EQ(e.errorCase(), DurableMutationJournalError::Case::unavailable);
        EXPECT_EQ(e.description(), "Injected atomic journal write failure at afterTemporaryFileSync.");
    }
    EXPECT_FALSE(QFile::exists(path)) << "an absent journal stays absent";
    EXPECT_TRUE(entriesOf(dir.path()).isEmpty());

    Journal("n", "u", path).write(journalOf(1, 2));
    // Same failure, but now with a file to lose: generation 1 must survive the attempt to write
    // generation 2, and the temporary file must be gone.
    EXPECT_THROW(first.write(journalOf(2, 5)), DurableMutationJournalError);
    EXPECT_EQ(json::decodeBytes<QList<Entry>>(readAll(path)), journalOf(1, 2)) << "the previous content is intact";
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"j.json"});

    // After the rename the error comes too late to keep the old content. A caller that catches it
    // can't assume the write had no effect.
    const Journal afterRename("n", "u", path, Point::afterRename);
    try {
        afterRename.write(journalOf(3, 4));
        FAIL() << "expected the injected failure";
    } catch (const DurableMutationJournalError& e) {
        EXPECT_EQ(e.description(), "Injected atomic journal write failure at afterRename.");
    }
    EXPECT_EQ(json::decodeBytes<QList<Entry>>(readAll(path)), journalOf(3, 4)) << "the new content is in place";
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"j.json"});
}

TEST(AtomicMutationJournalFile, PosixFailuresCarryErrno)
{
    QTemporaryDir dir;
    try {
        Journal::renameFile(dir.path() + "/missing", dir.path() + "/target");
        FAIL() << "expected a POSIX error";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), ENOENT);
    }
    EXPECT_EQ(PosixError::knownCodeOrEIO(ENOENT), ENOENT);
    // Zero and 9999 name no known error, so both turn into EIO; a PosixError built this way
    // doesn't carry a code that means success.
    EXPECT_EQ(PosixError::knownCodeOrEIO(0), EIO);
    EXPECT_EQ(PosixError::knownCodeOrEIO(9999), EIO);
    EXPECT_THROW(Journal::syncDirectory(dir.path() + "/nowhere"), PosixError);

    // A journal whose folder cannot be created fails before touching anything.
    QFile blocker(dir.path() + "/file");
    // A regular file stands where the journal's parent folder should be. Unlike a permission
    // setting, this also stops a process running as root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(Journal("n", "u", dir.path() + "/file/j.json").write({}), PosixError);
}

// A child process rewrites the journal in a loop with the real code and is killed at random
// moments; every kill must leave exactly one complete journal behind.
TEST(AtomicMutationJournalFile, SurvivesBeingKilledMidWrite)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/journal.json";
    const Journal journal("planner-v2", "u", path);
    // Every generation has its own length, so a mixture of two can never pass for either.
    auto sizeOf = [](qint64 generation) { return int(200 + (generation * 37) % 900); };
    journal.write(journalOf(0, sizeOf(0)));

    auto* random = QRandomGenerator::global();
    constexpr int kills = 60;
    qint64 lastGeneration = 0;
    for (int round = 0; round < kills; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // Each round starts a million higher than the last, so a generation of at least base can't
        // be left over from an earlier round.
        const qint64 base = (round + 1) * 1000000;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child leaves through _exit only. Returning would run the destructor of dir in
            // the child and delete the directory the parent is still using.
            for (qint64 g = base;; ++g) {
                try {
                    journal.write(journalOf(g, sizeOf(g)));
                } catch (...) {
                    ::_exit(2);
                }
                // The signal follows the first completed write, so once the parent has it, the
                // file holds generation base or later.
                if (g == base)
                    (void)!::write(ready[1], "x", 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        // A child that never gets going (a lock held by another thread at fork time) is only killed.
        const bool started = awaitSignal(ready[0], 2000);
        // The round is skipped without checks, but the child is still killed and reaped so that it
        // can't write during later rounds.
        if (!started) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            continue;
        }
        ::usleep(useconds_t(random->bounded(6000)));
        // The random sleep of 0 to 5999 microseconds lets the kill land at different stages of a
        // write.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        // Reaping comes before reading: once waitpid returns, the child can no longer change the
        // file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child whose write threw ends through _exit(2), which counts as a normal exit and fails
        // here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";

        const auto entries = json::decodeBytes<QList<Entry>>(readAll(path));
        ASSERT_FALSE(entries.isEmpty());
        // The first entry tells which generation to expect, and the whole journal is then rebuilt
        // from that number and compared.
        const qint64 generation = entries.first().generation;
        EXPECT_GE(generation, base);
        EXPECT_EQ(entries, journalOf(generation, sizeOf(generation))) << "round " << round;
        lastGeneration = generation;
    }
    // This stays 0 if every round was skipped, so the test can't pass without having checked a
    // single kill.
    EXPECT_GT(lastGeneration, 0);

    // The next writer (as after a restart) sweeps the temporary files the kills left behind.
    Journal("planner-v2", "u", path).write(journalOf(7, 3));
    EXPECT_EQ(json::decodeBytes<QList<Entry>>(readAll(path)), journalOf(7, 3));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"journal.json"});
}

// A writer killed between creating its temporary file and the rename: the file keeps its previous
// content and the next write, by a new writer, removes that temporary file and only that.
TEST(AtomicFileWriter, TheNextWriteRemovesATemporaryLeftByAKilledWriter)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/journal.json";
    AtomicFileWriter(path).write("[1]");

    int stopped[2];
    ASSERT_EQ(::pipe(stopped), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(stopped[0]);
        // The checkpoint runs inside write and never returns, which holds the child after the
        // temporary file is synced and before the rename. The loop is there because pause returns
        // after a handled signal.
        const AtomicFileWriter writer(path, {.checkpoint = [&](AtomicFileWriter::FailurePoint point) {
                                                 if (point != AtomicFileWriter::FailurePoint::afterTemporaryFileSync)
                                                     return;
                                                 (void)!::write(stopped[1], "x", 1);
                                                 for (;;)
                                                     ::pause();
                                             }});
        writer.write("[1,2]");
        ::_exit(0);
    }
    ::close(stopped[1]);
    const bool reached = awaitSignal(stopped[0], 10000);
    // The child is killed and reaped before reached is asserted, so a failing test doesn't leave a
    // paused process behind.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(reached) << "the writer never reached the rename";

    QStringList entries = entriesOf(dir.path());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries.at(0).startsWith(".journal.json.") && entries.at(0).endsWith(".tmp"));
    EXPECT_EQ(readAll(path), "[1]");
    // The temporary file is complete but was never renamed, so the new content exists without
    // being visible at the journal's path.
    EXPECT_EQ(readAll(dir.path() + "/" + entries.at(0)), "[1,2]");

    // Names that only look alike, and temporaries of other files, belong to someone else.
    const QStringList foreign{temporaryNameOf("other.json"), ".journal.json.backup.tmp", temporaryNameOf("journal.json.old")};
    // The name for "journal.json.old" also starts with ".journal.json." and ends with ".tmp", so
    // matching only the prefix and suffix would delete another file's temporary.
    for (const QString& name : foreign)
        plant(dir.path() + "/" + name);
    AtomicFileWriter(path).write("[3]");
    EXPECT_EQ(readAll(path), "[3]");
    QStringList expected = foreign;
    expected.append("journal.json");
    expected.sort();
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

// Preferences and the OCR cache write through the same writer, so they sweep the same way; the
// cache sweeps its whole folder when it starts, since a key may never be stored again.
TEST(AtomicFileWriter, PreferencesAndCachesSweepTheirLeftovers)
{
    QTemporaryDir dir;
    const QString preferences = dir.path() + "/config/preferences.json";
    // The first set creates the config folder, which plant relies on. The later set goes through a
    // new object, like a restarted program.
    PreferencesFile(preferences).set("k", PreferenceValue::boolean(true));
    plant(dir.path() + "/config/" + temporaryNameOf("preferences.json"));
    PreferencesFile(preferences).set("k", PreferenceValue::boolean(false));
    EXPECT_EQ(entriesOf(dir.path() + "/config"), QStringList{"preferences.json"});

    const QString folder = dir.path() + "/ocr";
    QDir().mkpath(folder);
    const QStringList leftovers{temporaryNameOf("a2V5.json"), temporaryNameOf("CACHEDIR.TAG")};
    for (const QString& name : leftovers)
        plant(folder + "/" + name);
    plant(folder + "/.keep.tmp");
    // Construction alone must do the sweep, as nothing is stored here. It also leaves a finished
    // CACHEDIR.TAG, of which only a temporary was planted.
    const OcrBundleCache cache(folder);
    EXPECT_EQ(entriesOf(folder), QStringList({".keep.tmp", "CACHEDIR.TAG"}));
}

TEST(AtomicMutationJournalFile, LongUserIdsStillNameAFile)
{
    QTemporaryDir dir;
    // Plain Base64 would turn 300 bytes into 400 characters, too long for a file name. The ids
    // differ only in their letter, so a shortened name must still tell them apart.
    for (const QString& uid : {QString(300, u'u'), QString(300, u'v')}) {
        const Journal journal("quiz-answers-v2", uid, std::nullopt, std::nullopt, dir.path());
        journal.write(journalOf(1, 1));
    }
    QStringList names;
    // The search is recursive because the journals lie in folders below the base directory.
    for (QDirIterator it(dir.path(), {"*.json"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        names.append(QFileInfo(it.next()).fileName());
    // If both ids led to the same name, the second write would replace the first and only one file
    // would be found.
    ASSERT_EQ(names.size(), 2) << "one journal per user";
    // The usual limit of 255 counts bytes, not characters, hence the conversion to UTF-8.
    for (const QString& name : names)
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
}
