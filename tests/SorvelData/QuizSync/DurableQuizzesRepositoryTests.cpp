/*
 * Checks which journal records the durable repository makes from answers, photo answers, queued
 * answers and completions, and when it starts sending them. Calls go through a fixture's
 * repository, and the tests then read the shared answer journal directly, since record ids carry
 * the rules: set, quiz, question, generation, epoch, session and a closing key. Two submissions
 * that give the same id collapse into one record, so much of the checking is on how the id is put
 * together. The mocked base stands where the network would be and lets a test look at the journal,
 * or hold a send, in the middle of a call.
 */
#include "../Plan/PlannerReplayFixtures.h"
#include "QuizJournalFixtures.h"

#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "support/Mocks/QuizzesRepositoryMock.h"

#include <QRegularExpression>

using namespace sorvel;
using namespace sorvel::testing;
namespace durable_quizzes_repository_tests {

using ::testing::_;

namespace {

using Payload = QuizAnswerMutationRecord::Payload;

const QString s1 = QStringLiteral("s1");
const QString q1 = QStringLiteral("q1");
// Matches lower-case hexadecimal only and has no anchors of its own; the tests that use it add ^
// and $ around the whole id.
const QString uuidPattern = QStringLiteral("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}");

// Adds a command id to the shared session cursor. Absent and empty command ids stay distinct here,
// because one case below depends on passing an empty one.
QuizAttemptCursor cursorOf(std::optional<QString> sessionId, std::optional<qint64> generation, std::optional<QString> commandId)
{
    QuizAttemptCursor cursor = sessionCursor(std::move(sessionId), generation);
    cursor.commandId = std::move(commandId);
    return cursor;
}

QuizAttemptAnswerSubmission submission(const QString& id, QuizQuestion question, QuizAttemptUserAnswer answer)
{
    return {id, std::move(question), std::move(answer), QuizAnswerTelemetry{}};
}

QuizQuestion choiceQuestion(const QString& id)
{
    QuizQuestion::MCQSingle question;
    question.id = id;
    return question;
}

// Carries a text and a score of 4, so a test can see that both are copied from the question into
// the long answer's payload.
QuizQuestion longQuestion(const QString& id)
{
    QuizQuestion::LongAnswer question;
    question.id = id;
    question.question = QStringLiteral("Why?");
    question.scoreCount = 4;
    return question;
}

// The durable repository over the real engines, journals in a temporary folder, a quiz base that
// answers with nothing, the manual clock and seeded randomness.
struct RepositoryFixture {
    // The members are initialised from top to bottom and each uses those above it: the journal
    // needs the files, the replay engine the journal, the sync engine the replay engine. Moving
    // one up would hand an unset pointer to its constructor.
    QuizJournalFixture files;
    std::shared_ptr<QuizAnswerMutationJournal> answerJournal = files.answers();
    std::shared_ptr<MockQuizzesRepository> base = std::make_shared<MockQuizzesRepository>();
    std::shared_ptr<QuizAnswerMutationReplayEngine> answers =
        std::make_shared<QuizAnswerMutationReplayEngine>(base, answerJournal, nullptr, QuizAnswerReplayEngineEnvironment{.clock = files.clock});
    std::shared_ptr<QuizAttemptSyncEngine> engine = std::make_shared<QuizAttemptSyncEngine>(
        base, answers, std::shared_ptr<QuizCursorMutationJournal>(files.cursors()), QuizAttemptSyncEngine::Environment{.clock = files.clock});
    // The repository shares the clock and both engines with the fixture, so a test can seed or
    // stop them from outside. The fixed seed keeps the random source the same from run to run.
    DurableQuizzesRepository repository{base, answers, engine, {.clock = files.clock, .random = std::make_shared<SeededRandom>(3)}};

    // The engine is stopped in the destructor body, which runs before any member is destroyed, so
    // it is told to stop while the journals, the folder and the mock still exist.
    ~RepositoryFixture() { engine->stop(); }

