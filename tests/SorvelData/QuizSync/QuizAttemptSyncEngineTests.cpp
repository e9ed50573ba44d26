/*
 * Drives the sync engine through its public calls against a mocked repository, and checks what is
 * sent, in which order, and what stays in the journals. SyncFixture joins the engine, the answer
 * replay engine and both journals on one manual clock. The mock's default actions note a write in
 * a shared list and then ask a replaceable reply function for its outcome. A test usually fills
 * the journals, swaps a reply, makes a call and compares the list and the journals. Where threads
 * compete, a Gate holds one send so that the others line up behind it.
 */
#include "../Plan/PlannerReplayFixtures.h"
#include "QuizJournalFixtures.h"

#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/LogCapture.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/TestSupport.h"

#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
namespace quiz_attempt_sync_engine_tests {

using ::testing::_;

namespace {

using Engine = QuizAttemptSyncEngine;
using SubmitResult = QuizAttemptAnswerSubmitResult;

const QString s1 = QStringLiteral("s1");
const QString q1 = QStringLiteral("q1");

// The default session "sess" is the one outcome() confirms, which lets a later write be rebased on
// an earlier one's revision.
QuizAttemptCursorCommand command(const QString& commandId, std::optional<QString> sessionId = QStringLiteral("sess"))
{
    return cursorCommand(QuizAttemptAuthorityContext{}, std::move(sessionId), commandId);
}

QuizAttemptResetCommand resetCommand(const QString& id)
{
    QuizAttemptResetCommand reset;
    reset.resetCommandId = id;
    return reset;
}

// Puts the revision both in the attempt and in the outcome itself, so the two agree in these
// tests.
QuizAttemptCursorWriteOutcome outcome(qint64 revision, QuizAttemptCursorWriteState state = QuizAttemptCursorWriteState::written,
                                      std::optional<QString> sessionId = QStringLiteral("sess"))
{
    QuizAttemptRecord attempt;
    attempt.revision = revision;
    attempt.cursor.sessionId = std::move(sessionId);
    return QuizAttemptCursorWriteOutcome(state, attempt, revision, 0, std::nullopt);
}

// The engine over a scripted quiz base, real answer and cursor journals in a temporary folder and
// the manual clock. What the base is sent is kept in order ("cursor c1", "reset r1", "answer x1").
struct SyncFixture {
    // The members are initialised in this order, and each one uses those above it: the journals
    // come from files, the answer engine from base and its journal, the sync engine from them all.
    // Moving one up would make it read members not yet built.
    QuizJournalFixture files;
    std::shared_ptr<QuizAnswerMutationJournal> answerJournal = files.answers();
    std::shared_ptr<QuizCursorMutationJournal> cursorJournal = files.cursors();
    std::shared_ptr<MockQuizzesRepository> base = std::make_shared<MockQuizzesRepository>();
    std::shared_ptr<QuizAnswerMutationReplayEngine> answers =
        std::make_shared<QuizAnswerMutationReplayEngine>(base, answerJournal, nullptr, QuizAnswerReplayEngineEnvironment{.clock = files.clock});
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(base, answers, cursorJournal, Engine::Environment{.clock = files.clock});

    std::mutex mutex;
    // Shares its indexes with baseRevisions: the entry at position 2 in one belongs to the call at
    // position 2 in the other. Both are filled under the mutex.
    QStringList sent;
    QList<qint64> baseRevisions;
    // Per cursor command id: the outcome, or an error to throw.
    std::function<QuizAttemptCursorWriteOutcome(const QuizAttemptCursorCommand&)> cursorReply =
        [](const QuizAttemptCursorCommand& command) { return outcome(command.baseRevision + 1); };
    // Echoes the question id, so a test can tell whose result it got. A reply may also return no
    // result or throw.
    std::function<std::optional<SubmitResult>(const QString& questionId)> answerReply = [](const QString& questionId) {
        SubmitResult result;
        result.answer.questionId = questionId;
        return std::optional(result);
    };

