/*
 * Checks the on-disk journal of upload records: its update bodies, folder layout, handling of
 * damaged or foreign files, and what is left after the writing process is killed. Most tests save
 * a record through the journal, change files behind its back with writeRaw, and then see what
 * load, update or readJobs makes of them. Records live one per file under an account's jobs
 * folder, with staged copies in sources and cut parts in parts beside it. The two kill tests fork
 * a child that works on the same root and inspect the files only once that child is gone.
 */
#include "SorvelData/Uploads/DurableUploadJournal.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <linux/capability.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>

using namespace sorvel;
namespace durable_upload_journal_tests {

using Phase = DurableUploadRecord::Phase;
namespace U = DurableUploadUpdates;

namespace {

// Times differ by minute within one hour, so a larger argument is a later record. The milliseconds
// exist to show rounding, since a record file holds whole seconds.
QDateTime at(int minute, int msec = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(9, minute, 0, msec), QTimeZone::utc());
}

// The id is random unless given, so two records collide only when a test asks for it. The creation
// time has no milliseconds and therefore compares equal after a trip through the file.
DurableUploadRecord recordOf(const QString& userId, int minute = 0, QUuid id = QUuid::createUuid())
{
    return DurableUploadRecord::make(id, userId, "set-1", "notes.pdf", {}, at(minute));
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes past the journal, creating missing folders on the way, to stand for a change made by
// another hand. ASSERT_TRUE leaves just this helper, so after a failed open the test is marked
// failed but the caller carries on.
void writeRaw(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Spells the path out by hand instead of asking the journal, which pins the layout: a change of
// folder or file naming breaks the tests that use it.
QString recordFile(const DurableUploadJournal& journal, const DurableUploadRecord& record)
{
    return journal.userDirectory(record.userId) + "/jobs/" + durableUploadIdText(record.uploadId) + ".json";
}

// Runs `body` on a thread of its own that file permissions bind even when the tests run as root:
// capabilities belong to a thread, so the rest of the process keeps them. False when they cannot be
// dropped.
bool runBoundByPermissions(const std::function<void()>& body)
{
    bool dropped = false;
    std::thread([&] {
        // Process id 0 addresses the calling thread. The raw system calls matter here, as they
        // change that one thread and leave the others alone.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        // The current sets were read first, so just these three bits change. Capabilities are
        // spread over 32-bit words: CAP_DAC_OVERRIDE is number 1, which gives word 0 and mask 2.
        // Clearing the effective bit is enough, because that is the set the kernel consults for
        // file access.
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        dropped = true;
        // The body and the flag are captured by reference, so the thread has to be joined before
        // they go out of scope; the join also makes the flag's final value visible here.
        body();
    }).join();
    return dropped;
}

// Runs `work` in a forked copy of this process, which calls the `started` it is given once under
// way, and kills the copy with SIGKILL up to `upTo` microseconds (drawn at random) after that. False
// when the copy did not say it had started.
bool killAtRandom(const std::function<void(const std::function<void()>& started)>& work, quint32 upTo)
{
    // The pipe carries a single byte from child to parent, which tells the parent that the work is
    // under way.
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    // The child must never return into the test that forked it, or two processes would go on
    // running the same checks. It leaves through _exit, which skips exit handlers and static
    // destructors, or by being killed.
    if (child == 0) {
        ::close(ready[0]);
        work([&] { (void)!::write(ready[1], "x", 1); });
        ::_exit(0);
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char byte = 0;
    // Waits at most two seconds. The parent has closed its own write end, so a child that dies
    // early ends the pipe: poll then reports it, read returns 0, and the result is false without
    // the full wait.
    const bool started = child > 0 && ::poll(&wait, 1, 2000) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // The delay lies between 0 and upTo - 1 microseconds, so the kill lands at a different point
    // of the work from round to round.
    if (started)
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(upTo)));
    EXPECT_EQ(::kill(child, SIGKILL), 0);
    // Waiting for the child guarantees that it has stopped writing before the caller looks at the
    // files, and it also reaps the process.
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return started;
}

// The order of the members matters, since the journal is built from the folder and the clock above
// it. The clock stands at 09:30:00.750, so a stamp written in whole seconds reads 09:30:00.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(30, 750));
    DurableUploadJournal journal{dir.path() + "/DurableUploads", clock};
};

} // namespace

