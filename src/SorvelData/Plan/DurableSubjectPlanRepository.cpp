/*
 * Sends study actions (completions, skips, attempt finalizations, starts, admissions and progress
 * resets) through a journal and its replay engine, so that they count on this device before the
 * server has settled them. Each action becomes a journal record, the engine submits it, and the
 * reply passes a reset-generation check in the snapshot store before its snapshot is merged there.
 * Plan reads go from the base repository through the store and then have the pending actions laid
 * over them, so a read does not undo what the learner just did. Other calls go straight to the
 * base, and those that change settings, sections or focuses post a domain event once the base has
 * returned.
 */
#include "SorvelData/Plan/DurableSubjectPlanRepository.h"

#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelData/Plan/PlannerMutationJournal.h"
#include "SorvelData/Plan/PlannerMutationReplayEngine.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Stores/DurableMutationJournalError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Plan/SubjectPlanReadError.h"

#include <QScopeGuard>
#include <chrono>

namespace sorvel {

namespace {

using Record = PlannerMutationJournalRecord;
using Payload = PlannerMutationJournalRecord::Payload;
using Value = PlannerMutationReplayValue;

// Used only when a start comes with no input at all; an input that was given keeps its own client
// source, even an empty one.
const QString defaultClientSource = QStringLiteral("iosDurablePlanner");

} // namespace

// The base and the engine are used without a null check and must be given. The store may be null:
// replies and reads then pass through without merging or reset checks, and there is no stored plan
// to fall back on.
DurableSubjectPlanRepository::DurableSubjectPlanRepository(std::shared_ptr<SubjectPlanRepository> base,
                                                           std::shared_ptr<PlannerMutationReplayEngine> replayEngine,
                                                           std::shared_ptr<PlannerCanonicalSnapshotStore> snapshotStore,
                                                           Environment environment)
    : base_(std::move(base)), engine_(std::move(replayEngine)), store_(std::move(snapshotStore)),
      environment_(std::move(environment))
{
    // Q_ASSERT does nothing in a build without debug checks, so the caller has to supply the
    // clock: every journal record takes its creation time from it.
    Q_ASSERT(environment_.clock);
    // Filled in here because ensureClientRequestId dereferences the source without checking it.
    if (!environment_.random)
        environment_.random = RandomSource::system();
}

// ---- records ----

PlannerMutationJournalRecord DurableSubjectPlanRepository::makeJournalRecord(const Payload& payload,
                                                                             const std::optional<QString>& fallbackRequestId) const
{
    // The record's id is worked out from the operation key and not from the creation time, so
    // building a record again from the same key gives the same id. The fallback request id is
    // handed to the payload for the making of that key.
    Record record;
    record.id = Record::idForOperationKey(payload.operationKey(fallbackRequestId));
    record.createdAtMs = environment_.clock->now().toMSecsSinceEpoch();
    record.payload = payload;
    return record;
}

// Gives the caller's request id without its surrounding spaces, so " a1 " becomes "a1". An absent
// or blank id is replaced by a new random one in lower case. Callers write the result back into
// their input before they build the payload, so that the request and its journal record carry the
// same id.
QString DurableSubjectPlanRepository::ensureClientRequestId(const std::optional<QString>& clientRequestId) const
{
    if (clientRequestId) {
        const QString trimmed = clientRequestId->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("ios-planner-") + randomUuidText(*environment_.random).toLower();
}

// Decides whether a failed plan read may be answered from the stored snapshot. True means that the
// failure tells nothing lasting about the plan; false makes fetchPlanSnapshot pass the error on to
// its caller.
bool DurableSubjectPlanRepository::isTransientReadError(const std::exception& error)
{
    // A plan read error is settled by its own state alone: refreshing is transient, and any other
    // state is a real answer that must not be hidden behind an old plan.
    if (const auto* read = dynamic_cast<const SubjectPlanReadError*>(&error))
        return read->isRefreshing();
    if (dynamic_cast<const CancellationError*>(&error) || dynamic_cast<const NetworkError*>(&error))
        return true;
    if (const auto* http = dynamic_cast<const HTTPError*>(&error)) {
        // An HTTP error without a status carries no verdict from the server and counts as
        // transient. With one, 408, 425, 429 and everything from 500 up are transient, while a 404
        // or 403 is not.
        if (!http->statusCode)
            return true;
        const qint64 status = *http->statusCode;
        return status == 408 || status == 425 || status == 429 || status >= 500;
    }
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error))
        return domain->errorCase() == SorvelError::Case::network || domain->errorCase() == SorvelError::Case::unknown;
    return false;
}