    // Needs at least one record: QList::last() may not be called on an empty list.
    AnswerRecord last() const { return answerJournal->records().last(); }
    QStringList ids() const
    {
        QStringList ids;
        for (const AnswerRecord& record : answerJournal->records())
            ids.append(record.id);
        return ids;
    }
};

} // namespace

TEST(DurableQuizzesRepositoryTest, AnAnswersRecordIdNamesItsAttempt)
{
    struct Case {
        const char* name;
        QuizAttemptAuthorityContext authority;
        QuizAttemptCursor cursor;
        QString idPattern; // anchored
        std::optional<qint64> observed;
    };
    // Each id reads set, quiz, question, generation, epoch, session, key. In the third case the
    // authority {4, 5} beats the cursor's generation 3, giving generation:5 and epoch:4; the
    // cursor has no session, so that part says legacy, and its command id c-2 closes the id.
    const std::vector<Case> cases = {
        {"the cursor's generation and command id", {0, std::nullopt}, cursorOf("a", 2, "c-1"),
         "quiz-answer:s1:q1:x:generation:2:epoch:0:session:a:c-1", 2},
        {"no cursor: legacy and a new key", {0, std::nullopt}, {},
         "quiz-answer:s1:q1:x:generation:legacy:epoch:0:session:legacy:" + uuidPattern, std::nullopt},
        {"a given generation wins over the cursor's", {4, 5}, cursorOf(std::nullopt, 3, "c-2"),
         "quiz-answer:s1:q1:x:generation:5:epoch:4:session:legacy:c-2", 5},
        {"an empty command id is no key", {0, std::nullopt}, cursorOf("a", std::nullopt, ""),
         "quiz-answer:s1:q1:x:generation:legacy:epoch:0:session:a:" + uuidPattern, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool longAnswer : {false, true}) {
            // A new fixture for each round leaves one record in the journal, so last() is the one
            // just submitted and no id from an earlier round can suppress it.
            RepositoryFixture f;
            if (longAnswer)
                f.repository.submitLongAnswer(s1, q1, "x", "Why?", "Because", 4, std::nullopt, std::nullopt, c.authority, {}, c.cursor);
            else
                f.repository.submitAnswer(s1, q1, "x", QuizAttemptUserAnswer::options({"o1"}), c.authority, {}, c.cursor);
            const AnswerRecord record = f.last();
            EXPECT_TRUE(QRegularExpression("^" + c.idPattern + "$").match(record.id).hasMatch()) << record.id.toStdString();
            // For a generated key the pattern alone would accept two different values; this ties
            // the end of the id to the record's own command id.
            EXPECT_TRUE(record.id.endsWith(u':' + record.commandId));
            EXPECT_EQ(record.observedProgressResetGeneration, c.observed);
            // Made with the given authority; the journal fills a missing generation on append.
            EXPECT_EQ(record.authority, QuizAttemptAuthorityContext(c.authority.attemptResetEpoch, c.observed));
            EXPECT_EQ(record.payload.as<Payload::LongAnswer>() != nullptr, longAnswer);
        }
    }

    // Builds a record without appending it, to show its state before the journal completes it: the
    // cursor's generation 3 is already on the record, while the authority still has none. The
    // temporary fixture lives until the end of this statement.
    const AnswerRecord made = RepositoryFixture().repository.makeAnswerRecord(
        {0, std::nullopt}, {}, QStringLiteral("k"), {Payload::Answer{s1, q1, "x", QuizAttemptUserAnswer::text("t"), cursorOf("a", 3, "k")}});
    EXPECT_EQ(made.authority.observedProgressResetGeneration, std::nullopt);
    EXPECT_EQ(made.observedProgressResetGeneration, 3);

    // Answers without a key are two records; one key given twice is one.
    RepositoryFixture f;
    // The first two calls have no command id and each gets a new key. The last two both end in c-1
    // with otherwise equal parts, so their ids are equal and the journal skips the second: 2 + 1 =
    // 3.
    f.repository.submitAnswer(s1, q1, "x", QuizAttemptUserAnswer::text("t"), {}, {}, {});
    f.repository.submitAnswer(s1, q1, "x", QuizAttemptUserAnswer::text("t"), {}, {}, {});
    f.repository.submitAnswer(s1, q1, "x", QuizAttemptUserAnswer::text("t"), {}, {}, cursorOf("a", std::nullopt, "c-1"));
    f.repository.submitAnswer(s1, q1, "x", QuizAttemptUserAnswer::text("t"), {}, {}, cursorOf("a", std::nullopt, "c-1"));
    EXPECT_EQ(f.ids().size(), 3);
}

TEST(DurableQuizzesRepositoryTest, APhotoAnswerIsMarkedPerQuestionAndGeneration)
{
    struct Case {
        std::optional<qint64> given;
        const char* idSuffix;
    };
    // The marker's id takes its generation from the given authority alone. The cursor passed below
    // holds generation 7, yet without a given generation the id ends in legacy.
    for (const Case& c : std::vector<Case>{{std::nullopt, ":generation:legacy"}, {5, ":generation:5"}}) {
        RepositoryFixture f;
        std::optional<QuizAttemptCursor> sentWith;
        // The journal is inspected inside the mocked call because the marker exists only while the
        // photo is being sent; after the call returns it is gone.
        EXPECT_CALL(*f.base, submitImageAnswer(s1, q1, QStringLiteral("x"), _, QStringLiteral("/tmp/p.jpg"), _, _, _, _, _, _, _))
            .WillOnce([&](auto&&... arguments) {
                // Index 10 counts from zero and is the cursor among the twelve arguments. It must
                // be changed along with the signature of submitImageAnswer.
                sentWith = std::get<10>(std::forward_as_tuple(arguments...));
                // The marker is journalled while the photo goes.
                const AnswerRecord marker = f.last();
                EXPECT_EQ(marker.id, "quiz-image-dependency:s1:q1:x" + QString(c.idSuffix));
                EXPECT_TRUE(QRegularExpression("^ios_image_answer_" + uuidPattern + "$").match(marker.commandId).hasMatch());
                return std::optional<QuizAttemptAnswerSubmitResult>();
            });
        f.repository.submitImageAnswer(s1, q1, "x", "Why?", "/tmp/p.jpg", 4, std::nullopt, std::nullopt, {0, c.given}, {},
                                       cursorOf("a", 7, "c-9"), {});
        // Stops here if the base was not reached, since the next line dereferences the optional.
        ASSERT_TRUE(sentWith);
        EXPECT_EQ(sentWith->sessionId, QStringLiteral("a"));
        EXPECT_TRUE(f.ids().isEmpty()) << "the marker goes once the photo answer is in";
    }
}

TEST(DurableQuizzesRepositoryTest, QueuedAnswersBecomeRecordsKeyedBySubmission)
{
    RepositoryFixture f;
    // An empty list of submissions journals nothing, not even a placeholder.
    f.repository.saveQuizAttemptAnswers(s1, q1, {}, {}, {});
    EXPECT_TRUE(f.ids().isEmpty());

    // The submission's own id closes each record id, not the cursor's command id c-7, so answers
    // queued under one cursor stay separate records.
    f.repository.saveQuizAttemptAnswers(
        s1, q1,
        {submission("sub-1", longQuestion("x1"), QuizAttemptUserAnswer::options({"A", "B"})),
         submission("sub-2", choiceQuestion("x2"), QuizAttemptUserAnswer::options({"o2"}))},
        {1, 2}, cursorOf("a", std::nullopt, "c-7"));
    const QList<AnswerRecord> records = f.answerJournal->records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id, "quiz-answer:s1:q1:x1:generation:2:epoch:1:session:a:sub-1");
    // The question's type decides the payload: a long question gives a long answer even though the
    // user's answer came as options, which are joined with a line break, so A and B become "A\nB".
    const auto* longAnswer = records[0].payload.as<Payload::LongAnswer>();
    ASSERT_TRUE(longAnswer);
    EXPECT_EQ(longAnswer->userAnswer, QStringLiteral("A\nB"));
    EXPECT_EQ(longAnswer->question, QStringLiteral("Why?"));
    EXPECT_EQ(longAnswer->scoreCount, 4);
    EXPECT_EQ(records[1].commandId, QStringLiteral("sub-2"));
    EXPECT_EQ(records[1].payload.as<Payload::Answer>()->userAnswer, QuizAttemptUserAnswer::options({"o2"}));
}

