/*
 * Checks the answer journal from the form of a single record up to its behaviour on disk. The
 * record tests cover decoding, the directly written bytes and the numbering of sequences; the
 * journal tests cover loading, migration, appending, acknowledging, settling and removal. Many of
 * them compare three things that must agree: the records in memory, the records decoded from the
 * file, and the file's exact bytes. An injected write failure serves two purposes: it shows that a
 * failed operation leaves the list as it was, and, where no exception comes, that an operation
 * wrote nothing.
 */
#include "QuizJournalFixtures.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sorvel;
using namespace sorvel::testing;

namespace quiz_answer_mutation_journal_tests {

namespace {

using Journal = QuizAnswerMutationJournal;
using Record = AnswerRecord;
using Payload = AnswerPayload;
using Point = AtomicMutationJournalWriteFailurePoint;
using State = QuizAnswerMutationDeliveryState;

// The members a record cannot do without, apart from its payload. It has no braces, so the cases
// can wrap it and add further members after a comma.
const std::string required = R"("id":"r","commandId":"c","createdAtMs":5)";

// Returns the decoder's description, or a text that contains none of the expected fragments, so
// input that decodes without complaint also fails the check. Exceptions of other types pass
// through to the test.
QString decodingFailure(const std::string& text)
{
    try {
        json::decodeBytes<Record>(QByteArray::fromStdString(text));
    } catch (const DecodingError& e) {
        return e.description();
    }
    return QStringLiteral("no failure");
}

QList<quint64> sequencesOf(const QList<Record>& records)
{
    QList<quint64> out;
    for (const Record& record : records)
        out.append(record.sequence);
    return out;
}

QStringList idsOf(const QList<Record>& records)
{
    QStringList out;
    for (const Record& record : records)
        out.append(record.id);
    return out;
}

// Takes the record by value, so the caller's one is left alone and a temporary can be passed in
// directly.
Record withSequence(Record record, quint64 sequence)
{
    record.sequence = sequence;
    return record;
}

} // namespace

TEST(QuizAnswerMutationRecord, ReadsOlderAndNewerFormsByItsRules)
{
    struct Case {
        const char* name;
        std::string json;
        std::function<void(const Record&)> check;
    };
    // The record's own generation comes first; without one it is taken from the answer's cursor or
    // from the completion command's authority. A missing authority is then built with epoch 0 and
    // that generation, while a stored authority is left as it is, even when it lacks the
    // generation the record has.
    const std::vector<Case> cases{
        {"defaults", "{" + required + R"(,"payload":{"imageDependency":{"setId":"s","quizId":"q","questionId":"x"}}})",
         [](const Record& r) {
             EXPECT_EQ(r.sequence, 0u);
             EXPECT_EQ(r.attemptCount, 0);
             EXPECT_TRUE(r.isPending());
             EXPECT_FALSE(r.observedProgressResetGeneration);
             EXPECT_EQ(r.authority, QuizAttemptAuthorityContext(0, std::nullopt));
         }},
        {"generation from the answer's cursor",
         "{" + required + R"(,"payload":{"answer":{"setId":"s","quizId":"q","questionId":"x","userAnswer":["a"],"cursor":{"observedProgressResetGeneration":3}}}})",
         [](const Record& r) {
             EXPECT_EQ(r.observedProgressResetGeneration, 3);
             EXPECT_EQ(r.authority, QuizAttemptAuthorityContext(0, 3));
         }},
        {"a negative generation is kept, its authority takes 0",
         "{" + required + R"(,"observedProgressResetGeneration":-2,"payload":{"imageDependency":{"setId":"s","quizId":"q","questionId":"x"}}})",
         [](const Record& r) {
             EXPECT_EQ(r.observedProgressResetGeneration, -2);
             // The record keeps -2 as read, but the authority derived from it is raised to 0, so
             // the two differ on purpose.
             EXPECT_EQ(r.authority.observedProgressResetGeneration, 0);
         }},
        {"a stored authority stays as stored",
         "{" + required + R"(,"observedProgressResetGeneration":7,"authority":{"attemptResetEpoch":4},"payload":{"imageDependency":{"setId":"s","quizId":"q","questionId":"x"}}})",
         [](const Record& r) { EXPECT_EQ(r.authority, QuizAttemptAuthorityContext(4, std::nullopt)); }},
        {"a completion takes its command's generation",
         "{" + required + R"(,"payload":{"completion":{"setId":"s","quizId":"q","command":{"cursor":{},"baseRevision":1,"commandId":"f","clientSessionId":"c","authority":{"attemptResetEpoch":2,"observedProgressResetGeneration":5}}}}})",
         [](const Record& r) {
             EXPECT_EQ(r.observedProgressResetGeneration, 5);
             // Only the generation 5 comes from the command. Its epoch 2 is not taken over, and
             // the derived authority has epoch 0.
             EXPECT_EQ(r.authority, QuizAttemptAuthorityContext(0, 5));
         }},
        {"other members beside the case are ignored, null reads as missing",
         "{" + required + R"(,"deliveryState":null,"sequence":null,"extra":1,"payload":{"note":1,"imageDependency":{"setId":"s","quizId":"q","questionId":"x"}}})",
         [](const Record& r) {
             EXPECT_TRUE(r.isPending());
             EXPECT_EQ(r.payload.questionId(), "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Record record = json::decodeBytes<Record>(QByteArray::fromStdString(c.json));
        c.check(record);
        // Encoding and decoding again must give an equal record, so the values filled in on the
        // first read survive being written and are not derived differently the second time.
        EXPECT_EQ(json::decodeBytes<Record>(json::toCompactJson(record.toJson())), record);
    }

    // These payload fragments have no outer braces, so two of them can be joined by a comma to
    // make a payload with two cases.
    const std::string image = R"("imageDependency":{"setId":"s","quizId":"q","questionId":"x"})";
    const std::string completion = R"("completion":{"setId":"s","quizId":"q","command":{}})";
    struct Failure {
        std::string json;
        const char* expected;
    };
    // A payload must hold exactly one known case. Unknown members next to a known one are ignored,
    // but an unknown one alone leaves no case at all, which gives the same error as an empty
    // payload. An unknown delivery state is refused too, although null is accepted as missing. The
    // last four entries each leave out one required member, and the error has to name it.
    const std::vector<Failure> failures{
        {"{" + required + ",\"payload\":{" + image + "," + completion + "}}", "Invalid number of keys found, expected one."},
        {"{" + required + ",\"payload\":{}}", "Invalid number of keys found, expected one."},
        // A case a newer release may write.
        {"{" + required + R"(,"payload":{"photo":{"setId":"s"}}})", "Invalid number of keys found, expected one."},
        {"{" + required + ",\"deliveryState\":\"acknowledged\",\"payload\":{" + image + "}}", "deliveryState"},
        {"{" + required + ",\"sequence\":-1,\"payload\":{" + image + "}}", "sequence"},
        {R"({"commandId":"c","createdAtMs":5,"payload":{)" + image + "}}", "id"},
        {R"({"id":"r","createdAtMs":5,"payload":{)" + image + "}}", "commandId"},
        {R"({"id":"r","commandId":"c","payload":{)" + image + "}}", "createdAtMs"},
        {"{" + required + "}", "payload"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.json);
        EXPECT_TRUE(decodingFailure(f.json).contains(QLatin1StringView(f.expected))) << decodingFailure(f.json).toStdString();
    }

    // A pending record writes no delivery state; a generation only its cursor held comes back filled.
    Record pending = answerRecord("r", "x", sessionCursor("s", 4));
    const QByteArray written = json::toCompactJson(pending.toJson());
    EXPECT_FALSE(written.contains("deliveryState"));
    EXPECT_EQ(json::decodeBytes<Record>(written).observedProgressResetGeneration, 4);
    // The attempt count takes part in equality, which the comparisons of whole lists in the
    // journal tests rely on to notice a lost count.
    Record counted = pending;
    counted.attemptCount = 1;
    EXPECT_NE(counted, pending);
}

// The journal writes each record straight to its file's bytes: they must stay the compact text of
// the record's JSON value, for every case and every optional member.
TEST(QuizAnswerMutationRecord, WrittenStraightAsItsJsonValueIsWritten)
{
    // Sets the optional members of the record itself. The error text mixes quotes, a slash, a
    // letter outside ASCII and a line break, where two separate writers could easily escape
    // differently.
    Record full = answerRecord("full", "x", sessionCursor("sess", 3));
    full.deliveryState = State::delivered;
    full.sequence = 42;
    full.attemptCount = 2;
    full.lastError = QString::fromUtf8("timed out \"again\" / \xc3\xa9\n");
    full.observedProgressResetGeneration = 3;
    full.authority = QuizAttemptAuthorityContext(2, 3);
    full.telemetry = QuizAnswerTelemetry(1, std::nullopt, 1500);
    full.acknowledgedRevision = 17;

    Record longAnswer = answerRecord("long", "y");
    longAnswer.payload = {Payload::LongAnswer{"s1", "q1", "y", QString::fromUtf8("Explain \xe2\x80\x94 why?"), "Because",
                                              4, "A model", std::nullopt, sessionCursor("sess")}};
    Record completion = completionRecord("done", cursorCommand(QuizAttemptAuthorityContext(1, 2)));
    completion.answerDependencies = QList<QString>{"a", "b"};
    completion.expectedAnswers = QMap<QString, QuizAttemptUserAnswer>{{"x", QuizAttemptUserAnswer::options({"o2", "o1"})}};
    // The extremes of both integer types. The sequence is larger than a signed 64-bit number can
    // hold, so both writers have to choose the same text for it.
    Record huge = imageRecord("huge", "z");
    huge.sequence = std::numeric_limits<quint64>::max();
    huge.createdAtMs = std::numeric_limits<qint64>::min();

    // The cursor, the authority and the telemetry write themselves straight too: every member of
    // each, in both the answer's cursor and the completion's command.
    QuizAttemptCursor every;
    every.value = QStringLiteral("question");
    every.currentQuestionId = QString::fromUtf8("q\xc3\xa9/\"2\"");
    every.questionOrderIds = QList<QString>{"q2", "q1"};
    // Present but empty, which is not the same as absent: both writers have to treat the empty
    // list alike.
    every.historyQuestionIds = QList<QString>{};
    every.skippedQuestionIds = QList<QString>{"q3"};
    every.hintRevealedQuestionIds = QList<QString>{"q1"};
    every.queueQuestionIds = QList<QString>{"q4", "q5"};
    every.answeredQuestionIds = QList<QString>{"q1", "q2"};
    every.reviewingIndex = -1;
    every.mode = QStringLiteral("timed");
    every.timerDuration = 90;
    every.showingAnswer = false;
    every.startTime = 1767614400000;
    every.sessionId = QStringLiteral("sess");
    every.shuffleAnswers = true;
    every.suppressLongAnswerGradingNotice = false;
    every.longAnswerGradingNoticeVisible = true;
    every.baseRevision = 12;
    every.commandId = QStringLiteral("cmd\n1");
    every.clientSessionId = QStringLiteral("ios_sess");
    // Zero and the false values above are set values. A writer that tested the value instead of
    // its presence would leave them out.
    every.observedProgressResetGeneration = 0;
    Record everyMember = answerRecord("every", "x", every);
    everyMember.authority = QuizAttemptAuthorityContext(7, std::nullopt);
    everyMember.telemetry = QuizAnswerTelemetry(2, QuizAnswerConfidence::unsure, 0);
    // The command's revision 3 and id differ from the cursor's 12 and "cmd\n1", so writing one in
    // place of the other would change the text.
    Record everyCommand = completionRecord("every-command", {every, 3, "c\t2", "ios_sess", QuizAttemptAuthorityContext(0, 5)});
    everyCommand.telemetry = QuizAnswerTelemetry(0, QuizAnswerConfidence::sure, 1);

    for (const Record& record : {full, longAnswer, completion, huge, everyMember, everyCommand, answerRecord("plain", "x"),
                                 imageRecord("image", "z")}) {
        SCOPED_TRACE(record.id.toStdString());
        EXPECT_EQ(json::compactBytes(record), json::toCompactJson(record.toJson()));
        // The payload is also compared alone, since it has a direct writer of its own beside the
        // record's.
        EXPECT_EQ(json::compactBytes(record.payload), json::toCompactJson(record.payload.toJson()));
    }
}

TEST(QuizAnswerMutationRecord, NormalisedSequencesAreUniqueAndSorted)
{
    struct Case {
        QList<quint64> stored;
        QStringList ids;           // after normalising, by sequence
        QList<quint64> sequences;  // likewise
    };
    // In the first case r3 keeps 2 and r0, the first holder of 5, keeps 5. The unset r1 (0) and
    // the repeated r2 (5) get new numbers after the highest, in stored order: 6 and 7. With
    // nothing but zeros the numbering starts at 1.
    const std::vector<Case> cases{
        {{5, 0, 5, 2}, {"r3", "r0", "r1", "r2"}, {2, 5, 6, 7}},
        {{0, 0, 0}, {"r0", "r1", "r2"}, {1, 2, 3}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        QList<Record> records;
        for (qsizetype i = 0; i < c.stored.size(); ++i)
            records.append(withSequence(answerRecord(QStringLiteral("r%1").arg(i), "x"), c.stored.at(i)));
        const QList<Record> normal = Record::normalizedSequences(records);
        EXPECT_EQ(idsOf(normal), c.ids);
        EXPECT_EQ(sequencesOf(normal), c.sequences);
    }
}

TEST(QuizAnswerMutationJournal, LoadsNormalisesAndMigratesOnce)
{
    {
        SCOPED_TRACE("nothing stored");
        QuizJournalFixture f;
        auto journal = f.answers();
        EXPECT_TRUE(journal->records().isEmpty());
        EXPECT_EQ(journal->nextSequence(), 1u);
        // Loading with nothing stored must not create the file; it appears with the first write.
        EXPECT_FALSE(QFile::exists(f.answersPath));
    }
    {
        SCOPED_TRACE("a file to normalise; the legacy entry beside it is never read");
        QuizJournalFixture f;
        QList<Record> stored;
        // The name uses the size of the list before the append, so the records are r0 to r3, with
        // the same sequences as the normalising case above.
        for (const quint64 sequence : {5, 0, 5, 2})
            stored.append(withSequence(answerRecord(QStringLiteral("r%1").arg(stored.size()), "x"), sequence));
        writeBytes(f.answersPath, AtomicMutationJournalFile<Record>::encode(stored));
        // An entry that would decode well, as an empty list. It must still be there afterwards,
        // because an existing file takes precedence and the migration does not run.
        f.preferences->set(Journal::legacyKey("u1"), PreferenceValue::data("[]"));
        auto journal = f.answers();
        EXPECT_EQ(sequencesOf(journal->records()), (QList<quint64>{2, 5, 6, 7}));
        // One above the highest sequence after normalising, 7, not above the highest one stored.
        // The next line shows that the corrected numbers were also written back during loading.
        EXPECT_EQ(journal->nextSequence(), 8u);
        EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
        EXPECT_TRUE(f.preferences->object(Journal::legacyKey("u1")));
    }
    {
        // Beyond the signed range a sequence is written as a double and would not read back as
        // itself, nor would the ones appended after it.
        SCOPED_TRACE("sequences too large to read back exactly are renumbered");
        QuizJournalFixture f;
        writeBytes(f.answersPath, AtomicMutationJournalFile<Record>::encode(
                                      {withSequence(answerRecord("big", "x"), 18426744073709551615ull), withSequence(answerRecord("small", "y"), 3)}));
        auto journal = f.answers();
        // Renumbering keeps the order of the old sequences, not the order in the file: small had 3
        // and big the largest value, so they become 1 and 2.
        EXPECT_EQ(idsOf(journal->records()), (QStringList{"small", "big"}));
        EXPECT_EQ(sequencesOf(journal->records()), (QList<quint64>{1, 2}));
        journal->appendRecords({answerRecord("next", "z")});
        EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
        // A second journal opened on the same path reads the list from disk, which shows that the
        // numbers given after renumbering survive a restart.
        EXPECT_EQ(f.answers()->records(), journal->records());
    }
    // The user id is trimmed before it goes into the key, and one that is blank after trimming
    // counts as anonymous.
    EXPECT_EQ(Journal::legacyKey(" u1\n"), "quiz.answer-mutation-journal.v1.u1");
    EXPECT_EQ(Journal::legacyKey(" "), "quiz.answer-mutation-journal.v1.anonymous");

    const QString key = Journal::legacyKey("u1");
    // The legacy entry holds the same encoding as the file; only the place where it is kept
    // differs.
    const QByteArray legacy = AtomicMutationJournalFile<Record>::encode({withSequence(answerRecord("r1", "x"), 4)});
    {
        SCOPED_TRACE("migrated with read-back");
        QuizJournalFixture f;
        f.preferences->set(key, PreferenceValue::data(legacy));
        auto journal = f.answers();
        EXPECT_EQ(idsOf(journal->records()), QStringList{"r1"});
        EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
        // The entry is removed once the records are in the file. The failed migration further down
        // shows the other side: without a written file it stays.
        EXPECT_FALSE(f.preferences->object(key));
        EXPECT_FALSE(journal->loadIssue());
    }
    {
        // Used to leave the journal unavailable: no answer could be saved again.
        SCOPED_TRACE("undecodable legacy entry: kept, reported, the journal starts empty and usable");
        QuizJournalFixture f;
        // Well-formed JSON whose record is wrong, since the id is a number, so it is the decoding
        // of the record that fails and not the parsing.
        f.preferences->set(key, PreferenceValue::data(R"([{"id":1}])"));
        LogCapture log;
        auto journal = f.answers();
        // A load failure and a load issue are different things: the issue reports that something
        // stored could not be read, while the journal remains usable, as the append below shows.
        EXPECT_FALSE(journal->loadFailure());
        EXPECT_TRUE(journal->loadIssue());
        EXPECT_EQ(log.lines("quiz.answers.journal.legacy.unreadable").size(), 1);
        EXPECT_TRUE(f.preferences->object(key));
        journal->appendRecords({answerRecord("r2", "y")});
        EXPECT_EQ(idsOf(fileRecords<Record>(f.answersPath)), QStringList{"r2"});
    }
    {
        SCOPED_TRACE("a failed migration write keeps the entry; the journal works from the migrated list");
        QuizJournalFixture f;
        // A plain file takes the place of the directory in the path below, so the journal's file
        // cannot be created there. The path has to be changed before answers() opens the journal.
        writeBytes(f.directory.path() + "/file", "x");
        f.answersPath = f.directory.path() + "/file/quiz-answers-v2.json";
        f.preferences->set(key, PreferenceValue::data(legacy));
        LogCapture log;
        auto journal = f.answers();
        EXPECT_FALSE(journal->loadFailure());
        EXPECT_EQ(log.lines("quiz.answers.journal.migration.failed").size(), 1);
        EXPECT_EQ(idsOf(journal->pendingRecords("s1", "q1")), QStringList{"r1"});
        // The migrated record keeps its stored sequence 4 in memory although nothing was written,
        // and numbering goes on from it at 5.
        EXPECT_EQ(journal->records().first().sequence, 4u);
        EXPECT_EQ(journal->nextSequence(), 5u);
        EXPECT_TRUE(f.preferences->object(key)) << "tried again at the next start";
    }
}

// A damaged or newer-format file used to refuse every answer at every start.
TEST(QuizAnswerMutationJournal, MovesAnUnreadableFileAsideAndJournalsTheNextAnswer)
{
    const QByteArray valid = AtomicMutationJournalFile<Record>::encode({answerRecord("r1", "x")});
    // An empty file counts as unreadable, unlike a missing one. The others are the wrong kind of
    // JSON value, a list whose item is no record, a list without its closing bracket, and a record
    // whose payload has an unknown case. The replacement works on a copy because
    // QByteArray::replace changes the array in place.
    const QList<QByteArray> unreadable{
        "", "{}", "[1]", valid.left(valid.size() - 1),
        QByteArray(valid).replace("\"answer\":", "\"photoAnswer\":"),
    };
    for (const QByteArray& bytes : unreadable) {
        SCOPED_TRACE(bytes.toStdString());
        QuizJournalFixture f;
        writeBytes(f.answersPath, bytes);
        LogCapture log;
        auto journal = f.answers();
        EXPECT_FALSE(journal->loadFailure());
        EXPECT_TRUE(journal->loadIssue());
        EXPECT_TRUE(journal->records().isEmpty());
        const QStringList aside = f.asideFiles("quiz-answers-v2.json.unreadable-*");
        // The name ends in the time of the fixture's manual clock, in UTC with milliseconds, so it
        // can be compared exactly.
        ASSERT_EQ(aside, QStringList{"quiz-answers-v2.json.unreadable-20260105T120000.000Z"});
        // The file is moved with its bytes unchanged, so what it held can still be examined.
        EXPECT_EQ(posix::readFile(f.directory.path() + "/" + aside.first()), bytes);
        EXPECT_EQ(log.lines("quiz.answers.journal.unreadable").size(), 1);

        journal->appendRecords({answerRecord("r2", "y")});
        EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
        // Numbering starts again at 1, as nothing was taken from the file moved aside.
        EXPECT_EQ(journal->records().first().sequence, 1u);
    }
}

TEST(QuizAnswerMutationJournal, AppendsEachRecordOnceWithItsGeneration)
{
    QuizJournalFixture f;
    auto journal = f.answers();
    // The first record with an id wins, even within one batch, and the skipped one uses up no
    // sequence: a1 gets 1, i1 gets 2 and the next is 3. The generation 3 from the cursor is copied
    // to the record and its authority on append.
    journal->appendRecords({answerRecord("a1", "x", sessionCursor("s", 3)), answerRecord("a1", "other"), imageRecord("i1", "y")});
    QList<Record> stored = journal->records();
    EXPECT_EQ(idsOf(stored), (QStringList{"a1", "i1"})) << "the second a1 is skipped";
    EXPECT_EQ(stored.first().payload.questionId(), "x");
    EXPECT_EQ(stored.first().observedProgressResetGeneration, 3);
    EXPECT_EQ(stored.first().authority, QuizAttemptAuthorityContext(0, 3));
    EXPECT_EQ(sequencesOf(stored), (QList<quint64>{1, 2}));
    EXPECT_EQ(journal->nextSequence(), 3u);

    // Ids already journalled write nothing.
    journal->setInjectedWriteFailure(Point::afterTemporaryFileSync);
    EXPECT_NO_THROW(journal->appendRecords({answerRecord("a1", "x"), imageRecord("i1", "y")}));
    journal->setInjectedWriteFailure(std::nullopt);

    // A completion journalled already: the whole batch is a repeat, its new answer included.
    const Record done = completionRecord("done", cursorCommand({1, 2}));
    journal->appendRecords({answerRecord("a2", "z"), done});
    journal->appendRecords({answerRecord("a3", "w"), done});
    EXPECT_EQ(idsOf(journal->records()), (QStringList{"a1", "i1", "a2", "done"}));
    EXPECT_EQ(journal->nextSequence(), 5u);
    EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
}

TEST(QuizAnswerMutationJournal, AcknowledgesOneAttemptSessionAndAuthority)
{
    QuizJournalFixture f;
    auto journal = f.answers();
    Record acknowledged = answerRecord("seven", "x", sessionCursor("s"));
    acknowledged.authority = {1, std::nullopt};
    // Already above the revision 4 acknowledged below. An acknowledgement only raises, so this one
    // has to stay at 7.
    acknowledged.acknowledgedRevision = 7;
    Record fresh = answerRecord("fresh", "y", sessionCursor("s"));
    fresh.authority = {1, std::nullopt};
    Record otherSession = answerRecord("other", "z", sessionCursor("t"));
    otherSession.authority = {1, std::nullopt};
    Record otherEpoch = answerRecord("epoch", "z", sessionCursor("s"));
    otherEpoch.authority = {2, std::nullopt};
    Record image = imageRecord("image", "w");
    image.authority = {1, std::nullopt};
    journal->appendRecords({acknowledged, fresh, otherSession, otherEpoch, image});

    // A record has to agree in set, quiz, epoch and session. Only fresh changes, from none to 4:
    // one of the others has session t, one has epoch 2, and the image dependency has no session to
    // compare.
    journal->acknowledgeAnswers("s1", "q1", {1, std::nullopt}, QStringLiteral("s"), 4);
    QMap<QString, std::optional<qint64>> revisions;
    for (const Record& record : journal->records())
        revisions.insert(record.id, record.acknowledgedRevision);
    EXPECT_EQ(revisions, (QMap<QString, std::optional<qint64>>{
                             {"seven", 7}, {"fresh", 4}, {"other", std::nullopt}, {"epoch", std::nullopt}, {"image", std::nullopt}}));
    EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());

    // No session: only the image dependency matches.
    journal->acknowledgeAnswers("s1", "q1", {1, std::nullopt}, std::nullopt, 5);
    for (const Record& record : journal->records()) {
        if (record.id == "image") {
            EXPECT_EQ(record.acknowledgedRevision, 5);
        }
    }

    // Nothing to raise: nothing written.
    journal->setInjectedWriteFailure(Point::afterTemporaryFileSync);
    EXPECT_NO_THROW(journal->acknowledgeAnswers("s1", "q1", {1, std::nullopt}, QStringLiteral("s"), 2));
    EXPECT_NO_THROW(journal->acknowledgeAnswers("s1", "q1", {9, std::nullopt}, QStringLiteral("s"), 20));
}

// An acknowledgement matches a record's set, quiz and session by their text, however each is held:
// the very strings the acknowledgement carries, equal ones made apart, and strings over the same
// characters cut to another length (the same place in memory, not the same text).
TEST(QuizAnswerMutationJournal, AcknowledgementComparesTextsNotWhereTheyAreHeld)
{
    // fromRawData does not copy the characters, so the array has to outlive each string made from
    // it, including those held in journal records; hence static. The pieces overlap on purpose:
    // "q1" and "q1x" start at the same address, as do "s" and "sx".
    static const char16_t characters[] = u"q1xs1xsx";
    const QString quiz = QString::fromRawData(reinterpret_cast<const QChar*>(characters), 2);      // "q1"
    const QString longerQuiz = QString::fromRawData(reinterpret_cast<const QChar*>(characters), 3); // "q1x"
    const QString set = QString::fromRawData(reinterpret_cast<const QChar*>(characters + 3), 2);     // "s1"
    const QString session = QString::fromRawData(reinterpret_cast<const QChar*>(characters + 6), 1); // "s"
    const QString longerSession = QString::fromRawData(reinterpret_cast<const QChar*>(characters + 6), 2);

    QuizJournalFixture f;
    auto journal = f.answers();
    // Four ways to hold the keys: the same memory, equal text held elsewhere, and the same start
    // with a longer quiz or a longer session. A comparison of addresses alone would miss the
    // second and wrongly accept the last two.
    journal->appendRecords({answerRecord("shared", "a", sessionCursor(session), set, quiz),
                            answerRecord("apart", "b", sessionCursor(QString::fromUtf8("s")), QString::fromUtf8("s1"), QString::fromUtf8("q1")),
                            answerRecord("longer quiz", "c", sessionCursor(session), set, longerQuiz),
                            answerRecord("longer session", "d", sessionCursor(longerSession), set, quiz)});
    journal->acknowledgeAnswers(set, quiz, {}, session, 9);
    QMap<QString, std::optional<qint64>> revisions;
    for (const Record& record : journal->records())
        revisions.insert(record.id, record.acknowledgedRevision);
    EXPECT_EQ(revisions, (QMap<QString, std::optional<qint64>>{
                             {"shared", 9}, {"apart", 9}, {"longer quiz", std::nullopt}, {"longer session", std::nullopt}}));
    EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
}

// Every acknowledgement raises the revision of the quiz's earlier records; the file stays byte for
// byte the fresh encoding of the list, whatever the records held before (no revision, fewer digits,
// a record settled in the same write), after a restart and from a file not written by this journal.
TEST(QuizAnswerMutationJournal, RaisedRevisionsAreWrittenAsAFreshEncodingWould)
{
    QuizJournalFixture f;
    // Decodes the file and encodes it again, so a file that is readable but not in the journal's
    // compact form is noticed as well.
    auto fresh = [&] { return AtomicMutationJournalFile<Record>::encode(fileRecords<Record>(f.answersPath)); };
    auto check = [&](Journal& journal, const char* step) {
        SCOPED_TRACE(step);
        // A file that cannot be read becomes an empty array, which fails the comparisons below, as
        // even an empty list has its brackets.
        const QByteArray bytes = posix::readFile(f.answersPath).value_or(QByteArray());
        EXPECT_EQ(bytes, AtomicMutationJournalFile<Record>::encode(journal.records()));
        EXPECT_EQ(bytes, fresh());
    };
    // Starts at revision 3 and has quotes and accented letters in its error text, so its byte
    // length differs from its character count. An edit at a wrongly counted position would damage
    // the text.
    Record written = answerRecord("written", "w", sessionCursor("s"));
    written.lastError = QStringLiteral("\u00e9t\u00e9 \"quoted\"");
    written.acknowledgedRevision = 3;
    Record longAnswer{.id = "long",
                      .commandId = "cmd-long",
                      .createdAtMs = 1000,
                      .payload = {Payload::LongAnswer{"s1", "q1", "l", "Explain?", "Because.", 4, std::nullopt, std::nullopt,
                                                      sessionCursor("s")}}};
    QuizAttemptCursorCommand command = cursorCommand({0, std::nullopt}, QStringLiteral("s"));
    {
        auto journal = f.answers();
        journal->appendRecords({answerRecord("plain", "x", sessionCursor("s")), written, longAnswer,
                                answerRecord("other quiz", "x", sessionCursor("s"), "s1", "q2"),
                                completionRecord("done", command)});
        check(*journal, "appended");
        // The steps cover different edits. At 1 the records without a revision gain one while the
        // record at 3 stays; 9 replaces a single digit; 10 needs one more byte. The value 2^53 + 1
        // cannot be held exactly by a double, and the last is the largest signed 64-bit number, so
        // a detour through floating point would show.
        for (const qint64 revision : {qint64(1), qint64(9), qint64(10), qint64(123456), (qint64(1) << 53) + 1,
                                      std::numeric_limits<qint64>::max()}) {
            journal->acknowledgeAnswers("s1", "q1", {0, std::nullopt}, QStringLiteral("s"), revision);
            check(*journal, QByteArray::number(revision).constData());
        }
        EXPECT_EQ(journal->records().at(3).acknowledgedRevision, std::nullopt); // another quiz
        EXPECT_EQ(journal->records().at(0).acknowledgedRevision, std::numeric_limits<qint64>::max());
    }
    {
        // The next start, and a record settled in the write that raises the others.
        auto journal = f.answers();
        journal->appendRecords({answerRecord("next", "y", sessionCursor("s"))});
        // The outcome below holds a pointer to this exception, so it has to live until settle()
        // has returned.
        const std::runtime_error failure("offline");
        // Changes the delivery state, the error and the revision of one record in a single write,
        // so its new bytes must hold all three together.
        journal->settle("next", {.deliveryState = State::delivered,
                                 .error = &failure,
                                 .acknowledgement = Journal::Acknowledgement{"s1", "q1", {0, std::nullopt}, QStringLiteral("s"),
                                                                             std::numeric_limits<qint64>::max()}});
        check(*journal, "after a restart");
        EXPECT_EQ(journal->records().last().acknowledgedRevision, std::numeric_limits<qint64>::max());
        EXPECT_EQ(journal->records().last().deliveryState, State::delivered);
    }
    // A file written by hand, spaced and in another key order: what is raised is encoded afresh.
    QFile file(f.answersPath);
    // Replaces what the journal wrote before. The earlier journals have gone out of scope by now,
    // so none of them holds an older list for this file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"([ {"acknowledgedRevision": 2, "id":"a","commandId":"c","createdAtMs":5,"sequence":1,)"
               R"("payload":{"answer":{"setId":"s1","quizId":"q1","questionId":"x","userAnswer":["a"],"cursor":{"sessionId":"s"}}}},)"
               "\n"
               R"({"acknowledgedRevision":2,"id":"b","commandId":"c2","createdAtMs":5,"sequence":2,)"
               R"("payload":{"answer":{"setId":"s1","quizId":"q1","questionId":"y","userAnswer":["a"],"cursor":{"sessionId":"s"}}}} ])");
    // Closing flushes what QFile has buffered; the journal opened next would otherwise read an
    // incomplete file.
    file.close();
    auto journal = f.answers();
    ASSERT_EQ(journal->records().size(), 2);
    journal->acknowledgeAnswers("s1", "q1", {0, std::nullopt}, QStringLiteral("s"), 40);
    check(*journal, "from a hand-written file");
    // The raise to 40 began with spaced text; this one begins with bytes the journal wrote itself,
    // and the number grows from two digits to three.
    journal->acknowledgeAnswers("s1", "q1", {0, std::nullopt}, QStringLiteral("s"), 400);
    check(*journal, "and raised again");
}

TEST(QuizAnswerMutationJournal, DeliveryFailuresAndUndeliveredQuestions)
{
    QuizJournalFixture f;
    auto journal = f.answers();
    journal->appendRecords({answerRecord("x1", "x"), answerRecord("x2", "x"), answerRecord("y1", "y"), answerRecord("y2", "y"),
                            imageRecord("z1", "z"), completionRecord("done", cursorCommand({}))});
    journal->setDeliveryState("x1", State::delivered);
    journal->setDeliveryState("y2", State::delivered);
    journal->setDeliveryState("z1", State::recovery);
    // Latest of x pending: included; latest of y delivered: not; recovery counts as undelivered.
    EXPECT_EQ(journal->undeliveredQuestionIds("s1", "q1"), (QSet<QString>{"x", "z"}));
    EXPECT_EQ(journal->undeliveredQuestionIds("s1", "other"), QSet<QString>());
    // A record in recovery counts as undelivered above but is not pending, so z1 is missing here
    // while the older y1 is present.
    EXPECT_EQ(idsOf(journal->pendingRecords()), (QStringList{"x2", "y1", "done"}));

    // A failure without an exception still counts as an attempt, so the two calls give an attempt
    // count of 2. The text comes from the second and is cut from 600 to 500 characters.
    journal->recordFailure("x2", nullptr);
    const Error long_(QString(600, QLatin1Char('e')));
    journal->recordFailure("x2", &long_);
    const Record failed = journal->records("s1", "q1").at(1);
    EXPECT_EQ(failed.attemptCount, 2);
    EXPECT_EQ(failed.lastError, QString(500, QLatin1Char('e')));
    // Counted in characters, so none is cut in half.
    const QString emoji = QStringLiteral("\U0001F6D1");
    const Error wide(emoji.repeated(600));
    journal->recordFailure("x2", &wide);
    EXPECT_EQ(journal->records("s1", "q1").at(1).lastError, emoji.repeated(500));
    EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());

    // Unknown ids change nothing and write nothing.
    journal->setInjectedWriteFailure(Point::afterTemporaryFileSync);
    EXPECT_NO_THROW(journal->recordFailure("missing", &long_));
    EXPECT_NO_THROW(journal->setDeliveryState("missing", State::delivered));
    EXPECT_NO_THROW(journal->removeRecord("missing"));
    EXPECT_NO_THROW(journal->removeQuiz("s1", "other"));
}

TEST(QuizAnswerMutationJournal, DropsASubjectsRecordsFromBeforeAReset)
{
    struct Case {
        std::optional<qint64> generation;
        QStringList kept;
    };
    // A record goes if its generation is below the given one, and a missing generation counts as
    // 0: with 1 only "none" goes, with 2 also g1. Without a given generation all of the subject's
    // records go. The record of s2 stays in each case.
    const std::vector<Case> cases{
        {0, {"none", "g1", "g2", "elsewhere"}},
        {1, {"g1", "g2", "elsewhere"}},
        {2, {"g2", "elsewhere"}},
        {std::nullopt, {"elsewhere"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generation.value_or(-1));
        QuizJournalFixture f;
        auto journal = f.answers();
        journal->appendRecords({answerRecord("none", "a"), answerRecord("g1", "b", sessionCursor("s", 1)),
                                answerRecord("g2", "c", sessionCursor("s", 2)),
                                answerRecord("elsewhere", "d", std::nullopt, "s2")});
        journal->removeSetRecordsBeforeReset("s1", c.generation);
        EXPECT_EQ(idsOf(journal->records()), c.kept);
        EXPECT_EQ(idsOf(fileRecords<Record>(f.answersPath)), c.kept);
    }
}

// A raise that keeps the number's length is made in the journal's bytes where they stand; when its
// write fails they are put back, so the next write (an append that adds to those bytes) holds the
// list as it is.
TEST(QuizAnswerMutationJournal, ARaiseMadeInPlaceIsPutBackWhenItsWriteFails)
{
    const std::runtime_error offline("offline");
    const QList<std::pair<const char*, std::function<void(Journal&)>>> raises{
        {"acknowledgeAnswers", [](Journal& j) { j.acknowledgeAnswers("s1", "q1", {}, std::nullopt, 7); }},
        {"settle with an acknowledgement",
         [&](Journal& j) {
             j.settle("a2", {.deliveryState = State::delivered,
                             .error = &offline,
                             .acknowledgement = Journal::Acknowledgement{"s1", "q1", {}, std::nullopt, 7}});
         }},
    };
    // The two points lie on either side of the replacement: at the first the temporary file is
    // complete but not yet renamed, at the second the rename has already happened. In both cases
    // the journal has to report failure and return to its earlier list.
    for (const Point point : {Point::afterTemporaryFileSync, Point::afterRename}) {
        for (const auto& [name, raise] : raises) {
            SCOPED_TRACE(std::string(name) + " " + toRaw(point).toStdString());
            QuizJournalFixture f;
            auto journal = f.answers();
            QList<Record> records{answerRecord("a1", "x"), answerRecord("a2", "y"), answerRecord("a3", "z")};
            for (Record& record : records)
                record.acknowledgedRevision = 5;
            journal->appendRecords(records);
            const QList<Record> before = journal->records();

            journal->setInjectedWriteFailure(point);
            // The named capture refers to the structured binding explicitly, as capturing one
            // implicitly with [&] is not accepted by every compiler.
            EXPECT_FALSE(journalFailureOf([&, &raise = raise] { raise(*journal); }).isEmpty());
            EXPECT_EQ(journal->records(), before);
            journal->setInjectedWriteFailure(std::nullopt);

            // This append builds on the bytes kept in memory. Had the failed raise left its 7
            // there, the file would now disagree with the list, which still says 5.
            journal->appendRecords({answerRecord("new", "n")});
            EXPECT_EQ(posix::readFile(f.answersPath).value_or(QByteArray()), AtomicMutationJournalFile<Record>::encode(journal->records()));
            EXPECT_EQ(fileRecords<Record>(f.answersPath).first().acknowledgedRevision, 5);
            // The same raise now goes through, so the earlier failure has not left the journal
            // believing that the records are raised already.
            raise(*journal);
            EXPECT_EQ(posix::readFile(f.answersPath).value_or(QByteArray()), AtomicMutationJournalFile<Record>::encode(journal->records()));
            EXPECT_EQ(journal->records().first().acknowledgedRevision, 7);
        }
    }
}

TEST(QuizAnswerMutationJournal, AFailedWriteChangesNothing)
{
    // Each operation has to change a list holding only a1 and a2, as otherwise it would write
    // nothing, meet no injected failure and leave the last comparison of each round without a
    // difference. An operation added to the journal that writes belongs here too.
    const QList<std::pair<const char*, std::function<void(Journal&)>>> operations{
        {"appendRecords", [](Journal& j) { j.appendRecords({answerRecord("new", "n")}); }},
        {"acknowledgeAnswers", [](Journal& j) { j.acknowledgeAnswers("s1", "q1", {}, std::nullopt, 3); }},
        {"setDeliveryState", [](Journal& j) { j.setDeliveryState("a1", State::delivered); }},
        {"recordFailure", [](Journal& j) { j.recordFailure("a1", nullptr); }},
        {"removeRecord", [](Journal& j) { j.removeRecord("a1"); }},
        {"removeQuiz", [](Journal& j) { j.removeQuiz("s1", "q1"); }},
        {"removeSetRecordsBeforeReset", [](Journal& j) { j.removeSetRecordsBeforeReset("s1", std::nullopt); }},
    };
    for (const Point point : {Point::afterTemporaryFileSync, Point::afterRename}) {
        for (const auto& [name, operation] : operations) {
            SCOPED_TRACE(std::string(name) + " " + toRaw(point).toStdString());
            QuizJournalFixture f;
            auto journal = f.answers();
            journal->appendRecords({answerRecord("a1", "x"), answerRecord("a2", "y")});
            const QList<Record> before = journal->records();
            const quint64 sequence = journal->nextSequence();

            journal->setInjectedWriteFailure(point);
            // Failures at either point carry the same opening text, with the cause after it.
            EXPECT_TRUE(journalFailureOf([&, &operation = operation] { operation(*journal); })
                            .startsWith("Quiz answer mutation journal could not be persisted: "));
            EXPECT_EQ(journal->records(), before);
            // A failed append must not use up a sequence number; the retry gets the one the first
            // try would have had.
            EXPECT_EQ(journal->nextSequence(), sequence);

            journal->setInjectedWriteFailure(std::nullopt);
            // Repeats the operation on the same journal object, without reopening it, to show that
            // a failure does not make it unusable and that memory and file agree again afterwards.
            operation(*journal);
            EXPECT_NE(journal->records(), before);
            EXPECT_EQ(fileRecords<Record>(f.answersPath), journal->records());
        }
    }
}

}  // namespace quiz_answer_mutation_journal_tests