// ---- completions and skips ----

std::optional<PlanTaskCompletionResult> DurableSubjectPlanRepository::runCompletion(const Payload& payload)
{
    const QString setId = payload.setId();
    // If submit throws, the method ends here: no event is posted and the store is left as it was
    // by this method.
    const Value value = engine_->submit(makeJournalRecord(payload));
    // Journalled, the action counts on this device whatever the server says yet.
    if (const std::optional<QString> taskId = payload.skipTaskId())
        postOn(environment_.events, SorvelDomainEvent::outcome(setId, *taskId, true));
    else if (const std::optional<QString> done = payload.completionTaskId())
        postOn(environment_.events, SorvelDomainEvent::outcome(setId, *done, false));
    else
        announce(SorvelDomainEvent::Area::planProgress, setId);
    std::optional<PlanTaskCompletionResult> result;
    // The kind of value decides the answer. A completion is checked against the known reset, a
    // value invalidated by a reset gives a newly read plan with the flag set, and any other value
    // gives none, although its event has already been posted.
    if (const auto* completion = value.as<Value::Completion>()) {
        result = adoptCompletionResult(completion->result, setId);
    } else if (value.isResetInvalidated()) {
        PlanTaskCompletionResult invalidated;
        invalidated.snapshot = refreshedCanonicalSnapshot(setId);
        invalidated.progressResetInvalidated = true;
        result = invalidated;
    } else {
        return std::nullopt;
    }
    if (result)
        handOff(result->snapshot, setId);
    return result;
}

// Without a store, or without a reply, there is nothing to check against and the reply is returned
// unchanged.
std::optional<PlanTaskCompletionResult>
DurableSubjectPlanRepository::adoptCompletionResult(const std::optional<PlanTaskCompletionResult>& reply, const QString& setId)
{
    if (!reply || !store_)
        return reply;
    const PlanReplyResetStamp stamp = PlanReplyResetStamp::of(*reply);
    // This check has to come before the merge below, or the snapshot of a refused reply would
    // reach the store. On refusal the caller gets the stored plan and the flag, and nothing else
    // of the reply, its receipt included.
    if (!store_->noteResetGeneration(stamp.generation, stamp.resetAt, setId)) {
        PlanTaskCompletionResult invalidated;
        invalidated.snapshot = store_->loadSnapshot(setId);
        invalidated.progressResetInvalidated = true;
        return invalidated;
    }
    PlanTaskCompletionResult adopted = *reply;
    // The caller gets the store's merged plan in place of the one in the reply, so what it shows
    // agrees with what later reads start from.
    if (adopted.snapshot)
        adopted.snapshot = store_->mergeSnapshots(*adopted.snapshot, setId);
    return adopted;
}

void DurableSubjectPlanRepository::announce(SorvelDomainEvent::Areas areas, const QString& setId) const
{
    postOn(environment_.events, SorvelDomainEvent::of(areas, setId));
}