    SyncFixture()
    {
        // The action looks up cursorReply when the call comes, so a test can replace it after the
        // fixture is built. The call is noted before the reply is asked, so one that throws or
        // blocks is in the list too.
        ON_CALL(*base, writeCursor).WillByDefault([this](const QString&, const QString&, const QuizAttemptCursorCommand& command) {
            note(QStringLiteral("cursor ") + command.commandId, command.baseRevision);
            return cursorReply(command);
        });
        // Resets have no base revision to record, so they note 0 to keep the two lists the same
        // length. A test that gives resetAttempt its own action gets no note from here.
        ON_CALL(*base, resetAttempt).WillByDefault([this](const QString&, const QString&, const QuizAttemptResetCommand& command) {
            note(QStringLiteral("reset ") + command.resetCommandId, 0);
            return QuizAttemptResetResult(std::nullopt, {}, 1, std::nullopt);
        });
        ON_CALL(*base, submitAnswer)
            .WillByDefault([this](const QString&, const QString&, const QString& questionId, const QuizAttemptUserAnswer&,
                                  const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&, const QuizAttemptCursor& cursor) {
                // An answer whose cursor has no base revision is noted as -1, which keeps it apart
                // from a real revision 0.
                note(QStringLiteral("answer ") + questionId, cursor.baseRevision.value_or(-1));
                return answerReply(questionId);
            });
    }
    // The mock's actions use the mutex, the lists and the replies, which are declared after the
    // engine and so are destroyed before it. Stopping here ends the engine's work while they still
    // exist.
    ~SyncFixture() { engine->stop(); }

