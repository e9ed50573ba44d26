/*
 * Drives an answer replay engine through its journal, drain lock, manual clock and quiz
 * repository, and checks what is sent, in which order, and what state each record ends in. Most
 * tests build an EngineFixture: they script the repository's reply per question, enqueue records,
 * run a drain and then compare the recorded submits and cursors with the journal. The first test
 * instead goes through the live repository and a loopback server, so that real HTTP failures are
 * classified. Drains run under the engine's drain lock, and the tests that need a fixed
 * interleaving hold that lock themselves until the expected number of callers is waiting.
 */
#include "../APIs/ApiTestSupport.h"
#include "../Plan/PlannerJournalFixtures.h"
#include "QuizJournalFixtures.h"

#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"
#include "SorvelData/Replay/DurableReplayCoordinator.h"
#include "SorvelData/Repositories/LiveQuizzesRepository.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "support/LogCapture.h"
#include "support/Mocks/QuizzesRepositoryMock.h"

#include <QCryptographicHash>
#include <atomic>
#include <future>
#include <thread>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
namespace quiz_answer_mutation_replay_engine_tests {

using ::testing::_;

namespace {

using Engine = QuizAnswerMutationReplayEngine;
using SubmitResult = QuizAttemptAnswerSubmitResult;
using State = QuizAnswerMutationDeliveryState;

// With no revision the result has no attempt at all, and sessionId is then ignored. Such a reply
// acknowledges an answer without telling the engine any revision.
SubmitResult resultAt(const QString& questionId, std::optional<qint64> revision, std::optional<QString> sessionId = std::nullopt)
{
    SubmitResult result;
    result.answer.questionId = questionId;
    if (revision) {
        result.attempt = QuizAttemptRecord{};
        result.attempt->revision = revision;
        result.attempt->cursor.sessionId = std::move(sessionId);
    }
    return result;
}

QuizAttemptAnswerRecord serverAnswer(const QString& questionId, QuizAttemptAnswerStatus status,
                                     QList<QString> options = {QStringLiteral("a")}, std::optional<QString> error = std::nullopt)
{
    QuizAttemptAnswerRecord answer;
    answer.questionId = questionId;
    answer.userAnswer = QuizAttemptUserAnswer::options(std::move(options));
    answer.status = status;
    answer.error = std::move(error);
    return answer;
}

// A completion of s1/q1 in session "sess" whose cursor counts the given questions as answered.
AnswerRecord completionOf(const QString& id, const QList<QString>& answered, QuizAttemptAuthorityContext authority = {})
{
    // The authority goes into the command and onto the record, so both describe the same one.
    // Tests that change it must keep the two in step.
    QuizAttemptCursorCommand command = cursorCommand(authority);
    command.cursor.answeredQuestionIds = answered;
    // Base 2 differs from the revision 6 that the tests let the server report, so a written
    // command shows whether it was rebased (6) or kept its own base (2).
    command.baseRevision = 2;
    AnswerRecord record = completionRecord(id, command);
    record.authority = authority;
    return record;
}

// An engine over a scripted quiz base, a real answer journal in a temporary folder and the
// manual clock. The script answers per question; what it is sent is kept in order.
struct EngineFixture {
    // Member order matters here: journal is initialized from files, so files has to be declared
    // first.
    QuizJournalFixture files;
    std::shared_ptr<QuizAnswerMutationJournal> journal = files.answers();
    std::shared_ptr<MockQuizzesRepository> base = std::make_shared<MockQuizzesRepository>();
    JournalFixture plannerFiles;
    std::shared_ptr<PlannerMutationJournal> planner;
    std::unique_ptr<Engine> engine;

    // Guards sent and cursors, because some tests submit from other threads. The tests read both
    // lists without the lock, and do so only once those threads have handed over their results.
    std::mutex mutex;
    QStringList sent;
    QList<QuizAttemptCursor> cursors;
    // Scripts the reply for one question; a test may replace it, also with one that throws. The
    // default accepts the answer and reports no revision.
    std::function<std::optional<SubmitResult>(const QString& questionId)> answer = [](const QString& questionId) {
        return std::optional(resultAt(questionId, std::nullopt));
    };
    QuizAttemptReadResult read;
    std::optional<QuizAttemptCursorCommand> written;
    // The 9 is the revision reported after a cursor write. It differs from the 6 that is read and
    // the 2 in the command, so a test can tell which of them the engine remembered.
    QuizAttemptCursorWriteOutcome writeOutcome{QuizAttemptCursorWriteState::written, {}, 9, 0, std::nullopt};

