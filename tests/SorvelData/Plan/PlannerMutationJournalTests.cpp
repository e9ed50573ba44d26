/*
 * Exercises a journal of planner actions that lives in memory and is mirrored to one JSON file,
 * comparing `records()` with a separate decode of that file after most changes. A test that opens
 * a journal builds its own JournalFixture, whose directory, preferences and clock back what
 * `open()` returns, so opening again on the same fixture plays a restart. An action enters as a
 * pending record, collects delivery attempts, and is then either kept as acknowledged or dropped;
 * append, acknowledgement, pruning and reset are followed along that path. Whether a call wrote is
 * seen through injected write failures: with one armed, a writing call throws and a no-op returns
 * normally. The order of calls matters, because sequence numbers follow it.
 */
#include "PlannerJournalFixtures.h"

#include "SorvelStorage/PosixFiles.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Journal = PlannerMutationJournal;
using Record = JournalRecord;
using Payload = JournalPayload;
using Point = AtomicMutationJournalWriteFailurePoint;
using State = PlannerMutationDeliveryState;

// Decodes the file without going through a journal object, so equality with `records()` shows what
// reached the disk. A read that fails is not reported here but hands empty bytes to the decoder;
// tests that expect no file ask `QFile::exists` instead.
QList<Record> fileRecords(const QString& path)
{
    return json::decodeBytes<QList<Record>>(posix::readFile(path).value_or(QByteArray()));
}

// Replaces the content in place, and the QFile destructor flushes and closes it before the caller
// opens a journal on the path. `ASSERT_TRUE` needs the void return and leaves only this helper
// when it fails, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The journal writes a temporary file and renames it over the old one, which gives the path
// another inode. An unchanged inode therefore shows that no rewrite took place, even one with
// identical bytes. A failed `stat` yields 0.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A change that writes fails at the injected point, so an operation that returns here wrote nothing.
void expectNoWrite(Journal& journal, const std::function<void()>& operation)
{
    journal.setInjectedWriteFailure(Point::afterTemporaryFileSync);
    EXPECT_NO_THROW(operation());
    // `EXPECT_NO_THROW` does not leave the function when it fails, so this line is reached either
    // way. Without it the next writing call of the test would hit the injected failure.
    journal.setInjectedWriteFailure(std::nullopt);
}

// Returns the message of a journal error, or the text "no failure", so that an operation which
// wrongly succeeds shows up as a plain string mismatch. An exception of another type passes
// through and fails the test.
QString failureOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const DurableMutationJournalError& e) {
        return e.message();
    }
    return QStringLiteral("no failure");
}

// Compares ids code unit by code unit, which is stricter than the journal itself: `append` treats
// canonically equivalent ids as one.
std::optional<Record> byId(const Journal& journal, const QString& id)
{
    for (const Record& record : journal.records())
        if (record.id == id)
            return record;
    return std::nullopt;
}

// Keeps the order of the records, so a comparison with an expected list checks order as well as
// membership.
QStringList idsIn(const QList<Record>& records)
{
    QStringList ids;
    for (const Record& record : records)
        ids.append(record.id);
    return ids;
}

// Sorted by name, which lets a test address the files by index. A file set aside later under the
// same time stamp is expected to sort after the earlier one.
QStringList asideFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("planner-v2.json.unreadable-*")}, QDir::Files, QDir::Name);
}

} // namespace

// A missing file is an ordinary start and not a load failure. `nextSequence()` is the number the
// next new record receives: 1 before the first append, 2 after it.
TEST(PlannerMutationJournal, StartsEmptyAndCreatesItsFileWithTheFirstAction)
{
    JournalFixture f;
    auto journal = f.open();
    EXPECT_FALSE(journal->loadFailure());
    EXPECT_TRUE(journal->records().isEmpty());
    EXPECT_EQ(journal->nextSequence(), 1u);
    // Opening alone must not touch the disk; the file appears with the first write.
    EXPECT_FALSE(QFile::exists(f.path));

    journal->append(completion("s1", "t1"));
    EXPECT_EQ(fileRecords(f.path), journal->records());
    EXPECT_EQ(journal->records().first().sequence, 1u);
    EXPECT_EQ(journal->nextSequence(), 2u);
}

// White space around the uid is dropped before it is used, and a uid with nothing left becomes
// "anonymous". File name and legacy key have to agree on this, otherwise a user's old journal
// would not be found.
TEST(PlannerMutationJournal, NamesItsFileAndLegacyKeyForTheTrimmedUid)
{
    EXPECT_EQ(Journal::legacyKey(" u1\n"), "planner.mutation-journal.v1.u1");
    EXPECT_EQ(Journal::legacyKey(" \t"), "planner.mutation-journal.v1.anonymous");
    EXPECT_EQ(Journal::legacyKey(""), "planner.mutation-journal.v1.anonymous");

    JournalFixture f;
    // The bundle identifier is encoded as well. The base64url alphabet has no slash, so the result
    // stays a single path component.
    const QString folder = f.directory.path() + "/" + AtomicJournalFileCore::base64URLComponent(AtomicJournalFileCore::bundleIdentifier())
        + "/DurableMutations/";
    const PlannerMutationJournalEnvironment environment{f.clock, f.random, f.directory.path()};
    // With no explicit path given, the journal derives one from the uid. Worked through: " u1\n"
    // trims to "u1", bytes 0x75 0x31, whose base64url form without padding is "dTE".
    EXPECT_EQ(Journal(f.preferences, " u1\n", std::nullopt, environment).filePath(), folder + "planner-v2-dTE.json");
    EXPECT_EQ(Journal(f.preferences, "  ", std::nullopt, environment).filePath(),
              folder + "planner-v2-" + AtomicJournalFileCore::base64URLComponent("anonymous") + ".json");
}

// Loading renumbers the records from 1 in list order and fills in a completion's missing input.
// The result is written back during `open()`, so the next start finds a file that needs no change.
TEST(PlannerMutationJournal, NormalisesWhatItLoadsAndWritesItBackOnce)
{
    JournalFixture f;
    // The completion carries no input, only a creation time of 1500 ms. That time is the source of
    // the filled `completedAt`: 1500 ms after the epoch is 00:00:01.500.
    Record bare = journalRecord(Payload::complete("s1", "t1", std::nullopt), 1500);
    bare.sequence = 7;
    Record start = taskStart("s1", "t2");
    start.sequence = 9;
    writeFile(f.path, AtomicMutationJournalFile<Record>::encode({bare, start}));

    auto journal = f.open();
    const QList<Record> loaded = journal->records();
    ASSERT_EQ(loaded.size(), 2);
    // The stored numbers 7 and 9 become 1 and 2. Only their order survives, so `nextSequence()` is
    // 3 and not 10.
    EXPECT_EQ(loaded[0].sequence, 1u);
    EXPECT_EQ(loaded[1].sequence, 2u);
    CompletePlanTaskInput filled;
    filled.status = "done";
    filled.completedAt = "1970-01-01T00:00:01.500Z";
    EXPECT_EQ(loaded[0].payload, Payload::complete("s1", "t1", filled));
    EXPECT_EQ(journal->nextSequence(), 3u);
    EXPECT_EQ(fileRecords(f.path), loaded);

    // A normal file is read and left alone.
    const ino_t written = inodeOf(f.path);
    EXPECT_EQ(f.open()->records(), loaded);
    EXPECT_EQ(inodeOf(f.path), written);
}