// The merged result is dropped on purpose, as only the store's copy matters here. Does nothing
// without a snapshot or without a store.
void DurableSubjectPlanRepository::handOff(const std::optional<SubjectPlanSnapshot>& snapshot, const QString& setId)
{
    if (snapshot && store_)
        store_->mergeSnapshots(*snapshot, setId);
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::refreshedCanonicalSnapshot(const QString& setId)
{
    // The outer optional says whether the read went through, the inner one whether there is a
    // plan. A read that succeeds and finds no plan is thus a final answer, and the stored snapshot
    // is consulted only when the block below did not reach its last line.
    std::optional<std::optional<SubjectPlanSnapshot>> fresh;
    bestEffort("plan.canonical.refresh", [&] {
        const PlanSnapshotReadResult read = base_->fetchPlanWithBarrier(setId, true);
        const std::optional<SubjectPlanSnapshot> snapshot = store_ ? store_->adoptSnapshot(read, setId) : read.snapshot;
        fresh = engine_->overlayPendingMutations(snapshot, setId);
    });
    if (fresh)
        return *fresh;
    if (!store_)
        return std::nullopt;
    const std::optional<SubjectPlanSnapshot> stored = store_->loadSnapshot(setId);
    if (!stored)
        return std::nullopt;
    // An overlay that fails on the stored plan gives none, not the bare plan, which would lack the
    // learner's pending actions.
    try {
        return engine_->overlayPendingMutations(stored, setId);
    } catch (...) {
        return std::nullopt;
    }
}

// Gives only the snapshot, so none can mean either no result or a result without a plan. A caller
// that must tell these apart, or know that a reset invalidated the action, needs
// completeTaskWithReceipt.
std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::completeTask(const QString& setId, const QString& taskId,
                                                                              const std::optional<CompletePlanTaskInput>& input)
{
    const auto result = completeTaskWithReceipt(setId, taskId, input);
    return result ? result->snapshot : std::nullopt;
}

std::optional<PlanTaskCompletionResult>
DurableSubjectPlanRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                      const std::optional<CompletePlanTaskInput>& input)
{
    return runCompletion(Payload::complete(setId, taskId, input));
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::finalizeAttempt(const QString& setId, const QString& taskId,
                                                                                 const QString& attemptId,
                                                                                 const FinalizePlanTaskAttemptInput& input)
{
    const auto result = finalizeTaskAttemptWithReceipt(setId, taskId, attemptId, input);
    return result ? result->snapshot : std::nullopt;
}

std::optional<PlanTaskCompletionResult>
DurableSubjectPlanRepository::finalizeTaskAttemptWithReceipt(const QString& setId, const QString& taskId,
                                                             const QString& attemptId,
                                                             const FinalizePlanTaskAttemptInput& input)
{
    return runCompletion(Payload::finalize(setId, taskId, attemptId, input));
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId)
{
    // Without an observed generation, the request does not say which progress reset the learner's
    // screen had already seen.
    return skipTask(setId, taskId, std::nullopt);
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId,
                                                                          std::optional<qint64> observedProgressResetGeneration)
{
    // A skip travels as a completion with the status "skipped", so it shares the journal, the
    // reset check and the event posting with real completions; runCompletion tells the two apart
    // through the payload's skipTaskId.
    CompletePlanTaskInput input;
    input.status = QStringLiteral("skipped");
    input.observedProgressResetGeneration = observedProgressResetGeneration;
    input.returnSnapshot = false;
    const auto result = runCompletion(Payload::complete(setId, taskId, input));
    return result ? result->snapshot : std::nullopt;
}

// ---- starts and admissions ----

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::runStart(const Record& record, bool finalHandOff)
{
    // Unlike a completion, a start posts no domain event. The final hand-off is asked for by the
    // two task starts and left out for assessment admissions, whose snapshot is merged only while
    // the reply is adopted.
    const QString setId = record.payload.setId();
    std::optional<PlanTaskStartResult> result = startResultFromValue(engine_->submit(record), setId);
    if (finalHandOff && result)
        handOff(result->snapshot, setId);
    return result;
}

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::startResultFromValue(const Value& value, const QString& setId)
{
    if (const auto* start = value.as<Value::Start>())
        return adoptStartResult(start->result, setId);
    // The start came to nothing because of a reset, so the caller gets the current plan and a
    // launch state of not_requested, and has no run to open.
    if (value.isResetInvalidated()) {
        PlanTaskStartResult invalidated;
        invalidated.snapshot = refreshedCanonicalSnapshot(setId);
        invalidated.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::not_requested);
        invalidated.progressResetInvalidated = true;
        return invalidated;
    }
    return std::nullopt;
}

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::adoptStartResult(const std::optional<PlanTaskStartResult>& reply,
                                                                                  const QString& setId)
{
    if (!reply || !store_)
        return reply;
    const PlanReplyResetStamp stamp = PlanReplyResetStamp::of(*reply);
    if (!store_->noteResetGeneration(stamp.generation, stamp.resetAt, setId)) {
        // Begins as a copy of the refused reply, then clears what belongs to the plan before the
        // reset: tasks, run, spec hash and receipts. A field not cleared here reaches the caller
        // as the server sent it, so a new plan-bound field of PlanTaskStartResult has to be added
        // to this list.
        PlanTaskStartResult invalidated = *reply;
        invalidated.snapshot = store_->loadSnapshot(setId);
        invalidated.plan.reset();
        invalidated.task.reset();
        invalidated.nextTask.reset();
        invalidated.run.reset();
        invalidated.completionSpecHash.reset();
        invalidated.completionReceipt.reset();
        invalidated.handoffReceipt.reset();
        invalidated.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::not_requested);
        invalidated.progressResetInvalidated = true;
        return invalidated;
    }
    PlanTaskStartResult adopted = *reply;
    if (adopted.snapshot)
        adopted.snapshot = store_->mergeSnapshots(*adopted.snapshot, setId);
    return adopted;
}

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::startTask(const QString& setId, const QString& taskId,
                                                                           const std::optional<StartPlanTaskInput>& input)
{
    StartPlanTaskInput start = input.value_or(StartPlanTaskInput{.clientSource = defaultClientSource});
    // The id must be settled before the payload is built, because the payload copies the input.
    // The same id is also passed as the fallback for the operation key.
    start.clientRequestId = ensureClientRequestId(start.clientRequestId);
    return runStart(makeJournalRecord(Payload::startTask(setId, taskId, start), start.clientRequestId), true);
}

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::startNextTask(const QString& setId,
                                                                               const std::optional<StartNextPlanTaskInput>& input)
{
    StartNextPlanTaskInput start = input.value_or(StartNextPlanTaskInput{.clientSource = defaultClientSource});
    start.clientRequestId = ensureClientRequestId(start.clientRequestId);
    return runStart(makeJournalRecord(Payload::startNext(setId, start), start.clientRequestId), true);
}

