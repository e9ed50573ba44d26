/*
 * These tests drive the quiz cursor journal through real files in a temporary folder and compare
 * what it holds in memory with what is decoded again from disk. They start with the record on its
 * own, its ids and JSON form, then go on to the journal: replacing a pending cursor write, a reset
 * pushing cursor writes out, pruning by generation, loading and migrating, and failed writes.
 * Reopening the journal on the same path stands for a restart. Record ids tie the cases together,
 * because the id decides whether a write replaces a stored record or adds one.
 */
#include "QuizJournalFixtures.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace quiz_cursor_mutation_journal_tests {

namespace {

using Journal = QuizCursorMutationJournal;
using Record = CursorRecord;
using Payload = CursorRecord::Payload;
using Point = AtomicMutationJournalWriteFailurePoint;

// Keeps the order of the records, so comparing with a list of ids checks their positions as well
// as their presence.
QStringList idsOf(const QList<Record>& records)
{
    QStringList out;
    for (const Record& record : records)
        out.append(record.id);
    return out;
}

// The authority pair is epoch 2, generation 1, which is what the expected JSON further down spells
// out.
QuizAttemptResetCommand resetCommand(const QString& id = QStringLiteral("ios_reset_1"))
{
    return {{2, 1}, id, QuizAttemptRestartReason::userRetake};
}

} // namespace

