/*
 * Wires a real replay engine to fakes so that a test can drive it and then read, from one shared
 * call log, what would have gone to the server and in which order. The engine's plan calls land in
 * the fake plan base and its quiz work in the mocked quizzes repository; both write to the same
 * log, so the order between plan and quiz calls shows too. Tests steer replies by replacing the
 * hooks before the engine runs, and imitate a restart by calling `reopen`, which keeps the folder,
 * the snapshot store, the log and the fakes.
 */
#pragma once

#include "PlannerJournalFixtures.h"
#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelData/Plan/PlannerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelData/Replay/DurableReplayCoordinator.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "support/Gate.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A plan repository, quiz engines and a replay engine in memory, for the replay engine's tests.
namespace sorvel::testing {

// Calls in the order they happened, from any thread.
class CallLog {
public:
    // Holds the lock for the append alone, so a caller that blocks afterwards does not keep other
    // threads from logging.
    void add(const QString& call)
    {
        std::lock_guard lock(mutex_);
        calls_.append(call);
    }
    // Returns a copy taken under the lock; a test can compare it while the engine's threads go on
    // adding.
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Lets a test drop the calls of its set-up phase, so that the next comparison starts from an
    // empty list.
    void clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    // Mutable because the const `calls` has to lock it as well.
    mutable std::mutex mutex_;
    QStringList calls_;
};

// Polls until `condition` holds (real time, at most 30 s, against a hang only).
inline bool eventually(const std::function<bool()>& condition)
{
    // Measured on the steady clock, so neither a manual test clock nor a change of the system time
    // moves the limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is asked before the time limit, so one that already holds returns true without
    // a sleep. It runs on the caller's thread with no lock held here, so it must do its own
    // locking for state that other threads write.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Derives the receipt from the task id alone: "t1" gives the id "receipt-t1". Completing the same
// task twice therefore yields the same receipt, and a test can compute the expected one by calling
// this function itself.
inline PlannerCompletionReceipt receiptFor(const QString& taskId)
{
    PlannerCompletionReceipt receipt;
    receipt.id = QStringLiteral("receipt-") + taskId;
    receipt.completedTaskId = taskId;
    return receipt;
}

// The plan server as the engine reaches it. Each mutation logs "<op> <set> <id>", runs `before`
// (which may throw or block), then answers through its hook: by default a completion with a
// receipt, a started task, an admission with an attachment, a reset of generation 1, a read
// without a plan.
class FakePlanBase : public SubjectPlanRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;

    explicit FakePlanBase(std::shared_ptr<CallLog> log) : log_(std::move(log)) {}

    // Gets the exact text just logged, such as "complete s1 t1", so a test can pick out one call
    // to fail or hold. A throw from here leaves the log entry in place but skips the recording of
    // the input and the reply.
    std::function<void(const QString& call)> before = [](const QString&) {};
    // Serves both completing a task and finalizing an attempt. Returning nullopt stands for a
    // reply without a result.
    std::function<std::optional<PlanTaskCompletionResult>(const QString& taskId)> completion = [](const QString& taskId) {
        return PlanTaskCompletionResult{.completionReceipt = receiptFor(taskId)};
    };
    // Echoes the requested task with the launch state `started`; a test replaces it to return
    // another state or nothing.
    std::function<std::optional<PlanTaskStartResult>(const QString& taskId)> start = [](const QString& taskId) {
        PlanTaskStartResult result;
        result.task = planTask(taskId);
        result.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::started);
        return std::optional(result);
    };
    std::function<PlanSnapshotReadResult()> read = [] { return PlanSnapshotReadResult{}; };
    // A plain value rather than a hook, so repeated resets get the same generation until a test
    // changes it.
    PlanProgressResetResult resetReply{.progressResetGeneration = 1};
    // The last inputs are written without a lock on the thread that makes the call, so read them
    // once that call is known to have ended. An empty value here can mean no call yet or a call
    // without input; the log tells the two apart.
    std::optional<CompletePlanTaskInput> lastCompleteInput;
    std::optional<FinalizePlanTaskAttemptInput> lastFinalizeInput;
    std::optional<StartPlanTaskInput> lastStartInput;
    std::optional<AssessmentActivityAdmissionInput> lastAdmitInput;

