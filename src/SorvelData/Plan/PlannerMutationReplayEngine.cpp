/*
 * Sends journaled planner actions to the plan repository, one drain at a time per subject, and
 * turns each reply into a value or a stored failure. submit appends a record, takes the subject's
 * drain lock and runs drain, which handles a pending reset first and then the pending records in
 * the order the journal lists them; replaySubject does the same for no particular caller. Callers
 * waiting on a record find its result in outcomes_, and pacing_ tells whether a failed record must
 * still wait. Cancelling session_ reaches running work through WorkScope, and stop relies on that
 * before it closes the threads.
 */
#include "SorvelData/Plan/PlannerMutationReplayEngine.h"

#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/Plan/PlannerQuizWork.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <algorithm>

namespace sorvel {

namespace {

const QString protocolRetiredCode = QStringLiteral("planner_protocol_retired");
const QString completionPredatesResetCode = QStringLiteral("completion_predates_progress_reset");

// Raised when a reset payload reaches replayRecord or placeholderValue. A reset goes out through
// replayReset alone, which sends the operation id saved with it.
DurableMutationJournalError resetNeedsDurableOperation()
{
    return DurableMutationJournalError::unavailable(
        QCoreApplication::translate("Plan", "Reset requires the durable reset operation."));
}

bool isProtocolRetired(const std::exception& error)
{
    const auto* http = dynamic_cast<const HTTPError*>(&error);
    return http && http->code == protocolRetiredCode;
}

// A start the server has not started yet: the record stays pending and the subject waits.
bool isStartNotReady(const PlannerMutationReplayValue& value)
{
    const auto* start = value.as<PlannerMutationReplayValue::Start>();
    // A start without a result or a launch state does not count as waiting, so drain acknowledges
    // its record.
    if (!start || !start->result || !start->result->launchState)
        return false;
    switch (start->result->launchState->value) {
    case PlanTaskLaunchStateCase::queued:
    case PlanTaskLaunchStateCase::preparing:
    case PlanTaskLaunchStateCase::requires_artifact:
    case PlanTaskLaunchStateCase::start_failed:
        return true;
    // The remaining states, started and none among them, let drain acknowledge the record.
    default:
        return false;
    }
}

PlanTaskStartResult startWithLaunchState(PlanTaskLaunchStateCase state, std::optional<SubjectPlanTask> task = std::nullopt)
{
    PlanTaskStartResult result;
    result.task = std::move(task);
    result.launchState = PlanTaskLaunchState::of(state);
    return result;
}

std::optional<SubjectPlanSnapshot> snapshotOf(const PlannerMutationReplayValue& value)
{
    if (const auto* completion = value.as<PlannerMutationReplayValue::Completion>())
        return completion->result ? completion->result->snapshot : std::nullopt;
    if (const auto* start = value.as<PlannerMutationReplayValue::Start>())
        return start->result ? start->result->snapshot : std::nullopt;
    return std::nullopt;
}

// A task the server released for starting next: not finished, with a released admission offer.
bool isReleasedSuccessor(const SubjectPlanTask& task)
{
    // A done or skipped task is refused even if it still carries a released offer.
    if (task.status.value == PlanTaskStatusCase::done || task.status.value == PlanTaskStatusCase::skipped)
        return false;
    return task.admission && task.admission->state == QLatin1String("released") && task.admission->offer
           && !task.admission->offer->isEmpty();
}

// For these tasks replay answers "started" itself and sends no start request: the three kinds
// below, and a task of another kind whose launcher is generate_quiz.
bool opensWithoutServerStart(const SubjectPlanTask& task)
{
    switch (task.kind.value) {
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
        return true;
    default:
        return task.launcher && task.launcher->kind == QLatin1String("generate_quiz");
    }
}

} // namespace

// The engine's work on the current thread: cancelled when the session stops or when the caller's
// own task is cancelled.
class PlannerMutationReplayEngine::WorkScope {
public:
    explicit WorkScope(const std::shared_ptr<CancellationToken>& session) : token_(CancellationToken::make())
    {
        // The handlers hang on tokens that can outlive this scope, so they hold token_ weakly and
        // do nothing once it is gone.
        std::weak_ptr<CancellationToken> weak = token_;
        auto forward = [weak] {
            if (const auto token = weak.lock())
                token->cancel();
        };
        sessionRegistration_ = session->onCancel(forward);
        // Read before scope_ is opened, so this is the token of the surrounding code and not
        // token_ itself. Without one, only the session can cancel the work.
        if (const auto caller = currentCancellationToken())
            callerRegistration_ = caller->onCancel(forward);
        scope_.emplace(token_);
    }

private:
    std::shared_ptr<CancellationToken> token_;
    CancellationToken::Registration sessionRegistration_;
    CancellationToken::Registration callerRegistration_;
    // Declared last and so destroyed first: the scope closes before the registrations and the
    // token go away.
    std::optional<CancellationScope> scope_;
};

// pacing_ is built from environment_.clock and environment_.backoff, so the class has to declare
// environment_ ahead of it: members are initialised in declaration order, whatever the order
// written here.
PlannerMutationReplayEngine::PlannerMutationReplayEngine(std::shared_ptr<SubjectPlanRepository> base,
                                                         std::shared_ptr<PlannerMutationJournal> journal,
                                                         std::shared_ptr<PlannerQuizWork> quizWork,
                                                         std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore,
                                                         Environment environment)
    : base_(std::move(base)), journal_(std::move(journal)), quizWork_(std::move(quizWork)),
      snapshotStore_(std::move(snapshotStore)), environment_(std::move(environment)),
      pacing_(environment_.clock, environment_.backoff, QStringLiteral("planner.replay.record.stuck"))
{
    Q_ASSERT(environment_.clock);
}

PlannerMutationReplayEngine::~PlannerMutationReplayEngine()
{
    // Background work captures this, so it is told to end before the members are destroyed.
    stop();
}

// ---- submit and drain ----

PlannerMutationReplayValue PlannerMutationReplayEngine::submit(const Record& record)
{
    const QString& recordId = record.id;
    const QString setId = record.payload.setId();
    // Checked before the journal is touched, so a stopped engine refuses the action without
    // leaving a record behind.
    if (isStopped())
        throw CancellationError();
    // Counted before the drain lock is taken, so a drain already running for the subject sees that
    // someone waits for this record. Only a call that finds prior at 0 appends; a further submit
    // of the same id joins the wait instead of appending again.
    const int prior = outcomes_.beginAwaiting(recordId);
    WorkScope work(session_);
    if (prior == 0) {
        try {
            journal_->append(record);
        } catch (const std::exception& error) {
            // Other callers that joined on this id get the error's text through the outcome, while
            // this caller gets the original exception. The wait is ended by hand because the guard
            // below does not exist yet.
            recordOutcome({std::nullopt, replayErrorDescription(error)}, recordId);
            outcomes_.endAwaiting(recordId);
            throw;
        }
    }
    // However this ends, the caller stops waiting for the outcome before the drain passes on.
    std::optional<DrainLock> drainLock;
    const auto finish = qScopeGuard([&] {
        outcomes_.endAwaiting(recordId);
        drainLock.reset();
    });
    // Taken only once the guard is in place, so an exception thrown while waiting for the lock
    // still ends the wait for the outcome.
    drainLock.emplace(*this, setId);

    // Another drain may have replayed the record while this call waited for the lock; its outcome
    // is used and nothing is sent again.
    if (outcomes_.has(recordId))
        return takeStoredOutcome(recordId);
    if (std::optional<Value> drained = drain(setId, recordId, &record.payload))
        return std::move(*drained);
    // drain returns nothing when it stops at an earlier start that is not ready. Example: with A
    // queued on the server and B awaited, B has neither a value nor an outcome, and its caller
    // gets the placeholder while B stays pending.
    if (outcomes_.has(recordId))
        return takeStoredOutcome(recordId);
    return placeholderValue(record.payload);
}

PlannerMutationReplayValue PlannerMutationReplayEngine::takeStoredOutcome(const QString& recordId)
{
    // Precondition: outcomes_.has(recordId) is true, as submit checks first; the optional is
    // dereferenced without a test.
    const std::optional<Outcome> outcome = outcomes_.stored(recordId);
    if (outcome->success)
        return *outcome->success;
    throw PlannerMutationReplayStoredError(outcome->failure.value_or(QString()));
}

// Replays the subject's pending work in order and returns the awaited record's value, a
// placeholder for submitted when the subject has to wait, or nothing. The caller must hold the
// subject's drain lock. A record that has to wait ends the pass, so later ones do not overtake it:
// if A succeeds and B meets a network error, C is not sent. A record refused for good is removed,
// and the pass goes on unless it was the awaited one.
std::optional<PlannerMutationReplayValue> PlannerMutationReplayEngine::drain(const QString& setId,
                                                                             const std::optional<QString>& awaited,
                                                                             const Payload* submitted)
{
    std::optional<Value> result;
    // The subject waits: the caller gets what was replayed for it, else its placeholder.
    auto deferred = [&]() -> std::optional<Value> {
        // The awaited record may have succeeded before a later one had to wait; its real value
        // then wins over the placeholder.
        if (result)
            return result;
        if (submitted)
            return placeholderValue(*submitted);
        return std::nullopt;
    };

    // The reset goes first because it discards older records, which must not be sent ahead of it.
    // While it backs off, nothing else of the subject leaves either.
    if (const std::optional<Record> reset = journal_->pendingResetRecord(setId)) {
        if (pacing_.isWaiting(reset->id))
            return deferred();
        checkCancellation();
        try {
            replayReset(*reset, snapshotStore_.get());
        } catch (const CancellationError&) {
            // Cancellation says nothing about the reset itself, so it adds no back-off.
            throw;
        } catch (...) {
            pacing_.noteFailure(reset->id, reset->payload.setId(), {});
            throw;
        }
        pacing_.noteSettled(reset->id);
        // The reset may have discarded the very record the caller waits for. If that record is no
        // longer pending, the action is void and the caller is told so at once.
        if (awaited) {
            const QList<Record> pending = journal_->pendingRecords(setId);
            if (std::none_of(pending.begin(), pending.end(), [&](const Record& r) { return r.id == *awaited; }))
                return Value::resetInvalidated();
        }
    }

    // Read after the reset, so records it discarded are not in the list. Records appended during
    // the loop wait for a later drain.
    const QList<Record> pending = journal_->pendingRecords(setId);
    for (const Record& record : pending) {
        // Nothing more leaves once the session has ended.
        checkCancellation();
        if (pacing_.isWaiting(record.id))
            return deferred();
        // Noted before the request leaves, so an attempt cut short still counts. A failed journal
        // write does not hold back the request.
        bestEffort("plan.journal.recordAttempt", [&] { journal_->recordAttempt(record.id); });
        // record is a copy read before the attempt was noted, so its count is still 0 on the first
        // try. Sending is announced for that try alone, and only while a caller waits; later
        // retries stay quiet.
        const bool announceSending = awaitingResultCount(record.id) > 0 && record.attemptCount == 0;
        try {
            const Value value = replay(record, announceSending);
            // The request went through but the task has not started, for example because it is
            // queued. Waiting callers get this value, while the record stays in the journal, backs
            // off and holds up the records behind it.
            if (isStartNotReady(value)) {
                recordOutcome({value, std::nullopt}, record.id);
                pacing_.noteFailure(record.id, record.payload.setId(), {});
                if (awaited && record.id == *awaited)
                    return value;
                return std::nullopt;
            }
            // A void action has nothing to acknowledge, so its record is simply dropped. For the
            // others the journal also receives the ids, the plan and the snapshot found in the
            // reply.
            if (value.isResetInvalidated())
                journal_->remove(record.id);
            else
                journal_->acknowledge(record.id, acknowledgementFromValue(value), snapshotOf(value));
            pacing_.noteSettled(record.id);
            recordOutcome({value, std::nullopt}, record.id);
            if (awaited && record.id == *awaited)
                result = value;
        } catch (const std::exception& error) {
            // Noted again with the error this time; a journal failure here must not replace the
            // replay's own error.
            bestEffort("plan.journal.recordAttempt", [&] { journal_->recordAttempt(record.id, &error); });
            // Tested before the general sorting, which could drop the record: a 410 with this code
            // and no retryable flag counts as final there. Here the record is kept and backs off,
            // and the error ends the pass whichever record was awaited.
            if (isProtocolRetired(error)) {
                recordOutcome({std::nullopt, replayErrorDescription(error)}, record.id);
                pacing_.noteFailure(record.id, record.payload.setId(), {});
                throw;
            }
            if (isRetryableReplayError(error)) {
                // Once the session has ended, a transport error is most likely its echo, so the
                // caller sees a cancellation and the record gets no back-off.
                if (session_->isCancelled())
                    throw CancellationError();
                // Here the caller's own task was cancelled while the session lives on; the record
                // stays pending without a counted failure.
                if (!dynamic_cast<const CancellationError*>(&error))
                    pacing_.noteFailure(record.id, record.payload.setId(), {});
                return deferred();
            }
            // A final refusal would be repeated on each attempt and block the records behind it,
            // so the record leaves the journal.
            journal_->remove(record.id);
            pacing_.noteSettled(record.id);
            // The server refused the completion because a reset came later. That is the same
            // result as a void action, not a failure, and the loop goes on.
            if (isCompletionPredatingReset(error)) {
                recordOutcome({Value::resetInvalidated(), std::nullopt}, record.id);
                if (awaited && record.id == *awaited)
                    result = Value::resetInvalidated();
                continue;
            }
            recordOutcome({std::nullopt, replayErrorDescription(error)}, record.id);
            // Another record's failure is only stored for its own waiters. The awaited one is
            // thrown with its original type and ends the pass; records behind it stay pending.
            if (awaited && record.id == *awaited)
                throw;
        }
    }
    return result;
}

PlanProgressResetResult PlannerMutationReplayEngine::replayReset(const Record& record, PlannerCanonicalSnapshotStore* store)
{
    const auto* reset = record.payload.as<Payload::ResetProgress>();
    // Refused before any request, since without the saved operation id a repeated reset could not
    // be recognised as the same one.
    if (!reset)
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("Plan", "Reset requires its saved operation identity."));
    WorkScope work(session_);
    checkCancellation();
    const QString& setId = reset->setId;
    // Each attempt sends the operation id saved on the record, so a retry after a lost reply
    // carries the same identity.
    const PlanProgressResetResult reply = base_->resetProgressWithBarrier(setId, reset->clientOperationId);
    // With a store, the snapshot it hands back is what the caller gets; without one the reply's
    // own is passed on unchanged.
    const std::optional<SubjectPlanSnapshot> snapshot =
        store ? store->saveSnapshot(reply.snapshot, setId, reply.progressResetGeneration, reply.progressResetAt)
              : reply.snapshot;
    // The server took the reset: no local clean-up failure makes it a failure.
    const std::optional<qint64> generation = reply.progressResetGeneration;
    if (quizWork_)
        bestEffort("plan.reset.quizWork.discard", [&] { quizWork_->discardBeforeReset(setId, generation); });
    bestEffort("plan.journal.discard", [&] { journal_->discardRecordsBeforeReset(setId, generation); });
    // Removed last: if the work is cut short before this, the reset is still pending and goes out
    // again under the same operation id.
    bestEffort("plan.journal.remove", [&] { journal_->remove(record.id); });
    return PlanProgressResetResult{snapshot, reply.progressResetGeneration, reply.progressResetAt};
}