    void note(const QString& call, qint64 baseRevision)
    {
        // Sends arrive from std::async threads and from background drains while the test thread
        // reads the list.
        std::lock_guard lock(mutex);
        sent.append(call);
        baseRevisions.append(baseRevision);
    }
    QStringList calls()
    {
        std::lock_guard lock(mutex);
        return sent;
    }
    // Clears only what was noted; the journals, the clock and the engine's state carry on into the
    // next part of a test.
    void clear()
    {
        std::lock_guard lock(mutex);
        sent.clear();
        baseRevisions.clear();
    }
    // A cursor write left in the journal by an earlier session.
    CursorRecord waitingCursor(const QString& commandId, std::optional<QString> sessionId = QStringLiteral("sess"))
    {
        // Goes straight into the journal, past the engine, so nothing has been sent yet. The
        // signature comes from the engine's own function, so the record carries the one the engine
        // computes for that cursor.
        const QuizAttemptCursorCommand waiting = command(commandId, std::move(sessionId));
        return cursorJournal->appendCursorWrite(s1, q1, Engine::journalSignature(waiting.cursor), waiting);
    }
    // Looks at pending records only. records() can still hold an answer after its send has ended,
    // so an empty result here does not mean an empty journal.
    QStringList pendingAnswerIds() const
    {
        QStringList ids;
        for (const AnswerRecord& record : answerJournal->pendingRecords())
            ids.append(record.id);
        return ids;
    }
    // Tells whether the engine's lock and the answer engine's lock are both free. A lock left held
    // would stall the next call on the quiz.
    bool locksFree() const { return !engine->drainLock().isHeld() && !answers->drainLock().isHeld(); }
};

// Returns false both when nothing is thrown and when something of another type is. This suits
// tables where the expected result is itself a flag, which EXPECT_THROW cannot express.
template <class E>
bool throwsA(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

} // namespace

// Every public operation, on success and on failure, takes the engine's lock before the answer
// engine's and leaves both free.
TEST(QuizAttemptSyncEngineTest, EveryPathKeepsTheLockOrderAndReleasesBoth)
{
    // The name goes into the trace, since the same checks run for each operation and a failure
    // would not otherwise tell which one it was.
    struct Operation {
        const char* name;
        std::function<void(SyncFixture&)> run;
    };
    const std::vector<Operation> operations = {
        {"readAttempt", [](SyncFixture& f) { f.engine->readAttempt(s1, q1, {}); }},
        {"writeCursor", [](SyncFixture& f) { f.engine->writeCursor(s1, q1, command("c9")); }},
        {"resetAttempt", [](SyncFixture& f) { f.engine->resetAttempt(s1, q1, resetCommand("r9")); }},
        {"drainQuiz", [](SyncFixture& f) { f.engine->drainQuiz(s1, q1); }},
        {"drainSet", [](SyncFixture& f) { f.engine->drainSet(s1); }},
        {"discardSetRecordsBeforeReset", [](SyncFixture& f) { f.engine->discardSetRecordsBeforeReset(s1, std::nullopt); }},
        {"submitAnswerOnce", [](SyncFixture& f) { f.engine->submitAnswerOnce(answerRecord("a9", "x9")); }},
        {"submitImageAnswer",
         [](SyncFixture& f) {
             // The photo's own send fails even in the round where cursor writes succeed, so this
             // operation covers an error raised by the caller's callback.
             f.engine->submitImageAnswer(imageRecord("i9", "x9"), std::nullopt, [](const QuizAttemptCursor&) -> std::optional<SubmitResult> {
                 throw HTTPError(QStringLiteral("HTTP 500"), 500);
             });
         }},
    };
    // Eight operations in two rounds make sixteen runs, each with a new fixture, so that neither a
    // held lock nor a journal record carries over into the next run.
    for (const bool failing : {false, true}) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.name) + (failing ? " failing" : ""));
            SyncFixture f;
            // One waiting cursor write and one waiting answer give a draining operation work from
            // both journals, and so a reason to take both locks.
            f.waitingCursor(QStringLiteral("c1"));
            f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});
            if (failing)
                f.cursorReply = [](const QuizAttemptCursorCommand&) -> QuizAttemptCursorWriteOutcome {
                    throw HTTPError(QStringLiteral("HTTP 503"), 503);
                };
            // Set up before the operation runs, because the lock order is judged by the log: one
            // quiz.drainLock.order line fails the test.
            LogCapture log;
            // Errors are expected in the failing round and from the photo send. They are swallowed
            // because only the log and the locks count here.
            try {
                operation.run(f);
            } catch (const std::exception&) {
            }
            EXPECT_TRUE(log.lines(QStringLiteral("quiz.drainLock.order")).isEmpty());
            EXPECT_TRUE(f.locksFree());
        }
    }
}

TEST(QuizAttemptSyncEngineTest, WritesOfAQuizGoFirstComeFirstServedInOrder)
{
    SyncFixture f;
    Gate gate;
    // The gate stops c1 inside its send, with the engine's lock held, until both other calls are
    // queued. Each cursor write is confirmed at revision 7.
    f.cursorReply = [&](const QuizAttemptCursorCommand& command) {
        if (command.commandId == QLatin1String("c1"))
            gate.pass();
        return outcome(7);
    };
    f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"), sessionCursor(QStringLiteral("sess")))});
    auto first = std::async(std::launch::async, [&] { return f.engine->writeCursor(s1, q1, command("c1")); });
    ASSERT_TRUE(gate.waitForArrivals(1));
    auto second = std::async(std::launch::async, [&] { return f.engine->writeCursor(s1, q1, command("c2")); });
    // The second caller must be seen waiting before the third starts; otherwise the threads could
    // queue in either order and the expected list would not be fixed.
    ASSERT_TRUE(eventually([&] { return f.engine->drainLock().waiterCount() == 1; }));
    // This answer belongs to another quiz, q2, and still waits: the engine has one lock for all
    // quizzes, not one for each.
    auto third = std::async(std::launch::async,
                            [&] { return f.engine->submitAnswerOnce(answerRecord("a3", "x3", std::nullopt, s1, QStringLiteral("q2"))); });
    ASSERT_TRUE(eventually([&] { return f.engine->drainLock().waiterCount() == 2; }));
    gate.open();
    EXPECT_EQ(first.get().currentRevision, 7);
    second.get();
    third.get();
    // The pending answer goes before the first write; the second write is rebased on the first's
    // confirmed revision, as its session and authority match.
    EXPECT_EQ(f.calls(), QStringList({"answer x1", "cursor c1", "cursor c2", "answer x3"}));
    // Position 2 is c2, after answer x1 at 0 and c1 at 1. The 7 is the revision that c1's reply
    // confirmed.
    EXPECT_EQ(f.baseRevisions.at(2), 7);
    EXPECT_TRUE(f.cursorJournal->allRecords().isEmpty());
}