std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::admitAssessmentActivity(
    const QString& setId, const QString& activityId, const AssessmentActivityAdmissionInput& input)
{
    // No request id is made up here: the admission's own operationId serves as the fallback for
    // the record's key.
    return runStart(makeJournalRecord(Payload::admitAssessment(setId, activityId, input), input.operationId), false);
}

// Finds the journalled admission for an activity and submits that same record again, so the
// resumed start keeps its original id and input. None when no record matches.
std::optional<PlanTaskStartResult> DurableSubjectPlanRepository::resumeAssessmentActivity(const QString& setId,
                                                                                          const QString& activityId,
                                                                                          const std::optional<QString>& quizId)
{
    PlannerMutationJournal& journal = engine_->journal();
    // A journal that did not load cannot show that there is nothing to resume, so this throws;
    // answering none would read as "never admitted".
    if (journal.loadFailure())
        throw DurableMutationJournalError::unavailable(*journal.loadFailure());
    const PlanTaskIdentityKeys asked = PlanTaskIdentity::parse(activityId);
    const QList<Record> records = journal.records();
    // Walks from the end of the list, so when several admissions match, the last one listed is
    // resumed. Without a quiz id, an admission of any quiz in this set is considered.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        const auto* admit = it->payload.as<Payload::AdmitAssessment>();
        if (!admit || admit->setId != setId || (quizId && *quizId != admit->input.quizId))
            continue;
        // Once an acknowledgement names a task, that task alone decides the match. Before that,
        // the ids are compared by their parsed identity keys, where one shared key is enough. An
        // id that parses to no keys matches nothing on this second path.
        const auto& admission = it->acknowledgement ? it->acknowledgement->assessmentAdmission : std::nullopt;
        const bool matches = admission && admission->task
                                 ? admission->task->matchesTaskId(activityId)
                                 : !PlanTaskIdentity::isDisjoint(asked, PlanTaskIdentity::parse(admit->activityId))
                                       && !asked.isEmpty();
        if (matches)
            return runStart(*it, false);
    }
    return std::nullopt;
}

// ---- progress reset ----

