/*
 * Sends every cursor write, reset and answer of a quiz attempt in one fixed order, from durable
 * journals, so that the server sees them as they were made. An operation takes the attempt drain
 * lock, empties the quiz's cursor journal through drainCursorJournal, and then lets the answer
 * replay engine deliver the answers under its own, inner lock. A canonical outcome from the cursor
 * journal stops the answers from following. The revision of a cursor write, photo answer or
 * attempt read goes back to the replay engine, and writeCursor bases its next command on it.
 * Background drains and answer submissions run under the session token that stop() cancels.
 */
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"

#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <condition_variable>

namespace sorvel {

namespace {

using CursorRecord = QuizCursorMutationRecord;

// Null both when nothing was sent and when the last write sent was a reset. The pointer refers
// into `drained`, so it is valid only as long as that object lives.
const QuizAttemptCursorWriteOutcome* cursorOutcome(const std::optional<QuizAttemptSyncEngine::DrainResult>& drained)
{
    return drained ? std::get_if<QuizAttemptCursorWriteOutcome>(&*drained) : nullptr;
}

bool isCanonical(const std::optional<QuizAttemptSyncEngine::DrainResult>& drained)
{
    const auto* outcome = cursorOutcome(drained);
    return outcome && outcome->state == QuizAttemptCursorWriteState::canonicalAdopted;
}

// Finds the interface by a cast across from the caught error, so the error must still have its
// dynamic type: catch it by reference, never by value.
bool hasRestartLimit(const std::exception& error)
{
    const auto* providing = dynamic_cast<const QuizAttemptRestartLimitProviding*>(&error);
    return providing && providing->restartLimitRemaining();
}

} // namespace

// The message names no record; a caller that needs the id reads recordId().
QuizAttemptWritePausedError::QuizAttemptWritePausedError(QString recordId)
    : Error(QCoreApplication::translate("QuizSync", "A quiz attempt change is waiting before it is sent again.")),
      recordId_(std::move(recordId))
{
}

// One answer submission shared by the callers of its record id.
struct QuizAttemptSyncEngine::AnswerTask {
    // Guards the three fields below. Waiters hold the task by shared_ptr, so it outlives its entry
    // in answerTasks_.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<SubmitResult> result;
    std::exception_ptr error;
};

// pacing_ reads the member environment_, since the parameter has been moved from by then. This
// relies on environment_ being declared before pacing_ in the class.
QuizAttemptSyncEngine::QuizAttemptSyncEngine(std::shared_ptr<QuizzesRepository> base,
                                             std::shared_ptr<QuizAnswerMutationReplayEngine> answerReplay,
                                             std::shared_ptr<QuizCursorMutationJournal> journal, Environment environment)
    : base_(std::move(base)), answerReplay_(std::move(answerReplay)), journal_(std::move(journal)),
      environment_(std::move(environment)),
      pacing_(environment_.clock, environment_.backoff, QStringLiteral("quiz.attempt.write.stuck"))
{
}

QuizAttemptSyncEngine::~QuizAttemptSyncEngine()
{
    // Joins the engine's threads while every member they use is still alive.
    stop();
}

// ---- journalled writes ----

std::optional<QuizAttemptSyncEngine::DrainResult> QuizAttemptSyncEngine::drainCursorJournal(
    const QString& setId, const QString& quizId, const std::optional<QString>& stopAfterRecordId, bool* stopRecordSent)
{
    // Holds the result of the latest write only. After a cursor write followed by a reset the
    // caller gets the reset's result, and cursorOutcome then gives null. It stays empty when the
    // journal has nothing for the quiz.
    std::optional<DrainResult> last;
    for (const CursorRecord& record : journal_->records(setId, quizId)) {
        throwIfStopped();
        // Strict order: the quiz waits with its first write.
        if (pacing_.isWaiting(record.id))
            throw QuizAttemptWritePausedError(record.id);
        // Runs before the send with no error to note. It is best effort, so trouble with this note
        // does not keep the write from going out.
        bestEffort("quiz.attempt.journal.recordAttempt", [&] { journal_->recordFailure(record.id, nullptr); });
        try {
            last = sendJournalled(record);
            // Set between the server's answer and the removal. Were it set after removeRecord, a
            // failed removal would look like an unsent reset, and resetAttempt would bring back
            // answers the server has already dropped.
            if (stopRecordSent && stopAfterRecordId && record.id == *stopAfterRecordId)
                *stopRecordSent = true;
            journal_->removeRecord(record.id);
        } catch (const std::exception& error) {
            bestEffort("quiz.attempt.journal.recordFailure", [&] { journal_->recordFailure(record.id, &error); });
            // A finished write leaves both the journal and the pacing, so it no longer holds its
            // quiz back. One that may heal stays journalled and its pause grows.
            if (finishesJournalledWrite(error)) {
                bestEffort("quiz.attempt.journal.remove", [&] { journal_->removeRecord(record.id); });
                pacing_.noteSettled(record.id);
                const auto* http = dynamic_cast<const HTTPError*>(&error);
                Log::info(QStringLiteral("quiz.attempt.write.refused"),
                             {{QStringLiteral("recordId"), record.id},
                              {QStringLiteral("status"), http && http->statusCode ? QString::number(*http->statusCode)
                                                                                  : QStringLiteral("nil")}});
            } else if (!dynamic_cast<const CancellationError*>(&error)) {
                // Cancellation is left out of the count: a session that ends says nothing about
                // whether the record can go through.
                pacing_.noteFailure(record.id, record.payload.setId(), record.payload.quizId());
            }
            // Thrown even when the record was just removed. The quiz's later records therefore
            // wait for another drain, and the caller learns of the refusal.
            throw;
        }
        pacing_.noteSettled(record.id);
        // With records A, B and C and a stop at B, A and B are sent, B's result is returned and C
        // stays journalled.
        if (stopAfterRecordId && record.id == *stopAfterRecordId)
            break;
    }
    return last;
}

// Makes the one request that fits the payload and leaves journal and pacing to drainCursorJournal.
// Only a cursor write acknowledges a revision here; a reset returns its result as it is.
QuizAttemptSyncEngine::DrainResult QuizAttemptSyncEngine::sendJournalled(const CursorRecord& record)
{
    const QString& setId = record.payload.setId();
    const QString& quizId = record.payload.quizId();
    if (const auto* reset = record.payload.as<CursorRecord::Payload::Reset>())
        return base_->resetAttempt(setId, quizId, reset->command);
    const auto& cursor = std::get<CursorRecord::Payload::Cursor>(record.payload.value);
    const QuizAttemptCursorWriteOutcome outcome = base_->writeCursor(setId, quizId, cursor.command);
    // The authority is the one the command was sent with, but the session id comes from the
    // attempt the server returned. Later knownRevision lookups must match both.
    answerReplay_->acknowledgeRevision(setId, quizId, outcome.currentRevision, cursor.command.authority,
                                       outcome.attempt.cursor.sessionId);
    return outcome;
}

// The restart limit needs its own test because isTerminalFailure answers false for it. A 409 that
// carries a restart limit is thus removed here, yet does not count as terminal for a photo answer.
bool QuizAttemptSyncEngine::finishesJournalledWrite(const std::exception& error)
{
    // A refusal that never heals would hold the quiz's answers back for good: it ends like a 409.
    return hasRestartLimit(error) || isTerminalFailure(error)
           || !QuizAnswerMutationReplayEngine::isRetryableAnswerReplayError(error);
}

// The dereference holds because isCanonical is true only when cursorOutcome is not null.
void QuizAttemptSyncEngine::throwIfCanonical(const std::optional<DrainResult>& drained)
{
    if (isCanonical(drained))
        throw QuizAttemptCanonicalAdoptionError(*cursorOutcome(drained));
}

// ---- attempt operations ----

QuizAttemptReadResult QuizAttemptSyncEngine::readAttempt(const QString& setId, const QString& quizId,
                                                         const QuizAttemptAuthorityContext& authority,
                                                         const std::optional<QuizAttemptReadResult>& earlier)
{
    throwIfStopped();
    const DrainLock::Holder lock(drainLock_);
    // Taken before the drains, which empty these journals. If anything was waiting, `earlier` may
    // predate what is about to be sent, so the attempt is read afresh.
    const bool pending = answerReplay_->hasUndeliveredRecords(setId, quizId) || !journal_->records(setId, quizId).isEmpty();
    bool drained = false;
    // Stays false when the drain throws or meets a canonical outcome, and the answers are then
    // held back. An empty journal counts as drained. Either way the read below still happens.
    bestEffort("quiz.attempt.read.drain", [&] { drained = !isCanonical(drainCursorJournal(setId, quizId, std::nullopt)); });
    if (drained) {
        const QuizAnswerMutationReplayEngine::DrainLock answers(*answerReplay_);
        bestEffort("quiz.attempt.read.answers", [&] { answerReplay_->drain(setId, quizId); });
    }
    const QuizAttemptReadResult read = (!earlier || pending) ? base_->readAttempt(setId, quizId, authority) : *earlier;
    if (const std::optional<QuizAttemptRecord>& attempt = read.attempt; attempt && attempt->revision) {
        // The read's own epoch wins, then the attempt's, then 0. With none on the read and 3 on
        // the attempt, the revision is acknowledged for an authority at epoch 3 but not for one at
        // 4.
        const qint64 epoch = read.attemptResetEpoch.value_or(attempt->attemptResetEpoch.value_or(0));
        if (epoch == authority.attemptResetEpoch
            && attempt->plannerProgressResetGeneration == authority.observedProgressResetGeneration)
            answerReplay_->acknowledgeRevision(setId, quizId, *attempt->revision, authority, attempt->cursor.sessionId);
    }
    return read;
}

QuizAttemptCursorWriteOutcome QuizAttemptSyncEngine::writeCursor(const QString& setId, const QString& quizId,
                                                                 const QuizAttemptCursorCommand& command)
{
    throwIfStopped();
    const DrainLock::Holder lock(drainLock_);
    checkCancellation();
    const std::optional<DrainResult> waiting = drainCursorJournal(setId, quizId, std::nullopt);
    // Returning here, ahead of the append, keeps the new command out of the journal, so no later
    // drain sends it.
    if (isCanonical(waiting))
        return *cursorOutcome(waiting);
    QuizAttemptCursorCommand next = command;
    if (const auto* written = cursorOutcome(waiting))
        next.baseRevision = written->currentRevision;
    {
        // The inner lock covers only the answers and is released before the new cursor write is
        // journalled and sent. The attempt lock stays held to the end.
        const QuizAnswerMutationReplayEngine::DrainLock answers(*answerReplay_);
        answerReplay_->drain(setId, quizId);
    }
    // Answers delivered just above may have moved the revision on. With a command based on 5, a
    // waiting write that reached 7 and answers that reached 9, the new write is based on 9. The
    // maximum keeps an older known revision from lowering the base.
    if (const std::optional<qint64> known = answerReplay_->knownRevision(setId, quizId, next.authority, next.cursor.sessionId))
        next.baseRevision = std::max(next.baseRevision, *known);
    // The last point at which a cancelled caller leaves nothing behind. Once appended, the record
    // can be sent by a later drain even if this call fails.
    checkCancellation();
    const CursorRecord record = journal_->appendCursorWrite(setId, quizId, journalSignature(next.cursor), next);
    const std::optional<DrainResult> sent = drainCursorJournal(setId, quizId, record.id);
    if (const auto* outcome = cursorOutcome(sent))
        return *outcome;
    throw SorvelError::unknown(QStringLiteral("Durable quiz cursor command did not produce a server outcome."));
}

QuizAttemptResetResult QuizAttemptSyncEngine::resetAttempt(const QString& setId, const QString& quizId,
                                                           const QuizAttemptResetCommand& command)
{
    throwIfStopped();
    const DrainLock::Holder lock(drainLock_);
    // A restart the server does not take leaves the attempt on screen as it was, so what the reset
    // replaced goes back and the reset is not sent later.
    const QList<CursorRecord> superseded = journal_->records(setId, quizId);
    // The append supersedes the waiting cursor writes, so the list above must be read first; it is
    // what withdrawReset puts back.
    const CursorRecord record = journal_->appendReset(setId, quizId, command);
    // Stays empty if the discard itself throws, and then there are no answers to restore.
    std::optional<QuizAnswerMutationReplayEngine::DiscardedAnswers> discarded;
    bool sent = false;
    std::optional<DrainResult> drained;
    try {
        // Called without holding the answer lock, because the discard takes that lock itself. The
        // attempt lock held here keeps this engine's other sends out until the reset is settled.
        discarded = answerReplay_->discardAnswersForReset(setId, quizId);
        drained = drainCursorJournal(setId, quizId, record.id, &sent);
    } catch (...) {
        // Covers a refusal, a pause and a lost connection alike. Once the server has answered the
        // reset nothing is put back, since the old answers belong to the attempt it replaced.
        if (!sent) {
            Log::info(QStringLiteral("quiz.attempt.reset.withdrawn"), {{QStringLiteral("recordId"), record.id}});
            bestEffort("quiz.attempt.reset.withdraw", [&] { journal_->withdrawReset(record.id, superseded); });
            // Clears the failure that the drain may have counted, so a withdrawn reset leaves no
            // pause or stuck entry behind.
            pacing_.noteSettled(record.id);
            if (discarded)
                bestEffort("quiz.attempt.reset.restoreAnswers", [&] { answerReplay_->restoreDiscardedAnswers(*discarded); });
        }
        throw;
    }
    if (const auto* reset = drained ? std::get_if<QuizAttemptResetResult>(&*drained) : nullptr)
        return *reset;
    throw SorvelError::unknown(QStringLiteral("Durable quiz reset did not produce a server outcome."));
}

void QuizAttemptSyncEngine::drainQuiz(const QString& setId, const QString& quizId)
{
    throwIfStopped();
    const DrainLock::Holder lock(drainLock_);
    // Throws before the answers are touched, so they stay journalled when the server's own attempt
    // was adopted.
    throwIfCanonical(drainCursorJournal(setId, quizId, std::nullopt));
    const QuizAnswerMutationReplayEngine::DrainLock answers(*answerReplay_);
    answerReplay_->drain(setId, quizId);
}

void QuizAttemptSyncEngine::drainSet(const QString& setId)
{
    // The ids come from the answer journal alone, so a quiz with only a waiting cursor write is
    // not visited. Each drainQuiz takes and releases the attempt lock, which lets other operations
    // in between quizzes.
    for (const QString& quizId : answerReplay_->pendingQuizIds(setId))
        bestEffort("quiz.attempt.drainSet", [&] { drainQuiz(setId, quizId); });
}

void QuizAttemptSyncEngine::discardSetRecordsBeforeReset(const QString& setId, std::optional<qint64> progressResetGeneration)
{
    // With both locks held in the usual order, no drain is walking either journal while records
    // are removed.
    const DrainLock::Holder lock(drainLock_);
    journal_->removeSetRecordsBeforeReset(setId, progressResetGeneration);
    const QuizAnswerMutationReplayEngine::DrainLock answers(*answerReplay_);
    answerReplay_->journal().removeSetRecordsBeforeReset(setId, progressResetGeneration);
}

// ---- answers ----

std::optional<QuizAttemptAnswerSubmitResult> QuizAttemptSyncEngine::submitAnswerOnce(const Record& record)
{
    std::shared_ptr<AnswerTask> task;
    bool runs = false;
    {
        // Lookup and insert share one lock, so of several callers with the same record id exactly
        // one becomes the runner. The mutex is not held during the submission.
        std::lock_guard lock(mutex_);
        task = answerTasks_.value(record.id);
        if (!task) {
            task = std::make_shared<AnswerTask>();
            answerTasks_.insert(record.id, task);
            runs = true;
        }
    }
    if (runs) {
        std::optional<SubmitResult> result;
        std::exception_ptr error;
        try {
            result = runAnswerTask(record);
        } catch (...) {
            // Catches everything, because an exception that escaped here would leave the waiters
            // blocked for good.
            error = std::current_exception();
        }
        {
            // The entry goes before the outcome is published. A caller that arrives from now on
            // starts a new submission, while those already waiting keep their own pointer to this
            // task.
            std::lock_guard lock(mutex_);
            answerTasks_.remove(record.id);
        }
        {
            std::lock_guard lock(task->mutex);
            task->finished = true;
            task->result = result;
            task->error = error;
        }
        task->done.notify_all();
    } else {
        std::unique_lock lock(task->mutex);
        // The predicate covers a runner that finished before this wait began, as well as spurious
        // wake-ups.
        task->done.wait(lock, [&] { return task->finished; });
    }
    // Read without the lock: the runner wrote these fields itself, and a waiter saw `finished`
    // under the mutex, after which they no longer change. All callers get the same exception
    // object.
    if (task->error)
        std::rethrow_exception(task->error);
    return task->result;
}

std::optional<QuizAttemptAnswerSubmitResult> QuizAttemptSyncEngine::runAnswerTask(const Record& record)
{
    // The submission belongs to the session, not to its first caller: only stop() cancels it.
    const CancellationScope scope(session_);
    throwIfStopped();
    // Journalled before waiting for the lock, so the answer is kept even if the wait is cancelled
    // or the cursor drain below throws.
    answerReplay_->enqueueRecords({record});
    const DrainLock::Holder lock(drainLock_);
    const QString setId = record.payload.setId();
    const QString quizId = record.payload.quizId();
    // The callback sends the journalled writes once submit holds the answer lock, and a throw from
    // it keeps the answers from being drained. The attempt lock is already held, which preserves
    // the lock order.
    return answerReplay_->submit(record, [&] { throwIfCanonical(drainCursorJournal(setId, quizId, std::nullopt)); });
}

void QuizAttemptSyncEngine::enqueueAnswers(const QList<Record>& records)
{
    answerReplay_->enqueueRecords(records);
    if (records.isEmpty())
        return;
    const QString setId = records.first().payload.setId();
    const QString quizId = records.first().payload.quizId();
    // The key joins both ids, so it differs from the bare set id used by scheduleSetDrain, and the
    // two kinds of drain do not suppress each other.
    schedule(setId + u':' + quizId, [this, setId, quizId] { drainQuiz(setId, quizId); });
}

std::optional<QuizAttemptAnswerSubmitResult> QuizAttemptSyncEngine::submitImageAnswer(const Record& record,
                                                                                      const std::optional<QuizAttemptCursor>& cursor,
                                                                                      const ImageSubmit& submit)
{
    throwIfStopped();
    const QString setId = record.payload.setId();
    const QString quizId = record.payload.quizId();
    const DrainLock::Holder lock(drainLock_);
    throwIfCanonical(drainCursorJournal(setId, quizId, std::nullopt));
    std::optional<SubmitResult> result;
    std::exception_ptr failure;
    bool terminal = false;
    {
        // Held from the queue ahead of the photo answer until it is sent.
        const QuizAnswerMutationReplayEngine::DrainLock answers(*answerReplay_);
        // Outside the try on purpose of order: a failure to queue the marker or to deliver what is
        // ahead of it goes straight to the caller, with no failure noted and no answers discarded.
        const QuizAttemptCursor sendWith = answerReplay_->enqueueImageAnswer(record, cursor);
        try {
            result = submit(sendWith);
            if (result)
                answerReplay_->acknowledgeResult(setId, quizId, *result);
            // Runs even when `submit` returned nothing; only an exception keeps the marker in the
            // journal.
            answerReplay_->journal().removeRecord(record.id);
        } catch (const std::exception& error) {
            bestEffort("quiz.answers.journal.recordFailure", [&] { answerReplay_->journal().recordFailure(record.id, &error); });
            // Kept rather than rethrown at once, so that the answer lock is released before the
            // discard needs it.
            failure = std::current_exception();
            terminal = isTerminalFailure(error);
        }
    }
    if (failure) {
        // The discard takes the answer lock itself, so it runs once the lock above is released.
        if (terminal)
            bestEffort("quiz.answers.discard", [&] { answerReplay_->discardAnswersForReset(setId, quizId); });
        std::rethrow_exception(failure);
    }
    return result;
}

void QuizAttemptSyncEngine::scheduleSetDrain(const QString& setId)
{
    schedule(setId, [this, setId] { drainSet(setId); });
}

// ---- pacing ----

QList<QuizAttemptSyncEngine::StuckRecord> QuizAttemptSyncEngine::stuckRecords() const
{
    QList<StuckRecord> listed;
    const QList<ReplayPacing::Stuck> stuck = pacing_.stuck();
    // Spares the journal read in the usual case of no stuck write.
    if (stuck.isEmpty())
        return listed;
    QHash<QString, std::optional<QString>> lastErrors;
    bestEffort("quiz.attempt.journal.read", [&] {
        for (const CursorRecord& record : journal_->allRecords())
            lastErrors.insert(record.id, record.lastError);
    });
    // The counts come from the pacing and the error texts from the journal. An entry with no
    // journal record is left out, so a failed journal read can shorten the list but does not throw
    // here.
    for (const ReplayPacing::Stuck& entry : stuck) {
        if (lastErrors.contains(entry.recordId))
            listed.append(StuckRecord{entry.recordId, entry.setId, entry.quizId, entry.failures, lastErrors.value(entry.recordId)});
    }
    return listed;
}

// ---- the session ----

void QuizAttemptSyncEngine::schedule(const QString& key, std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        // One waiting drain per key is enough, because it reads the journal only when it starts.
        // After stop() nothing new is taken on.
        if (stopped_ || scheduled_.contains(key))
            return;
        scheduled_.insert(key);
    }
    threads_.run([this, key, work = std::move(work)] {
        const CancellationScope scope(session_);
        {
            // Records journalled from here on are seen by this drain: a new request joins it.
            std::lock_guard lock(mutex_);
            scheduled_.remove(key);
        }
        try {
            bestEffort("quiz.attempt.background", work);
        } catch (const CancellationError&) {
            // The session ended: the thread ends with it.
        }
    });
}