    // The order is log, `before`, record, answer. When `before` throws, `lastCompleteInput` still
    // holds the input of an earlier call.
    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override
    {
        call(QStringLiteral("complete %1 %2").arg(setId, taskId));
        lastCompleteInput = input;
        return completion(taskId);
    }
    // The attempt id is neither logged nor kept, so a test can check the set, the task and the
    // input, but not which attempt was finalized.
    std::optional<PlanTaskCompletionResult> finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                                           const QString&,
                                                                           const FinalizePlanTaskAttemptInput& input) override
    {
        call(QStringLiteral("finalize %1 %2").arg(setId, taskId));
        lastFinalizeInput = input;
        return completion(taskId);
    }
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override
    {
        call(QStringLiteral("start %1 %2").arg(setId, taskId));
        lastStartInput = input;
        return start(taskId);
    }
    // Builds its reply here instead of asking a hook: activity "a1" is answered with the run id
    // "run-a1" and no task. To make an admission fail, throw from `before`.
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override
    {
        call(QStringLiteral("admit %1 %2").arg(setId, activityId));
        lastAdmitInput = input;
        PlanTaskAttemptAttachment attachment;
        attachment.runId = QStringLiteral("run-") + activityId;
        return PlanTaskStartResult{.attachment = attachment};
    }
    // Logs the kind of read as its last word, "read s1 projection" or "read s1 full", so a test
    // can tell the two apart.
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override
    {
        call(QStringLiteral("read %1 %2").arg(setId, projectionOnly ? QStringLiteral("projection") : QStringLiteral("full")));
        return read();
    }
    // The operation id is part of the log line, which shows whether a repeated reset was sent
    // under the same id.
    PlanProgressResetResult resetProgressWithBarrier(const QString& setId, const QString& clientOperationId) override
    {
        call(QStringLiteral("reset %1 %2").arg(setId, clientOperationId));
        return resetReply;
    }

    // Goes through the virtual barrier read, so it logs the same line, and a subclass that
    // overrides that read changes this one too.
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override
    {
        return fetchPlanWithBarrier(setId, projectionOnly).snapshot;
    }
    // Hands out the one `watch` channel whatever the set, and leaves no trace in the log.
    Channel<SubjectPlanSnapshot> watchPlan(const QString&) override { return watch; }
    // Delegates to the variant with a receipt and keeps just the snapshot. The default completion
    // sets only a receipt, so this returns nullopt until a test installs a hook that supplies a
    // snapshot.
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override
    {
        const auto result = completeTaskWithReceipt(setId, taskId, input);
        return result ? result->snapshot : std::nullopt;
    }
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId, const QString& attemptId,
                                                       const FinalizePlanTaskAttemptInput& input) override
    {
        const auto result = finalizeTaskAttemptWithReceipt(setId, taskId, attemptId, input);
        return result ? result->snapshot : std::nullopt;
    }
    // Answers nothing without logging or running `before`, so a call to it cannot be seen or made
    // to fail through this fake.
    std::optional<PlanTaskStartResult> startNextTask(const QString&, const std::optional<StartNextPlanTaskInput>&) override
    {
        return std::nullopt;
    }
    // Silent as well: an expectation on the log says nothing about skips made through this
    // overload.
    std::optional<SubjectPlanSnapshot> skipTask(const QString&, const QString&) override { return std::nullopt; }
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override
    {
        call(QStringLiteral("recompute ") + setId);
        return std::nullopt;
    }
    std::optional<SubjectPlanSnapshot> resetProgress(const QString&) override { return std::nullopt; }
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString&) override { return std::nullopt; }
    // A request without a time is logged with "-" in its place, as in "coverage s1 -", so a
    // missing time stays visible.
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                 const CoverageActivityRequest& request) override
    {
        call(QStringLiteral("coverage %1 %2").arg(setId, request.occurredAt().value_or(QStringLiteral("-"))));
        return std::nullopt;
    }
    // The four artifact calls return default values and log nothing.
    PlanTaskArtifactResponse fetchQuizArtifact(const QString&, const QString&) override { return {}; }
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString&, const QString&, const QString&,
                                                              std::optional<bool>) override
    {
        return {};
    }
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString&, const QString&) override { return {}; }
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString&, const QString&, const QString&,
                                                      std::optional<bool>) override
    {
        return {};
    }

    Channel<SubjectPlanSnapshot> watch;