    explicit EngineFixture(bool withPlanner = false)
    {
        // Has to run before the engine is built: the engine gets a finalizer only if planner is
        // set by then, and a null one otherwise.
        if (withPlanner)
            planner = plannerFiles.open();
        engine = std::make_unique<Engine>(base, journal, planner ? DurableReplayCoordinator::finalizeInto(planner) : nullptr,
                                          Engine::Environment{.clock = files.clock});
        // ON_CALL supplies behaviour without demanding calls, so a test that expects no submit
        // checks that sent is empty.
        ON_CALL(*base, submitAnswer)
            .WillByDefault([this](const QString&, const QString&, const QString& questionId, const QuizAttemptUserAnswer&,
                                  const QuizAttemptAuthorityContext&, const QuizAnswerTelemetry&,
                                  const QuizAttemptCursor& cursor) {
                {
                    // The question is recorded before the script runs, so an attempt that ends in
                    // an exception still appears in sent. The lock covers the recording only and
                    // is free again while the script runs.
                    std::lock_guard lock(mutex);
                    sent.append(questionId);
                    cursors.append(cursor);
                }
                return answer(questionId);
            });
        ON_CALL(*base, readAttempt).WillByDefault([this](auto&&...) { return read; });
        ON_CALL(*base, writeCursor).WillByDefault([this](const QString&, const QString&, const QuizAttemptCursorCommand& command) {
            written = command;
            return writeOutcome;
        });
    }

