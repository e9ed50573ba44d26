/*
 * Replays journalled quiz records against the server, quiz by quiz, and writes what became of each
 * back to the journal. A submit journals its record, takes the drain lock and drains the quiz up
 * to that record; drain hands each due record to replayRecord, which sends an answer or passes a
 * completion through its gate. A success settles the record as delivered and may teach a newer
 * revision, on which the next send is based. A retryable failure leaves the record pending and
 * ends the pass, while a conflict or final failure moves it to recovery. drain takes no lock
 * itself, so its callers must hold the drain lock; mutex_ guards just the known revisions and the
 * stop flag.
 */
#include "SorvelData/QuizSync/QuizAnswerMutationReplayEngine.h"

#include "SorvelData/Journal/JournalSupport.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Repositories/QuizzesRepository.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>

namespace sorvel {

namespace {

using Payload = QuizAnswerMutationRecord::Payload;

// The key of acknowledgedRevisions_. There is one entry per quiz, so a newer acknowledgement
// replaces the earlier one even when its authority or session differs.
QString quizKey(const QString& setId, const QString& quizId)
{
    return setId + u':' + quizId;
}

// The attempt session a record was made in: its answer cursor's, or its completion command's.
std::optional<QString> sessionOf(const QuizAnswerMutationRecord& record)
{
    if (const auto* answer = record.payload.as<Payload::Answer>())
        return answer->cursor ? answer->cursor->sessionId : std::nullopt;
    if (const auto* longAnswer = record.payload.as<Payload::LongAnswer>())
        return longAnswer->cursor ? longAnswer->cursor->sessionId : std::nullopt;
    if (const auto* completion = record.payload.as<Payload::Completion>())
        return completion->command.cursor.sessionId;
    // An image dependency carries no cursor and so no session. In knownRevision such a record
    // matches an entry that was acknowledged without a session.
    return std::nullopt;
}

// The cursor an answer is sent with: based on the known revision when there is one.
QuizAttemptCursor basedCursor(std::optional<QuizAttemptCursor> given, std::optional<qint64> knownRevision,
                              const QString& commandId)
{
    QuizAttemptCursor cursor = given.value_or(QuizAttemptCursor{});
    // The known revision wins over the cursor's own, even when it is lower. With 7 known and a
    // cursor based on 4 the answer goes with 7; with none known it goes with 4; with neither, or
    // with a negative number, it goes with 0.
    cursor.baseRevision = std::max<qint64>(0, knownRevision ? *knownRevision : cursor.baseRevision.value_or(0));
    // The command id comes from the record instead of being made here, so each replay of a record
    // carries the same one.
    cursor.commandId = commandId;
    // The generation travels in the authority that is passed beside the cursor, so the cursor does
    // not repeat it.
    cursor.observedProgressResetGeneration = std::nullopt;
    return cursor;
}

// Comparing sets makes order and repeats irrelevant: the values B, A, A equal A, B.
QSet<QString> valueSet(const QuizAttemptUserAnswer& answer)
{
    const QList<QString> values = answer.answerValues();
    return QSet<QString>(values.begin(), values.end());
}

} // namespace

// pacing_ is built from the environment_ member, since the parameter has been moved from by then.
// Members are initialised in declaration order, so environment_ has to stay declared before
// pacing_.
QuizAnswerMutationReplayEngine::QuizAnswerMutationReplayEngine(std::shared_ptr<QuizzesRepository> base,
                                                               std::shared_ptr<QuizAnswerMutationJournal> journal,
                                                               PlannedCompletionHandoff plannedCompletions,
                                                               Environment environment)
    : base_(std::move(base)), journal_(std::move(journal)), plannedCompletions_(std::move(plannedCompletions)),
      environment_(std::move(environment)),
      pacing_(environment_.clock, environment_.backoff, QStringLiteral("quiz.answers.replay.record.stuck"))
{
    Q_ASSERT(environment_.clock);
}

QuizAnswerMutationReplayEngine::~QuizAnswerMutationReplayEngine()
{
    stop();
}

// ---- journalling and queries ----

void QuizAnswerMutationReplayEngine::enqueueRecords(const QList<Record>& records)
{
    // This journals and does not send; delivery waits for a drain. The revision known here
    // replaces whatever the record brought, and clears it when none is known for its quiz,
    // authority and session.
    QList<Record> stamped = records;
    for (Record& record : stamped)
        record.acknowledgedRevision = knownRevision(record);
    journal_->appendRecords(stamped);
}

QSet<QString> QuizAnswerMutationReplayEngine::pendingSetIds() const
{
    QSet<QString> setIds;
    for (const Record& record : journal_->pendingRecords())
        setIds.insert(record.payload.setId());
    return setIds;
}

QSet<QString> QuizAnswerMutationReplayEngine::pendingQuizIds(const QString& setId) const
{
    QSet<QString> quizIds;
    for (const Record& record : journal_->pendingRecords(setId))
        quizIds.insert(record.payload.quizId());
    return quizIds;
}

bool QuizAnswerMutationReplayEngine::hasUndeliveredRecords(const QString& setId, const QString& quizId) const
{
    // Looks at all of the quiz's records and not just the pending ones, so a record that was moved
    // to recovery counts as undelivered too.
    const QList<Record> records = journal_->records(setId, quizId);
    return std::any_of(records.begin(), records.end(),
                       [](const Record& record) { return record.deliveryState != Record::DeliveryState::delivered; });
}

// ---- delivery ----

std::optional<QuizAttemptAnswerSubmitResult> QuizAnswerMutationReplayEngine::submit(const Record& record,
                                                                                     const std::function<void()>& beforeDrain)
{
    throwIfStopped();
    const QString& recordId = record.id;
    Record stamped = record;
    stamped.acknowledgedRevision = knownRevision(record);
    // Checked and registered at once: two submits of one id journal it once and share its outcome.
    const int prior = outcomes_.beginAwaiting(recordId);
    // Zero earlier waiters means this call is the first for the id and has to journal the record.
    // A second submit that arrives meanwhile skips the append and goes on to wait for the drain
    // lock.
    if (prior == 0) {
        try {
            journal_->appendRecords({stamped});
        } catch (const std::exception& error) {
            // Another submit of the same id may already be waiting and relies on this append. The
            // stored failure is what it finds once it holds the lock.
            outcomes_.record(recordId, {false, std::nullopt, journal::describe(error)});
            outcomes_.endAwaiting(recordId);
            throw;
        }
    }
    try {
        // Waiting for the lock can throw. The record is journalled by then and stays so for a
        // later drain; what has to be undone is the registration as a waiter.
        acquireDrain();
    } catch (...) {
        outcomes_.endAwaiting(recordId);
        throw;
    }
    // However this ends, the caller stops waiting for the outcome before the lock passes on.
    const auto finish = qScopeGuard([&] {
        outcomes_.endAwaiting(recordId);
        releaseDrain();
    });

    // While this call waited for the lock, another drain of the quiz may have settled the record.
    // Its outcome is then used as it stands, with neither beforeDrain nor a second send.
    if (const std::optional<Outcome> settled = outcomes_.stored(recordId)) {
        // The failure was kept as text, so the original exception type is gone and a stored error
        // carries the description instead.
        if (!settled->succeeded)
            throw QuizAnswerReplayStoredError(settled->failure);
        return settled->result;
    }
    std::optional<SubmitResult> drained;
    try {
        // Runs under the drain lock and inside the try, so an exception from it is sorted by the
        // same rules as one from the drain.
        if (beforeDrain)
            beforeDrain();
        // Earlier pending records of the quiz go out first, so an error caught below may belong to
        // one of them and not to this record.
        drained = drain(record.payload.setId(), record.payload.quizId(), recordId);
    } catch (const std::exception& error) {
        // The conflict test is needed beside the retry test because a 409 passes both, and a
        // conflict has to reach the caller.
        if (isAnswerReplayConflict(error) || !isRetryableAnswerReplayError(error))
            throw;
        // A cancellation caused by stop() is passed on. Any other one is treated like being
        // offline, and the caller gets nothing back.
        if (dynamic_cast<const CancellationError*>(&error) && isStopped())
            throw;
        // Nothing here means accepted but not yet delivered: the record is in the journal and a
        // later drain takes it up.
        return std::nullopt;
    }
    if (const std::optional<Outcome> settled = outcomes_.stored(recordId))
        return settled->succeeded ? settled->result : std::nullopt;
    return drained;
}

std::optional<QuizAttemptAnswerSubmitResult> QuizAnswerMutationReplayEngine::drain(
    const QString& setId, const QString& quizId, const std::optional<QString>& throughRecordId,
    const std::optional<QString>& stopBeforeRecordId)
{
    // This list is a snapshot. Records journalled while the drain runs are left for the next one.
    const QList<Record> pending = journal_->pendingRecords(setId, quizId);
    // What waits out a pause holds back later answers to its question and completions counting on it.
    QSet<QString> heldIds;
    QSet<QString> heldQuestions;
    // Say the first answer to q1 is paused. A second answer to q1 is held, an answer to q2 still
    // goes, and a completion is held if it lists the paused record's id as a dependency or q1
    // among its answered questions.
    auto isHeldBack = [&](const Record& record) {
        if (const std::optional<QString> questionId = record.payload.questionId())
            return heldQuestions.contains(*questionId);
        const auto* completion = record.payload.as<Payload::Completion>();
        if (record.answerDependencies) {
            for (const QString& id : *record.answerDependencies) {
                if (heldIds.contains(id))
                    return true;
            }
        }
        if (completion && completion->command.cursor.answeredQuestionIds) {
            for (const QString& questionId : *completion->command.cursor.answeredQuestionIds) {
                if (heldQuestions.contains(questionId))
                    return true;
            }
        }
        return false;
    };

    for (const Record& record : pending) {
        if (stopBeforeRecordId && record.id == *stopBeforeRecordId)
            return std::nullopt;
        // Nothing more leaves once the session has ended.
        throwIfStopped();
        checkCancellation();
        if (pacing_.isWaiting(record.id) || isHeldBack(record)) {
            // A held record is entered in both sets itself, so the hold passes on to whatever
            // depends on it in turn.
            heldIds.insert(record.id);
            if (const std::optional<QString> questionId = record.payload.questionId())
                heldQuestions.insert(*questionId);
            // The caller's record is waiting, so nothing after it needs to be tried. submit
            // reports this as not yet delivered.
            if (throughRecordId && record.id == *throughRecordId)
                return std::nullopt;
            continue;
        }
        // The attempt is counted with its end, in the one write that settles the record.
        try {
            // The known revision is looked up anew for each record, because the one before may
            // have raised it: if the first answer comes back with revision 5, the second is sent
            // with base revision 5.
            const std::optional<SubmitResult> result = replayRecord(record, knownRevision(record));
            std::optional<QuizAnswerMutationJournal::Acknowledgement> acknowledgement;
            // A completion returns no result and so skips this; replayCompletion notes its
            // revision itself.
            if (result && result->attempt && result->attempt->revision) {
                const qint64 revision = std::max<qint64>(0, *result->attempt->revision);
                const std::optional<QString> sessionId = sessionOf(record);
                {
                    std::lock_guard lock(mutex_);
                    acknowledgedRevisions_.insert(quizKey(setId, quizId), Acknowledged{revision, record.authority, sessionId});
                }
                acknowledgement = QuizAnswerMutationJournal::Acknowledgement{setId, quizId, record.authority, sessionId, revision};
            }
            // Settling the record and acknowledging the revision go to the journal in one call. It
            // sits inside the try, so a write that throws is sorted like a failed send, and no
            // success is recorded for waiters.
            journal_->settle(record.id, {.deliveryState = Record::DeliveryState::delivered, .acknowledgement = acknowledgement});
            pacing_.noteSettled(record.id);
            outcomes_.record(record.id, {true, result, QString()});
            if (throughRecordId && record.id == *throughRecordId)
                return result;
        } catch (const std::exception& error) {
            // Tested before the retry rule because a 409 satisfies both. As a conflict it goes to
            // recovery instead of being sent again.
            const bool conflict = isAnswerReplayConflict(error);
            if (!conflict && isRetryableAnswerReplayError(error)) {
                // Noting the error is best effort, so that a journal that cannot be written does
                // not replace the error being rethrown below.
                bestEffort("quiz.answers.journal.recordFailure", [&] { journal_->settle(record.id, {.error = &error}); });
                // A cancellation says nothing about the record itself, so it does not lengthen its
                // back-off.
                if (!dynamic_cast<const CancellationError*>(&error))
                    pacing_.noteFailure(record.id, record.payload.setId(), record.payload.quizId());
                // Ends the pass: the quiz's later records stay pending and are not tried after
                // this failure.
                throw;
            }
            // A failure to write the recovery is what the caller hears, instead of the record's.
            journal_->settle(record.id, {.deliveryState = Record::DeliveryState::recovery, .error = &error});
            pacing_.noteSettled(record.id);
            outcomes_.record(record.id, {false, std::nullopt, journal::describe(error)});
            // A final failure of some other record, such as a 422 on an earlier answer, does not
            // stop the drain; that record is in recovery and the loop goes on. A conflict stops it
            // whichever record it hit, leaving the rest pending.
            if (conflict || (throughRecordId && record.id == *throughRecordId))
                throw;
        }
    }
    return std::nullopt;
}

std::optional<QuizAttemptAnswerSubmitResult> QuizAnswerMutationReplayEngine::replayRecord(const Record& record,
                                                                                          std::optional<qint64> knownRevision)
{
    const QuizAnswerTelemetry telemetry = record.telemetry.value_or(QuizAnswerTelemetry::empty);
    if (const auto* answer = record.payload.as<Payload::Answer>()) {
        return base_->submitAnswer(answer->setId, answer->quizId, answer->questionId, answer->userAnswer, record.authority,
                                   telemetry, basedCursor(answer->cursor, knownRevision, record.commandId));
    }
    if (const auto* longAnswer = record.payload.as<Payload::LongAnswer>()) {
        return base_->submitLongAnswer(longAnswer->setId, longAnswer->quizId, longAnswer->questionId,
                                       longAnswer->question, longAnswer->userAnswer, longAnswer->scoreCount,
                                       longAnswer->modelAnswer, longAnswer->rubric, record.authority, telemetry,
                                       basedCursor(longAnswer->cursor, knownRevision, record.commandId));
    }
    // This marker is not sent. The error counts as retryable, so the marker stays pending and the
    // pass ends here; while its pause lasts, later passes hold back its question and go on with
    // others.
    if (const auto* image = record.payload.as<Payload::ImageDependency>())
        throw QuizAnswerMutationDrainError({image->questionId});
    return replayCompletion(record, knownRevision);
}

std::optional<QuizAttemptAnswerSubmitResult> QuizAnswerMutationReplayEngine::replayCompletion(const Record& record,
                                                                                              std::optional<qint64> knownRevision)
{
    const auto& completion = std::get<Payload::Completion>(record.payload.value);
    const QString& setId = completion.setId;
    const QString& quizId = completion.quizId;

    // The gate: the server holds every answer the completion counts on, graded, as it was given.
    const QuizAttemptReadResult read = base_->readAttempt(setId, quizId, record.authority);
    // Read from the journal now and not from drain's snapshot, since the same drain may have
    // delivered the dependencies a moment ago.
    QSet<QString> deliveredIds;
    for (const Record& stored : journal_->records(setId, quizId)) {
        if (stored.deliveryState == Record::DeliveryState::delivered)
            deliveredIds.insert(stored.id);
    }
    const bool checksAnswers = record.expectedAnswers && !record.expectedAnswers->isEmpty();
    QSet<QString> accepted;
    for (const QuizAttemptAnswerRecord& answer : read.answers) {
        // An answer that is still ungraded, or whose grading carries an error, does not open the
        // gate.
        if (answer.status != QuizAttemptAnswerStatus::graded || answer.error)
            continue;
        if (checksAnswers) {
            const auto expected = record.expectedAnswers->constFind(answer.questionId);
            // A question without an expected answer needs only to be graded. If A and B are
            // expected, B and A on the server pass, while A alone leaves the question missing.
            if (expected != record.expectedAnswers->constEnd() && valueSet(answer.userAnswer) != valueSet(*expected))
                continue;
        }
        accepted.insert(answer.questionId);
    }
    QSet<QString> missing;
    for (const QString& questionId : completion.command.cursor.answeredQuestionIds.value_or(QList<QString>{})) {
        if (!accepted.contains(questionId))
            missing.insert(questionId);
    }
    // This error is retryable, so the completion stays pending and reads the attempt again on a
    // later replay.
    if (!missing.isEmpty())
        throw QuizAnswerMutationDrainError(missing);
    const QList<QString> dependencies = record.answerDependencies.value_or(QList<QString>{});
    // A dependency counts only once it is marked delivered. One that went to recovery, or is no
    // longer in the journal, keeps the completion waiting.
    if (std::any_of(dependencies.begin(), dependencies.end(), [&](const QString& id) { return !deliveredIds.contains(id); }))
        throw QuizAnswerMutationDrainError(QSet<QString>(dependencies.begin(), dependencies.end()));

    // A planned completion is handed over once the gate is passed, and no cursor is written for it
    // here. Returning normally makes drain settle the record as delivered.
    if (completion.plannedCompletion) {
        // notConfigured is not retryable, so without a handoff the record goes to recovery instead
        // of being repeated.
        if (!plannedCompletions_)
            throw SorvelError::notConfigured(QCoreApplication::translate("QuizSync", "Planner completion journal"));
        plannedCompletions_(setId, *completion.plannedCompletion, environment_.clock->now().toMSecsSinceEpoch());
        return std::nullopt;
    }

    // The base revision comes from the best source at hand: the command's own, then the known one,
    // then that of the attempt just read. With 3, 5 and 6 the write goes with 6; if the server's
    // attempt is of another session, 5 stands.
    QuizAttemptCursorCommand command = completion.command;
    if (knownRevision)
        command.baseRevision = *knownRevision;
    if (const std::optional<QuizAttemptRecord>& attempt = read.attempt) {
        const qint64 serverEpoch = read.attemptResetEpoch.value_or(attempt->attemptResetEpoch.value_or(0));
        // Session, reset epoch and progress generation must all match. Otherwise the server holds
        // a different attempt, whose revision or completed state says nothing about this command.
        if (attempt->cursor.sessionId == command.cursor.sessionId && serverEpoch == record.authority.attemptResetEpoch
            && attempt->plannerProgressResetGeneration == record.authority.observedProgressResetGeneration) {
            // The attempt has already ended on the server, for instance when an earlier write
            // arrived but the record was not settled. It counts as delivered without a second
            // write.
            if (attempt->cursor.value == QLatin1String("completed"))
                return std::nullopt;
            if (attempt->revision)
                command.baseRevision = *attempt->revision;
        }
    }
    const QuizAttemptCursorWriteOutcome outcome = base_->writeCursor(setId, quizId, command);
    // Returning normally would settle the record as delivered, so an outcome in which the server
    // kept its own state has to leave as an exception.
    if (outcome.state == QuizAttemptCursorWriteState::canonicalAdopted)
        throw QuizAttemptCanonicalAdoptionError(outcome);
    // drain gets no result from a completion and cannot learn the revision from it, so it is noted
    // here.
    acknowledgeRevision(setId, quizId, outcome.currentRevision, command.authority, command.cursor.sessionId);
    return std::nullopt;
}

// Journals the image answer, sends what stands before it and returns the cursor to send it with.
// The record itself is left pending. The caller must hold the drain lock throughout, since drain
// does not take it.
QuizAttemptCursor QuizAnswerMutationReplayEngine::enqueueImageAnswer(const Record& record,
                                                                     const std::optional<QuizAttemptCursor>& cursor)
{
    const QString setId = record.payload.setId();
    const QString quizId = record.payload.quizId();
    Q_ASSERT(drainLock_.isHeld());
    Record stored = record;
    journal_->appendRecords({record});
    // The journalled copy is read back for its command id, which is the one a later replay would
    // send. If the record is not among the pending ones, the given record is used.
    for (const Record& pending : journal_->pendingRecords(setId, quizId)) {
        if (pending.id == record.id) {
            stored = pending;
            break;
        }
    }
    drain(setId, quizId, std::nullopt, record.id);
    const std::optional<QString> sessionId = cursor ? cursor->sessionId : std::nullopt;
    // Built after the drain, so that the base revision includes what the earlier answers have just
    // brought back.
    return basedCursor(cursor, knownRevision(setId, quizId, record.authority, sessionId), stored.commandId);
}

QuizAnswerMutationReplayEngine::DiscardedAnswers QuizAnswerMutationReplayEngine::discardAnswersForReset(const QString& setId,
                                                                                                       const QString& quizId)
{
    // Held to the end, so no drain can send or settle a record between the copy, the removal and
    // the clearing of the revision.
    const DrainLock lock(*this);
    // The records are copied before removeQuiz drops them; restoreDiscardedAnswers needs them if
    // the reset does not go through.
    DiscardedAnswers discarded{setId, quizId, journal_->records(setId, quizId), std::nullopt, {}, std::nullopt};
    journal_->removeQuiz(setId, quizId);
    {
        std::lock_guard guard(mutex_);
        if (const auto found = acknowledgedRevisions_.constFind(quizKey(setId, quizId)); found != acknowledgedRevisions_.constEnd()) {
            discarded.revision = found->revision;
            discarded.authority = found->authority;
            discarded.sessionId = found->sessionId;
        }
        acknowledgedRevisions_.remove(quizKey(setId, quizId));
    }
    // The pauses are not part of what is returned, so restoring the answers does not bring them
    // back.
    pacing_.forgetQuiz(setId, quizId);
    return discarded;
}

void QuizAnswerMutationReplayEngine::restoreDiscardedAnswers(const DiscardedAnswers& discarded)
{
    const DrainLock lock(*this);
    journal_->restoreRecords(discarded.records);
    if (!discarded.revision)
        return;
    std::lock_guard guard(mutex_);
    // A revision acknowledged since the discard is newer than the saved one and stays in place.
    if (!acknowledgedRevisions_.contains(quizKey(discarded.setId, discarded.quizId)))
        acknowledgedRevisions_.insert(quizKey(discarded.setId, discarded.quizId),
                                      Acknowledged{*discarded.revision, discarded.authority, discarded.sessionId});
}

// ---- acknowledgements ----

void QuizAnswerMutationReplayEngine::acknowledgeRevision(const QString& setId, const QString& quizId, qint64 revision,
                                                         const QuizAttemptAuthorityContext& authority,
                                                         const std::optional<QString>& sessionId)
{
    const qint64 acknowledged = std::max<qint64>(0, revision);
    {
        // mutex_ is released before the journal is written, so readers of the known revision do
        // not wait on that write.
        std::lock_guard lock(mutex_);
        acknowledgedRevisions_.insert(quizKey(setId, quizId), Acknowledged{acknowledged, authority, sessionId});
    }
    journal_->acknowledgeAnswers(setId, quizId, authority, sessionId, acknowledged);
}

void QuizAnswerMutationReplayEngine::acknowledgeResult(const QString& setId, const QString& quizId, const SubmitResult& result)
{
    if (!result.attempt || !result.attempt->revision)
        return;
    const QuizAttemptRecord& attempt = *result.attempt;
    // A missing reset epoch counts as 0, as it does in the completion gate, so both compare equal.
    const QuizAttemptAuthorityContext authority(attempt.attemptResetEpoch.value_or(0),
                                                attempt.plannerProgressResetGeneration);
    acknowledgeRevision(setId, quizId, *attempt.revision, authority, attempt.cursor.sessionId);
}

std::optional<qint64> QuizAnswerMutationReplayEngine::knownRevision(const QString& setId, const QString& quizId,
                                                                    const QuizAttemptAuthorityContext& authority,
                                                                    const std::optional<QString>& sessionId) const
{
    std::lock_guard lock(mutex_);
    const auto found = acknowledgedRevisions_.constFind(quizKey(setId, quizId));
    // A revision is of use only within the attempt it came from. After a reset from epoch 1 to 2,
    // an entry kept under epoch 1 is not returned, and the caller falls back on its cursor's own
    // base.
    if (found == acknowledgedRevisions_.constEnd() || found->authority != authority || found->sessionId != sessionId)
        return std::nullopt;
    return found->revision;
}

std::optional<qint64> QuizAnswerMutationReplayEngine::knownRevision(const Record& record) const
{
    return knownRevision(record.payload.setId(), record.payload.quizId(), record.authority, sessionOf(record));
}

// ---- the session ----

void QuizAnswerMutationReplayEngine::stop()
{
    {
        // The flag is set before the drain lock is stopped, so whoever finds the lock stopped also
        // finds isStopped() true. A drain under way sees it before its next record.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    drainLock_.stop();
}

bool QuizAnswerMutationReplayEngine::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

void QuizAnswerMutationReplayEngine::throwIfStopped() const
{
    // drain calls this outside its per-record try, so a stop found there marks no record as
    // failed.
    if (isStopped())
        throw CancellationError();
}

// ---- outcomes ----

int QuizAnswerMutationReplayEngine::awaitingResultCount(const QString& recordId) const
{
    return outcomes_.awaitingCount(recordId);
}

bool QuizAnswerMutationReplayEngine::hasOutcome(const QString& recordId) const
{
    return outcomes_.has(recordId);
}

// ---- back-off of records that keep failing ----

QList<QuizAnswerMutationReplayEngine::StuckRecord> QuizAnswerMutationReplayEngine::stuckRecords() const
{
    QHash<QString, StuckRecord> stuck;
    for (const ReplayPacing::Stuck& entry : pacing_.stuck())
        stuck.insert(entry.recordId, StuckRecord{entry.recordId, entry.setId, entry.quizId, entry.failures, std::nullopt});
    QList<StuckRecord> listed;
    if (stuck.isEmpty())
        return listed;
    QList<Record> pending;
    // If the journal cannot be read, the list comes back empty instead of the query failing.
    bestEffort("quiz.answers.journal.read", [&] { pending = journal_->pendingRecords(); });
    for (const Record& record : pending) {
        // Pacing knows the failure counts and the journal the last error. An entry whose record is
        // no longer pending is left out.
        const auto found = stuck.constFind(record.id);
        if (found == stuck.constEnd())
            continue;
        StuckRecord entry = *found;
        entry.lastError = record.lastError;
        listed.append(entry);
    }
    std::sort(listed.begin(), listed.end(), [](const StuckRecord& a, const StuckRecord& b) { return a.recordId < b.recordId; });
    return listed;
}

// ---- rules ----

bool QuizAnswerMutationReplayEngine::isRetryableAnswerReplayError(const std::exception& error)
{
    if (dynamic_cast<const CancellationError*>(&error) || dynamic_cast<const NetworkError*>(&error)
        || dynamic_cast<const QuizAnswerMutationDrainError*>(&error))
        return true;
    if (const auto* http = dynamic_cast<const HTTPError*>(&error)) {
        // Without a status there is no verdict from the server on the record, so it is tried
        // again.
        if (!http->statusCode)
            return true;
        const qint64 status = *http->statusCode;
        if (status >= 200 && status <= 299)
            return true;
        // So 429 and 503 are tried again, while 400, 404 and 422 are final. 409 is listed although
        // it is also a conflict; drain and submit test for the conflict first.
        return status == 401 || status == 408 || status == 409 || status == 425 || status == 429 || status >= 500;
    }
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error)) {
        return domain->errorCase() != SorvelError::Case::notConfigured
               && domain->errorCase() != SorvelError::Case::validation;
    }
    // An unknown exception counts as retryable, so a record is not given up for a reason these
    // rules do not recognise.
    return true;
}

bool QuizAnswerMutationReplayEngine::isAnswerReplayConflict(const std::exception& error)
{
    if (const auto* providing = dynamic_cast<const QuizAttemptConflictProviding*>(&error); providing && providing->quizAttemptConflict())
        return true;
    const auto* http = dynamic_cast<const HTTPError*>(&error);
    // An absent status compares unequal to both numbers, so an HTTP error without one is no
    // conflict.
    return http && (http->statusCode == 409 || http->statusCode == 410);
}

QList<QString> digestHexComponents(const QByteArray& digest)
{
    QList<QString> components;
    components.reserve(digest.size());
    // Each byte gives two lowercase digits: 0x0a becomes "0a" and 0xff "ff". Where char is signed,
    // 0xff would widen to "ffffffff" without the cast to unsigned char.
    for (const char byte : digest)
        components.append(QString::asprintf("%02x", unsigned(static_cast<unsigned char>(byte))));
    return components;
}

} // namespace sorvel