// The order matters. The flag turns new work away, the cancel ends running requests, and stopping
// the locks frees the threads waiting for them; only then can close() join without hanging. It
// must also run outside mutex_, which a background thread takes before it starts its work.
void QuizAttemptSyncEngine::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    session_->cancel();
    drainLock_.stop();
    answerReplay_->stop();
    threads_.close();
}

bool QuizAttemptSyncEngine::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void QuizAttemptSyncEngine::throwIfStopped() const
{
    if (isStopped())
        throw CancellationError();
}

// ---- rules ----

QString QuizAttemptSyncEngine::journalSignature(const QuizAttemptCursor& cursor)
{
    // Works on a copy and clears what varies between commands for one position: cursors that
    // differ only in base revision, say 4 and 9, sign alike.
    QuizAttemptCursor position = cursor;
    position.baseRevision.reset();
    position.commandId.reset();
    position.clientSessionId.reset();
    position.observedProgressResetGeneration.reset();
    // QJsonObject keeps its keys sorted and the compact form has no optional whitespace, so equal
    // positions give equal bytes. The 32-byte digest becomes 64 characters.
    const QByteArray bytes = QJsonDocument(position.toJson().toObject()).toJson(QJsonDocument::Compact);
    return QStringList(digestHexComponents(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256))).join(QString());
}

bool QuizAttemptSyncEngine::isTerminalFailure(const std::exception& error)
{
    // Must come first, since an error with a restart limit may also be a conflict or carry a 409,
    // which the tests below would call terminal.
    if (hasRestartLimit(error))
        return false;
    if (const auto* providing = dynamic_cast<const QuizAttemptConflictProviding*>(&error); providing && providing->quizAttemptConflict())
        return true;
    const auto* http = dynamic_cast<const HTTPError*>(&error);
    // An HTTP error without a status compares unequal to both numbers and is therefore not
    // terminal.
    return http && (http->statusCode == 409 || http->statusCode == 410);
}

} // namespace sorvel