// A file that cannot be read used to leave the journal unavailable at every start, so the learner
// could not record a plan action again until someone repaired the file by hand.
TEST(PlannerMutationJournal, MovesAnUnreadableFileAsideAndStartsAfresh)
{
    const QByteArray valid = AtomicMutationJournalFile<Record>::encode({completion("s1", "t1")});
    // Covers empty and blank content, JSON of the wrong shape, a record lacking fields, invalid
    // UTF-8, a valid file short of its last byte, and one whose "pending" is spelled with a
    // capital. The last shows that well-formed JSON with an unknown state name counts as
    // unreadable too.
    const QList<QByteArray> unreadable{
        "", "  \n", "{}", "[1]", R"([{"id":"x"}])", "\xff[", valid.left(valid.size() - 1),
        QByteArray(valid).replace("\"pending\"", "\"Pending\""),
    };
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.toStdString());
        JournalFixture f;
        writeFile(f.path, bytes);
        LogCapture log;
        auto journal = f.open();
        EXPECT_FALSE(journal->loadFailure());
        EXPECT_TRUE(journal->records().isEmpty());
        EXPECT_EQ(journal->nextSequence(), 1u);
        // The file is moved, not copied: its path stays free until the next write.
        EXPECT_FALSE(QFile::exists(f.path));
        const QStringList aside = asideFiles(f.directory.path());
        // The suffix is the fixture clock's time in UTC down to the millisecond, written without
        // dashes or colons in it.
        ASSERT_EQ(aside, QStringList{"planner-v2.json.unreadable-20260105T120000.000Z"});
        EXPECT_EQ(posix::readFile(f.directory.path() + "/" + aside.first()), bytes) << "kept as it was";
        EXPECT_EQ(log.lines("planner.journal.unreadable").size(), 1);

        // After setting the file aside the journal is fully usable, and writing the new file
        // leaves the single kept one alone.
        journal->append(completion("s1", "t2"));
        EXPECT_EQ(fileRecords(f.path), journal->records());
        EXPECT_EQ(asideFiles(f.directory.path()).size(), 1);
    }

    // A second unreadable file in the same millisecond does not replace the first one kept.
    JournalFixture f;
    writeFile(f.path, "first");
    // Moves "first" away, so the write below creates a new file instead of replacing it. The clock
    // is not advanced between the two opens, hence both kept files get the same time stamp and the
    // second needs a name of its own.
    f.open();
    writeFile(f.path, "second");
    f.open();
    const QStringList aside = asideFiles(f.directory.path());
    ASSERT_EQ(aside.size(), 2);
    EXPECT_EQ(posix::readFile(f.directory.path() + "/" + aside.at(0)), "first");
    EXPECT_EQ(posix::readFile(f.directory.path() + "/" + aside.at(1)), "second");
}

// With no file present, the list stored under the legacy key is taken over: normalised like a
// loaded file, written to the file, and only then removed from the preferences.
TEST(PlannerMutationJournal, MigratesTheLegacyJournalOnceAndVerifiesIt)
{
    JournalFixture f;
    const QString key = Journal::legacyKey("u1");
    Record first = completion("s1", "t1");
    // A stored number that does not match the place in the list; migration turns it into 1.
    first.sequence = 5;
    Record second = journalRecord(Payload::complete("s2", "t2", std::nullopt), 1500);
    f.preferences->set(key, PreferenceValue::data(AtomicMutationJournalFile<Record>::encode({first, second})));

    // The journal object is gone at the end of this statement. What is checked below is what it
    // left in the file and in the preferences.
    const QList<Record> migrated = f.open()->records();
    ASSERT_EQ(migrated.size(), 2);
    EXPECT_EQ(migrated[0].sequence, 1u);
    EXPECT_EQ(migrated[1].sequence, 2u);
    EXPECT_EQ(migrated[1].payload.as<Payload::Complete>()->input->completedAt, "1970-01-01T00:00:01.500Z");
    EXPECT_EQ(fileRecords(f.path), migrated) << "read back from the file";
    EXPECT_FALSE(f.preferences->object(key)) << "removed after the verified migration";

    // Once the file exists the legacy key is never read again.
    f.preferences->set(key, PreferenceValue::data(AtomicMutationJournalFile<Record>::encode({completion("s3", "t3")})));
    // The file wins over the key, and the key is left in place rather than cleaned up. Merging it
    // in would bring back actions from a list that is no longer current.
    EXPECT_EQ(f.open()->records(), migrated);
    EXPECT_TRUE(f.preferences->object(key));

    // A value that is not data counts as none.
    JournalFixture other;
    other.preferences->set(key, PreferenceValue::string("[]"));
    EXPECT_FALSE(other.open()->loadFailure());
    EXPECT_FALSE(QFile::exists(other.path));
}

// Migration can fail while decoding or while writing. In both cases the legacy value must stay in
// the preferences, because it is then the only stored copy of the actions.
TEST(PlannerMutationJournal, AFailedMigrationKeepsTheLegacyJournal)
{
    const QString key = Journal::legacyKey("u1");
    {
        SCOPED_TRACE("undecodable");
        JournalFixture f;
        f.preferences->set(key, PreferenceValue::data(R"([{"id":1}])"));
        auto journal = f.open();
        ASSERT_TRUE(journal->loadFailure());
        // Only the prefix is compared, since the rest of the message comes from the decoder.
        EXPECT_TRUE(journal->loadFailure()->startsWith("Planner mutation journal is unavailable: "));
        EXPECT_TRUE(journal->records().isEmpty());
        EXPECT_TRUE(f.preferences->object(key));
        EXPECT_FALSE(QFile::exists(f.path));
        // A refused operation reports the stored load failure word for word.
        EXPECT_EQ(failureOf([&] { journal->append(completion("s1", "t1")); }), *journal->loadFailure());
    }
    {
        SCOPED_TRACE("not writable");
        JournalFixture f;
        // A plain file stands where the journal's parent folder would have to be, so neither
        // creating the folder nor writing into it can succeed, whatever the permissions of the
        // user running the tests.
        writeFile(f.directory.path() + "/file", "x");
        f.path = f.directory.path() + "/file/planner-v2.json";
        f.preferences->set(key, PreferenceValue::data(AtomicMutationJournalFile<Record>::encode({completion("s1", "t1")})));
        auto journal = f.open();
        ASSERT_TRUE(journal->loadFailure());
        // Unlike in the undecodable case, the list was read before the write failed, so it is
        // still available in memory next to the load failure.
        EXPECT_EQ(journal->records().size(), 1) << "the normalised legacy list";
        EXPECT_EQ(journal->records().first().sequence, 1u);
        EXPECT_TRUE(f.preferences->object(key));
    }
}