TEST(DurableQuizzesRepositoryTest, ACompletionIsJournalledWithTheAnswersItWaitsFor)
{
    // The authority has no generation while the cursor claims 6, so the test can tell which of the
    // two wins.
    QuizAttemptCursorCommand command = cursorCommand({3, std::nullopt}, QStringLiteral("sess"), QStringLiteral("cmd"));
    command.cursor.observedProgressResetGeneration = 6;
    command.baseRevision = 8;
    {
        RepositoryFixture f;
        f.repository.saveQuizAttemptCompletion(
            s1, q1,
            {submission("sub-1", choiceQuestion("x"), QuizAttemptUserAnswer::options({"a"})),
             submission("sub-2", choiceQuestion("x"), QuizAttemptUserAnswer::options({"b"}))},
            command);
        const QList<AnswerRecord> records = f.answerJournal->records();
        // The two answers to x are two records under the same key: the journal keeps the first.
        ASSERT_EQ(records.size(), 2);
        // Within a completion an answer is keyed by the command id and the question, cmd:answer:x,
        // and the submission ids sub-1 and sub-2 do not appear.
        EXPECT_EQ(records[0].id, "quiz-answer:s1:q1:x:generation:legacy:epoch:3:session:sess:cmd:answer:x");
        const QuizAttemptCursor& sent = *records[0].payload.as<Payload::Answer>()->cursor;
        // The cursor stored with the answer is filled from the command: its revision 8 and its id
        // cmd. The cursor's generation 6 gives way to the authority's missing one.
        EXPECT_EQ(sent.baseRevision, 8);
        EXPECT_EQ(sent.commandId, QStringLiteral("cmd"));
        EXPECT_EQ(sent.observedProgressResetGeneration, std::nullopt);
        const AnswerRecord& completion = records[1];
        EXPECT_EQ(completion.id, "quiz-answer:s1:q1:completion:generation:legacy:epoch:3:session:sess:cmd");
        EXPECT_EQ(completion.telemetry, QuizAnswerTelemetry::empty);
        // One dependency is listed for each submission, so the shared id appears twice. The
        // expected answers are a map by question, where the later submission replaces the earlier:
        // a, then b, leaves b for x.
        EXPECT_EQ(completion.answerDependencies, QList<QString>({records[0].id, records[0].id}));
        EXPECT_EQ(completion.expectedAnswers, (QMap<QString, QuizAttemptUserAnswer>{{"x", QuizAttemptUserAnswer::options({"b"})}}));
    }
    {
        RepositoryFixture f;
        f.repository.saveQuizAttemptCompletion(s1, q1, {}, command);
        ASSERT_EQ(f.ids().size(), 1);
        EXPECT_EQ(f.last().answerDependencies, QList<QString>{}) << "empty, not absent";
        EXPECT_EQ(f.last().expectedAnswers, (QMap<QString, QuizAttemptUserAnswer>{}));
    }
}

