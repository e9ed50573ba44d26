#pragma once

#include "SorvelData/Journal/DrainLock.h"
#include "SorvelData/Journal/ReplayBackoff.h"
#include "SorvelData/Journal/ReplayPacing.h"
#include "SorvelData/Journal/StoredOutcomes.h"
#include "SorvelData/QuizSync/QuizAnswerMutationRecord.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class QuizAnswerMutationJournal;
class QuizzesRepository;

// A completion or photo answer held back because these answers (question ids, or record ids of
// unmet dependencies) have not reached the server yet. It may heal: the record stays pending.
class QuizAnswerMutationDrainError : public Error {
public:
    explicit QuizAnswerMutationDrainError(QSet<QString> questionIds) : questionIds_(std::move(questionIds)) {}
    const QSet<QString>& pendingAnswers() const { return questionIds_; }

private:
    QSet<QString> questionIds_;
};

// The outcome of a record handed to a caller whose own drain did not meet the failure.
class QuizAnswerReplayStoredError : public Error {
public:
    explicit QuizAnswerReplayStoredError(QString message) : Error(std::move(message)) {}
    const QString& message() const { return description(); }
};

struct QuizAnswerReplayEngineEnvironment {
    // Its monotonic time paces the back-off; its wall time dates the planner records it makes.
    // Required.
    std::shared_ptr<Clock> clock;
    ReplayBackoff backoff{};
};

// Delivers the records of one user's quiz answer journal through `base`: answers and long answers
// with a cursor based on the quiz's last acknowledged revision, and completions once the server's
// attempt holds their answers graded, as the completion's cursor write or, for a quiz launched
// from a plan task, handed off to become the plan task's `finalize` (a record of the planner
// journal, which the replay coordinator hands in).
//
// One drain lock (DrainLock, first come first served) serves every quiz and subject; a drain
// takes one quiz's pending records in journal order. A failure is classified: a final failure or an
// attempt conflict puts the record into recovery, a retryable one leaves it pending and ends the
// drain. A record that keeps failing waits out a doubling pause; meanwhile drains go on with its
// quiz's later records, except later answers to the same question and completions that count on it
// (a later answer delivered first carries the newer cursor, so the server's position can step back
// when the older one arrives, until the next cursor write or the completion). After a few failures
// in a row the record is listed by stuckRecords() and logged by its id only.
//
// Callers of submit wait for their own record's outcome; two callers of one record id share it.
// Drains run on the calling thread, never the GUI thread; the engine starts no work of its own.
// stop() (also the destructor) fails the lock's waiters and every later call that would send.
class QuizAnswerMutationReplayEngine {
public:
    using Record = QuizAnswerMutationRecord;
    using SubmitResult = QuizAttemptAnswerSubmitResult;
    using Environment = QuizAnswerReplayEngineEnvironment;
    // Journals the plan task's finalize of a completion launched from it (the time the record is
    // dated with); throws what journalling throws.
    using PlannedCompletionHandoff =
        std::function<void(const QString& setId, const QuizAttemptPlannedCompletion& planned, qint64 createdAtMs)>;

    // Without a handoff, a completion launched from a plan task goes into recovery.
    QuizAnswerMutationReplayEngine(std::shared_ptr<QuizzesRepository> base, std::shared_ptr<QuizAnswerMutationJournal> journal,
                                   PlannedCompletionHandoff plannedCompletions, Environment environment);
    ~QuizAnswerMutationReplayEngine();
    QuizAnswerMutationReplayEngine(const QuizAnswerMutationReplayEngine&) = delete;
    QuizAnswerMutationReplayEngine& operator=(const QuizAnswerMutationReplayEngine&) = delete;

    QuizAnswerMutationJournal& journal() const { return *journal_; }

    // ---- journalling and queries ----

    // Stamps each record with its known revision and appends them (ids already held are skipped).
    void enqueueRecords(const QList<Record>& records);
    // The set ids of all pending records.
    QSet<QString> pendingSetIds() const;
    // The quiz ids of the subject's pending records.
    QSet<QString> pendingQuizIds(const QString& setId) const;
    // True when a record of the quiz is pending or in recovery.
    bool hasUndeliveredRecords(const QString& setId, const QString& quizId) const;

    // ---- delivery ----