// ---- replay of one record ----

PlannerMutationReplayValue PlannerMutationReplayEngine::replay(const Record& record, bool announceSending)
{
    // Only these two payloads need a successor chosen and saved on the record; the rest carry all
    // they need and go straight to replayRecord.
    const auto* startNext = record.payload.as<Payload::StartNext>();
    const auto* handoff = record.payload.as<Payload::CompletionHandoff>();
    if (!startNext && !handoff)
        return replayRecord(record.payload, announceSending);

    const QString setId = record.payload.setId();
    StartNextPlanTaskInput next;
    if (startNext) {
        next = startNext->input;
    } else {
        next.startedAt = handoff->input.startedAt;
        next.clientStartedAt = handoff->input.clientStartedAt;
        next.clientSource = handoff->input.clientSource;
        // The fallback is built from the saved receipt id, so each attempt sends the same request
        // id: receipt r1 gives ios-successor:r1.
        next.clientRequestId = handoff->input.clientRequestId.value_or(QStringLiteral("ios-successor:")
                                                                       + handoff->input.completionReceiptId);
    }

    // The successor is chosen once and kept on the record, so every later attempt (after a failed
    // request or a restart) starts the same task.
    std::optional<SubjectPlanTask> successor = record.selectedSuccessor;
    if (!successor) {
        const PlanSnapshotReadResult read = base_->fetchPlanWithBarrier(setId, false);
        // No snapshot, or no released task in it, gives launch state none. isStartNotReady does
        // not treat that as waiting, so drain acknowledges the record and does not look for a
        // successor again.
        if (!read.snapshot)
            return Value::start(startWithLaunchState(PlanTaskLaunchStateCase::none));
        const auto& tasks = read.snapshot->tasks;
        // The first released task in the snapshot's order wins.
        const auto candidate = std::find_if(tasks.begin(), tasks.end(), isReleasedSuccessor);
        if (candidate == tasks.end())
            return Value::start(startWithLaunchState(PlanTaskLaunchStateCase::none));
        SubjectPlanTask chosen = *candidate;
        // The generation reported by the read itself is preferred to the one inside the snapshot.
        // It is saved with the task because the start request below sends it.
        chosen.observedProgressResetGeneration = read.progressResetGeneration ? read.progressResetGeneration
                                                                              : read.snapshot->progressResetGeneration;
        // Saved before the start request leaves; from here on the task the journal returns is
        // used.
        successor = journal_->recordSelectedSuccessor(record.id, chosen);
    }

    if (opensWithoutServerStart(*successor))
        return Value::start(startWithLaunchState(PlanTaskLaunchStateCase::started, successor));
    StartPlanTaskInput input;
    input.startedAt = next.startedAt;
    input.clientStartedAt = next.clientStartedAt;
    input.clientSource = next.clientSource;
    input.clientRequestId = next.clientRequestId;
    // This is the generation seen when the successor was chosen, also on a much later attempt, and
    // not the one current at sending time.
    input.observedProgressResetGeneration = successor->observedProgressResetGeneration;
    return Value::start(base_->startTask(setId, successor->id, input));
}