TEST(DurableQuizzesRepositoryTest, OnlyTheQuizListStartsASubjectDrainAndItNeverWaitsForIt)
{
    RepositoryFixture f;
    // Puts one pending answer straight through the replay engine, so there is something for a
    // drain to send.
    f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});
    Gate gate;
    // The background send waits at the gate until the test opens it, then fails with a 503.
    // Holding it there is what lets the second listing show that it returns while a send is still
    // unfinished.
    ON_CALL(*f.base, submitAnswer).WillByDefault([&](auto&&...) -> std::optional<QuizAttemptAnswerSubmitResult> {
        gate.pass();
        throw HTTPError(QStringLiteral("HTTP 503"), 503);
    });
    Quiz quiz;
    quiz.id = QStringLiteral("listed");
    ON_CALL(*f.base, listQuizzes).WillByDefault(::testing::Return(QList<Quiz>{quiz}));
    f.repository.countQuizzes(s1);
    f.repository.listImportQuizzes(s1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(f.answerJournal->records().first().attemptCount, 0) << "no drain started";
    EXPECT_EQ(f.repository.listQuizzes(s1).first().id, QStringLiteral("listed"));
    EXPECT_TRUE(gate.waitForArrivals(1)) << "the subject's answers are sent in the background";
    EXPECT_EQ(f.repository.listQuizzes(s1).size(), 1) << "while the drain hangs";
    gate.open();
    // The gate is declared after the fixture and so is destroyed before it, while the mock's
    // action still refers to it. Stopping here happens while the gate exists; the fixture's
    // destructor then calls stop() again.
    f.engine->stop();
}

}  // namespace durable_quizzes_repository_tests