// Each case saves a shaped record, applies one update body and compares the outcome with a copy of
// the stored record changed by hand. A field the case does not mention must therefore come back
// unchanged, apart from updatedAt.
TEST(DurableUploadJournal, UpdateBodies)
{
    struct Case {
        const char* name;
        std::function<void(DurableUploadRecord&)> before; // shapes the stored record
        U::Body body;
        std::function<void(DurableUploadRecord&)> expected; // applied to the stored record
    };
    const DurableUploadRecord::Blocker offline{"You're offline.", DurableUploadRepair::retry};
    const DurableUploadRecord::Receipt receipt{at(20), "hash", "server.pdf"};
    auto phase = [](Phase p) { return [p](DurableUploadRecord& r) { r.phase = p; }; };
    auto nothing = [](DurableUploadRecord&) {};
    // Fills the fields a retry has to reset with values other than their defaults, so a forgotten
    // reset shows up. The attempt starts at 2 and the retry count at 4.
    auto blocked = [&](DurableUploadRecord& r) {
        r.phase = Phase::blocked;
        r.blocker = offline;
        r.retryCount = 4;
        r.attempt = 2;
        r.earliestRetryAt = at(40);
        r.submittedParts = {1, 2};
    };
    // Accepted and cancelled are end states for markPartsSubmitted, and a late
    // cancelUnlessAccepted leaves an accepted record alone, while markCancelled overrides even
    // that. The part sets follow set rules: submitting {1, 2} onto {0} gives {0, 1, 2}, and
    // keeping the live {1, 5} out of {0, 1, 2} leaves {1}.
    const Case cases[] = {
        {"markFinishing", nothing, U::markFinishing(), phase(Phase::finishing)},
        {"markCancelled on accepted", phase(Phase::accepted), U::markCancelled(), phase(Phase::cancelled)},
        {"blockReplaceFile with the server's text", nothing, U::blockReplaceFile("Gone."),
         [](DurableUploadRecord& r) {
             r.phase = Phase::blocked;
             r.blocker = DurableUploadRecord::Blocker{"Gone.", DurableUploadRepair::replaceFile};
         }},
        {"blockReplaceFile default text", nothing, U::blockReplaceFile(),
         [](DurableUploadRecord& r) {
             r.phase = Phase::blocked;
             r.blocker = DurableUploadRecord::Blocker{"This file could not be prepared. Add it again.",
                                                      DurableUploadRepair::replaceFile};
         }},
        {"countRetry", nothing, U::countRetry(), [](DurableUploadRecord& r) { r.retryCount = 1; }},
        {"markPartsSubmitted", [](DurableUploadRecord& r) { r.earliestRetryAt = at(50); r.submittedParts = {0}; },
         U::markPartsSubmitted({1, 2}),
         [](DurableUploadRecord& r) {
             r.submittedParts = {0, 1, 2};
             r.phase = Phase::transferring;
             r.earliestRetryAt.reset();
         }},
        {"markPartsSubmitted on accepted", phase(Phase::accepted), U::markPartsSubmitted({1}), nothing},
        {"markPartsSubmitted on cancelled", phase(Phase::cancelled), U::markPartsSubmitted({1}), nothing},
        {"markBlocked", nothing, U::markBlocked(offline),
         [&](DurableUploadRecord& r) {
             r.phase = Phase::blocked;
             r.blocker = offline;
         }},
        {"keepLiveSubmissions", [](DurableUploadRecord& r) { r.submittedParts = {0, 1, 2}; }, U::keepLiveSubmissions({1, 5}),
         [](DurableUploadRecord& r) { r.submittedParts = {1}; }},
        {"noteBlocker keeps the phase", phase(Phase::staged), U::noteBlocker(offline),
         [&](DurableUploadRecord& r) { r.blocker = offline; }},
        {"cancelUnlessAccepted", phase(Phase::transferring), U::cancelUnlessAccepted(), phase(Phase::cancelled)},
        {"cancelUnlessAccepted on accepted", phase(Phase::accepted), U::cancelUnlessAccepted(), nothing},
        {"resetForRetry without hash", blocked, U::resetForRetry(),
         [](DurableUploadRecord& r) {
             // The phase a retry resumes from depends on what the record already has: no hash
             // means preparing, a hash means staged, a hash with a credential account means
             // admitted. In all three the attempt goes from 2 to 3 and the retry count from 4 to
             // 0.
             r.phase = Phase::preparing;
             r.blocker.reset();
             r.retryCount = 0;
             r.attempt = 3;
             r.earliestRetryAt.reset();
             r.submittedParts.clear();
         }},
        {"resetForRetry with hash only", [&](DurableUploadRecord& r) { blocked(r); r.fileHash = "h"; }, U::resetForRetry(),
         [](DurableUploadRecord& r) {
             r.phase = Phase::staged;
             r.blocker.reset();
             r.retryCount = 0;
             r.attempt = 3;
             r.earliestRetryAt.reset();
             r.submittedParts.clear();
         }},
        {"resetForRetry with hash and credential",
         [&](DurableUploadRecord& r) {
             blocked(r);
             r.fileHash = "h";
             r.credentialAccount = "acct";
         },
         U::resetForRetry(),
         [](DurableUploadRecord& r) {
             r.phase = Phase::admitted;
             r.blocker.reset();
             r.retryCount = 0;
             r.attempt = 3;
             r.earliestRetryAt.reset();
             r.submittedParts.clear();
         }},
        {"resetForRetry on cancelled", phase(Phase::cancelled), U::resetForRetry(), nothing},
        {"markAccepted", [&](DurableUploadRecord& r) { blocked(r); }, U::markAccepted(receipt),
         [&](DurableUploadRecord& r) {
             // Acceptance clears the blocker and the retry time but leaves the retry count, the
             // attempt and the submitted parts as they were, as expected does not touch them.
             r.phase = Phase::accepted;
             r.blocker.reset();
             r.earliestRetryAt.reset();
             r.receipt = receipt;
         }},
    };
    for (const Case& c : cases) {
        Fixture f;
        DurableUploadRecord stored = recordOf("user-1");
        c.before(stored);
        f.journal.save(stored);
        // The body runs on the stored record, and the answer is the record as written. Loading it
        // afterwards checks that answer and file agree. A body that changes nothing still answers
        // with a record, not with nullopt.
        const auto changed = f.journal.update(stored.uploadId, c.body);
        DurableUploadRecord expected = stored;
        c.expected(expected);
        // updatedAt is always stamped, in whole seconds as the file holds it.
        expected.updatedAt = at(30);
        ASSERT_TRUE(changed) << c.name;
        EXPECT_EQ(*changed, expected) << c.name;
        EXPECT_EQ(f.journal.load(stored.uploadId), expected) << c.name;
    }
}