PlannerMutationReplayValue PlannerMutationReplayEngine::replayRecord(const Payload& payload, bool announceSending)
{
    const QString setId = payload.setId();
    // Both refusals guard payloads that depend on something kept on the record, which this method
    // does not receive.
    if (payload.as<Payload::ResetProgress>())
        throw resetNeedsDurableOperation();
    if (payload.as<Payload::StartNext>() || payload.as<Payload::CompletionHandoff>())
        throw DurableMutationJournalError::unavailable(
            QCoreApplication::translate("Plan", "Successor selection requires its durable record."));
    if (const auto* admit = payload.as<Payload::AdmitAssessment>()) {
        AssessmentActivityAdmissionInput input = admit->input;
        // Overrides the saved input: a replayed admission asks for the launch in any case.
        input.includeLaunch = true;
        return Value::start(base_->admitAssessmentActivity(setId, admit->activityId, input));
    }
    if (const auto* start = payload.as<Payload::StartTask>())
        return Value::start(base_->startTask(setId, start->taskId, start->input));
    if (const auto* complete = payload.as<Payload::Complete>()) {
        // Announced right before the request, so observers hear of sending before they can hear of
        // confirmed.
        if (announceSending)
            announce(setId, PlannerCompletionPhase::sending);
        CompletePlanTaskInput input = complete->input.value_or(CompletePlanTaskInput{});
        // Set whatever the saved input says, as in the other completion branches: a replay does
        // not ask for the snapshot.
        input.returnSnapshot = false;
        return acceptCompletion(base_->completeTaskWithReceipt(setId, complete->taskId, input), setId);
    }
    if (const auto* finalize = payload.as<Payload::Finalize>()) {
        // The quiz work is settled before the attempt is finalized. If this throws, no sending
        // phase is announced and the finalize request does not leave.
        if (quizWork_)
            quizWork_->settleBeforeFinalize(setId, finalize->input);
        if (announceSending)
            announce(setId, PlannerCompletionPhase::sending);
        FinalizePlanTaskAttemptInput input = finalize->input;
        input.returnSnapshot = false;
        return acceptCompletion(
            base_->finalizeTaskAttemptWithReceipt(setId, finalize->taskId, finalize->attemptId, input), setId);
    }
    if (const auto* combined = payload.as<Payload::CompleteAndStartNext>()) {
        CompletePlanTaskInput input;
        // Only the shared base fields are copied; the fields that CompletePlanTaskInput adds keep
        // their defaults. The record is then replayed as a plain completion, so no start request
        // goes out here. Passing false keeps the sending phase quiet, yet acceptCompletion still
        // announces confirmed.
        static_cast<PlanTaskCompletionFields&>(input) = combined->input;
        input.returnSnapshot = false;
        return replayRecord(Payload::complete(setId, combined->taskId, input), false);
    }
    // The last payload kind left. A new kind without a branch above would end here in
    // std::bad_variant_access.
    const auto& combined = std::get<Payload::FinalizeAndStartNext>(payload.value);
    FinalizePlanTaskAttemptInput input;
    static_cast<PlanTaskAttemptFinalizationFields&>(input) = combined.input;
    input.returnSnapshot = false;
    return replayRecord(Payload::finalize(setId, combined.taskId, combined.attemptId, input), false);
}