    AnswerRecord stored(const QString& id) const
    {
        for (const AnswerRecord& record : journal->records())
            if (record.id == id)
                return record;
        // The test is marked as failed but goes on with a default record, so further expectations
        // on it may fail as a consequence.
        ADD_FAILURE() << "no record " << id.toStdString();
        return {};
    }
    QStringList pendingIds() const
    {
        // Keeps the journal's order, which the tests compare. Records in recovery are not among
        // the pending ones, as the adopted completion c1 shows further down.
        QStringList ids;
        for (const AnswerRecord& record : journal->pendingRecords())
            ids.append(record.id);
        return ids;
    }
    void drainAll()
    {
        // The guard gives the lock back when drain throws as well, so a test can drain again after
        // a failure.
        const Engine::DrainLock lock(*engine);
        engine->drain(QStringLiteral("s1"), QStringLiteral("q1"));
    }
    // drainAll, where a failure that ends the drain is expected and ignored.
    void drainIgnoringFailure()
    {
        try {
            drainAll();
        } catch (const std::exception&) {
        }
    }
};

} // namespace

// ---- classification, through the live repository and a real server ----

TEST(QuizAnswerReplayEngineTest, FailuresAreClassifiedRowByRowThroughTheLiveRepository)
{
    // What the failure of the first record does to the call for the second: staysPending returns
    // no result and leaves both waiting, recoveryGoesOn sets the first aside and delivers the
    // second, recoveryStops sets the first aside and throws to the caller.
    enum class Row { staysPending, recoveryGoesOn, recoveryStops };
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool drop;
        Row row;
    };
    // Temporary trouble and an unreadable success keep the record for a later try. A refusal of
    // this one answer (422, 404) sets only that record aside, while a conflict over the attempt
    // also halts the records behind it. The last row shows that a conflict is recognized by the
    // body too, since its status is a plain 400.
    const std::vector<Case> cases = {
        {"connection dropped", 0, "", true, Row::staysPending},
        {"HTTP 503", 503, "{}", false, Row::staysPending},
        {"HTTP 429", 429, "{}", false, Row::staysPending},
        {"HTTP 401 twice: unauthorized", 401, "{}", false, Row::staysPending},
        {"undecodable 200", 200, "not json", false, Row::staysPending},
        {"HTTP 422", 422, R"({"error":"bad"})", false, Row::recoveryGoesOn},
        {"HTTP 404", 404, "{}", false, Row::recoveryGoesOn},
        {"HTTP 409", 409, "{}", false, Row::recoveryStops},
        {"HTTP 410", 410, "{}", false, Row::recoveryStops},
        {"HTTP 400 carrying an attempt conflict", 400, R"({"state":"restart_required"})", false, Row::recoveryStops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuizJournalFixture files;
        std::shared_ptr<QuizAnswerMutationJournal> journal = files.answers();
        ApiServer h;
        auto live = std::make_shared<LiveQuizzesRepository>(QuizAPI{h.service()}, QuizzesStore(QStringLiteral("u1")), nullptr, h.clock);
        Engine engine(live, journal, nullptr, {.clock = files.clock});
        std::atomic<int> requests = 0;
        h.api.handle("POST", "/api/quiz/attempt/answer", [&](const LoopbackRequest& request, LoopbackResponse& response) {
            // Only the answer for x1 gets the reply under test. The one for x2 succeeds with
            // revision 4, so a result carrying 4 proves that the second record was really sent.
            const bool first = json::parseOrThrow(QByteArray::fromStdString(request.body)).toObject().value("questionId") == "x1";
            ++requests;
            if (first) {
                response.status = c.status;
                response.dropConnection = c.drop;
                response.setContent(c.body, "application/json");
            } else {
                response.setContent(R"({"answer":{"questionId":"x2"},"attempt":{"revision":4}})", "application/json");
            }
        });
        // Journalled ahead of a2, so the submit of a2 has to get past a1 first. The caller waits
        // for a2 while the failure happens on a1.
        engine.enqueueRecords({answerRecord(QStringLiteral("a1"), QStringLiteral("x1"))});

        std::optional<SubmitResult> result;
        bool threw = false;
        try {
            result = engine.submit(answerRecord(QStringLiteral("a2"), QStringLiteral("x2")));
        } catch (const std::exception&) {
            threw = true;
        }
        // The journal keeps the order of enqueueing, so index 0 is a1 and index 1 is a2.
        const auto first = journal->records().at(0);
        const auto second = journal->records().at(1);
        switch (c.row) {
        case Row::staysPending:
            EXPECT_FALSE(threw);
            EXPECT_FALSE(result);
            EXPECT_EQ(first.deliveryState, std::nullopt);
            EXPECT_EQ(first.attemptCount, 2);
            EXPECT_TRUE(first.lastError.has_value());
            EXPECT_EQ(second.deliveryState, std::nullopt) << "the later record is not tried";
            EXPECT_EQ(second.attemptCount, 0);
            break;
        case Row::recoveryGoesOn:
            EXPECT_FALSE(threw);
            ASSERT_TRUE(result && result->attempt);
            EXPECT_EQ(result->attempt->revision, 4);
            EXPECT_EQ(first.deliveryState, State::recovery);
            EXPECT_EQ(second.deliveryState, State::delivered);
            EXPECT_EQ(second.acknowledgedRevision, 4);
            break;
        case Row::recoveryStops:
            EXPECT_TRUE(threw) << "a conflict reaches the caller";
            EXPECT_EQ(first.deliveryState, State::recovery);
            EXPECT_EQ(second.deliveryState, std::nullopt);
            break;
        }
        // Two requests when the drain goes on are one for x1 and one for x2. Two for a 401 are
        // both for x1, because the request is repeated once before it counts as unauthorized. In
        // the other rows the single request for x1 is the last.
        EXPECT_EQ(requests.load(), c.row == Row::recoveryGoesOn ? 2 : (c.status == 401 ? 2 : 1));
        // The lock must be free after a normal return and after an exception alike, or the next
        // submit would wait for good.
        EXPECT_FALSE(engine.drainLock().isHeld());
    }

    // The predicates on errors that no server sends.
    EXPECT_TRUE(Engine::isRetryableAnswerReplayError(HTTPError(QStringLiteral("no status"))));
    // A success status on an error is retryable, in line with the undecodable 200 above.
    EXPECT_TRUE(Engine::isRetryableAnswerReplayError(HTTPError(QStringLiteral("x"), 204)));
    EXPECT_TRUE(Engine::isRetryableAnswerReplayError(SorvelError::unauthorized()));
    EXPECT_FALSE(Engine::isRetryableAnswerReplayError(SorvelError::validation(QStringLiteral("x"))));
    EXPECT_TRUE(Engine::isRetryableAnswerReplayError(QuizAnswerReplayStoredError(QStringLiteral("x"))));
    // Adoption of the server's attempt belongs with the 409 and 410 rows: it stops the drain and
    // reaches the caller.
    EXPECT_TRUE(Engine::isAnswerReplayConflict(QuizAttemptCanonicalAdoptionError({})));
}

// ---- submit ----

TEST(QuizAnswerReplayEngineTest, TwoSubmitsOfOneIdShareOneWriteAndOneOutcome)
{
    EngineFixture f;
    f.answer = [](const QString& questionId) { return std::optional(resultAt(questionId, 5)); };
    const AnswerRecord record = answerRecord(QStringLiteral("a1"), QStringLiteral("x1"));
    // Holding the lock here keeps both submits from draining, so they are certain to overlap.
    f.engine->acquireDrain();
    auto first = std::async(std::launch::async, [&] { return f.engine->submit(record); });
    // Waits until the first call is queued before the second starts. Without this the second might
    // arrive first, or only after the first had finished, and nothing would be shared.
    while (f.engine->drainLock().waiterCount() != 1)
        std::this_thread::yield();
    auto second = std::async(std::launch::async, [&] { return f.engine->submit(record); });
    while (f.engine->drainLock().waiterCount() != 2)
        std::this_thread::yield();
    // Both callers are registered under the one id before any drain runs, so whichever of them
    // drains knows that the other still needs the outcome.
    EXPECT_EQ(f.engine->awaitingResultCount(record.id), 2);
    f.engine->releaseDrain();
    const auto one = first.get();
    const auto two = second.get();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(*one, *two);
    EXPECT_EQ(one->attempt->revision, 5);
    // One send and one journal record for two calls: enqueueing an id that is already journalled
    // adds no second record.
    EXPECT_EQ(f.sent, QStringList{"x1"});
    EXPECT_EQ(f.journal->records().size(), 1);
    // The outcome is kept only until the last waiting caller has taken it, so neither the count
    // nor the outcome remains for this id.
    EXPECT_EQ(f.engine->awaitingResultCount(record.id), 0);
    EXPECT_FALSE(f.engine->hasOutcome(record.id));

    // A failure that may heal ends the call quietly; the record waits in the journal.
    f.answer = [](const QString&) -> std::optional<SubmitResult> { throw HTTPError(QStringLiteral("HTTP 503"), 503); };
    const auto later = f.engine->submit(answerRecord(QStringLiteral("a2"), QStringLiteral("x2")));
    EXPECT_FALSE(later);
    EXPECT_EQ(f.pendingIds(), QStringList{"a2"});
    // The quiet ending stores no outcome, although the record itself is still pending.
    EXPECT_FALSE(f.engine->hasOutcome(QStringLiteral("a2")));

    // A drain error raised before the drain is classified the same way.
    EXPECT_THROW(f.engine->submit(answerRecord(QStringLiteral("a3"), QStringLiteral("x3")),
                                  [] { throw SorvelError::validation(QStringLiteral("refused")); }),
                 SorvelError);
}

// ---- the completion gate ----

TEST(QuizAnswerReplayEngineTest, ACompletionWaitsUntilTheServerHoldsItsAnswersGraded)
{
    using Status = QuizAttemptAnswerStatus;
    // Used by the two rows that compare content as well as status. Only q1 has an expectation; q2
    // is judged by its status and error alone.
    const QMap<QString, QuizAttemptUserAnswer> expectAB{{QStringLiteral("q1"), QuizAttemptUserAnswer::options({"a", "b"})}};
    struct Case {
        const char* name;
        QList<QuizAttemptAnswerRecord> server;
        std::optional<QMap<QString, QuizAttemptUserAnswer>> expected;
        bool dependencyDelivered;
        QSet<QString> pending; // empty: the cursor is written
    };
    // A question passes only when it is present, graded and without an error. Options compare as a
    // set: b, a, a matches a and b, while a alone does not. In the last row the pending set holds
    // the record ids d1 and d2 instead of question ids, and it names both dependencies although
    // only d1 is in recovery.
    const std::vector<Case> cases = {
        {"both graded", {serverAnswer("q1", Status::graded), serverAnswer("q2", Status::graded)}, std::nullopt, true, {}},
        {"q2 still grading", {serverAnswer("q1", Status::graded), serverAnswer("q2", Status::grading)}, std::nullopt, true, {"q2"}},
        {"q2 failed", {serverAnswer("q1", Status::graded), serverAnswer("q2", Status::failed)}, std::nullopt, true, {"q2"}},
        {"q2 graded with an error", {serverAnswer("q1", Status::graded), serverAnswer("q2", Status::graded, {"a"}, "x")}, std::nullopt, true, {"q2"}},
        {"q1 missing", {serverAnswer("q2", Status::graded)}, std::nullopt, true, {"q1"}},
        {"expected a and b, server holds b, a, a", {serverAnswer("q1", Status::graded, {"b", "a", "a"}), serverAnswer("q2", Status::graded)}, expectAB, true, {}},
        {"expected a and b, server holds a", {serverAnswer("q1", Status::graded, {"a"}), serverAnswer("q2", Status::graded)}, expectAB, true, {"q1"}},
        {"dependency in recovery", {serverAnswer("q1", Status::graded), serverAnswer("q2", Status::graded)}, std::nullopt, false, {"d1", "d2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        f.read.answers = c.server;
        // An attempt at revision 6 in session "sess", the session of the completion, so that a
        // command that passes can be rebased on it.
        f.read.attempt = QuizAttemptRecord{};
        f.read.attempt->revision = 6;
        f.read.attempt->cursor.sessionId = QStringLiteral("sess");
        AnswerRecord dependency = answerRecord(QStringLiteral("d1"), QStringLiteral("q1"));
        AnswerRecord other = answerRecord(QStringLiteral("d2"), QStringLiteral("q2"));
        f.engine->enqueueRecords({dependency, other});
        // Sets the states directly in the journal, as if earlier drains had dealt with the
        // answers. The records must be enqueued before this, and the drain below then has only the
        // completion to handle.
        f.journal->setDeliveryState("d1", c.dependencyDelivered ? State::delivered : State::recovery);
        f.journal->setDeliveryState("d2", State::delivered);
        AnswerRecord completion = completionOf(QStringLiteral("c1"), {"q1", "q2"});
        completion.expectedAnswers = c.expected;
        completion.answerDependencies = QList<QString>{"d1", "d2"};
        f.engine->enqueueRecords({completion});
        // A closed gate ends the drain with an error that lists what is missing. The check after
        // drainAll catches the opposite mistake, a drain that passes although the row expects
        // something pending.
        try {
            f.drainAll();
            EXPECT_TRUE(c.pending.isEmpty());
        } catch (const QuizAnswerMutationDrainError& error) {
            EXPECT_EQ(error.pendingAnswers(), c.pending);
        }
        if (c.pending.isEmpty()) {
            ASSERT_TRUE(f.written);
            EXPECT_EQ(f.written->baseRevision, 6) << "rebased on the attempt of the same session";
            EXPECT_EQ(f.stored("c1").deliveryState, State::delivered);
            // The known revision is the 9 from the write, not the 6 the command was based on.
            EXPECT_EQ(f.engine->knownRevision("s1", "q1", {}, QStringLiteral("sess")), 9);
        } else {
            EXPECT_FALSE(f.written);
            // A completion held back by the gate stays pending and does not go into recovery, so a
            // later drain can ask the server again.
            EXPECT_EQ(f.stored("c1").deliveryState, std::nullopt);
        }
    }
}

TEST(QuizAnswerReplayEngineTest, WhatAPassedCompletionSends)
{
    // Sets up a server that has q1 graded, so the gate is open and only the session and cursor
    // value decide what happens next.
    const auto graded = [](EngineFixture& f, std::optional<QString> session, std::optional<QString> value) {
        f.read.answers = {serverAnswer("q1", QuizAttemptAnswerStatus::graded)};
        f.read.attempt = QuizAttemptRecord{};
        f.read.attempt->revision = 6;
        f.read.attempt->cursor.sessionId = std::move(session);
        f.read.attempt->cursor.value = std::move(value);
    };

    // Already completed on the server in the same session, epoch and generation: nothing is sent.
    EngineFixture done;
    graded(done, QStringLiteral("sess"), QStringLiteral("completed"));
    done.engine->enqueueRecords({completionOf("c1", {"q1"})});
    done.drainAll();
    EXPECT_FALSE(done.written);
    EXPECT_EQ(done.stored("c1").deliveryState, State::delivered);

    // Another session: the command keeps its own base revision.
    EngineFixture elsewhere;
    graded(elsewhere, QStringLiteral("other"), QStringLiteral("completed"));
    elsewhere.engine->enqueueRecords({completionOf("c1", {"q1"})});
    elsewhere.drainAll();
    ASSERT_TRUE(elsewhere.written);
    // The attempt is at revision 6 and marked completed, but it belongs to session "other". It
    // therefore neither settles the completion nor serves as its base, and the command goes out
    // with 2.
    EXPECT_EQ(elsewhere.written->baseRevision, 2);

    // The server kept its own attempt: recovery, and the quiz's later records wait.
    EngineFixture adopted;
    graded(adopted, QStringLiteral("other"), std::nullopt);
    adopted.writeOutcome.state = QuizAttemptCursorWriteState::canonicalAdopted;
    adopted.engine->enqueueRecords({completionOf("c1", {"q1"}), answerRecord("a9", "q9")});
    // The caller asks for a9, but the drain meets c1 first and its adoption error ends the call.
    // a9 is already journalled, so submitting it again leaves a single pending record, untouched
    // and unsent.
    EXPECT_THROW(adopted.engine->submit(adopted.stored("a9")), QuizAttemptCanonicalAdoptionError);
    EXPECT_EQ(adopted.stored("c1").deliveryState, State::recovery);
    EXPECT_EQ(adopted.pendingIds(), QStringList{"a9"});
    EXPECT_TRUE(adopted.sent.isEmpty());

    // A planned completion becomes one finalize record of the planner journal; nothing is written.
    AnswerRecord planned = completionOf("c1", {"q1"});
    // A reference into planned, so the next line changes the record itself. The lists passed to
    // enqueueRecords copy it, which lets both engines below start from the same planned
    // completion.
    auto& payload = std::get<AnswerPayload::Completion>(planned.payload.value);
    payload.plannedCompletion = QuizAttemptPlannedCompletion{QStringLiteral("t1"), QStringLiteral("att1"), {}};
    EngineFixture withPlanner(true);
    graded(withPlanner, QStringLiteral("sess"), std::nullopt);
    withPlanner.engine->enqueueRecords({planned});
    withPlanner.drainAll();
    // The second drain shows that the work is not repeated: the planner journal still holds one
    // finalize record afterwards.
    withPlanner.drainAll();
    EXPECT_FALSE(withPlanner.written);
    EXPECT_EQ(withPlanner.stored("c1").deliveryState, State::delivered);
    const auto finalizes = withPlanner.planner->records();
    ASSERT_EQ(finalizes.size(), 1);
    const auto* finalize = finalizes.first().payload.as<PlannerMutationJournalRecord::Payload::Finalize>();
    ASSERT_TRUE(finalize);
    EXPECT_EQ(finalize->setId, "s1");
    EXPECT_EQ(finalize->taskId, "t1");
    EXPECT_EQ(finalize->attemptId, "att1");

    // Without a planner journal it goes into recovery and the drain goes on.
    EngineFixture withoutPlanner;
    graded(withoutPlanner, QStringLiteral("sess"), std::nullopt);
    withoutPlanner.engine->enqueueRecords({planned, answerRecord("a9", "q9")});
    withoutPlanner.drainAll();
    EXPECT_EQ(withoutPlanner.stored("c1").deliveryState, State::recovery);
    EXPECT_TRUE(withoutPlanner.stored("c1").lastError->contains("Planner completion journal"));
    EXPECT_EQ(withoutPlanner.stored("a9").deliveryState, State::delivered);
    // True although a9 was delivered, because c1 in recovery still counts as undelivered.
    EXPECT_TRUE(withoutPlanner.engine->hasUndeliveredRecords("s1", "q1"));
    EXPECT_FALSE(withoutPlanner.engine->hasUndeliveredRecords("s1", "none"));
}

// ---- cursors and acknowledgements ----

TEST(QuizAnswerReplayEngineTest, CursorsRestOnTheAcknowledgedRevisionOfTheSameSessionAndEpoch)
{
    EngineFixture f;
    // x1 reports revision 7 and x5 a negative one. The other replies carry no attempt, so they
    // leave the known revision as it was.
    f.answer = [](const QString& questionId) {
        const std::optional<qint64> revision = questionId == "x1" ? std::optional<qint64>(7)
                                               : questionId == "x5" ? std::optional<qint64>(-3)
                                                                    : std::nullopt;
        return std::optional(resultAt(questionId, revision));
    };
    const auto cursorAt = [](std::optional<QString> session, std::optional<qint64> base) {
        QuizAttemptCursor cursor = sessionCursor(std::move(session));
        cursor.baseRevision = base;
        return cursor;
    };
    AnswerRecord otherEpoch = answerRecord("a4", "x4", cursorAt("s", std::nullopt));
    otherEpoch.authority = {1, std::nullopt};
    AnswerRecord bare = answerRecord("a6", "x6");
    bare.telemetry = std::nullopt;
    f.engine->enqueueRecords({answerRecord("a1", "x1", cursorAt("s", 1)), answerRecord("a2", "x2", cursorAt("s", 2)),
                              answerRecord("a3", "x3", cursorAt("t", 3)), otherEpoch});
    // Nothing was known for the session when the records were enqueued, so no revision is stamped
    // on them yet.
    EXPECT_EQ(f.stored("a2").acknowledgedRevision, std::nullopt);
    f.drainAll();
    ASSERT_EQ(f.cursors.size(), 4);
    const QList<std::optional<qint64>> bases = {f.cursors[0].baseRevision, f.cursors[1].baseRevision,
                                                f.cursors[2].baseRevision, f.cursors[3].baseRevision};
    // a1 goes out with its own 1. Its reply makes 7 known for session "s", which lifts a2 from 2
    // to 7. a3 belongs to session "t" and keeps 3. a4 is in "s" but under another epoch, so the 7
    // does not apply, and its missing base becomes 0.
    EXPECT_EQ(bases, (QList<std::optional<qint64>>{1, 7, 3, 0}));
    EXPECT_EQ(f.cursors[1].commandId, "cmd-a2");
    // The reply to a2 carries no revision, so this 7 can only come from the reply to a1.
    EXPECT_EQ(f.stored("a2").acknowledgedRevision, 7);

    // A record journalled now is stamped with what is known for its session.
    f.engine->acknowledgeRevision("s1", "q1", 8, {}, QStringLiteral("s"));
    f.engine->enqueueRecords({answerRecord("a5", "x5", cursorAt("s", 1)), bare});
    EXPECT_EQ(f.stored("a5").acknowledgedRevision, 8);
    f.drainAll();
    EXPECT_EQ(f.cursors[4].baseRevision, 8);
    // The latest acknowledgement wins even when it is lower: the 8 known before gives way to 0, so
    // the value is not a running maximum.
    EXPECT_EQ(f.engine->knownRevision("s1", "q1", {}, QStringLiteral("s")), 0) << "a negative revision is kept as 0";
    QuizAttemptCursor only;
    only.baseRevision = 0;
    only.commandId = QStringLiteral("cmd-a6");
    EXPECT_EQ(f.cursors[5], only) << "no cursor: the base revision and command id only";

    // The photo answer's cursor, made under the caller's lock, which it keeps; a reset forgets the
    // revision.
    f.engine->acknowledgeResult("s1", "q1", resultAt("x", 11, QStringLiteral("s")));
    QuizAttemptCursor photo;
    {
        // The caller already holds the drain lock, and enqueueImageAnswer must neither take it
        // again nor release it. The scope ends before the reset below.
        const Engine::DrainLock lock(*f.engine);
        photo = f.engine->enqueueImageAnswer(imageRecord("i1", "x9"), sessionCursor(QStringLiteral("s"), 3));
        EXPECT_TRUE(f.engine->drainLock().isHeld());
    }
    // Taken from the result acknowledged just before, whose own attempt cursor names session "s".
    EXPECT_EQ(photo.baseRevision, 11);
    EXPECT_EQ(photo.commandId, "cmd-i1");
    EXPECT_EQ(photo.observedProgressResetGeneration, std::nullopt);
    // The reset removes delivered records along with pending ones. The revision becomes unknown,
    // which differs from the 0 seen earlier.
    f.engine->discardAnswersForReset("s1", "q1");
    EXPECT_TRUE(f.journal->records().isEmpty());
    EXPECT_EQ(f.engine->knownRevision("s1", "q1", {}, QStringLiteral("s")), std::nullopt);
}

// ---- records that keep failing ----

TEST(QuizAnswerReplayEngineTest, ARecordThatKeepsFailingWaitsOutADoublingPauseWhileItsQuizGoesOn)
{
    const ReplayBackoff rule;
    // The pause is 2 s doubled for each further failure: 2, 4, 8, 16, 32 s. The ninth would be 512
    // s and is held at the ceiling of five minutes.
    EXPECT_EQ(rule.pauseAfter(1), 2s);
    EXPECT_EQ(rule.pauseAfter(2), 4s);
    EXPECT_EQ(rule.pauseAfter(5), 32s);
    EXPECT_EQ(rule.pauseAfter(9), 5min);

    EngineFixture f;
    bool failing = true;
    // Only x1 fails, and only while the flag is set. The message stands for text from a server,
    // and the log check below searches for its first word.
    f.answer = [&](const QString& questionId) -> std::optional<SubmitResult> {
        if (questionId == "x1" && failing)
            throw HTTPError(QStringLiteral("secret server body"), 503);
        return resultAt(questionId, std::nullopt);
    };
    // c1 is blocked by its dependency on a1, not by grading, since its only answered question x3
    // is already graded on the server.
    AnswerRecord completion = completionOf("c1", {"x3"});
    completion.answerDependencies = QList<QString>{"a1"};
    f.read.answers = {serverAnswer("x3", QuizAttemptAnswerStatus::graded)};
    // a2 shares question x1 with a1, which keeps it behind a1. a3 and a4 concern other questions
    // and are free to overtake.
    f.engine->enqueueRecords({answerRecord("a1", "x1"), answerRecord("a2", "x1"), answerRecord("a3", "x3"), completion,
                              answerRecord("a4", "x4")});
    LogCapture log;

    f.drainIgnoringFailure();
    EXPECT_EQ(f.sent, QStringList{"x1"}) << "the drain that meets the failure stops";
    f.drainAll();
    // During a1's pause the second drain sends x3 and x4 and ends without an exception. Sending a2
    // now would let a later answer to x1 arrive before the earlier one.
    EXPECT_EQ(f.sent, (QStringList{"x1", "x3", "x4"})) << "skips ahead, but not the same question nor the completion";
    EXPECT_EQ(f.pendingIds(), (QStringList{"a1", "a2", "c1"}));

    // The pauses double on the manual clock: 2 s, 4 s, 8 s, 16 s.
    for (const auto pause : {2s, 4s, 8s, 16s}) {
        // The first drain above was failure one, so the four rounds bring failures two to five.
        // Each pause is tested on both sides: nothing is sent 1 ms early, and x1 goes out again
        // exactly on time.
        f.sent.clear();
        f.files.clock->advance(pause - 1ms);
        f.drainAll();
        EXPECT_TRUE(f.sent.isEmpty()) << "still waiting " << pause.count();
        f.files.clock->advance(1ms);
        f.drainIgnoringFailure();
        EXPECT_EQ(f.sent, QStringList{"x1"});
        // The record counts as stuck from the fifth failure on, which falls in the 16 s round.
        EXPECT_EQ(f.engine->stuckRecords().isEmpty(), pause != 16s);
    }
    const auto stuck = f.engine->stuckRecords();
    ASSERT_EQ(stuck.size(), 1);
    EXPECT_EQ(stuck.first().recordId, "a1");
    EXPECT_EQ(stuck.first().failures, 5);
    // The stuck record keeps the server's text for whoever asks the engine, whereas the log
    // attributes checked below must not contain it.
    EXPECT_TRUE(stuck.first().lastError && stuck.first().lastError->contains("secret"));
    const auto lines = log.lines(QStringLiteral("quiz.answers.replay.record.stuck"));
    // One line for the whole run, although x1 failed five times.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().attributes.value(QStringLiteral("recordId")), "a1");
    for (const auto& line : log.lines())
        for (const QString& value : line.attributes)
            EXPECT_FALSE(value.contains("secret")) << line.event.toStdString();

    // Once it goes through, what waited behind it follows in order.
    failing = false;
    f.sent.clear();
    // The pause after the fifth failure, as in pauseAfter(5) above.
    f.files.clock->advance(32s);
    f.drainAll();
    // The two entries are a1 and then a2. c1 is delivered in the same drain but goes through
    // writeCursor, so it does not appear here.
    EXPECT_EQ(f.sent, (QStringList{"x1", "x1"}));
    EXPECT_TRUE(f.pendingIds().isEmpty());
    EXPECT_TRUE(f.engine->stuckRecords().isEmpty());

    // A photo-answer marker left by an interrupted upload backs off like any other record.
    f.engine->enqueueRecords({imageRecord("i1", "x7"), answerRecord("a7", "x7"), answerRecord("a8", "x8")});
    f.sent.clear();
    f.drainIgnoringFailure();
    f.drainAll();
    // The marker i1 is never passed to submitAnswer, yet it fails the first drain and then pauses.
    // In the second drain a7 waits behind it on question x7, and a8 goes ahead.
    EXPECT_EQ(f.sent, QStringList{"x8"});
    EXPECT_EQ(f.pendingIds(), (QStringList{"i1", "a7"}));
}

// ---- queries and the session ----

TEST(QuizAnswerReplayEngineTest, PendingQueriesDigestsAndStop)
{
    EngineFixture f;
    f.engine->enqueueRecords({answerRecord("a1", "x1"), answerRecord("a2", "x2", std::nullopt, "s2", "q2"),
                              answerRecord("a3", "x3", std::nullopt, "s2", "q3")});
    // Separates two questions about s1: with its only record in recovery it has nothing pending,
    // so pendingSetIds leaves it out, but it still has undelivered records.
    f.journal->setDeliveryState("a1", State::recovery);
    EXPECT_EQ(f.engine->pendingSetIds(), QSet<QString>{"s2"});
    EXPECT_EQ(f.engine->pendingQuizIds("s2"), (QSet<QString>{"q2", "q3"}));
    EXPECT_TRUE(f.engine->hasUndeliveredRecords("s1", "q1"));

    const QByteArray digest = QCryptographicHash::hash("abc", QCryptographicHash::Sha256);
    const QList<QString> hex = digestHexComponents(digest);
    ASSERT_EQ(hex.size(), 32);
    EXPECT_EQ(hex.join(QString()), QString::fromLatin1(digest.toHex()));
    // Byte 10 gives "0a": each byte takes two digits, with the leading zero kept. Without it the
    // joined text could not equal the plain hex form.
    EXPECT_EQ(digestHexComponents(QByteArray(1, '\n')), QList<QString>{"0a"});

    // Keeps the submit of a4 waiting for the lock, so that stop meets a caller in the middle of
    // its wait.
    f.engine->acquireDrain();
    auto waiting = std::async(std::launch::async, [&] { return f.engine->submit(answerRecord("a4", "x4")); });
    while (f.engine->drainLock().waiterCount() != 1)
        std::this_thread::yield();
    f.engine->stop();
    // Comes before releaseDrain on purpose: the lock is still held here, so only stop can have
    // ended the wait.
    EXPECT_THROW(waiting.get(), CancellationError);
    f.engine->releaseDrain();
    // The lock is free by now, so this refusal comes from the stopped engine and not from waiting.
    EXPECT_THROW(f.engine->submit(answerRecord("a5", "x5")), CancellationError);
    EXPECT_TRUE(f.sent.isEmpty());
    // A cancelled caller is taken off the count too, so nothing is left waiting for a4.
    EXPECT_EQ(f.engine->awaitingResultCount("a4"), 0);
}

}  // namespace quiz_answer_mutation_replay_engine_tests