private:
    // Logs first, so that a call that then blocks or throws in `before` is still on record. The
    // log's lock is already released when `before` runs; otherwise a blocked call would stop other
    // threads from logging.
    void call(const QString& text)
    {
        log_->add(text);
        before(text);
    }
    std::shared_ptr<CallLog> log_;
};

// The real quiz engines over journals in memory and a quiz base that logs into the same call log:
// it refuses every answer for good (HTTP 422), so the answer stays undelivered, and answers a
// cursor write as written, or, with `canonicalAdoption`, as the server keeping its own attempt.
class QuizEngines {
public:
    // The default member initializers have run by the time this body starts, so `base` exists and
    // the engines already share it. The replies are installed before a test can reach the engines.
    explicit QuizEngines(std::shared_ptr<CallLog> log) : log_(std::move(log))
    {
        ON_CALL(*base, submitAnswer)
            .WillByDefault([log = log_](const QString& setId, const QString& quizId, const QString& questionId,
                                        const QuizAttemptUserAnswer&, const QuizAttemptAuthorityContext&,
                                        const QuizAnswerTelemetry&, const QuizAttemptCursor&)
                               -> std::optional<QuizAttemptAnswerSubmitResult> {
                // Logged before the throw, so each refused attempt counts as a call.
                log->add(QStringLiteral("answer %1 %2 %3").arg(setId, quizId, questionId));
                throw HTTPError(QStringLiteral("HTTP 422"), 422);
            });
        // Captures `this`, unlike the answer reply, because `canonicalAdoption` is read at each
        // call. A test can thus switch it between two writes, and this object must outlive the
        // calls.
        ON_CALL(*base, writeCursor)
            .WillByDefault([this](const QString& setId, const QString& quizId, const QuizAttemptCursorCommand&) {
                log_->add(QStringLiteral("cursor %1 %2").arg(setId, quizId));
                QuizAttemptCursorWriteOutcome outcome;
                if (canonicalAdoption)
                    outcome.state = QuizAttemptCursorWriteState::canonicalAdopted;
                return outcome;
            });
    }

    bool canonicalAdoption = false;
    // The members from here on are initialized in declaration order, and each one uses those above
    // it: clock and files, then the journals and the base, then the answer engine, then the
    // attempt engine. Moving one up would pass an empty pointer on.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemoryFileStore> files = std::make_shared<MemoryFileStore>();
    std::shared_ptr<QuizAnswerMutationJournal> journal = std::make_shared<QuizAnswerMutationJournal>(
        nullptr, QStringLiteral("u1"), QStringLiteral("/quiz/answers.json"), QuizJournalEnvironment{.clock = clock, .files = files});
    std::shared_ptr<QuizCursorMutationJournal> cursors = std::make_shared<QuizCursorMutationJournal>(
        nullptr, QStringLiteral("u1"), QStringLiteral("/quiz/cursors.json"), QuizJournalEnvironment{.clock = clock, .files = files});
    std::shared_ptr<MockQuizzesRepository> base = std::make_shared<MockQuizzesRepository>();
    // Runs on the system clock, while the journals and the attempt engine use `clock`; advancing
    // the manual clock does not move time for this engine.
    std::shared_ptr<QuizAnswerMutationReplayEngine> answers =
        std::make_shared<QuizAnswerMutationReplayEngine>(base, journal, nullptr,
                                                         QuizAnswerReplayEngineEnvironment{.clock = Clock::system()});
    std::shared_ptr<QuizAttemptSyncEngine> attempts =
        std::make_shared<QuizAttemptSyncEngine>(base, answers, cursors, QuizAttemptSyncEngineEnvironment{.clock = clock});