    // Journals the record unless a caller already waits for it, drains its quiz through it under
    // the drain lock and returns its result. `beforeDrain` runs once the lock is held. A failure that
    // may heal returns nothing (the record waits in the journal); a final failure or a conflict of
    // this record is thrown.
    std::optional<SubmitResult> submit(const Record& record, const std::function<void()>& beforeDrain = {});
    // Delivers the quiz's pending records in order; the caller holds the drain lock. Returns the
    // result of `throughRecordId` (and stops there); stops without touching `stopBeforeRecordId`.
    std::optional<SubmitResult> drain(const QString& setId, const QString& quizId,
                                      const std::optional<QString>& throughRecordId = std::nullopt,
                                      const std::optional<QString>& stopBeforeRecordId = std::nullopt);
    // Sends one record by its payload; `knownRevision` bases the cursor.
    std::optional<SubmitResult> replayRecord(const Record& record, std::optional<qint64> knownRevision);
    // Journals the photo-answer marker, delivers what is queued ahead of it and returns the cursor to
    // send the photo answer with. The caller holds the drain lock (a DrainLock) from before this
    // call until the photo answer has been sent, so nothing is delivered in between.
    QuizAttemptCursor enqueueImageAnswer(const Record& record, const std::optional<QuizAttemptCursor>& cursor);
    // What a reset took out of the journal, to put back when the server does not take the reset.
    struct DiscardedAnswers {
        QString setId;
        QString quizId;
        QList<Record> records;
        std::optional<qint64> revision;
        QuizAttemptAuthorityContext authority;
        std::optional<QString> sessionId;
    };
    // Under the drain lock: removes every record of the quiz and forgets its revision.
    DiscardedAnswers discardAnswersForReset(const QString& setId, const QString& quizId);
    // Under the drain lock: puts the discarded records back and the revision, unless the quiz has
    // been acknowledged again since.
    void restoreDiscardedAnswers(const DiscardedAnswers& discarded);

    // ---- acknowledgements ----

    // The quiz's acknowledged revision becomes `revision` (0 when negative) under that authority and
    // attempt session, in memory and on the quiz's journal records of that authority and session.
    void acknowledgeRevision(const QString& setId, const QString& quizId, qint64 revision,
                             const QuizAttemptAuthorityContext& authority, const std::optional<QString>& sessionId);
    // acknowledgeRevision with the revision, authority and session of the result's attempt; nothing
    // without a revision.
    void acknowledgeResult(const QString& setId, const QString& quizId, const SubmitResult& result);
    // The revision stored for the quiz when it was acknowledged under that authority and session.
    std::optional<qint64> knownRevision(const QString& setId, const QString& quizId,
                                        const QuizAttemptAuthorityContext& authority,
                                        const std::optional<QString>& sessionId) const;

    // ---- the drain lock ----

    void acquireDrain() { drainLock_.acquire(); }
    void releaseDrain() { drainLock_.release(); }
    sorvel::DrainLock& drainLock() { return drainLock_; }
    // Holds the engine's drain lock while it lives.
    class DrainLock : public sorvel::DrainLock::Holder {
    public:
        explicit DrainLock(QuizAnswerMutationReplayEngine& engine) : sorvel::DrainLock::Holder(engine.drainLock_) {}
    };

    // ---- the session ----

    void stop();
    bool isStopped() const;

    // A record that failed `failures` times in a row. `lastError` may hold server text: show it,
    // never log it.
    struct StuckRecord {
        QString recordId;
        QString setId;
        QString quizId;
        int failures = 0;
        std::optional<QString> lastError;
        bool operator==(const StuckRecord&) const = default;
    };
    // Pending records at or beyond the stuck threshold, by record id.
    QList<StuckRecord> stuckRecords() const;

    // ---- inspection ----

    int awaitingResultCount(const QString& recordId) const;
    bool hasOutcome(const QString& recordId) const;

    // ---- rules ----

    // Whether the record may stay pending after this failure.
    static bool isRetryableAnswerReplayError(const std::exception& error);
    // Whether the failure is the server refusing the attempt write (the record cannot go through).
    static bool isAnswerReplayConflict(const std::exception& error);

private:
    struct Outcome {
        bool succeeded = false;
        std::optional<SubmitResult> result;
        QString failure;
    };
    struct Acknowledged {
        qint64 revision = 0;
        QuizAttemptAuthorityContext authority;
        std::optional<QString> sessionId;
    };
    std::optional<qint64> knownRevision(const Record& record) const;
    std::optional<SubmitResult> replayCompletion(const Record& record, std::optional<qint64> knownRevision);
    void throwIfStopped() const;

    std::shared_ptr<QuizzesRepository> base_;
    std::shared_ptr<QuizAnswerMutationJournal> journal_;
    PlannedCompletionHandoff plannedCompletions_;
    Environment environment_;
    sorvel::DrainLock drainLock_{sorvel::DrainLock::Rank::answerReplay, QStringLiteral("quizAnswers")};
    StoredOutcomes<Outcome> outcomes_;

    mutable std::mutex mutex_;
    bool stopped_ = false;
    QHash<QString, Acknowledged> acknowledgedRevisions_;
    ReplayPacing pacing_;
};

// The digest's bytes in order, each as two lowercase hexadecimal digits.
QList<QString> digestHexComponents(const QByteArray& digest);

} // namespace sorvel