// The id alone decides whether an action is already in the journal. A repeated append is ignored
// without a write, except for an acknowledged admission, which becomes pending again.
TEST(PlannerMutationJournal, AppendsEachActionOnce)
{
    JournalFixture f;
    auto journal = f.open();
    FinalizePlanTaskAttemptInput input;
    input.quizId = "q";
    const Record finalize = journalRecord(Payload::finalize("s1", "t1", "a1", input), 1500);
    journal->append(finalize);
    // The journal completes its own copy of the record. The caller's value keeps the empty
    // `completedAt`, so the caller must read the record back to see what was stored.
    EXPECT_EQ(finalize.payload.as<Payload::Finalize>()->input.completedAt, std::nullopt) << "the caller's copy";
    EXPECT_EQ(journal->records().first().payload.as<Payload::Finalize>()->input.completedAt, "1970-01-01T00:00:01.500Z");

    // Same id, other creation time: the stored 1500 must survive, not 9.
    Record again = finalize;
    again.createdAtMs = 9;
    expectNoWrite(*journal, [&] { journal->append(again); });
    EXPECT_EQ(journal->records().size(), 1);
    EXPECT_EQ(journal->records().first().createdAtMs, 1500);

    // Canonically equivalent ids are one id.
    Record composed = completion("s1", "t2");
    // The bytes c3 a9 are é as the single code point U+00E9; the second id spells it as e followed
    // by the combining accent U+0301. A plain QString comparison would call them different.
    composed.id = QString::fromUtf8("caf\xc3\xa9");
    Record decomposed = completion("s1", "t3");
    decomposed.id = QString::fromUtf8("cafe\xcc\x81");
    journal->append(composed);
    expectNoWrite(*journal, [&] { journal->append(decomposed); });
    EXPECT_EQ(journal->records().size(), 2);

    // An admission asked for again goes back to pending, keeping what the server said.
    const Record admit = admission("s1", "act");
    journal->append(admit);
    // An acknowledgement naming a run keeps the admission in the journal. Together with the
    // attempt on the next line it makes the stored record differ from `admit`, so replacing it
    // with the caller's copy would be noticed.
    journal->acknowledge(admit.id, admittedInRun("run"), std::nullopt);
    journal->recordAttempt(admit.id);
    const Record acknowledged = *byId(*journal, admit.id);
    ASSERT_EQ(acknowledged.deliveryState, State::acknowledged);
    journal->append(admit);
    // Everything but the delivery state has to stay: the acknowledgement, the attempt count and
    // the attempt time.
    Record expected = acknowledged;
    expected.deliveryState = State::pending;
    EXPECT_EQ(byId(*journal, admit.id), expected);
    EXPECT_EQ(fileRecords(f.path), journal->records());
    // The record is pending by now, so the same call is an ordinary duplicate.
    expectNoWrite(*journal, [&] { journal->append(admit); });
    // Three records were added: the finalize, the composed id and the admission. Ignored
    // duplicates and the return to pending use up no number.
    EXPECT_EQ(journal->nextSequence(), 4u);
}

// An append hands the file only the new record when the file last wrote the journal's own list; the
// file must still be exactly the whole list, as Qt's writer gave it before records wrote themselves.
TEST(PlannerMutationJournal, AppendsKeepTheFileExactlyTheWholeList)
{
    // Compares bytes, not decoded records, so differences in key order, spacing or escaping are
    // found too. The expected text is built from the list in memory by Qt's own compact writer.
    const auto expectFileIsTheList = [](const Journal& journal, const QString& path, const char* step) {
        SCOPED_TRACE(step);
        QJsonArray array;
        for (const Record& record : journal.records())
            array.append(record.toJson());
        EXPECT_EQ(posix::readFile(path), QJsonDocument(array).toJson(QJsonDocument::Compact));
    };
    JournalFixture f;
    auto journal = f.open();
    journal->append(completion("s1", "t1"));
    expectFileIsTheList(*journal, f.path, "first append");
    journal->append(skip("s1", "t2", 3));
    journal->append(taskStart("s2", "t3"));
    expectFileIsTheList(*journal, f.path, "appends");
    // Changes a record already in the list, which cannot be expressed by adding to the end of the
    // file. The append after it must start from that rewritten state.
    journal->recordAttempt(completion("s1", "t1").id);
    journal->append(admission("s1", "act"));
    expectFileIsTheList(*journal, f.path, "an append after another change");
    // `persist` writes the list it is handed, here an empty one, so the file no longer matches the
    // journal's list. Adding just the new record to it would lose the four earlier ones.
    journal->persist({});
    journal->append(nextStart("s1", "r1"));
    expectFileIsTheList(*journal, f.path, "after the file was written with another list");
    // Failing after the rename leaves t4 in the file but not in memory. The next append must write
    // the whole list from memory; extending the file would keep the action that was reported as
    // failed.
    journal->setInjectedWriteFailure(Point::afterRename);
    EXPECT_THROW(journal->append(completion("s1", "t4")), DurableMutationJournalError);
    journal->setInjectedWriteFailure(std::nullopt);
    journal->append(completion("s1", "t5"));
    expectFileIsTheList(*journal, f.path, "after a failed append");
    // The helpers give the same id for the same arguments, so a record can be addressed by
    // building it again.
    journal->remove(skip("s1", "t2", 3).id);
    journal->append(completion("s1", "t6"));
    expectFileIsTheList(*journal, f.path, "after a removal");
    const QList<Record> before = journal->records();
    {
        // Readers holding the list see it as it was.
        const QList<Record> held = journal->records();
        // QList copies share their data until one of them changes, so the append must detach from
        // the list a reader holds instead of growing it in place.
        journal->append(completion("s1", "t7"));
        EXPECT_EQ(held, before);
    }
    // Destroys the old journal before the new one loads. The new one has written nothing itself,
    // so its first append starts from a file it only read.
    journal.reset();
    journal = f.open();
    journal->append(completion("s1", "t8"));
    expectFileIsTheList(*journal, f.path, "after opening the file again");
    // The two extra records are t7 and t8.
    EXPECT_EQ(journal->records().size(), before.size() + 2);
}