TEST(QuizAttemptSyncEngineTest, AResetSupersedesWaitingWritesAndDropsTheAnswers)
{
    SyncFixture f;
    // The two writes come from different sessions, so the test also shows that a reset clears
    // waiting writes whatever session they belong to.
    f.waitingCursor(QStringLiteral("c1"), QStringLiteral("a"));
    f.waitingCursor(QStringLiteral("c2"), QStringLiteral("b"));
    f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});
    const QuizAttemptResetResult result = f.engine->resetAttempt(s1, q1, resetCommand("r1"));
    EXPECT_EQ(result.attemptResetEpoch, 1);
    // The reset goes alone: neither waiting write nor the answer is sent ahead of it, as they
    // belong to the attempt being thrown away.
    EXPECT_EQ(f.calls(), QStringList{"reset r1"});
    EXPECT_TRUE(f.cursorJournal->allRecords().isEmpty());
    EXPECT_TRUE(f.answerJournal->records().isEmpty());

    // A reset left journalled (by a process ended before its answer) is what the next reset sends
    // and answers with.
    f.clear();
    f.cursorJournal->appendReset(s1, q1, resetCommand("r2"));
    // Accepts r2 only; with an expectation set, a call carrying r3 matches nothing and fails the
    // test. The epoch 2 checked below can therefore only come from r2's answer.
    EXPECT_CALL(*f.base, resetAttempt(s1, q1, ::testing::Field(&QuizAttemptResetCommand::resetCommandId, QStringLiteral("r2"))))
        .WillOnce(::testing::Return(QuizAttemptResetResult(std::nullopt, {}, 2, std::nullopt)));
    EXPECT_EQ(f.engine->resetAttempt(s1, q1, resetCommand("r3")).attemptResetEpoch, 2);
    EXPECT_TRUE(f.cursorJournal->allRecords().isEmpty());
}