PlanProgressResetResult DurableSubjectPlanRepository::runJournalledReset(const QString& setId)
{
    // The reset is entered in the journal before the set's drain lock is taken, and the replay
    // runs with the lock held.
    const Record record = engine_->journal().beginReset(setId);
    const PlannerMutationReplayEngine::DrainLock drainLock(*engine_, setId);
    // A scope guard, so the event is posted whether the replay returns or throws. It is declared
    // after the lock and so runs first, which means that listeners are told while the lock is
    // still held.
    const auto announced = qScopeGuard([&] { announce(SorvelDomainEvent::Area::planProgress, setId); });
    return engine_->replayReset(record, store_.get());
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::resetProgress(const QString& setId)
{
    return runJournalledReset(setId).snapshot;
}

PlanProgressResetResult DurableSubjectPlanRepository::resetProgressWithBarrier(const QString& setId)
{
    return runJournalledReset(setId);
}

// The second argument is ignored. Every form of reset takes the same journalled path, which begins
// its own record.
PlanProgressResetResult DurableSubjectPlanRepository::resetProgressWithBarrier(const QString& setId, const QString&)
{
    return runJournalledReset(setId);
}

// ---- reads ----

PlanSnapshotReadResult DurableSubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    // Only schedules the replay; the read below does not wait for it, which is why pending actions
    // still have to be laid over the result.
    engine_->scheduleBackgroundReplay(setId);
    const PlanSnapshotReadResult read = base_->fetchPlanWithBarrier(setId, projectionOnly);
    const std::optional<SubjectPlanSnapshot> adopted = store_ ? store_->adoptSnapshot(read, setId) : read.snapshot;
    // Acknowledged records are dropped only when everything agrees that there is no plan: the read
    // has none, the store kept none and no availability explains its absence. If an availability
    // is told, the records stay.
    if (!read.snapshot && !adopted && !read.availability)
        engine_->journal().removeAcknowledged(setId);
    PlanSnapshotReadResult result;
    result.snapshot = engine_->overlayPendingMutations(adopted, setId);
    // The barrier fields tell what this read said, even when the snapshot returned beside them
    // came from the store.
    result.progressResetGeneration = read.progressResetGeneration;
    result.progressResetAt = read.progressResetAt;
    result.nextPollAfterMilliseconds = read.nextPollAfterMilliseconds;
    // A missing generation counts as 0. With a read at 2 and an adopted plan at 3, the
    // availability stays empty; at 3 and 3 it is passed on, as it is when no plan was adopted.
    const qint64 readGeneration = read.progressResetGeneration.value_or(0);
    const qint64 adoptedGeneration = adopted ? adopted->progressResetGeneration.value_or(0) : 0;
    // An availability claimed by a read from before a reset this device knows of is dropped.
    if (readGeneration >= adoptedGeneration)
        result.availability = read.availability;
    return result;
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::fetchPlanSnapshot(const QString& setId, bool projectionOnly)
{
    // The same read, with the stored plan as a fallback for transient failures. The bare throw
    // passes on the original error with its type, both when it is not transient and when nothing
    // is stored for the set.
    try {
        return fetchPlanWithBarrier(setId, projectionOnly).snapshot;
    } catch (const std::exception& error) {
        if (!store_ || !isTransientReadError(error))
            throw;
        const std::optional<SubjectPlanSnapshot> stored = store_->loadSnapshot(setId);
        if (!stored)
            throw;
        return engine_->overlayPendingMutations(stored, setId);
    }
}

Channel<SubjectPlanSnapshot> DurableSubjectPlanRepository::watchPlan(const QString& setId)
{
    Channel<SubjectPlanSnapshot> source = base_->watchPlan(setId);
    Channel<SubjectPlanSnapshot> out;
    // The task captures the engine, the store and the channels but not this repository, so the
    // watch does not depend on the repository outliving it.
    std::weak_ptr<PlannerMutationReplayEngine> weakEngine = engine_;
    auto store = store_;
    // Runs on an engine thread, which holds the engine weakly so it never ends the engine itself,
    // and feeds `out` without keeping it alive: the watch ends when its consumer closes or drops
    // the channel, or when the engine stops.
    const bool started = engine_->runOwned([source, out = out.sender(), weakEngine, store, setId] {
        if (const auto engine = weakEngine.lock())
            engine->scheduleBackgroundReplay(setId);
        // The watch ends however the loop ends, a stopped engine included.
        const auto closeBoth = qScopeGuard([&] {
            source.close();
            out.close();
        });
        bestEffort("plan.watch.overlay", [&] {
            while (out.isAlive()) {
                // The wait is bounded so that a silent source cannot hold the loop: after at most
                // about 250 ms without an element it checks again whether the consumer is still
                // there.
                std::optional<SubjectPlanSnapshot> element = source.next(std::chrono::milliseconds(250));
                if (!element) {
                    // An empty result means either that the wait ran out or that the source has
                    // ended. The pending check lets elements queued before the close be delivered
                    // before the watch stops.
                    if (source.isClosed() && source.pending() == 0)
                        break;
                    continue;
                }
                const std::optional<SubjectPlanSnapshot> candidate =
                    store ? store->mergeSnapshots(*element, setId) : element;
                if (!candidate)
                    continue;
                // Locked again for each element and released at the end of the pass, so the strong
                // reference is not held while waiting for the next one.
                const auto engine = weakEngine.lock();
                if (!engine)
                    break;
                if (std::optional<SubjectPlanSnapshot> painted = engine->overlayPendingMutations(candidate, setId))
                    out.send(std::move(*painted));
            }
        });
    });
    // The task never ran, so its scope guard will not close anything. Closing both here gives the
    // consumer a channel that has ended instead of one that stays silent.
    if (!started) {
        source.close();
        out.close();
    }
    return out;
}

PlanActivityResult DurableSubjectPlanRepository::recordPlanActivity(const QString& setId, const PlanActivityRequest& activity)
{
    // Goes to the base without a journal record, so a failure reaches the caller and leaves
    // nothing to replay. The snapshot is merged before the event is posted, so a listener that
    // reads the store finds it there.
    PlanActivityResult reply = base_->recordPlanActivity(setId, activity);
    handOff(reply.snapshot, setId);
    announce(SorvelDomainEvent::Area::sections | SorvelDomainEvent::Area::planProgress, setId);
    return reply;
}

std::optional<CoverageActivityResult> DurableSubjectPlanRepository::reportCoverageActivity(const QString& setId,
                                                                                           const CoverageActivityRequest& request)
{
    // The request is given this device's current time before it leaves. No snapshot is merged and
    // no event is posted for it.
    return base_->reportCoverageActivity(setId, request.withOccurredAt(environment_.clock->now()));
}

void DurableSubjectPlanRepository::replayPendingStudyWork()
{
    engine_->replayAllPending();
}

// ---- passed through ----

QList<DoneTodayItem> DurableSubjectPlanRepository::fetchDoneToday(const QString& setId)
{
    return base_->fetchDoneToday(setId);
}

bool DurableSubjectPlanRepository::planReadIsCurrent(const QString& setId)
{
    return base_->planReadIsCurrent(setId);
}

Channel<std::monostate> DurableSubjectPlanRepository::planBeacons(const QString& setId)
{
    return base_->planBeacons(setId);
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::recomputePlan(const QString& setId)
{
    // The event follows the base call, so a recompute that throws announces nothing. The snapshot
    // is returned as the base gave it, neither merged into the store nor overlaid with pending
    // actions.
    const auto snapshot = base_->recomputePlan(setId);
    announce(SorvelDomainEvent::Area::planSettings, setId);
    return snapshot;
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::recompute(const QString& setId, bool force,
                                                                           bool preserveTodayTasks)
{
    const auto snapshot = base_->recompute(setId, force, preserveTodayTasks);
    announce(SorvelDomainEvent::Area::planSettings, setId);
    return snapshot;
}

LearningPlanSettingsSnapshot DurableSubjectPlanRepository::fetchLearningPlanSettings(const QString& setId)
{
    return base_->fetchLearningPlanSettings(setId);
}

LearningPlanSettingsSnapshot DurableSubjectPlanRepository::updateLearningPlanSettings(const QString& setId,
                                                                                      qint64 expectedPlannerInputRevision,
                                                                                      const LearningPlanConfigUpdate& config)
{
    // The expected revision is passed on and not compared here; when the base throws, the error
    // goes to the caller and no event is posted.
    const LearningPlanSettingsSnapshot settings = base_->updateLearningPlanSettings(setId, expectedPlannerInputRevision, config);
    announce(SorvelDomainEvent::Area::planSettings, setId);
    return settings;
}

LearningPlanSettingsSnapshot DurableSubjectPlanRepository::updateTargetNewCardsPerDay(const QString& setId,
                                                                                      qint64 expectedPlannerInputRevision,
                                                                                      qint64 targetNewCardsPerDay)
{
    const LearningPlanSettingsSnapshot settings =
        base_->updateTargetNewCardsPerDay(setId, expectedPlannerInputRevision, targetNewCardsPerDay);
    announce(SorvelDomainEvent::Area::planSettings, setId);
    return settings;
}

void DurableSubjectPlanRepository::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                              const std::optional<QString>& reviewStartDate,
                                                              const QString& timeZone)
{
    base_->updateLearningPlanSchedule(setId, examDate, reviewStartDate, timeZone);
    announce(SorvelDomainEvent::Area::planSettings, setId);
}

void DurableSubjectPlanRepository::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                                           const QString& timeZone)
{
    base_->anchorLearningPlanBasis(setId, basis, timeZone);
    announce(SorvelDomainEvent::Area::planSettings, setId);
}

std::optional<SubjectPlanSnapshot> DurableSubjectPlanRepository::requestMoreTasks(const QString& setId)
{
    // The event is posted whenever the base returns, even if it gave no snapshot.
    const auto snapshot = base_->requestMoreTasks(setId);
    announce(SorvelDomainEvent::Area::planSettings, setId);
    return snapshot;
}

PlanTaskArtifactResponse DurableSubjectPlanRepository::fetchQuizArtifact(const QString& setId, const QString& taskId)
{
    // Quiz and narration artifacts are fetched and prepared without the journal, the store or an
    // event, so their errors and results reach the caller just as the base gives them.
    return base_->fetchQuizArtifact(setId, taskId);
}

PlanTaskQuizArtifactPreparationResult DurableSubjectPlanRepository::prepareQuizArtifact(const QString& setId,
                                                                                        const QString& taskId,
                                                                                        const QString& reason,
                                                                                        std::optional<bool> force)
{
    return base_->prepareQuizArtifact(setId, taskId, reason, force);
}

PlanTaskQuizArtifactPreparationResult
DurableSubjectPlanRepository::preparePlanTaskQuizArtifact(const QString& setId, const QString& taskId,
                                                          const PreparePlanTaskQuizArtifactInput& input)
{
    return base_->preparePlanTaskQuizArtifact(setId, taskId, input);
}

PlanTaskArtifactResponse DurableSubjectPlanRepository::fetchNarrationArtifact(const QString& setId, const QString& taskId)
{
    return base_->fetchNarrationArtifact(setId, taskId);
}

PlanTaskArtifactResponse DurableSubjectPlanRepository::prepareNarrationArtifact(const QString& setId, const QString& taskId,
                                                                                const QString& reason,
                                                                                std::optional<bool> force)
{
    return base_->prepareNarrationArtifact(setId, taskId, reason, force);
}

PlanTaskArtifactResponse DurableSubjectPlanRepository::getNarrationArtifactForPage(const QString& setId,
                                                                                   const QString& fileHash,
                                                                                   qint64 pageIndex)
{
    return base_->getNarrationArtifactForPage(setId, fileHash, pageIndex);
}

QList<SectionScheduleSource> DurableSubjectPlanRepository::fetchSectionSchedules(const QString& setId)
{
    return base_->fetchSectionSchedules(setId);
}

QList<SectionScheduleSource> DurableSubjectPlanRepository::saveSectionSchedule(const QString& setId,
                                                                               const QList<SectionSchedulePatch>& sections)
{
    // Announces the sections area only, whereas recordPlanActivity also announces plan progress.
    const QList<SectionScheduleSource> saved = base_->saveSectionSchedule(setId, sections);
    announce(SorvelDomainEvent::Area::sections, setId);
    return saved;
}

CoverageUnitsResponse DurableSubjectPlanRepository::fetchCoverageUnits(const QString& setId)
{
    return base_->fetchCoverageUnits(setId);
}

StudyFocuses DurableSubjectPlanRepository::fetchStudyFocuses(const QString& setId)
{
    return base_->fetchStudyFocuses(setId);
}

StudyFocuses DurableSubjectPlanRepository::saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write)
{
    const StudyFocuses saved = base_->saveStudyFocuses(setId, write);
    announce(SorvelDomainEvent::Area::focuses, setId);
    return saved;
}

} // namespace sorvel