PlannerMutationReplayValue PlannerMutationReplayEngine::acceptCompletion(const std::optional<PlanTaskCompletionResult>& result,
                                                                         const QString& setId)
{
    // Comes before the receipt test, so an invalidated reply without a receipt is taken as void
    // and not as a missing dependency.
    if (result && result->progressResetInvalidated == true)
        return Value::resetInvalidated();
    // isRetryableReplayError counts this error as retryable, so the record stays in the journal
    // and the completion is sent again.
    if (!result || !result->completionReceipt)
        throw PlannerMutationDependencyError::missingCompletionReceipt();
    // The store turned the reply's stamp down, so the completion counts as void and no
    // confirmation is announced.
    if (!noteResultResetGeneration(result, setId))
        return Value::resetInvalidated();
    // Observers run on the replaying thread, in a drain with the subject's lock held and before
    // the journal has acknowledged the record.
    announce(setId, PlannerCompletionPhase::confirmed);
    return Value::completion(result);
}

bool PlannerMutationReplayEngine::noteResultResetGeneration(const std::optional<PlanTaskCompletionResult>& result,
                                                            const QString& setId)
{
    // Without a store there is no known generation to compare with, so the reply counts as
    // current.
    if (!snapshotStore_)
        return true;
    const PlanReplyResetStamp stamp = result ? PlanReplyResetStamp::of(*result) : PlanReplyResetStamp{};
    return snapshotStore_->noteResetGeneration(stamp.generation, stamp.resetAt, setId);
}