    // Journals a pending answer to each question of the quiz.
    void addUndelivered(const QString& setId, const QString& quizId, const QList<QString>& questionIds)
    {
        // The id comes from the question, so "q1" becomes "answer:q1", while the command id "c" is
        // the same for each record. Tests can name a record by its question.
        QList<QuizAnswerMutationRecord> records;
        for (const QString& questionId : questionIds)
            records.append({.id = QStringLiteral("answer:") + questionId,
                            .commandId = QStringLiteral("c"),
                            .payload = {QuizAnswerMutationRecord::Payload::Answer{
                                setId, quizId, questionId, QuizAttemptUserAnswer::text(QStringLiteral("t")), std::nullopt}}});
        // The whole batch is handed over in one call, in the order of `questionIds`.
        answers->enqueueRecords(records);
    }

    // Journals a cursor write of the quiz that has not reached the server yet.
    void addWaitingCursorWrite(const QString& setId, const QString& quizId)
    {
        // Written straight to the journal, past the attempt engine. The signature is computed from
        // the same cursor the command carries, so the two agree. The command id is fixed, so a
        // second write made here repeats "cursor_1".
        QuizAttemptCursorCommand command;
        command.commandId = QStringLiteral("cursor_1");
        cursors->appendCursorWrite(setId, quizId, QuizAttemptSyncEngine::journalSignature(command.cursor), command);
    }

private:
    std::shared_ptr<CallLog> log_;
};

// A replay engine of user "u1" over the fake plan base, a journal and a snapshot store in a
// temporary folder, and the manual clock. `reopen` builds the journal and the engine again from
// the same files, as the next launch does.
struct ReplayFixture {
    // Comes first because the defaults file below lies in its directory; members are destroyed in
    // reverse, so the folder outlives what uses it.
    JournalFixture files;
    UserDefaultsStore defaults{files.directory.path() + QStringLiteral("/defaults.json")};
    std::shared_ptr<PlannerCanonicalSnapshotStore> store =
        std::make_shared<PlannerCanonicalSnapshotStore>(defaults, QStringLiteral("u1"));
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::shared_ptr<FakePlanBase> base = std::make_shared<FakePlanBase>(log);
    std::shared_ptr<QuizEngines> quiz;
    // Kept outside the engine and passed to each new one, so the registry carries over a `reopen`.
    std::shared_ptr<PlannerCompletionPhaseRegistry> phases = std::make_shared<PlannerCompletionPhaseRegistry>();
    std::shared_ptr<PlannerMutationJournal> journal;
    std::shared_ptr<PlannerMutationReplayEngine> engine;

    explicit ReplayFixture(bool withQuizEngines = false)
    {
        // Has to precede `reopen`, which looks at `quiz` to decide whether the engine gets quiz
        // work.
        if (withQuizEngines)
            quiz = std::make_shared<QuizEngines>(log);
        reopen();
    }

    // A `planBase` given here holds for this engine only; the next call without one returns to
    // `base`.
    void reopen(std::shared_ptr<SubjectPlanRepository> planBase = {})
    {
        // The old engine is stopped and released before the journal is opened again, so the
        // fixture does not run two engines over the same files. On the first call, from the
        // constructor, there is none.
        if (engine)
            engine->stop();
        engine.reset();
        journal = files.open();
        PlannerMutationReplayEngineEnvironment environment;
        environment.clock = files.clock;
        environment.completionPhases = phases;
        engine = std::make_shared<PlannerMutationReplayEngine>(planBase ? planBase : base, journal,
                                                               quiz ? DurableReplayCoordinator::quizWorkOf(quiz->attempts) : nullptr,
                                                               store, environment);
    }

    // The ids of the set's pending records, in order.
    QStringList pendingIds(const QString& setId = QStringLiteral("s1")) const { return idsOf(journal->pendingRecords(setId)); }
};

} // namespace sorvel::testing