// A reset the server does not take (offline, busy, or refused) leaves the attempt as it was: the
// reset is withdrawn, what it replaced comes back, and nothing sends it later.
TEST(QuizAttemptSyncEngineTest, AResetTheServerDoesNotTakeIsWithdrawn)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    // Three ways for a reset to fail: two that may pass with time and one that is a refusal. All
    // must end with the same restored state.
    const Case cases[] = {
        {"busy", [] { throw HTTPError(QStringLiteral("HTTP 503"), 503); }},
        {"offline", [] { throw NetworkError(NetworkError::Code::notConnectedToInternet); }},
        {"restart limit", [] { throw HTTPError(QStringLiteral("HTTP 409"), 409, QByteArray(R"({"state":"restart_limit"})")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        // Kept whole, to check later that the very same record is back and not merely one with the
        // same id.
        const CursorRecord waiting = f.waitingCursor(QStringLiteral("c1"));
        f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"), sessionCursor(QStringLiteral("sess")))});
        // Gives the answer engine a known revision for this session. Withdrawing the reset must
        // bring that back as well as the records.
        f.answers->acknowledgeRevision(s1, q1, 4, {}, QStringLiteral("sess"));
        const QList<AnswerRecord> answersBefore = f.answerJournal->records();
        // Runs while the reset is under way, the only moment at which the answers can be seen to
        // be set aside. Afterwards they are back, so a later check could not tell.
        EXPECT_CALL(*f.base, resetAttempt).WillOnce([&](auto&&...) -> QuizAttemptResetResult {
            // Superseded while the server is asked.
            EXPECT_TRUE(f.answerJournal->records().isEmpty());
            c.fail();
            return {};
        });
        EXPECT_ANY_THROW(f.engine->resetAttempt(s1, q1, resetCommand("r1")));
        EXPECT_EQ(f.cursorJournal->allRecords(), QList<CursorRecord>{waiting});
        EXPECT_EQ(f.answerJournal->records(), answersBefore);
        EXPECT_EQ(f.answers->knownRevision(s1, q1, {}, QStringLiteral("sess")), 4);
        EXPECT_TRUE(f.locksFree());

        // What the learner still sees is what goes: the waiting write and the answer, no reset.
        f.clear();
        // Proves that the restored records can really be sent, with the cursor write ahead of the
        // answer. A reset still in the journal would show up in this list.
        f.engine->drainQuiz(s1, q1);
        EXPECT_EQ(f.calls(), QStringList({"cursor c1", "answer x1"}));
        EXPECT_TRUE(f.cursorJournal->allRecords().isEmpty());
        EXPECT_TRUE(f.pendingAnswerIds().isEmpty());
    }
}

// The server kept its own attempt for a waiting write: nothing more of the quiz is sent, and the
// caller learns it.
TEST(QuizAttemptSyncEngineTest, ACanonicalOutcomeOfAWaitingWriteStopsTheQuiz)
{
    struct Case {
        const char* name;
        std::function<void(SyncFixture&, bool& imageSent)> run;
        // False for the new cursor write, which has an outcome to return and reports the adoption
        // there; the other calls throw it.
        bool throwsAdoption;
    };
    const std::vector<Case> cases = {
        {"answer", [](SyncFixture& f, bool&) { f.engine->submitAnswerOnce(answerRecord("a1", "x1")); }, true},
        {"photo answer",
         [](SyncFixture& f, bool& imageSent) {
             // Sets a flag because a photo is sent by this callback and not through the mock, so
             // calls() alone could not show that it stayed unsent.
             f.engine->submitImageAnswer(imageRecord("i1", "x1"), std::nullopt, [&](const QuizAttemptCursor&) {
                 imageSent = true;
                 return std::optional<SubmitResult>();
             });
         },
         true},
        {"drainQuiz", [](SyncFixture& f, bool&) { f.engine->drainQuiz(s1, q1); }, true},
        {"new cursor write (gets the canonical outcome)",
         [](SyncFixture& f, bool&) {
             EXPECT_EQ(f.engine->writeCursor(s1, q1, command("c2")).state, QuizAttemptCursorWriteState::canonicalAdopted);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        f.waitingCursor(QStringLiteral("c1"));
        f.answers->enqueueRecords({answerRecord(QStringLiteral("a0"), QStringLiteral("x0"))});
        // The server answers c1 with its own attempt at revision 3. Whatever still waits was made
        // against a different state, so it must not follow.
        f.cursorReply = [](const QuizAttemptCursorCommand&) { return outcome(3, QuizAttemptCursorWriteState::canonicalAdopted); };
        bool imageSent = false;
        EXPECT_EQ(throwsA<QuizAttemptCanonicalAdoptionError>([&] { c.run(f, imageSent); }), c.throwsAdoption);
        EXPECT_EQ(f.calls(), QStringList{"cursor c1"});
        EXPECT_FALSE(imageSent);
        // The older answer stays pending: stopping the quiz holds it back but does not throw it
        // away.
        EXPECT_TRUE(f.pendingAnswerIds().contains(QStringLiteral("a0")));
        // submitAnswerOnce journals the new answer before it sends what waits, so the answer is
        // kept even though the call ends in an error.
        if (QLatin1String(c.name) == QLatin1String("answer")) {
            EXPECT_TRUE(f.pendingAnswerIds().contains(QStringLiteral("a1"))) << "journalled, unsent";
        }
        EXPECT_TRUE(f.locksFree());
    }
}

TEST(QuizAttemptSyncEngineTest, TwoSubmissionsOfOneRecordShareOneServerWrite)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing" : "succeeding");
        SyncFixture f;
        Gate gate;
        // The gate keeps the first send open while the second caller arrives. With failing set,
        // the error is raised inside that one send and both callers must receive it.
        f.answerReply = [&](const QString& questionId) -> std::optional<SubmitResult> {
            gate.pass();
            if (failing)
                throw HTTPError(QStringLiteral("HTTP 422"), 422);
            SubmitResult result;
            result.answer.questionId = questionId;
            return result;
        };
        const AnswerRecord record = answerRecord(QStringLiteral("a1"), QStringLiteral("x1"));
        auto first = std::async(std::launch::async, [&] { return f.engine->submitAnswerOnce(record); });
        ASSERT_TRUE(gate.waitForArrivals(1));
        auto second = std::async(std::launch::async, [&] { return f.engine->submitAnswerOnce(record); });
        // The test has no sign to wait for that the second caller has joined, so it allows 20 ms
        // before letting the send finish.
        std::this_thread::sleep_for(20ms);
        gate.open();
        if (failing) {
            EXPECT_THROW(first.get(), HTTPError);
            EXPECT_THROW(second.get(), HTTPError);
        } else {
            const std::optional<SubmitResult> shared = first.get();
            ASSERT_TRUE(shared);
            EXPECT_EQ(shared->answer.questionId, QStringLiteral("x1"));
            EXPECT_EQ(second.get(), shared);
        }
        EXPECT_EQ(f.calls(), QStringList{"answer x1"});
        // Both submissions use the one record a1, and it stays in the journal whether the send
        // worked or was refused.
        EXPECT_EQ(f.answerJournal->records().size(), 1);
    }
}

// A waiting write that keeps failing is paced and holds its quiz back; one refused for good is
// finished like a 409 so the quiz's answers go on.
TEST(QuizAttemptSyncEngineTest, WaitingWritesThatKeepFailingArePacedOrFinished)
{
    SyncFixture f;
    const CursorRecord waiting = f.waitingCursor(QStringLiteral("c1"));
    f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});
    f.cursorReply = [](const QuizAttemptCursorCommand&) -> QuizAttemptCursorWriteOutcome { throw HTTPError("HTTP 503", 503); };
    LogCapture log;
    // The first failure starts a pause of 2 seconds. The clock is manual, so the pause lasts until
    // the test advances it.
    EXPECT_THROW(f.engine->drainQuiz(s1, q1), HTTPError);
    // Within the pause nothing of the quiz leaves, on any road.
    EXPECT_THROW(f.engine->drainQuiz(s1, q1), QuizAttemptWritePausedError);
    // During the pause this call returns no result instead of throwing, but a2 is journalled all
    // the same: x2 is among the sends at the end of the test.
    EXPECT_FALSE(f.engine->submitAnswerOnce(answerRecord("a2", "x2")));
    EXPECT_EQ(f.calls(), QStringList{"cursor c1"});
    f.files.clock->advance(2s);
    EXPECT_THROW(f.engine->drainQuiz(s1, q1), HTTPError);
    EXPECT_EQ(f.calls(), QStringList({"cursor c1", "cursor c1"}));
    // The pause doubles up to the stuck report, which names the record only.
    for (const auto pause : {4s, 8s, 16s}) {
        f.files.clock->advance(pause - 1ms);
        EXPECT_THROW(f.engine->drainQuiz(s1, q1), QuizAttemptWritePausedError);
        f.files.clock->advance(1ms);
        EXPECT_THROW(f.engine->drainQuiz(s1, q1), HTTPError);
    }
    ASSERT_EQ(f.engine->stuckRecords().size(), 1);
    // The report points at the waiting cursor write itself, not at the answers held up behind it.
    EXPECT_EQ(f.engine->stuckRecords().first().recordId, waiting.id);
    const auto stuck = log.lines(QStringLiteral("quiz.attempt.write.stuck"));
    ASSERT_EQ(stuck.size(), 1);
    // Compares the complete list of attribute names, so an attribute added later, such as one with
    // quiz content, fails here.
    EXPECT_EQ(stuck.first().attributes.keys(), QStringList({"failures", "recordId"}));
    EXPECT_EQ(f.cursorJournal->allRecords().size(), 1) << "strict order: it stays first";

    // Refused for good: removed and logged, and the quiz's answers follow.
    f.files.clock->advance(1h);
    // Moves the clock well past the current pause, so that the next drain really sends and meets
    // the new 422 reply.
    f.clear();
    f.cursorReply = [](const QuizAttemptCursorCommand&) -> QuizAttemptCursorWriteOutcome { throw HTTPError("HTTP 422", 422); };
    // The drain that removes the refused write still throws and stops there. The answers go with
    // the next drain, which is why drainQuiz is called a second time below.
    EXPECT_THROW(f.engine->drainQuiz(s1, q1), HTTPError);
    EXPECT_TRUE(f.cursorJournal->allRecords().isEmpty());
    EXPECT_EQ(log.lines(QStringLiteral("quiz.attempt.write.refused")).size(), 1);
    // Removing the record ends its stuck report too, or the engine would go on listing a write
    // that no longer exists.
    EXPECT_TRUE(f.engine->stuckRecords().isEmpty());
    f.engine->drainQuiz(s1, q1);
    EXPECT_EQ(f.calls(), QStringList({"cursor c1", "answer x1", "answer x2"}));
}