void PlannerMutationReplayEngine::announce(const QString& setId, PlannerCompletionPhase phase) const
{
    if (environment_.completionPhases)
        environment_.completionPhases->broadcast(setId, phase);
}

// ---- replays that serve no single caller ----

void PlannerMutationReplayEngine::replayPending(const QString& setId)
{
    // An error ends this subject's replay only, which lets replayAllPending go on to the next
    // subject.
    bestEffort("plan.replay.subject", [&] { replaySubject(setId); });
}

void PlannerMutationReplayEngine::replaySubject(const QString& setId)
{
    const DrainLock drainLock(*this, setId);
    WorkScope work(session_);
    // The reset is handled here and not left to drain because the quiz work comes in between:
    // answers from before the reset must be discarded before drainSubject sends what remains.
    // drain checks again and catches a reset that was added in the meantime or could not be
    // removed.
    if (const std::optional<Record> reset = journal_->pendingResetRecord(setId)) {
        // A reset that backs off holds back the quiz answers as well as the planner records.
        if (pacing_.isWaiting(reset->id))
            return;
        checkCancellation();
        try {
            replayReset(*reset, snapshotStore_.get());
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            pacing_.noteFailure(reset->id, reset->payload.setId(), {});
            throw;
        }
        pacing_.noteSettled(reset->id);
    }
    if (quizWork_)
        quizWork_->drainSubject(setId);
    // Nobody waits, so there is no record to report on and no placeholder; the results still reach
    // other callers through outcomes_.
    drain(setId, std::nullopt, nullptr);
}