// Every changing operation either writes its whole new list and adopts it, or fails and changes
// nothing in memory. A failure after the rename leaves the new list on disk, which the next write
// (or the next start) takes as it is.
TEST(PlannerMutationJournal, AFailedWriteChangesNothing)
{
    // Each operation has to change something in the starting list built below: t1 completed and
    // pending, t2 completed and acknowledged, t3 started and pending. For example
    // `pruneAcknowledged` removes t2 because its snapshot shows t2 done, and
    // `discardRecordsBeforeReset` with 5 voids the records of lower generations. An operation that
    // changed nothing would not write, and the injected failure would not fire.
    const QList<std::pair<const char*, std::function<void(Journal&)>>> operations{
        {"append", [](Journal& j) { j.append(completion("s1", "new")); }},
        {"beginReset", [](Journal& j) { j.beginReset("s1"); }},
        {"recordAttempt", [](Journal& j) { j.recordAttempt(completion("s1", "t1").id); }},
        {"recordSelectedSuccessor", [](Journal& j) { j.recordSelectedSuccessor(completion("s1", "t1").id, planTask("t9")); }},
        {"remove", [](Journal& j) { j.remove(completion("s1", "t1").id); }},
        {"acknowledge", [](Journal& j) { j.acknowledge(completion("s1", "t1").id, {}, std::nullopt); }},
        {"acknowledge and remove", [](Journal& j) { j.acknowledge(taskStart("s1", "t3").id, {}, std::nullopt); }},
        {"pruneAcknowledged",
         [](Journal& j) { j.pruneAcknowledged("s1", planSnapshot({planTask("t2", PlanTaskStatusCase::done)})); }},
        {"removeAcknowledged", [](Journal& j) { j.removeAcknowledged("s1"); }},
        {"discardRecordsBeforeReset", [](Journal& j) { j.discardRecordsBeforeReset("s1", 5); }},
    };
    // The first point lies before the rename, with the old file still in place; the second lies
    // after it, with the new list already there. Memory must be unchanged in both.
    for (const Point point : {Point::afterTemporaryFileSync, Point::afterRename}) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + " " + toRaw(point).toStdString());
            JournalFixture f;
            auto journal = f.open();
            journal->append(completion("s1", "t1"));
            journal->append(completion("s1", "t2"));
            // An empty acknowledgement without a snapshot gives no proof that the plan shows the
            // completion, so t2 stays as an acknowledged record. Two of the operations need one.
            journal->acknowledge(completion("s1", "t2").id, PlannerMutationAcknowledgement{}, std::nullopt);
            journal->append(taskStart("s1", "t3"));
            const QList<Record> before = journal->records();
            const quint64 sequence = journal->nextSequence();

            journal->setInjectedWriteFailure(point);
            // The init capture gives the lambda a reference of its own to the structured binding
            // `operation`, a name that lambdas could not capture directly before C++20.
            EXPECT_EQ(failureOf([&, &operation = operation] { operation(*journal); }),
                      "Planner mutation journal could not be persisted: Injected atomic journal write failure at "
                          + toRaw(point) + ".");
            EXPECT_EQ(journal->records(), before);
            // A failed append must not use up a number, or the retry would leave a gap.
            EXPECT_EQ(journal->nextSequence(), sequence);
            if (point == Point::afterTemporaryFileSync)
                EXPECT_EQ(fileRecords(f.path), before);
            else
                EXPECT_NE(fileRecords(f.path), before) << "the new list was in place";

            journal->setInjectedWriteFailure(std::nullopt);
            // The same journal object must accept the operation once writing works again, without
            // being reopened.
            operation(*journal);
            EXPECT_NE(journal->records(), before);
            EXPECT_EQ(fileRecords(f.path), journal->records());
        }
    }
}

// At most one reset per set is under way: while one is pending, `beginReset` returns it instead of
// making another, so repeated requests carry the same `clientOperationId`.
TEST(PlannerMutationJournal, BeginResetReusesThePendingReset)
{
    JournalFixture f;
    auto journal = f.open();
    const Record reset = journal->beginReset("s|1");
    const auto* payload = reset.payload.as<Payload::ResetProgress>();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->setId, "s|1");
    EXPECT_EQ(QUuid(payload->clientOperationId).version(), QUuid::Random);
    EXPECT_EQ(payload->clientOperationId, payload->clientOperationId.toUpper());
    // Id parts are joined with a vertical bar, and a bar inside a part gets a backslash. Set "s|1"
    // thus gives reset|s\|1| followed by the operation id, which cannot be confused with a set "s"
    // and a further part "1".
    EXPECT_EQ(reset.id, "reset|s\\|1|" + payload->clientOperationId);
    EXPECT_EQ(reset.createdAtMs, f.clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(reset.deliveryState, State::pending);
    EXPECT_EQ(journal->pendingResetRecord("s|1")->id, reset.id);
    // The set id has to match as a whole; "s" is merely the beginning of "s|1".
    EXPECT_FALSE(journal->pendingResetRecord("s"));

    expectNoWrite(*journal, [&] { EXPECT_EQ(journal->beginReset("s|1").id, reset.id); });
    EXPECT_EQ(journal->records().size(), 1);

    journal->acknowledge(reset.id, PlannerMutationAcknowledgement{}, std::nullopt);
    EXPECT_TRUE(journal->records().isEmpty()) << "a delivered reset leaves the journal";
    // With the earlier reset gone, a new operation id is drawn, and the record id that contains it
    // differs as well.
    EXPECT_NE(journal->beginReset("s|1").id, reset.id);

    // An acknowledged reset record (as an older release may have left one) is not pending.
    Record stale = journal->records().first();
    stale.deliveryState = State::acknowledged;
    // Replaces the file behind the open journal, which is not used again; the next `open()` reads
    // the acknowledged record.
    writeFile(f.path, AtomicMutationJournalFile<Record>::encode({stale}));
    EXPECT_FALSE(f.open()->pendingResetRecord("s|1"));
}