TEST(QuizAttemptSyncEngineTest, HowAFailedWaitingWriteEnds)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        // True if the failure is final and the record leaves the journal, false if it stays to be
        // tried again.
        bool removed;
    };
    // The 4xx replies here are final except 429, which like a 500 may pass. A validation error is
    // final too, while a journal error says nothing about the write itself and so must not cost
    // the record.
    const std::vector<Case> cases = {
        {"409", [] { throw HTTPError("HTTP 409", 409); }, true},
        {"410", [] { throw HTTPError("HTTP 410", 410); }, true},
        {"400", [] { throw HTTPError("HTTP 400", 400); }, true},
        {"validation", [] { throw SorvelError::validation("no"); }, true},
        {"500", [] { throw HTTPError("HTTP 500", 500); }, false},
        {"429", [] { throw HTTPError("HTTP 429", 429); }, false},
        {"journal", [] { throw DurableMutationJournalError::unavailable("disk"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        f.waitingCursor(QStringLiteral("c1"));
        f.cursorReply = [&](const QuizAttemptCursorCommand&) -> QuizAttemptCursorWriteOutcome {
            c.fail();
            return {};
        };
        // The new write c2 first has to send the waiting c1, and c1's failure ends the call
        // whichever kind it is.
        EXPECT_ANY_THROW(f.engine->writeCursor(s1, q1, command("c2")));
        // Zero records after a final failure and one after a passing failure: c2 is in the journal
        // in neither case, so the caller who got the error has nothing left behind to be sent
        // later.
        EXPECT_EQ(f.cursorJournal->allRecords().size(), c.removed ? 0 : 1);
        EXPECT_EQ(f.calls(), QStringList{"cursor c1"}) << "the new write is not journalled";
    }
}

TEST(QuizAttemptSyncEngineTest, TheDurableReadSendsWhatWaitsOrReusesTheEarlierRead)
{
    // Stands for a read the caller already has, at revision 5 in session "sess". Passing it in
    // lets the engine skip a second read if nothing waits.
    QuizAttemptReadResult earlier;
    earlier.attempt = QuizAttemptRecord{};
    earlier.attempt->revision = 5;
    earlier.attempt->cursor.sessionId = QStringLiteral("sess");
    {
        SyncFixture f;
        // With both journals empty nothing can have changed the attempt, so the earlier result is
        // returned and the server is not asked.
        EXPECT_CALL(*f.base, readAttempt).Times(0);
        EXPECT_EQ(f.engine->readAttempt(s1, q1, {}, earlier), earlier);
        EXPECT_EQ(f.answers->knownRevision(s1, q1, {}, QStringLiteral("sess")), 5) << "still acknowledged";
    }
    {
        SyncFixture f;
        f.waitingCursor(QStringLiteral("c1"));
        f.answers->enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});
        // Here the earlier read is out of date as soon as the waiting records go out, so a new one
        // is needed. The read is noted by hand, as the fixture has no default action for it, and
        // must come last to include both writes.
        EXPECT_CALL(*f.base, readAttempt).WillOnce([&](auto&&...) {
            f.note(QStringLiteral("read"), 0);
            return earlier;
        });
        f.engine->readAttempt(s1, q1, {}, earlier);
        EXPECT_EQ(f.calls(), QStringList({"cursor c1", "answer x1", "read"}));
    }
}