TEST(QuizCursorMutationRecord, IdsAndJsonForm)
{
    struct Case {
        QuizAttemptAuthorityContext authority;
        std::optional<QString> sessionId;
        QString id;
    };
    // Each row fixes one part of the id. The session is trimmed, so " sess\n" ends as "sess". A
    // missing generation is written as "legacy", while 0 stays "0". A missing session becomes
    // "none", but a blank one is present and trims to nothing, so that id ends in a bare colon.
    const std::vector<Case> cases{
        {{3, 7}, QStringLiteral(" sess\n"), "quiz-cursor:s1:q1:epoch:3:generation:7:session:sess"},
        {{0, std::nullopt}, std::nullopt, "quiz-cursor:s1:q1:epoch:0:generation:legacy:session:none"},
        {{1, 0}, QStringLiteral("  "), "quiz-cursor:s1:q1:epoch:1:generation:0:session:"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Record::cursorId("s1", "q1", cursorCommand(c.authority, c.sessionId)), c.id);
    // Unlike a session id, the reset command id goes in untrimmed: " r " keeps both spaces.
    EXPECT_EQ(Record::resetId("s1", "q1", resetCommand(" r ")), "quiz-reset:s1:q1: r ");

    // lastError is left unset here, and the expected text has no such key: an empty optional is
    // omitted rather than written as null.
    const Record record{.id = "quiz-reset:s1:q1:r", .sequence = 3, .createdAtMs = 9, .attemptCount = 1,
                        .payload = {Payload::Reset{"s1", "q1", resetCommand("r")}}};
    const QByteArray written = json::toCompactJson(record.toJson());
    EXPECT_EQ(written, R"({"attemptCount":1,"createdAtMs":9,"id":"quiz-reset:s1:q1:r","payload":{"reset":{"command":)"
                       R"({"authority":{"attemptResetEpoch":2,"observedProgressResetGeneration":1},"resetCommandId":"r","restartReason":"user_retake"},)"
                       R"("quizId":"q1","setId":"s1"}},"sequence":3})");
    EXPECT_EQ(json::decodeBytes<Record>(written), record);

    const QJsonObject object = record.toJson().toObject();
    const QJsonObject cursorCase{{"setId", "s1"}, {"quizId", "q1"}, {"signature", "g"}, {"command", cursorCommand({}).toJson()}};
    struct Failure {
        const char* name;
        QJsonObject payload;
        const char* expected;
    };
    // The payload must hold exactly one known case, so two cases and an unknown case fail with the
    // same message. The third row has a valid case and fails one level deeper, at the missing
    // field. The expected text is matched as a part of the description.
    const std::vector<Failure> failures{
        {"both cases", {{"cursor", cursorCase}, {"reset", object["payload"].toObject()["reset"]}}, "Invalid number of keys found, expected one."},
        {"neither", {{"other", 1}}, "Invalid number of keys found, expected one."},
        {"a cursor without its signature", {{"cursor", QJsonObject{{"setId", "s1"}, {"quizId", "q1"}, {"command", cursorCommand({}).toJson()}}}}, "signature"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        QJsonObject broken = object;
        broken["payload"] = f.payload;
        EXPECT_TRUE(thrownBy<DecodingError>([&] { Record::fromJson(broken); }).description().contains(QLatin1StringView(f.expected)));
    }
    QJsonObject withoutCount = object;
    withoutCount.remove("attemptCount");
    EXPECT_THROW(Record::fromJson(withoutCount), DecodingError) << "only lastError may be missing";
}

TEST(QuizCursorMutationJournal, ReplacesAnAttemptsPendingCursorAndKeepsItsPlace)
{
    // Opening a journal with nothing stored must not create its file; the first append gets
    // sequence 1.
    QuizJournalFixture f;
    auto journal = f.cursors();
    EXPECT_EQ(journal->nextSequence(), 1u);
    EXPECT_FALSE(QFile::exists(f.cursorsPath));

    // The command id is no part of the record id, so c1, c2 and c3 below all address the same
    // record as long as epoch, generation and session agree.
    const QuizAttemptCursorCommand first = cursorCommand({1, 2}, "sess", "c1");
    const Record a = journal->appendCursorWrite("s1", "q1", "sig-a", first);
    const Record other = journal->appendCursorWrite("s1", "q2", "sig-o", first);
    EXPECT_EQ(a.sequence, 1u);
    EXPECT_EQ(a.createdAtMs, f.clock->now().toMSecsSinceEpoch());

    // The same write again: the stored record, nothing written.
    journal->recordFailure(a.id, nullptr);
    // With the failure armed, any attempt to persist would throw, so a normal return shows that
    // the repeated write never reached the disk. The recorded failure before it makes the stored
    // record recognisable: attemptCount is 1 and the command is still c1, not c2.
    journal->setInjectedWriteFailure(Point::afterTemporaryFileSync);
    const Record again = journal->appendCursorWrite("s1", "q1", "sig-a", cursorCommand({1, 2}, "sess", "c2"));
    journal->setInjectedWriteFailure(std::nullopt);
    EXPECT_EQ(again.attemptCount, 1);
    EXPECT_EQ(again.payload.as<Payload::Cursor>()->command, first);

    // A new signature replaces it: same place in the quiz's order, new time, counters cleared, at
    // the end of the file.
    f.clock->advance(std::chrono::seconds(5));
    const Record replaced = journal->appendCursorWrite("s1", "q1", "sig-b", cursorCommand({1, 2}, "sess", "c3"));
    EXPECT_EQ(replaced.id, a.id);
    EXPECT_EQ(replaced.sequence, 1u);
    EXPECT_EQ(replaced.attemptCount, 0);
    EXPECT_FALSE(replaced.lastError);
    EXPECT_EQ(replaced.createdAtMs, a.createdAtMs + 5000);
    EXPECT_EQ(idsOf(fileRecords<Record>(f.cursorsPath)), (QStringList{other.id, a.id}));
    EXPECT_EQ(journal->records("s1", "q1"), QList<Record>{replaced});

    // Another session of the same quiz is a record of its own.
    journal->appendCursorWrite("s1", "q1", "sig-c", cursorCommand({1, 2}, "next"));
    EXPECT_EQ(journal->records("s1", "q1").size(), 2);

    // After a restart the file order is the sequence: the replaced record sorts last.
    auto reopened = f.cursors();
    // The file held other, a, next, so they are renumbered 1, 2, 3. Record a moves from sequence 1
    // to 2 and the next free number is 4.
    EXPECT_EQ(idsOf(reopened->allRecords()), (QStringList{other.id, a.id, Record::cursorId("s1", "q1", cursorCommand({1, 2}, "next"))}));
    EXPECT_EQ(reopened->records("s1", "q1").first().sequence, 2u);
    EXPECT_EQ(reopened->nextSequence(), 4u);
    // The new numbers must be on disk too, not just in memory.
    EXPECT_EQ(fileRecords<Record>(f.cursorsPath), reopened->allRecords());
}

TEST(QuizCursorMutationJournal, AResetSupersedesTheQuizsCursorWrites)
{
    QuizJournalFixture f;
    auto journal = f.cursors();
    // Two sessions give two records for one quiz. The reset must remove both and leave the record
    // of q2 alone.
    journal->appendCursorWrite("s1", "q1", "a", cursorCommand({1, 2}, "one"));
    journal->appendCursorWrite("s1", "q1", "b", cursorCommand({1, 2}, "two"));
    const Record kept = journal->appendCursorWrite("s1", "q2", "c", cursorCommand({1, 2}));

    const Record reset = journal->appendReset("s1", "q1", resetCommand("r1"));
    EXPECT_EQ(reset.id, "quiz-reset:s1:q1:r1");
    EXPECT_EQ(idsOf(journal->allRecords()), (QStringList{kept.id, reset.id}));
    EXPECT_EQ(fileRecords<Record>(f.cursorsPath), journal->allRecords());

    // A second reset is the pending one; cursor writes wait for it to go.
    EXPECT_EQ(journal->appendReset("s1", "q1", resetCommand("r2")), reset);
    // Epoch 3 is later than the reset's epoch 2, yet the write is refused: a pending reset blocks
    // the quiz whatever authority the command carries. Once the reset record is removed, the
    // identical write is accepted.
    const auto refused = thrownBy<Journal::JournalError>([&] { journal->appendCursorWrite("s1", "q1", "d", cursorCommand({3, 2})); });
    EXPECT_EQ(refused.errorCase(), Journal::JournalError::Case::resetPending);
    EXPECT_EQ(refused.description(), "A durable quiz-attempt reset is pending.");
    journal->removeRecord(reset.id);
    EXPECT_NO_THROW(journal->appendCursorWrite("s1", "q1", "d", cursorCommand({3, 2})));
}

TEST(QuizCursorMutationJournal, DropsASubjectsRecordsFromBeforeAReset)
{
    struct Case {
        std::optional<qint64> generation;
        QStringList kept;
    };
    // With generation 3, the s1 records of generation 3 and 4 stay, while generation 2 and the one
    // without a generation go. With no generation given, everything in s1 goes. The s2 record
    // survives both times, although its generation 1 is lower than 3.
    const std::vector<Case> cases{{3, {"g3", "g4", "elsewhere"}}, {std::nullopt, {"elsewhere"}}};
    for (const Case& c : cases) {
        QuizJournalFixture f;
        auto journal = f.cursors();
        // Maps the generated ids to short labels. The two q1 writes share a signature but differ
        // in generation, so they are separate records and not a replacement.
        QMap<QString, QString> names;
        names.insert(journal->appendCursorWrite("s1", "q1", "x", cursorCommand({0, 2})).id, "g2");
        names.insert(journal->appendCursorWrite("s1", "q1", "x", cursorCommand({0, 3})).id, "g3");
        names.insert(journal->appendCursorWrite("s1", "q2", "x", cursorCommand({0, 4})).id, "g4");
        names.insert(journal->appendCursorWrite("s1", "q3", "x", cursorCommand({0, std::nullopt})).id, "none");
        names.insert(journal->appendCursorWrite("s2", "q1", "x", cursorCommand({0, 1})).id, "elsewhere");
        journal->removeSetRecordsBeforeReset("s1", c.generation);
        QStringList kept;
        for (const Record& record : fileRecords<Record>(f.cursorsPath))
            kept.append(names.value(record.id));
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(QuizCursorMutationJournal, LoadsRenumbersAndMigratesOnce)
{
    // Sequence 9 is deliberately out of step: as the sole record it must come back as 1, which
    // makes the renumbering visible.
    const Record stale{.id = "quiz-reset:s1:q1:r", .sequence = 9, .createdAtMs = 1, .attemptCount = 0,
                       .payload = {Payload::Reset{"s1", "q1", resetCommand("r")}}};
    {
        SCOPED_TRACE("renumbered at load and written back");
        QuizJournalFixture f;
        writeBytes(f.cursorsPath, AtomicMutationJournalFile<Record>::encode({stale}));
        auto journal = f.cursors();
        EXPECT_EQ(journal->allRecords().first().sequence, 1u);
        EXPECT_EQ(journal->nextSequence(), 2u);
        EXPECT_EQ(fileRecords<Record>(f.cursorsPath), journal->allRecords());
    }
    EXPECT_EQ(Journal::legacyKey("  "), "quiz.cursor-mutation-journal.v1.anonymous");
    // Must name the same user as the fixture's journals, or they would look under another
    // preferences key.
    const QString key = Journal::legacyKey("u1");
    {
        SCOPED_TRACE("migrated with read-back");
        QuizJournalFixture f;
        // No journal file exists in this fixture, so the record can only come from the preferences
        // entry, which must be gone after the migration.
        f.preferences->set(key, PreferenceValue::data(AtomicMutationJournalFile<Record>::encode({stale})));
        EXPECT_EQ(f.cursors()->allRecords().first().sequence, 1u);
        EXPECT_FALSE(f.preferences->object(key));
    }
    {
        SCOPED_TRACE("an undecodable entry stays; the journal starts empty and usable");
        QuizJournalFixture f;
        // Valid JSON, but its one element lacks the required record fields, so decoding fails. The
        // entry is kept and the problem is reported through loadIssue.
        f.preferences->set(key, PreferenceValue::data("[{}]"));
        auto journal = f.cursors();
        EXPECT_TRUE(journal->loadIssue());
        EXPECT_TRUE(journal->allRecords().isEmpty());
        EXPECT_TRUE(f.preferences->object(key));
        EXPECT_NO_THROW(journal->appendReset("s1", "q1", resetCommand()));
    }
    {
        SCOPED_TRACE("a file that cannot be read is set aside");
        QuizJournalFixture f;
        // The empty payload names no case, so the whole file fails to decode.
        writeBytes(f.cursorsPath, R"([{"id":"x","sequence":1,"createdAtMs":1,"attemptCount":0,"payload":{}}])");
        // Has to exist before the journal is created in order to catch the line logged while
        // opening.
        LogCapture log;
        auto journal = f.cursors();
        EXPECT_FALSE(journal->loadFailure());
        EXPECT_EQ(f.asideFiles("quiz-cursor-v1.json.unreadable-*").size(), 1);
        EXPECT_EQ(log.lines("quiz.cursor.journal.unreadable").size(), 1);
        journal->appendCursorWrite("s1", "q1", "x", cursorCommand({}));
        EXPECT_EQ(fileRecords<Record>(f.cursorsPath), journal->allRecords());
    }
}

TEST(QuizCursorMutationJournal, AFailedWriteChangesNothing)
{
    // Each operation would change the one seeded record or add another, so none can succeed
    // without writing. "replace" hits the seeded id with signature "new" instead of "x"; q9 gives
    // a new id.
    const QList<std::pair<const char*, std::function<void(Journal&)>>> operations{
        {"appendCursorWrite", [](Journal& j) { j.appendCursorWrite("s1", "q9", "x", cursorCommand({})); }},
        {"replace", [](Journal& j) { j.appendCursorWrite("s1", "q1", "new", cursorCommand({})); }},
        {"appendReset", [](Journal& j) { j.appendReset("s1", "q1", resetCommand()); }},
        {"recordFailure", [](Journal& j) { j.recordFailure(Record::cursorId("s1", "q1", cursorCommand({})), nullptr); }},
        {"removeRecord", [](Journal& j) { j.removeRecord(Record::cursorId("s1", "q1", cursorCommand({}))); }},
        {"removeSetRecordsBeforeReset", [](Journal& j) { j.removeSetRecordsBeforeReset("s1", std::nullopt); }},
    };
    for (const Point point : {Point::afterTemporaryFileSync, Point::afterRename}) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + " " + toRaw(point).toStdString());
            QuizJournalFixture f;
            auto journal = f.cursors();
            journal->appendCursorWrite("s1", "q1", "x", cursorCommand({}));
            const QList<Record> before = journal->allRecords();
            const quint64 sequence = journal->nextSequence();

            journal->setInjectedWriteFailure(point);
            // The init-capture gives the lambda its own reference, because not every compiler lets
            // a structured binding be captured directly. Had nothing been thrown, the text would
            // be "no failure" and the prefix check would fail.
            EXPECT_TRUE(journalFailureOf([&, &operation = operation] { operation(*journal); })
                            .startsWith("Quiz cursor mutation journal could not be persisted: "));
            EXPECT_EQ(journal->allRecords(), before);
            EXPECT_EQ(journal->nextSequence(), sequence);

            journal->setInjectedWriteFailure(std::nullopt);
            // The same operation must go through once the failure is cleared, and file and memory
            // must then agree.
            operation(*journal);
            EXPECT_EQ(fileRecords<Record>(f.cursorsPath), journal->allRecords());
        }
    }
}

}  // namespace quiz_cursor_mutation_journal_tests