TEST(DurableUploadJournal, UploadIdTextIsUpperCaseHyphenatedWithoutBraces)
{
    // The ids cover the null UUID, letters in each group, and bytes with a leading zero such as
    // 0a, which must keep both digits.
    const struct {
        QUuid id;
        const char* text;
    } cases[] = {
        {QUuid(), "00000000-0000-0000-0000-000000000000"},
        {QUuid("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}"), "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"},
        {QUuid("{ffffffff-ffff-ffff-ffff-ffffffffffff}"), "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"},
        {QUuid("{0a0b0c0d-0e0f-1a1b-9c9d-a0b1c2d3e4f5}"), "0A0B0C0D-0E0F-1A1B-9C9D-A0B1C2D3E4F5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(durableUploadIdText(c.id), QString::fromLatin1(c.text));
    // Random ids are checked against Qt's own formatting and parsed back, so the text has to be
    // reversible as well as correctly spelled.
    for (int i = 0; i < 100; ++i) {
        const QUuid id = QUuid::createUuid();
        EXPECT_EQ(durableUploadIdText(id), id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(QUuid(durableUploadIdText(id)), id);
    }
}

TEST(DurableUploadJournal, AMissingRootReadsEmptyAndSaveCreatesIt)
{
    Fixture f;
    const QUuid id = QUuid::createUuid();
    // Looking things up in a missing root is an ordinary empty answer, not an error, and must not
    // create the folder. That is why its absence is checked after the four lookups and before the
    // first save.
    EXPECT_EQ(f.journal.load(id), std::nullopt);
    EXPECT_EQ(f.journal.update(id, U::countRetry()), std::nullopt);
    EXPECT_EQ(f.journal.readJobs("u"), DurableUploadJournalRead::loaded({}));
    EXPECT_EQ(f.journal.readAllJobs(), DurableUploadJournalRead::loaded({}));
    EXPECT_FALSE(QFileInfo::exists(f.journal.root()));

    const DurableUploadRecord record = recordOf("u", 0, id);
    f.journal.save(record);
    EXPECT_EQ(f.journal.load(id), record);
    // In QFile's permission flags the low two hex digits belong to group and others. A file the
    // owner alone can read and write shows 0x6600, and masking that with 0x0077 gives 0.
    for (const QString& path : {f.journal.root(), f.journal.userDirectory("u") + "/jobs", recordFile(f.journal, record)})
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, QFile::Permissions()) << "group or others may read " << path.toStdString();
}

TEST(DurableUploadJournal, ReadsSortByCreationAndSkipOtherNames)
{
    Fixture f;
    const auto late = recordOf("u", 9);
    const auto early = recordOf("u", 1);
    const auto other = recordOf("v", 5);
    // Saved latest first, so a result in order of saving would differ from the expected order of
    // creation.
    for (const auto& r : {late, early, other})
        f.journal.save(r);
    const QString jobs = f.journal.userDirectory("u") + "/jobs/";
    // Both files hold a valid record, so it can only be their names that keep them out: the .json
    // ending is matched with its case. Read by mistake, either would make the late record appear
    // twice.
    writeRaw(jobs + "x.JSON", late.toJsonBytes());
    writeRaw(jobs + "x.txt", late.toJsonBytes());
    EXPECT_EQ(f.journal.readJobs("u").records, (QList<DurableUploadRecord>{early, late}));
    // The order across accounts is left open, so only the count and the presence of the other
    // account's record are checked.
    const auto all = f.journal.readAllJobs().records;
    EXPECT_EQ(all.size(), 3);
    EXPECT_TRUE(all.contains(other));
    // A file with a foreign name is ignored where it lies, unlike a damaged record, which is moved
    // aside.
    EXPECT_TRUE(QFileInfo::exists(jobs + "x.txt"));
}

TEST(DurableUploadJournal, OneIdInTwoAccountsUsesTheFirstAndWritesToTheRecordsOwnUser)
{
    Fixture f;
    const QUuid id = QUuid::createUuid();
    QStringList users{"alice", "bob"};
    // Accounts are searched in folder-name order: the order of their safe names.
    std::sort(users.begin(), users.end(),
              [](const QString& a, const QString& b) { return text::safePathComponent(a) < text::safePathComponent(b); });
    const DurableUploadRecord first = recordOf(users[0], 1, id);
    const DurableUploadRecord second = recordOf(users[1], 2, id);
    f.journal.save(first);
    f.journal.save(second);
    EXPECT_EQ(f.journal.load(id), first);

    // A copy of the first user's record misfiled under the second: the update still writes home.
    f.journal.remove(first);
    // The first user's own file is gone by now and this copy replaces the second user's, so it is
    // the one copy of the id left. It lies in one account's folder but names the other's user, and
    // the user named in the record decides where an update writes.
    DurableUploadRecord misfiled = first;
    misfiled.fileName = "misfiled.pdf";
    writeRaw(recordFile(f.journal, second), misfiled.toJsonBytes());
    const auto changed = f.journal.update(id, U::countRetry());
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->userId, users[0]);
    EXPECT_EQ(DurableUploadRecord::fromJsonBytes(readAll(recordFile(f.journal, first))), *changed);
}

// The journal remembers the accounts it has seen; one made by another hand after that (a copy put
// back by hand) is still searched when the known ones hold no copy.
TEST(DurableUploadJournal, AnAccountMadeAfterTheFirstLookupIsStillSearched)
{
    Fixture f;
    const DurableUploadRecord seen = recordOf("mmmm", 1);
    f.journal.save(seen);
    // This update makes the journal learn which accounts exist before the next one is created
    // without it.
    ASSERT_TRUE(f.journal.update(seen.uploadId, U::countRetry()));

    const DurableUploadRecord byHand = recordOf("elsewhere", 2);
    // Creates the account folder as well as the file, so the journal has had no part in either.
    writeRaw(recordFile(f.journal, byHand), byHand.toJsonBytes());
    const auto changed = f.journal.update(byHand.uploadId, U::countRetry());
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->retryCount, 1);
    EXPECT_EQ(f.journal.load(byHand.uploadId), changed);
}