TEST(QuizAttemptSyncEngineTest, QueuedAnswersAreSentInTheBackgroundAndStopEndsIt)
{
    SyncFixture f;
    Gate gate;
    // Only y1, the answer of the second quiz, stops at the gate, so x1 can go through while a
    // drain of the whole set gets stuck. The replies carry no result.
    f.answerReply = [&](const QString& questionId) {
        if (questionId == QLatin1String("y1"))
            gate.pass();
        return std::optional<SubmitResult>();
    };
    // An empty list is accepted and sends nothing; the only call seen afterwards is x1.
    f.engine->enqueueAnswers({});
    // The records belong to two quizzes, q1 and q2. The drain this starts covers just the quiz of
    // the first one.
    f.engine->enqueueAnswers({answerRecord(QStringLiteral("a1"), QStringLiteral("x1")),
                              answerRecord(QStringLiteral("b1"), QStringLiteral("y1"), std::nullopt, s1, QStringLiteral("q2"))});
    EXPECT_TRUE(eventually([&] { return f.calls() == QStringList{"answer x1"}; }));
    // Leaves time for an unwanted send of y1 to show up, since the check before it passes as soon
    // as x1 is out.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(f.calls(), QStringList{"answer x1"}) << "only the first record's quiz";

    // A background drain blocked on the server ends with the session.
    f.engine->scheduleSetDrain(s1);
    ASSERT_TRUE(gate.waitForArrivals(1));
    f.engine->stop();
    // After stop() further calls throw CancellationError instead of starting new sends.
    EXPECT_THROW(f.engine->drainQuiz(s1, q1), CancellationError);
    EXPECT_THROW(f.engine->submitAnswerOnce(answerRecord("a3", "x3")), CancellationError);
}

