#pragma once

#include "SorvelData/Journal/DrainLock.h"
#include "SorvelData/Journal/ReplayPacing.h"
#include "SorvelData/Journal/ReplayThreads.h"
#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace sorvel {

class QuizCursorMutationJournal;
struct QuizCursorMutationRecord;
class QuizzesRepository;

// A journalled cursor write or reset that keeps failing waits out its pause; meanwhile its quiz is
// held back (nothing of the quiz leaves before it). It may heal: the record stays.
class QuizAttemptWritePausedError : public Error {
public:
    explicit QuizAttemptWritePausedError(QString recordId);
    const QString& recordId() const { return recordId_; }

private:
    QString recordId_;
};

struct QuizAttemptSyncEngineEnvironment {
    // Its monotonic time paces the records that keep failing.
    std::shared_ptr<Clock> clock;
    ReplayBackoff backoff{};
};

// The one road of every attempt write of a signed-in user's quizzes. For one quiz it sends, in
// this order: the cursor writes and resets waiting in the cursor journal (oldest first), then the
// quiz's pending answers (through the answer replay engine), then a new cursor write, journalled
// before it is sent. A reset supersedes the quiz's waiting cursor writes and drops its journalled
// answers before it is sent; when the server does not take it (offline, refused), it is withdrawn
// and they come back, so what the learner keeps on screen is what the server gets.
//
// One drain lock (first come, first served) orders every send; it is always taken before the answer
// replay engine's lock and released after it. A journalled write that keeps failing waits out a
// doubling pause and holds its quiz back meanwhile; after a few failures in a row it shows in
// stuckRecords() and is logged by its id only. A write the server refuses for good (a conflict,
// 409, 410, a restart limit, or a status that never heals such as 400 or 422) is removed.
//
// Every operation blocks and runs on the caller's thread (never the GUI thread), except the
// background drains of enqueueAnswers and scheduleSetDrain, which run on engine-owned threads.
// stop() (also the destructor) ends the session: in-flight requests are cancelled, waiters and
// later calls get CancellationError, the engine's threads are joined, and the answer replay engine
// stops with it.
class QuizAttemptSyncEngine {
public:
    using Record = QuizAnswerMutationRecord;
    using SubmitResult = QuizAttemptAnswerSubmitResult;
    using Environment = QuizAttemptSyncEngineEnvironment;
    using StuckRecord = QuizAnswerMutationReplayEngine::StuckRecord;
    // Sends a photo answer with the cursor the engine gives it.
    using ImageSubmit = std::function<std::optional<SubmitResult>(const QuizAttemptCursor&)>;

    // The result of the last journalled write a drain sent.
    using DrainResult = std::variant<QuizAttemptCursorWriteOutcome, QuizAttemptResetResult>;

    QuizAttemptSyncEngine(std::shared_ptr<QuizzesRepository> base, std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay,
                          std::shared_ptr<QuizCursorMutationJournal> journal, Environment environment);
    ~QuizAttemptSyncEngine();
    QuizAttemptSyncEngine(const QuizAttemptSyncEngine&) = delete;
    QuizAttemptSyncEngine& operator=(const QuizAttemptSyncEngine&) = delete;

    QuizCursorMutationJournal& journal() const { return *journal_; }
    QuizAnswerMutationReplayEngine& answerReplay() const { return *answerReplay_; }

    // Sends what the quiz has pending, then reads its attempt (or reuses `earlier` when nothing was
    // pending) and acknowledges the read's revision when it is of the same epoch and generation.
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId, const QuizAttemptAuthorityContext& authority,
                                      const std::optional<QuizAttemptReadResult>& earlier = std::nullopt);
    // The outcome of the new write, or the canonical outcome a waiting write met (the new one is
    // then neither journalled nor sent).
    QuizAttemptCursorWriteOutcome writeCursor(const QString& setId, const QString& quizId, const QuizAttemptCursorCommand& command);
    QuizAttemptResetResult resetAttempt(const QString& setId, const QString& quizId, const QuizAttemptResetCommand& command);
    // The quiz's journalled writes, then its answers; throws what failed, and
    // QuizAttemptCanonicalAdoptionError when a waiting write met the server's own attempt.
    void drainQuiz(const QString& setId, const QString& quizId);
    // drainQuiz of each quiz of the subject that has pending answers; per-quiz failures are dropped.
    void drainSet(const QString& setId);
    // Drops the subject's journalled writes and answers from before that progress-reset generation
    // (all of them without one).
    void discardSetRecordsBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration);

    // Journals the answer and sends the quiz through it, after its journalled writes. Two calls of
    // one record id while the first runs make one submission and share its outcome. Nothing: the
    // answer waits in the journal for a later drain.
    std::optional<SubmitResult> submitAnswerOnce(const Record& record);
    // Journals the records and returns; a background drain of the first record's quiz sends them.
    void enqueueAnswers(const QList<Record>& records);
    // Sends the photo answer marked by `record` (an image dependency) through `submit` once the
    // quiz's journalled writes and earlier answers have gone. A conflict, 409 or 410 drops the
    // quiz's journalled answers.
    std::optional<SubmitResult> submitImageAnswer(const Record& record, const std::optional<QuizAttemptCursor>& cursor,
                                                  const ImageSubmit& submit);
    // A drainSet of the subject on an engine thread, unless one is waiting to start already.
    void scheduleSetDrain(const QString& setId);

    // Journalled writes at or beyond the stuck threshold, by record id.
    QList<StuckRecord> stuckRecords() const;

    void stop();
    bool isStopped() const;
    DrainLock& drainLock() { return drainLock_; }

    // The SHA-256 (lowercase hex) of the cursor's JSON with sorted keys, without its base revision,
    // command id, client session id and observed generation: the same position signs alike.
    static QString journalSignature(const QuizAttemptCursor& cursor);
    // A conflict, or HTTP 409 or 410. A restart-limit refusal is not terminal by this rule.
    static bool isTerminalFailure(const std::exception& error);

private:
    struct AnswerTask;

    // `stopRecordSent`, when given, tells whether the server answered the stop record (its removal
    // may still have failed).
    std::optional<DrainResult> drainCursorJournal(const QString& setId, const QString& quizId,
                                                  const std::optional<QString>& stopAfterRecordId,
                                                  bool* stopRecordSent = nullptr);
    DrainResult sendJournalled(const QuizCursorMutationRecord& record);
    // Whether a failed journalled write is done with (removed) rather than kept for a later drain.
    static bool finishesJournalledWrite(const std::exception& error);
    std::optional<SubmitResult> runAnswerTask(const Record& record);
    // Throws QuizAttemptCanonicalAdoptionError when the drain met the server's own attempt.
    static void throwIfCanonical(const std::optional<DrainResult>& drained);
    void throwIfStopped() const;
    void schedule(const QString& key, std::function<void()> work);

    std::shared_ptr<QuizzesRepository> base_;
    std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay_;
    std::shared_ptr<QuizCursorMutationJournal> journal_;
    Environment environment_;
    DrainLock drainLock_{DrainLock::Rank::attemptSync, QStringLiteral("quizAttempts")};
    // Cancelled by stop(); background drains and answer submissions run under it.
    std::shared_ptr<CancellationToken> session_ = CancellationToken::make();
    ReplayPacing pacing_;

    mutable std::mutex mutex_;
    bool stopped_ = false;
    QHash<QString, std::shared_ptr<AnswerTask>> answerTasks_;
    QSet<QString> scheduled_;

    // Last: joined before the rest goes.
    ReplayThreads threads_;
};

} // namespace sorvel