TEST(DurableUploadJournal, UserIdsStayInsideTheirOwnFolder)
{
    Fixture f;
    // These ids would climb out of the root, nest a folder, name the parent folder, or leave the
    // name empty if they were used as a path unchanged.
    for (const QString& userId : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral(".."), QString()}) {
        const DurableUploadRecord record = recordOf(userId);
        f.journal.save(record);
        const QString account = f.journal.userDirectory(userId);
        // The account folder must sit directly in the root. Reading back exactly one record
        // further down also shows that no two of the four ids share a folder.
        EXPECT_EQ(QFileInfo(account).path(), f.journal.root()) << userId.toStdString();
        EXPECT_TRUE(QFileInfo::exists(recordFile(f.journal, record)));
        EXPECT_EQ(f.journal.readJobs(userId).records, QList{record});
        EXPECT_TRUE(f.journal.sourceURL(userId, record.uploadId).startsWith(account + "/sources/"));
        EXPECT_TRUE(f.journal.partURL(record, 3).endsWith("/parts/" + durableUploadIdText(record.uploadId) + "/3.part"));
    }
    // Looks at the folder around the root: anything written by way of "../x" or ".." would show up
    // here beside DurableUploads.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"DurableUploads"});
}

// A write that cannot reach the disk is answered with nothing (and logged), so no step acts on an
// unsaved change; the file keeps the previous record.
// The journal keeps the record it last wrote beside its bytes; whatever another hand did to the
// file since must still be what the next read and update see, even an edit in place that keeps
// the size and the modification time.
TEST(DurableUploadJournal, ReadsSeeEveryEditMadeSinceTheirOwnWrite)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path, const DurableUploadRecord& written)> edit;
        std::optional<qint64> retryCountAfterUpdate; // none: the record no longer reads
    };
    // Changes bytes without changing the length, then puts the old timestamps back, so size and
    // modification time cannot reveal the edit. The file is opened without truncation and keeps
    // its identity too.
    auto inPlace = [](const QString& path, const QByteArray& from, const QByteArray& to) {
        QByteArray bytes = readAll(path);
        const qsizetype at = bytes.indexOf(from);
        ASSERT_GE(at, 0);
        bytes.replace(at, from.size(), to);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(bytes);
        file.close();
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    // Each count is the edited value plus one from the next update: 7 gives 8, 40 gives 41, and
    // trailing spaces leave 1, which gives 2. An update working from the remembered record would
    // answer 2 in the first two cases. Losing the last byte makes the record unreadable, so the
    // update has no answer.
    const Case cases[] = {
        {"same size, same time", [&](const QString& path, const DurableUploadRecord&) { inPlace(path, "\"retryCount\":1", "\"retryCount\":7"); }, 8},
        {"another record's bytes", [](const QString& path, const DurableUploadRecord& written) {
             DurableUploadRecord other = written;
             other.retryCount = 40;
             writeRaw(path, other.toJsonBytes());
         }, 41},
        {"longer", [](const QString& path, const DurableUploadRecord& written) {
             writeRaw(path, written.toJsonBytes() + QByteArray(9000, ' '));
         }, 2},
        {"cut short", [](const QString& path, const DurableUploadRecord& written) {
             writeRaw(path, written.toJsonBytes().chopped(1));
         }, std::nullopt},
        {"untouched", [](const QString&, const DurableUploadRecord&) {}, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        sorvel::testing::LogCapture log;
        const DurableUploadRecord record = recordOf("owner");
        f.journal.save(record);
        // This first update gives the journal a record of its own writing to remember, and sets
        // the count to 1, the text that the in-place edit searches for.
        const std::optional<DurableUploadRecord> written = f.journal.update(record.uploadId, U::countRetry());
        ASSERT_TRUE(written) << c.name;
        ASSERT_EQ(written->retryCount, 1) << c.name;
        c.edit(recordFile(f.journal, record), *written);
        const std::optional<DurableUploadRecord> updated = f.journal.update(record.uploadId, U::countRetry());
        ASSERT_EQ(updated.has_value(), c.retryCountAfterUpdate.has_value()) << c.name;
        if (!updated)
            continue;
        EXPECT_EQ(updated->retryCount, *c.retryCountAfterUpdate) << c.name;
        // A single load and a listing must both show what the update returned, so no way of
        // reading lags behind the file.
        EXPECT_EQ(f.journal.load(record.uploadId), updated) << c.name;
        EXPECT_EQ(f.journal.readJobs("owner"), DurableUploadJournalRead::loaded({*updated})) << c.name;
    }
}

TEST(DurableUploadJournal, AFailedWriteAnswersNothingAndKeepsTheFile)
{
    Fixture f;
    sorvel::testing::LogCapture log;
    DurableUploadRecord record = recordOf("owner");
    // The record names a user whose folder is taken by a plain file: its folders cannot be made.
    record.userId = "blocked";
    writeRaw(f.journal.userDirectory("blocked"), "not a folder");
    EXPECT_THROW(f.journal.save(record), PosixError);
    writeRaw(f.journal.userDirectory("owner") + "/jobs/" + durableUploadIdText(record.uploadId) + ".json",
             record.toJsonBytes());
    const QString stored = f.journal.userDirectory("owner") + "/jobs/" + durableUploadIdText(record.uploadId) + ".json";
    const QByteArray before = readAll(stored);
    // The same obstacle shows in two ways: save throws PosixError, while update returns nullopt
    // and logs one line. A caller of update has to check the answer to learn that nothing was
    // saved.
    EXPECT_EQ(f.journal.update(record.uploadId, U::countRetry()), std::nullopt);
    EXPECT_EQ(readAll(stored), before);
    EXPECT_EQ(log.lines("uploads.journal.update.failed").size(), 1);

}

TEST(DurableUploadJournal, AReadOnlyFolderFailsSaveAndUpdate)
{
    Fixture f;
    const DurableUploadRecord plain = recordOf("ro");
    f.journal.save(plain);
    const QString jobs = f.journal.userDirectory("ro") + "/jobs";
    // Read and execute still let the journal list the folder and open its records, but no entry
    // can be created or replaced in it. The record can therefore be found, and it is the writing
    // that fails.
    ASSERT_TRUE(QFile::setPermissions(jobs, QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray plainBefore = readAll(recordFile(f.journal, plain));
    const bool ran = runBoundByPermissions([&] {
        EXPECT_EQ(f.journal.update(plain.uploadId, U::markFinishing()), std::nullopt);
        EXPECT_THROW(f.journal.save(recordOf("ro")), PosixError);
    });
    // Write permission is restored before the possible skip, so that the temporary folder can be
    // emptied on either way out.
    QFile::setPermissions(jobs, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!ran) {
        GTEST_SKIP() << "this process cannot give up its right to write into read-only folders";
    }
    EXPECT_EQ(readAll(recordFile(f.journal, plain)), plainBefore);
}

TEST(DurableUploadJournal, ARecordSavedWithAByteOrderMarkIsReadAndNotMovedAside)
{
    Fixture f;
    const DurableUploadRecord record = recordOf("u", 1);
    f.journal.save(record);
    const QString path = recordFile(f.journal, record);
    // The three bytes are the UTF-8 byte order mark that some editors put in front of a text. The
    // rest of the record is intact, so it must not be treated as damaged.
    writeRaw(path, "\xEF\xBB\xBF" + readAll(path));
    EXPECT_EQ(f.journal.readJobs("u").records, QList{record});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(QFileInfo(path).path()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
}

TEST(DurableUploadJournal, ACorruptRecordIsMovedAsideAndTheNextUploadIsJournalled)
{
    Fixture f;
    sorvel::testing::LogCapture log;
    const DurableUploadRecord good = recordOf("u", 1);
    const DurableUploadRecord broken = recordOf("u", 2);
    f.journal.save(good);
    f.journal.save(broken);
    const QString brokenPath = recordFile(f.journal, broken);
    // The text breaks off inside the object, so it is not valid JSON.
    writeRaw(brokenPath, "{\"uploadId\": 3");

    // The listing itself moves the damaged file aside. The good record is still returned, and the
    // damaged bytes are kept under a name that begins with the old one, which the log line reports
    // as keptAs.
    EXPECT_EQ(f.journal.readJobs("u").records, QList{good});
    EXPECT_FALSE(QFileInfo::exists(brokenPath));
    const QStringList aside =
        QDir(QFileInfo(brokenPath).path()).entryList({QFileInfo(brokenPath).fileName() + ".unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(QFileInfo(brokenPath).path() + "/" + aside[0]), "{\"uploadId\": 3");
    ASSERT_EQ(log.lines("uploads.journal.unreadable").size(), 1);
    EXPECT_EQ(log.lines("uploads.journal.unreadable")[0].attributes["keptAs"], aside[0]);

    const DurableUploadRecord next = recordOf("u", 3);
    f.journal.save(next);
    EXPECT_EQ(f.journal.readJobs("u").records, (QList{good, next}));
    // The count is still one after a second listing, because the set-aside file no longer ends in
    // .json and is not picked up again.
    EXPECT_EQ(log.lines("uploads.journal.unreadable").size(), 1);

    // A corrupt copy in the first account no longer hides a good one in the next.
    const QUuid id = QUuid::createUuid();
    const DurableUploadRecord kept = recordOf("zzzz", 4, id);
    f.journal.save(kept);
    QStringList accounts = QDir(f.journal.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    accounts.removeAll(text::safePathComponent(u"zzzz"));
    // Valid JSON, but an array and not a record. It lies under the same id in the other account's
    // folder, so the update has to get past it to reach the good copy, whose count goes from 0 to
    // 1.
    writeRaw(f.journal.root() + "/" + accounts.first() + "/jobs/" + durableUploadIdText(id) + ".json", "[]");
    EXPECT_EQ(f.journal.update(id, U::countRetry())->retryCount, 1);
}

TEST(DurableUploadJournal, RemovalAndPartFiles)
{
    Fixture f;
    DurableUploadRecord record = recordOf("u");
    f.journal.save(record);
    const QString source = f.journal.sourceURL("u", record.uploadId);
    writeRaw(source + "/notes.pdf", "pdf");
    writeRaw(f.journal.partURL(record, 0), "p0");
    writeRaw(f.journal.partURL(record, 1), "p1");

    EXPECT_EQ(f.journal.relativePath("u", source + "/notes.pdf"),
              "sources/" + durableUploadIdText(record.uploadId) + "/notes.pdf");
    // A path outside the account folder is reduced to its file name. The next check uses a folder
    // called like the account with an "x" added: sharing the leading text is not enough, as the
    // match has to end at a folder boundary.
    EXPECT_EQ(f.journal.relativePath("u", "/elsewhere/picked.pdf"), "picked.pdf");
    EXPECT_EQ(f.journal.relativePath("u", f.journal.userDirectory("u") + "x/a.pdf"), "a.pdf");
    // Storing the relative path and resolving it again has to lead back to the same file.
    record.relativePath = f.journal.relativePath("u", source + "/notes.pdf");
    EXPECT_EQ(f.journal.stagedFileURL(record), source + "/notes.pdf");

    // Keeping the part size keeps the parts; changing it deletes what was cut for the old size.
    f.journal.update(record.uploadId, U::countRetry());
    EXPECT_TRUE(QFileInfo::exists(f.journal.partURL(record, 1)));
    // The parts on disk were cut for the old size, so a new size makes them useless. The update
    // removes the folder along with the files.
    f.journal.update(record.uploadId, [](DurableUploadRecord& r) { r.partSize = 4'194'304; });
    EXPECT_FALSE(QFileInfo::exists(f.journal.partURL(record, 0)));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(f.journal.partURL(record, 0)).path()));

    writeRaw(f.journal.partURL(record, 0), "p0");
    f.journal.deleteParts(record);
    // Deleting a second time has nothing left to delete and must pass quietly, and the staged copy
    // in sources is not part of what goes.
    f.journal.deleteParts(record);
    EXPECT_FALSE(QFileInfo::exists(f.journal.partURL(record, 0)));
    EXPECT_TRUE(QFileInfo::exists(source + "/notes.pdf"));

    // Set aside: gone from its place at once, its bytes deleted later; an earlier set-aside of the
    // same upload that is still there makes way; with no parts there is nothing to set aside.
    const QString partsFolder = QFileInfo(f.journal.partURL(record, 0)).path();
    writeRaw(f.journal.partURL(record, 0), "p0");
    const QString aside = f.journal.setPartsAside(record);
    EXPECT_FALSE(QFileInfo::exists(partsFolder));
    EXPECT_EQ(readAll(aside + "/0.part"), "p0");
    writeRaw(f.journal.partURL(record, 1), "p1");
    // The set-aside folder has a fixed place for an upload, so the second call returns the same
    // path. It must end up with 1.part alone: 0.part from the earlier set-aside is replaced, not
    // merged.
    EXPECT_EQ(f.journal.setPartsAside(record), aside);
    EXPECT_FALSE(QFileInfo::exists(aside + "/0.part"));
    EXPECT_EQ(readAll(aside + "/1.part"), "p1");
    DurableUploadJournal::deletePartsSetAside(aside);
    EXPECT_FALSE(QFileInfo::exists(aside));
    EXPECT_EQ(f.journal.setPartsAside(record), QString());
    // An empty path is what setPartsAside returns when there were no parts, so passing it straight
    // on has to do nothing. The staged copy is checked afterwards to show that it was not touched.
    DurableUploadJournal::deletePartsSetAside(QString());
    EXPECT_TRUE(QFileInfo::exists(source + "/notes.pdf"));

    f.journal.remove(record);
    // Removal can be repeated. It takes the record and its source folder but leaves the account's
    // jobs folder in place.
    f.journal.remove(record);
    EXPECT_EQ(f.journal.load(record.uploadId), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_TRUE(QFileInfo::exists(f.journal.userDirectory("u") + "/jobs"));
}

// A child process updates records in a loop with the real code and is killed with SIGKILL at random
// moments; every record file must still hold one whole record.
TEST(DurableUploadJournal, RecordsStayWholeWhenTheWriterIsKilled)
{
    Fixture f;
    QList<DurableUploadRecord> records;
    for (int i = 0; i < 4; ++i) {
        records.append(recordOf("u", i));
        f.journal.save(records.last());
    }
    int completedRounds = 0;
    for (int round = 0; round < 30; ++round) {
        const bool ran = killAtRandom(
            [&](const std::function<void()>& started) {
                // The child opens a journal of its own on the same root, as a separate run of the
                // program would.
                DurableUploadJournal journal(f.journal.root());
                for (qint64 n = 1;; ++n) {
                    const DurableUploadRecord& target = records[n % records.size()];
                    // The file name grows and shrinks, so a torn write shows as a broken record.
                    journal.update(target.uploadId, [n](DurableUploadRecord& r) {
                        // Count and name length are written together and stay tied: n = 301 gives
                        // a count of 301 and a name of 1 letter, and 301 % 300 is 1. A file that
                        // mixed two writes would break that tie.
                        r.retryCount = n;
                        r.fileName = QString(int(n % 300), QLatin1Char('n'));
                    });
                    // The signal comes after the first complete update, so a round that counts as
                    // started has written at least once before the kill.
                    if (n == 1)
                        started();
                }
            },
            5000);
        for (const auto& record : records) {
            const QByteArray bytes = readAll(recordFile(f.journal, record));
            const DurableUploadRecord back = DurableUploadRecord::fromJsonBytes(bytes);
            EXPECT_EQ(back.uploadId, record.uploadId) << "round " << round;
            // A record the child never reached still has count 0 and its original name, to which
            // the length rule does not apply.
            if (back.retryCount > 0) {
                EXPECT_EQ(back.fileName.size(), back.retryCount % 300) << "round " << round;
            }
        }
        completedRounds += ran;
    }
    // Without a single started round the checks above would have looked at untouched files and
    // proved nothing.
    EXPECT_GT(completedRounds, 0);
    // A damaged record would be left out of the listing, so the full count shows that none was
    // lost or moved aside.
    EXPECT_EQ(f.journal.readJobs("u").records.size(), records.size());
}

// A child process removes staged uploads and adds new ones, as a learner clearing and adding files
// does, and is killed with SIGKILL at random moments. A staged record never survives without its
// copy, and the next run's first read leaves no copy, parts or record temporary that no record owns.
TEST(DurableUploadJournal, ARemovalOrAnAdditionCutShortByAKillLeavesNothingBehind)
{
    Fixture f;
    constexpr int uploads = 6;
    // With 150 part files per upload, adding and removing take many separate steps, which gives a
    // kill many places to land between them.
    constexpr int partsPerUpload = 150;
    const auto add = [](DurableUploadJournal& journal) {
        DurableUploadRecord record = recordOf("u");
        // The order is what the test relies on: record first, then the copy and the parts, and the
        // staged phase last. A kill in between leaves a record that does not yet claim to have its
        // copy.
        journal.save(record);
        const QString copy = journal.sourceURL("u", record.uploadId) + "/notes.pdf";
        writeRaw(copy, "pdf");
        for (int part = 0; part < partsPerUpload; ++part)
            writeRaw(journal.partURL(record, part), "part");
        journal.update(record.uploadId, [&](DurableUploadRecord& r) {
            r.relativePath = journal.relativePath("u", copy);
            r.phase = Phase::staged;
        });
    };
    for (int i = 0; i < uploads; ++i)
        add(f.journal);
    const QString account = f.journal.userDirectory("u");
    const auto entries = [&](const QString& folder, QDir::Filters filters) {
        // Hidden entries are included because a record's temporary file may have a name that
        // starts with a dot.
        return QDir(account + folder).entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    };

    int killedWhileWorking = 0;
    for (int round = 0; round < 40; ++round) {
        killedWhileWorking += killAtRandom(
            [&](const std::function<void()>& started) {
                DurableUploadJournal journal(f.journal.root());
                // Signalled before any work, so the kill can fall into the very first removal as
                // well as into a later addition.
                started();
                for (;;) {
                    for (const DurableUploadRecord& record : journal.readJobs("u").records) {
                        // The clean-up after acceptance, then the removal.
                        DurableUploadJournal::deletePartsSetAside(journal.setPartsAside(record));
                        journal.remove(record);
                        add(journal);
                    }
                }
            },
            40'000);

        // The files are read directly, before a new journal opens the root, because its first
        // listing cleans up and would hide the state the kill left. Names with a leading dot or
        // another ending are not finished records.
        for (const QString& name : entries("/jobs", QDir::Files)) {
            if (!name.endsWith(".json") || name.startsWith('.'))
                continue;
            const DurableUploadRecord record = DurableUploadRecord::fromJsonBytes(readAll(account + "/jobs/" + name));
            if (record.phase == Phase::staged)
                EXPECT_TRUE(QFileInfo::exists(f.journal.stagedFileURL(record)))
                    << "round " << round << ": a staged record without its copy";
        }
        // A fresh journal stands for the next run of the program, and the listing below is its
        // first read, which triggers the clean-up.
        DurableUploadJournal next(f.journal.root());
        QStringList owned;
        for (const DurableUploadRecord& record : next.readJobs("u").records)
            owned.append(durableUploadIdText(record.uploadId));
        // The child removes an upload before it adds another, so records cannot pile up from round
        // to round; the bound allows one more than the six it began with.
        EXPECT_LE(owned.size(), uploads + 1) << "round " << round;
        for (const char* folder : {"/sources", "/parts"})
            for (const QString& name : entries(folder, QDir::AllEntries))
                EXPECT_TRUE(owned.contains(name)) << "round " << round << ": " << folder << " of no record";
        // An interrupted write may leave its temporary file in the jobs folder, and it must be
        // gone after the same first read.
        for (const QString& name : entries("/jobs", QDir::Files))
            EXPECT_FALSE(name.endsWith(".tmp")) << "round " << round << ": " << name.toStdString();
    }
    // At least one child must have been under way when it was killed, or the rounds tested
    // nothing.
    EXPECT_GT(killedWhileWorking, 0);
}

}  // namespace durable_upload_journal_tests