void PlannerMutationReplayEngine::replayAllPending()
{
    // Every subject with pending work: planner records (a reset included) and quiz answers.
    QSet<QString> setIds;
    // The journal and the quiz work are read separately, so a failure of one still leaves the
    // subjects found by the other.
    bestEffort("plan.journal.read", [&] {
        for (const Record& record : journal_->records()) {
            if (record.deliveryState == PlannerMutationDeliveryState::pending)
                setIds.insert(record.payload.setId());
        }
    });
    if (quizWork_)
        bestEffort("plan.quizAnswers.pending.read", [&] { setIds.unite(quizWork_->pendingSubjects()); });
    QList<QString> ordered(setIds.begin(), setIds.end());
    // A QSet has no fixed order; sorting makes each run visit the subjects in the same sequence.
    std::sort(ordered.begin(), ordered.end());
    for (const QString& setId : ordered) {
        if (isStopped())
            return;
        replayPending(setId);
    }
}

// Keeps at most one background replay per subject: a request made while one is registered is
// dropped. The entry is added before the thread starts, since a fast worker could otherwise remove
// it before it was there and leave a stale one.
void PlannerMutationReplayEngine::scheduleBackgroundReplay(const QString& setId)
{
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || backgroundReplays_.contains(setId))
            return;
        backgroundReplays_.insert(setId);
    }
    const bool started = runOwned([this, setId] {
        // Clears the entry however the replay ends, also when a cancellation passes through.
        const auto done = qScopeGuard([&] {
            std::lock_guard lock(mutex_);
            backgroundReplays_.remove(setId);
        });
        replayPending(setId);
    });
    // The work never ran, so neither did its guard. Without this removal the subject could not be
    // scheduled again.
    if (!started) {
        std::lock_guard lock(mutex_);
        backgroundReplays_.remove(setId);
    }
}