// The result holds the pending records of one set and leaves out acknowledged ones and other sets,
// in the order of their sequence numbers.
TEST(PlannerMutationJournal, PendingRecordsOfOneSetInAppendingOrder)
{
    JournalFixture f;
    auto journal = f.open();
    const Record first = completion("A", "t1");
    const Record acknowledged = completion("A", "t2");
    journal->append(first);
    journal->append(acknowledged);
    journal->acknowledge(acknowledged.id, PlannerMutationAcknowledgement{}, std::nullopt);
    journal->append(completion("B", "t3"));
    const Record reset = journal->beginReset("A");
    const Record later = taskStart("A", "t4");
    journal->append(later);
    // Set ids are neither case-folded nor trimmed: "a" and " A" are sets other than "A". Only
    // canonical equivalence is allowed for, as the last check shows.
    journal->append(completion("a", "t5"));
    journal->append(completion(" A", "t6"));

    const QList<Record> pending = journal->pendingRecords("A");
    EXPECT_EQ(idsIn(pending), QStringList({first.id, reset.id, later.id}));
    // Sequence numbers count over the whole journal. Two records of A and one of B came before the
    // reset, so it has number 4 although it is second in this result.
    EXPECT_EQ(pending.at(1).sequence, 4u);
    EXPECT_TRUE(journal->pendingRecords("C").isEmpty());

    journal->append(completion(QString::fromUtf8("e\xcc\x81"), "t7"));
    EXPECT_EQ(journal->pendingRecords(QString::fromUtf8("\xc3\xa9")).size(), 1) << "canonically equivalent set ids";
}