TEST(QuizAttemptSyncEngineTest, TheJournalSignatureIgnoresWhatChangesPerSend)
{
    // Starts from base revision 3. The copy changes that revision, the command id, the client
    // session and the observed reset generation, none of which says where the learner is in the
    // quiz.
    QuizAttemptCursor cursor = sessionCursor(QStringLiteral("sess"), 3);
    cursor.currentQuestionId = QStringLiteral("x1");
    QuizAttemptCursor resent = cursor;
    resent.baseRevision = 9;
    resent.commandId = QStringLiteral("c9");
    resent.clientSessionId = QStringLiteral("ios_sess");
    resent.observedProgressResetGeneration = 4;
    const QString signature = Engine::journalSignature(cursor);
    // The signature is 64 characters long and all lower case, so two of them can be compared as
    // plain strings.
    EXPECT_EQ(signature.size(), 64);
    EXPECT_EQ(signature, signature.toLower());
    EXPECT_EQ(Engine::journalSignature(resent), signature);
    QuizAttemptCursor moved = cursor;
    moved.currentQuestionId = QStringLiteral("x2");
    // Moving from question x1 to x2 must change the signature, or a real move could be taken for a
    // repeat of the write before it.
    EXPECT_NE(Engine::journalSignature(moved), signature);
}

}  // namespace quiz_attempt_sync_engine_tests