std::optional<SubjectPlanSnapshot> PlannerMutationReplayEngine::overlayPendingMutations(
    const std::optional<SubjectPlanSnapshot>& snapshot, const QString& setId)
{
    if (!snapshot)
        return std::nullopt;
    // Runs before the overlays are read, so records pruned against this snapshot no longer paint
    // over it.
    journal_->pruneAcknowledged(setId, *snapshot);
    // The changes go into a copy; the snapshot passed in stays as it was.
    SubjectPlanSnapshot painted = *snapshot;
    for (const PlannerCompletionOverlay& overlay :
         journal_->pendingCompletionOverlays(setId, snapshot->progressResetGeneration)) {
        // Milliseconds since the epoch, read as UTC: 1500 is one and a half seconds after it,
        // whatever the local time zone.
        const QDateTime completedAt = QDateTime::fromMSecsSinceEpoch(overlay.completedAtMs, QTimeZone::utc());
        for (const QString& taskId : overlay.taskIds)
            painted.applyLocalCompletion(taskId, completedAt);
    }
    // Applied after the completions, so for a task found in both lists the skip comes last.
    for (const QList<QString>& taskIds : journal_->pendingSkipOverlays(setId, snapshot->progressResetGeneration)) {
        for (const QString& taskId : taskIds)
            painted.applyLocalSkip(taskId);
    }
    return painted;
}

// ---- the drain lock ----

void PlannerMutationReplayEngine::acquireDrain(const QString& setId)
{
    drainLock_.acquire(setId);
}

void PlannerMutationReplayEngine::releaseDrain(const QString& setId)
{
    drainLock_.release(setId);
}

// ---- outcomes ----

void PlannerMutationReplayEngine::recordOutcome(const Outcome& outcome, const QString& recordId)
{
    // Only the stored copy loses the launch payload. The caller whose own drain replayed the start
    // gets the full value, while one that reads the outcome later gets it without. Failures and
    // completions are stored unchanged.
    Outcome stored = outcome;
    if (stored.success) {
        if (const auto* start = stored.success->as<Value::Start>(); start && start->result)
            stored.success = Value::start(start->result->withoutLaunchPayload());
    }
    outcomes_.record(recordId, std::move(stored));
}

// ---- back-off of records that keep failing ----

QList<PlannerMutationReplayEngine::StuckRecord> PlannerMutationReplayEngine::stuckRecords() const
{
    // Combines two sources: pacing_ knows which records keep failing and how often, the journal
    // knows the last error text. With nothing stuck the journal is not read.
    QList<StuckRecord> stuck;
    for (const ReplayPacing::Stuck& entry : pacing_.stuck())
        stuck.append(StuckRecord{entry.recordId, entry.setId, entry.failures, std::nullopt});
    if (stuck.isEmpty())
        return stuck;
    QList<Record> records;
    // If the journal cannot be read, the list is still returned, just without error texts.
    bestEffort("plan.journal.read", [&] { records = journal_->records(); });
    for (StuckRecord& entry : stuck) {
        for (const Record& record : records) {
            if (record.id == entry.recordId)
                entry.lastError = record.lastError;
        }
    }
    return stuck;
}

// ---- the session ----

bool PlannerMutationReplayEngine::runOwned(std::function<void()> work)
{
    // The return value tells whether the work was taken on; scheduleBackgroundReplay undoes its
    // entry on false. The WorkScope is opened inside the lambda because it applies to the thread
    // that builds it.
    return threads_.run([this, work = std::move(work)] {
        WorkScope scope(session_);
        try {
            bestEffort("plan.replay.thread", work);
        } catch (const CancellationError&) {
            // The session ended: the thread ends with it.
        }
    });
}

void PlannerMutationReplayEngine::stop()
{
    {
        std::lock_guard lock(mutex_);
        // The order matters. The flag goes first, so submit and scheduleBackgroundReplay refuse
        // new work; then the drain lock is stopped and running work cancelled; the threads are
        // closed once all have been told to end. mutex_ is released before that, because a
        // finishing background replay needs it to remove its entry. The destructor calls stop
        // again after an explicit call, so each step has to bear repetition.
        stopped_ = true;
    }
    drainLock_.stop();
    session_->cancel();
    if (environment_.sessionTokens)
        environment_.sessionTokens->end();
    threads_.close();
}

bool PlannerMutationReplayEngine::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

// ---- inspection ----

bool PlannerMutationReplayEngine::isDraining(const QString& setId) const
{
    return drainLock_.isHeld(setId);
}