// An attempt raises the count, stores the clock's time and replaces the last error, also when
// there is none to report.
TEST(PlannerMutationJournal, RecordsDeliveryAttempts)
{
    JournalFixture f;
    auto journal = f.open();
    const Record record = completion("s1", "t1");
    journal->append(record);
    const Error unavailable("HTTP 503");
    journal->recordAttempt(record.id, &unavailable);
    EXPECT_EQ(byId(*journal, record.id)->lastError, "HTTP 503");
    f.clock->advance(std::chrono::milliseconds(1250));
    // No error is passed, so the "HTTP 503" of the first attempt must be cleared rather than
    // carried along.
    journal->recordAttempt(record.id);
    Record attempted = *byId(*journal, record.id);
    EXPECT_EQ(attempted.attemptCount, 2);
    EXPECT_EQ(attempted.lastError, std::nullopt);
    EXPECT_EQ(attempted.lastAttemptAtMs, f.clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(fileRecords(f.path), journal->records());

    // Descriptions keep their first 500 user-perceived characters.
    const Error longError(QString(600, u'x'));
    journal->recordAttempt(record.id, &longError);
    EXPECT_EQ(byId(*journal, record.id)->lastError, QString(500, u'x'));
    // Each accented letter takes two UTF-16 units but is one character to a reader. Of 600 letters
    // the first 500 stay, which is `left(1000)`; cutting at 500 units would keep only 250 of them.
    const QString accented = QString::fromUtf8("e\xcc\x81").repeated(600);
    const Error accentedError(accented);
    journal->recordAttempt(record.id, &accentedError);
    EXPECT_EQ(byId(*journal, record.id)->lastError, accented.left(1000));
    // An exception from outside the project's own `Error` type is described by its `what()` text.
    const std::runtime_error foreign("disk full");
    journal->recordAttempt(record.id, &foreign);
    EXPECT_EQ(byId(*journal, record.id)->lastError, "disk full");

    // Acknowledged records count too; unknown ids change nothing.
    journal->acknowledge(record.id, PlannerMutationAcknowledgement{}, std::nullopt);
    journal->recordAttempt(record.id);
    // Five attempts were recorded before the acknowledgement, four with an error and one without,
    // and this is the sixth.
    EXPECT_EQ(byId(*journal, record.id)->attemptCount, 6);
    expectNoWrite(*journal, [&] { journal->recordAttempt("missing"); });
}

// The first successor chosen for an intent is final. A later call gets the stored one back, so
// asking again cannot start a different task.
TEST(PlannerMutationJournal, FixesTheSuccessorOnceAndRemovesById)
{
    JournalFixture f;
    auto journal = f.open();
    const Record record = nextStart("s1", "r1");
    journal->append(record);
    EXPECT_EQ(journal->recordSelectedSuccessor(record.id, planTask("t1")), planTask("t1"));
    expectNoWrite(*journal, [&] { EXPECT_EQ(journal->recordSelectedSuccessor(record.id, planTask("t2")), planTask("t1")); });
    EXPECT_EQ(byId(*journal, record.id)->selectedSuccessor, planTask("t1"));
    EXPECT_EQ(fileRecords(f.path), journal->records());
    // Other operations pass over an unknown id, but this one has to return a task and so reports a
    // failure.
    EXPECT_EQ(failureOf([&] { journal->recordSelectedSuccessor("missing", planTask("t1")); }),
              "The successor intent is unavailable.");

    expectNoWrite(*journal, [&] { journal->remove("missing"); });
    journal->remove(record.id);
    EXPECT_TRUE(journal->records().isEmpty());
    EXPECT_TRUE(fileRecords(f.path).isEmpty());
}

// Starts, resets, start-nexts and hand-offs leave the journal as soon as they are acknowledged. An
// admission stays if the acknowledgement has an attempt attached. A completion or skip stays until
// a snapshot of its own generation shows the task in the matching state.
TEST(PlannerMutationJournal, AcknowledgementSettlesEachKindOfAction)
{
    const PlannerMutationAcknowledgement plain{.completedTaskId = "t1"};
    const SubjectPlanSnapshot done = planSnapshot({planTask("t1", PlanTaskStatusCase::done)});
    const SubjectPlanSnapshot skipped = planSnapshot({planTask("t1", PlanTaskStatusCase::skipped)});
    const SubjectPlanSnapshot open = planSnapshot({planTask("t1")});
    // A start result without an attached attempt; the hash alone does not keep the admission.
    PlanTaskStartResult noAttachment;
    noAttachment.completionSpecHash = "h";
    struct Case {
        const char* what;
        Record record;
        std::optional<PlannerMutationAcknowledgement> acknowledgement;
        std::optional<SubjectPlanSnapshot> snapshot;
        bool stays;
    };
    // Two cases traced: the completion of t0 leaves because `plain` names t1 as the completed task
    // and the snapshot shows t1 done. The completion made in generation 2 stays, although t1 is
    // shown done, because the snapshot is not of that generation.
    const QList<Case> cases{
        {"a start", taskStart("s1", "t1"), plain, open, false},
        {"a reset", journalRecord(Payload::resetProgress("s1", "op")), plain, std::nullopt, false},
        {"a start-next", nextStart("s1", "r"), std::nullopt, std::nullopt, false},
        {"a hand-off", journalRecord(Payload::completionHandoff("s1", {.completionReceiptId = "rc"})), plain, open, false},
        {"an admission with an attempt", admission("s1", "act"), admittedInRun("run"), done, true},
        {"an admission without one", admission("s1", "act"),
         PlannerMutationAcknowledgement{.assessmentAdmission = noAttachment}, std::nullopt, false},
        {"a completion without a snapshot", completion("s1", "t1"), plain, std::nullopt, true},
        {"a completion without an acknowledgement", completion("s1", "t1"), std::nullopt, std::nullopt, true},
        {"a completion the snapshot shows", completion("s1", "t1"), plain, done, false},
        {"a completion shown under the acknowledged id", completion("s1", "t0"), plain, done, false},
        {"a completion the snapshot does not show yet", completion("s1", "t1"), plain, open, true},
        {"a completion of another generation", completion("s1", "t1", 2), plain, done, true},
        {"a skip shown done", skip("s1", "t1"), plain, done, true},
        {"a skip shown skipped", skip("s1", "t1"), plain, skipped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JournalFixture f;
        auto journal = f.open();
        journal->append(c.record);
        // Puts an error and a count of 1 on the record first. Where the record stays,
        // acknowledgement must clear the error and leave the count as it is.
        const Error timedOut("timed out");
        journal->recordAttempt(c.record.id, &timedOut);
        journal->acknowledge(c.record.id, c.acknowledgement, c.snapshot);
        const std::optional<Record> after = byId(*journal, c.record.id);
        // Fatal within the loop, so a case with the wrong outcome ends the test before the fields
        // are compared.
        ASSERT_EQ(after.has_value(), c.stays);
        if (after) {
            EXPECT_EQ(after->deliveryState, State::acknowledged);
            EXPECT_EQ(after->acknowledgement, c.acknowledgement);
            EXPECT_EQ(after->lastError, std::nullopt);
            EXPECT_EQ(after->attemptCount, 1);
        }
        EXPECT_EQ(fileRecords(f.path), journal->records());
    }

    JournalFixture f;
    auto journal = f.open();
    expectNoWrite(*journal, [&] { journal->acknowledge("missing", plain, done); });
}

// The end of a run settles the admissions that were answered with that run, in whichever set they
// were recorded. Here the acknowledgement in s1 also removes the admission of s2.
TEST(PlannerMutationJournal, ACompletedRunDropsItsAdmissionsInEverySet)
{
    JournalFixture f;
    auto journal = f.open();
    const Record first = admission("s1", "a1");
    const Record elsewhere = admission("s2", "a2");
    const Record otherRun = admission("s1", "a3");
    const Record finished = completion("s1", "t1");
    for (const Record& record : {first, elsewhere, otherRun, finished})
        journal->append(record);
    journal->acknowledge(first.id, admittedInRun("run-1"), std::nullopt);
    journal->acknowledge(elsewhere.id, admittedInRun("run-1"), std::nullopt);
    journal->acknowledge(otherRun.id, admittedInRun("run-2"), std::nullopt);

    // No snapshot comes with it, so the completion itself remains as acknowledged. Only the two
    // admissions of run-1 go; the one of run-2 stays.
    journal->acknowledge(finished.id, PlannerMutationAcknowledgement{.completedRunId = "run-1"}, std::nullopt);
    EXPECT_EQ(idsIn(journal->records()), QStringList({otherRun.id, finished.id}));
    EXPECT_EQ(byId(*journal, finished.id)->deliveryState, State::acknowledged);
}

// `snapshotReflects` has two ways to an answer. A task in the snapshot that names the action
// decides alone by its state. Failing that, the snapshot must be at least as new as the plan in
// the acknowledgement: same subject and day, no earlier time, and no lower revision.
TEST(PlannerMutationJournal, ASnapshotReflectsTheAnsweredPlanWhenNoTaskShowsTheAction)
{
    const Record record = completion("s1", "t1");
    const PlannerPlanVersion version{.subjectId = "s1", .date = "2025-03-04", .asOf = "2025-03-04T08:00:00.000Z",
                                     .planRevision = 4, .inputsRevision = 2};
    // Contains no task for t1, so the comparison of versions decides. Plan revision 4 equals the
    // answered 4 and inputs revision 3 is above 2; the coverage revision is absent from the plan
    // and is not compared.
    SubjectPlanSnapshot current = planSnapshot({planTask("other")});
    current.planRevision = 4;
    current.inputsRevision = 3;
    current.coverageRevision = 1;
    struct Case {
        const char* what;
        std::function<void(SubjectPlanSnapshot&, PlannerPlanVersion&)> change;
        bool reflects;
    };
    // A revision missing from the snapshot counts against it, one missing from the plan does not.
    // Times that cannot be parsed give false. Task ids are matched after trimming and
    // percent-decoding: %31 is the character 1, so "t%31" names t1, and being open it outweighs
    // revisions that would otherwise suffice.
    const QList<Case> cases{
        {"at least the answered plan, same millisecond", [](auto&, auto&) {}, true},
        {"a later snapshot", [](auto& s, auto&) { s.asOf = "2025-03-04T08:00:01Z"; }, true},
        {"an earlier snapshot", [](auto&, auto& v) { v.asOf = "2025-03-04T08:00:00.001Z"; }, false},
        {"a revision behind", [](auto& s, auto&) { s.planRevision = 3; }, false},
        {"a revision the snapshot lacks", [](auto& s, auto&) { s.inputsRevision.reset(); }, false},
        {"a revision the plan lacks", [](auto& s, auto& v) { v.inputsRevision.reset(); s.inputsRevision.reset(); }, true},
        {"another subject", [](auto&, auto& v) { v.subjectId = "s2"; }, false},
        {"another day", [](auto&, auto& v) { v.date = "2025-03-05"; }, false},
        {"the plan's time unreadable", [](auto&, auto& v) { v.asOf = "soon"; }, false},
        {"the snapshot's time unreadable", [](auto& s, auto&) { s.asOf = "soon"; }, false},
        {"another generation", [](auto& s, auto&) { s.progressResetGeneration = 2; }, false},
        // A task that names the action decides alone, also against an older plan.
        {"the task open", [](auto& s, auto&) { s.tasks.prepend(planTask("t%31")); }, false},
        {"the task done", [](auto& s, auto& v) { s.tasks.prepend(planTask(" t1", PlanTaskStatusCase::done)); v.planRevision = 9; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on copies, so the change of one case does not reach the next.
        SubjectPlanSnapshot snapshot = current;
        PlannerPlanVersion plan = version;
        c.change(snapshot, plan);
        EXPECT_EQ(Journal::snapshotReflects(record, PlannerMutationAcknowledgement{.plan = plan}, snapshot), c.reflects);
    }
    EXPECT_FALSE(Journal::snapshotReflects(record, PlannerMutationAcknowledgement{}, current)) << "no plan to compare";
    EXPECT_FALSE(Journal::snapshotReflects(record, std::nullopt, current));
}

// Pruning touches only acknowledged records of the given set. It removes those of an earlier
// generation than the snapshot and those of the same generation whose effect the snapshot shows.
TEST(PlannerMutationJournal, PrunesAcknowledgedRecordsASnapshotMakesObsolete)
{
    JournalFixture f;
    auto journal = f.open();
    const Record older = completion("s1", "t1", 1);
    const Record newer = completion("s1", "t2", 3);
    const Record shown = completion("s1", "t3", 2);
    const Record notShown = completion("s1", "t4", 2);
    const Record admittedNow = admission("s1", "a1");
    const Record admittedBefore = admission("s1", "a2");
    const Record pendingOlder = completion("s1", "t5", 1);
    const Record elsewhere = completion("s2", "t1", 1);
    for (const Record& record : {older, newer, shown, notShown, admittedNow, admittedBefore, pendingOlder, elsewhere})
        journal->append(record);
    for (const Record& record : {older, newer, shown, notShown, elsewhere})
        journal->acknowledge(record.id, PlannerMutationAcknowledgement{}, std::nullopt);
    // An admission takes its generation from the acknowledgement: 2 here, 1 for the next one,
    // against a snapshot of generation 2.
    journal->acknowledge(admittedNow.id, admittedInRun("run", 2), std::nullopt);
    journal->acknowledge(admittedBefore.id, admittedInRun("run", 1), std::nullopt);

    // Against generation 2: `older` goes as generation 1 and `shown` because t3 is done. `newer`
    // stays although t2 is done, being of generation 3, and `notShown` stays because t4 is open.
    // `pendingOlder` is of generation 1 but not yet acknowledged, so it is kept for delivery.
    const SubjectPlanSnapshot snapshot = planSnapshot(
        {planTask("t2", PlanTaskStatusCase::done), planTask("t3", PlanTaskStatusCase::done), planTask("t4")}, 2);
    journal->pruneAcknowledged("s1", snapshot);
    EXPECT_EQ(idsIn(journal->records()), QStringList({newer.id, notShown.id, admittedNow.id, pendingOlder.id, elsewhere.id}));
    EXPECT_EQ(fileRecords(f.path), journal->records());
    expectNoWrite(*journal, [&] { journal->pruneAcknowledged("s1", snapshot); });

    // Takes the acknowledged completions whatever their generation, but leaves the admission
    // `admittedNow`, even though it is acknowledged too.
    journal->removeAcknowledged("s1");
    EXPECT_EQ(idsIn(journal->records()), QStringList({admittedNow.id, pendingOlder.id, elsewhere.id}));
    expectNoWrite(*journal, [&] { journal->removeAcknowledged("s1"); });
}

// Drops a set's records whose generation is below the one given, pending ones included. A record
// of exactly that generation stays.
TEST(PlannerMutationJournal, DiscardsTheRecordsAResetMadeVoid)
{
    JournalFixture f;
    auto journal = f.open();
    const Record current = completion("s1", "t1", 3);
    const Record older = completion("s1", "t2", 2);
    const Record unknown = nextStart("s1", "r1");
    const Record succeeded = nextStart("s1", "r2");
    const Record elsewhere = completion("s2", "t3", 1);
    for (const Record& record : {current, older, unknown, succeeded, elsewhere})
        journal->append(record);
    // A start-next has no generation of its own; it takes that of its chosen successor. This one
    // therefore counts as 3, while `unknown`, with no successor, counts as 0.
    journal->recordSelectedSuccessor(succeeded.id, SubjectPlanTask{.id = "t9", .observedProgressResetGeneration = 3});

    // Nothing is below 0, so even the record without a known generation is kept.
    journal->discardRecordsBeforeReset("s1", 0);
    EXPECT_EQ(journal->records().size(), 5) << "a record of no known generation counts as 0";
    journal->discardRecordsBeforeReset("s1", 3);
    EXPECT_EQ(idsIn(journal->records()), QStringList({current.id, succeeded.id, elsewhere.id}));
    expectNoWrite(*journal, [&] { journal->discardRecordsBeforeReset("s1", 3); });
}

// A reset reply without a generation used to discard every record of the subject, the actions the
// learner took after asking for the reset included. Those were made after the reset record.
TEST(PlannerMutationJournal, AResetWithoutGenerationKeepsWhatCameAfterTheRequest)
{
    JournalFixture f;
    auto journal = f.open();
    const Record before = completion("s1", "t1");
    const Record after = completion("s1", "t2");
    const Record elsewhere = completion("s2", "t3");
    journal->append(before);
    const Record reset = journal->beginReset("s1");
    journal->append(after);
    journal->append(elsewhere);
    // With no generation given, the place of the reset record is the dividing line. The completion
    // of t1 came before it and goes, the reset record goes with it, and t2 came later and stays.
    journal->discardRecordsBeforeReset("s1", std::nullopt);
    EXPECT_EQ(idsIn(journal->records()), QStringList({after.id, elsewhere.id}));
    // The check above shows that the reset record already left with the discard, so this finds
    // nothing to remove. The journal now holds no reset request for s1.
    journal->remove(reset.id);

    // Without a reset request in the journal, nothing tells the records apart: all of the set go.
    journal->discardRecordsBeforeReset("s1", std::nullopt);
    EXPECT_EQ(idsIn(journal->records()), QStringList({elsewhere.id}));
}

// An overlay lists the task ids under which a plan may show the action, with the time the action
// was made. Each fitting record gives its own overlay in appending order, and pending and
// acknowledged records count alike.
TEST(PlannerMutationJournal, OverlaysPaintTheCompletionsAndSkipsOfOneGeneration)
{
    JournalFixture f;
    auto journal = f.open();
    Record acknowledged = completion("s1", " t-1 ");
    acknowledged.createdAtMs = 1000;
    journal->append(acknowledged);
    // The acknowledgement adds the id the server used, so this overlay has both the trimmed "t-1"
    // and "t-9".
    journal->acknowledge(acknowledged.id, PlannerMutationAcknowledgement{.completedTaskId = "t-9"}, std::nullopt);
    journal->append(journalRecord(Payload::complete("s1", "t-1", std::nullopt), 2000));
    journal->append(skip("s1", "t-2"));
    // The status text does not make a completion a skip: it appears among the completion overlays
    // and not among the skips.
    journal->append(completion("s1", "t-3", std::nullopt, "Skipped"));
    // An id that is blank after trimming yields an overlay with no ids, which still keeps its
    // place and time.
    Record blank = completion("s1", " \n");
    blank.createdAtMs = 3000;
    journal->append(blank);
    journal->append(completion("s1", "t-4", 2));
    journal->append(completion("s1", "t-5", 0));
    journal->append(taskStart("s1", "t-6"));
    journal->append(completion("s2", "t-7"));
    FinalizePlanTaskAttemptInput finalize;
    finalize.quizId = "q";
    // A finalized attempt is painted as a completion of its task, whereas the start of t-6 above
    // is not painted.
    journal->append(journalRecord(Payload::finalize("s1", "t-8", "a", finalize), 4000));
    Record twice = completion("s1", "t-3", 0, " skipped");
    twice.createdAtMs = 5000;
    journal->append(twice);

    // Equals 2026-01-05T12:00:00Z, the creation time of the helper-made records whose time this
    // test does not set.
    const qint64 at = 1767614400000;
    const QList<PlannerCompletionOverlay> expected{
        {{"t-1", "t-9"}, 1000}, {{"t-1"}, 2000}, {{"t-3"}, at}, {{}, 3000}, {{"t-5"}, at}, {{"t-8"}, 4000}, {{"t-3"}, 5000}};
    EXPECT_EQ(journal->pendingCompletionOverlays("s1", std::nullopt), expected);
    // No generation and generation 0 mean the same, in the question as well as in the records: t-5
    // was recorded with 0, t-3 first with none.
    EXPECT_EQ(journal->pendingCompletionOverlays("s1", 0), expected);
    // The generation must be equal, not merely at least as high. Asking for 2 gives t-4 alone, and
    // the skip of t-2, recorded without a generation, is absent on the next line but one.
    EXPECT_EQ(journal->pendingCompletionOverlays("s1", 2), (QList<PlannerCompletionOverlay>{{{"t-4"}, at}}));
    EXPECT_EQ(journal->pendingSkipOverlays("s1", std::nullopt), (QList<QList<QString>>{{"t-2"}}));
    EXPECT_TRUE(journal->pendingSkipOverlays("s1", 2).isEmpty());
    EXPECT_TRUE(journal->pendingCompletionOverlays("s3", std::nullopt).isEmpty());
}

// After a failed load, reads are refused as well as changes, because an empty answer could be
// taken for "nothing is pending". Only `persist`, which is handed its whole list, still works.
TEST(PlannerMutationJournal, AnUnavailableJournalRefusesEverythingButPersist)
{
    JournalFixture f;
    f.preferences->set(Journal::legacyKey("u1"), PreferenceValue::data("not json"));
    auto journal = f.open();
    ASSERT_TRUE(journal->loadFailure());
    const QString failure = *journal->loadFailure();
    EXPECT_EQ(journal->nextSequence(), 1u);
    const Record record = completion("s1", "t1");
    // Several of these use the unknown id "missing", which a working journal mostly passes over.
    // Here they must fail too, so the load failure has to be checked before the lookup.
    const QList<std::function<void()>> operations{
        [&] { journal->pendingResetRecord("s1"); },
        [&] { journal->beginReset("s1"); },
        [&] { journal->append(record); },
        [&] { journal->pendingRecords("s1"); },
        [&] { journal->recordSelectedSuccessor(record.id, planTask("t1")); },
        [&] { journal->recordAttempt("missing"); },
        [&] { journal->remove("missing"); },
        [&] { journal->discardRecordsBeforeReset("s1", 1); },
        [&] { journal->acknowledge("missing", std::nullopt, std::nullopt); },
        [&] { journal->pruneAcknowledged("s1", planSnapshot()); },
        [&] { journal->removeAcknowledged("s1"); },
        [&] { journal->pendingCompletionOverlays("s1", std::nullopt); },
        [&] { journal->pendingSkipOverlays("s1", std::nullopt); },
    };
    for (qsizetype i = 0; i < operations.size(); ++i)
        EXPECT_EQ(failureOf(operations[i]), failure) << "operation " << i;
    EXPECT_FALSE(QFile::exists(f.path));
    // Writes the file but does not make this object usable: the load failure remains as it was.
    journal->persist({record});
    EXPECT_EQ(fileRecords(f.path), QList<Record>{record});
    EXPECT_EQ(journal->loadFailure(), failure);
}

// Four writers and one reader share a journal without any lock in the test, so the journal has to
// do its own locking. A lost update would show in the counts, a torn one in the order of the
// sequence numbers.
TEST(PlannerMutationJournal, ConcurrentCallersSeeWholeChanges)
{
    JournalFixture f;
    auto journal = f.open();
    constexpr int writers = 4;
    constexpr int perWriter = 15;
    std::atomic<bool> done = false;
    std::thread reader([&] {
        while (!done) {
            // Works on the list returned by one call, so writers going on meanwhile must not
            // change it during the loop.
            const QList<Record> pending = journal->pendingRecords("s1");
            for (qsizetype i = 1; i < pending.size(); ++i)
                EXPECT_LT(pending[i - 1].sequence, pending[i].sequence);
            journal->pendingCompletionOverlays("s1", std::nullopt);
        }
    });
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // `w` is captured by value because the loop changes it while the threads run; the rest
        // outlives the joins below and can be shared by reference.
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i) {
                // Writer and step make the task id unique, for example "t-2-7", so no append is
                // dropped as a duplicate.
                const Record record = completion("s1", QString("t-%1-%2").arg(w).arg(i));
                journal->append(record);
                journal->recordAttempt(record.id);
                // Five of the 15 records of each writer are acknowledged, at steps 0, 3, 6, 9 and
                // 12. Without a snapshot they stay in the journal, so the final count is not
                // reduced.
                if (i % 3 == 0)
                    journal->acknowledge(record.id, PlannerMutationAcknowledgement{}, std::nullopt);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Set after the writers are joined, so the reader runs alongside them to the end. Both joins
    // come before the first `ASSERT_EQ`, because leaving the test with a thread still joinable
    // would terminate the process.
    done = true;
    reader.join();

    const QList<Record> records = journal->records();
    // 4 writers with 15 records each make 60, numbered 1 to 60 without gap or repeat whatever the
    // interleaving, which leaves 61 as the next number.
    ASSERT_EQ(records.size(), writers * perWriter);
    for (qsizetype i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].sequence, quint64(i + 1));
        EXPECT_EQ(records[i].attemptCount, 1);
    }
    EXPECT_EQ(fileRecords(f.path), records);
    EXPECT_EQ(journal->nextSequence(), quint64(records.size() + 1));
}