int PlannerMutationReplayEngine::drainWaiterCount(const QString& setId) const
{
    return drainLock_.waiterCount(setId);
}

int PlannerMutationReplayEngine::awaitingResultCount(const QString& recordId) const
{
    return outcomes_.awaitingCount(recordId);
}

bool PlannerMutationReplayEngine::hasOutcome(const QString& recordId) const
{
    return outcomes_.has(recordId);
}

int PlannerMutationReplayEngine::backgroundReplayCount() const
{
    std::lock_guard lock(mutex_);
    // Counts subjects registered for background replay, including one whose thread is just being
    // started.
    return int(backgroundReplays_.size());
}

// ---- rules ----

PlannerMutationReplayValue PlannerMutationReplayEngine::placeholderValue(const Payload& payload)
{
    // What a caller gets while its record is still pending. A deferred completion or finalization
    // yields a result that is present but has no receipt, which sets it apart from a confirmed
    // one. The other kinds, the combined ones included, yield a start in state queued; a reset has
    // no placeholder.
    if (payload.as<Payload::ResetProgress>())
        throw resetNeedsDurableOperation();
    if (payload.as<Payload::Complete>() || payload.as<Payload::Finalize>())
        return Value::completion(PlanTaskCompletionResult{});
    return Value::start(startWithLaunchState(PlanTaskLaunchStateCase::queued));
}

// Collects what the journal keeps of a reply. A completion or start without a result still gives
// an acknowledgement, only an empty one; nothing at all is returned for a void action, whose
// record drain removes instead.
std::optional<PlannerMutationAcknowledgement> PlannerMutationReplayEngine::acknowledgementFromValue(const Value& value)
{
    PlannerMutationAcknowledgement acknowledgement;
    auto fromReceipt = [&](const std::optional<PlannerCompletionReceipt>& receipt) {
        if (receipt) {
            acknowledgement.completedTaskId = receipt->completedTaskId;
            acknowledgement.completedRunId = receipt->completedRunId;
        }
    };
    if (const auto* completion = value.as<Value::Completion>()) {
        if (completion->result) {
            fromReceipt(completion->result->completionReceipt);
            acknowledgement.plan = completion->result->plan;
        }
        return acknowledgement;
    }
    if (const auto* start = value.as<Value::Start>()) {
        if (start->result) {
            fromReceipt(start->result->completionReceipt);
            acknowledgement.plan = start->result->plan;
            // The start reply is kept only if it has an attachment, and without its launch
            // payload, which therefore does not reach the journal.
            if (start->result->attachment)
                acknowledgement.assessmentAdmission = start->result->withoutLaunchPayload();
        }
        return acknowledgement;
    }
    return std::nullopt;
}

// Decides whether a failed record stays in the journal (true) or is dropped (false). For HTTP
// errors the reset code comes first, then the server's own retryable flag, then the status: a 503
// flagged false is final, a 404 flagged true is retried, and a 404 without a flag is final.
bool PlannerMutationReplayEngine::isRetryableReplayError(const std::exception& error)
{
    if (dynamic_cast<const CancellationError*>(&error) || dynamic_cast<const NetworkError*>(&error)
        || dynamic_cast<const PlannerMutationDependencyError*>(&error))
        return true;
    if (const auto* http = dynamic_cast<const HTTPError*>(&error)) {
        if (http->code == completionPredatesResetCode)
            return false;
        if (http->retryable)
            return *http->retryable;
        // Without a status there is no refusal to go by, so the record is kept.
        if (!http->statusCode)
            return true;
        const qint64 status = *http->statusCode;
        // An error that carries a success status is not a refusal either, so the record must not
        // be dropped for it.
        if (status >= 200 && status <= 299)
            return true;
        // Of the remaining statuses, 409 or 422 is final, while 429 or 502 is retried.
        return status == 401 || status == 408 || status == 425 || status == 429 || status >= 500;
    }
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error)) {
        // These two cases are final; any other SorvelError keeps the record.
        return domain->errorCase() != SorvelError::Case::notConfigured
               && domain->errorCase() != SorvelError::Case::validation;
    }
    // An error of unknown kind keeps the record, so the user's action is not lost over it.
    return true;
}

// drain asks this only after isRetryableReplayError has said no, which that method does for this
// code even when the server's flag says retryable.
bool PlannerMutationReplayEngine::isCompletionPredatingReset(const std::exception& error)
{
    const auto* http = dynamic_cast<const HTTPError*>(&error);
    return http && http->code == completionPredatesResetCode;
}

} // namespace sorvel
