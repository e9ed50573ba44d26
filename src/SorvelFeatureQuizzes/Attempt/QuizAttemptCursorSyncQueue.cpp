/*
 * Sends cursor positions to the server one write at a time and collapses what piles up meanwhile
 * into the newest. enqueue() fills the single waiting slot, a drain run posted to the event loop
 * moves it to the in-flight fields, and the reply goes through finishWrite(), which tells the
 * waiters and takes the next turn of the same run. reset() raises the generation, so replies to
 * older requests no longer change the revision or the last outcome. The wire count sits in a
 * shared object outside the generations, because whenWritesEnded() must also count writes a reset
 * has forgotten.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSyncQueue.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QPointer>
#include <QScopeGuard>

namespace sorvel {

namespace {
std::exception_ptr cancelled() { return std::make_exception_ptr(CancellationError()); }
} // namespace

QuizAttemptCursorSyncQueue::QuizAttemptCursorSyncQueue(std::shared_ptr<RandomSource> random)
    : random_(random ? std::move(random) : RandomSource::system())
{
}

QuizAttemptCursorSyncQueue::~QuizAttemptCursorSyncQueue() = default;

void QuizAttemptCursorSyncQueue::reset(std::optional<qint64> revision)
{
    ++generation_;
    revision_ = revision;
    lastOutcome_.reset();
    // The run ends by itself at its next turn; a write on the wire is left to finish and ignored.
    if (drain_)
        drain_->cancelled = true;
    const QList<Waiter> inFlight = std::exchange(inFlightWaiters_, {});
    inFlightId_.reset();
    inFlightSignature_.reset();
    QList<Waiter> dropped;
    if (pending_) {
        dropped = pending_->waiters;
        pending_.reset();
    }
    // Waiters are told only after the members are cleared: one of them may call enqueue() at once
    // and must find the new generation with nothing in flight or waiting.
    resume(inFlight, {std::nullopt, cancelled()});
    resume(dropped, {std::nullopt, cancelled()});
}

void QuizAttemptCursorSyncQueue::noteRevision(std::optional<qint64> revision)
{
    // An unchanged revision must leave lastOutcome_ alone, since that is what lets enqueue()
    // answer a repeated cursor without sending it.
    if (revision_ == revision)
        return;
    revision_ = revision;
    lastOutcome_.reset();
}

void QuizAttemptCursorSyncQueue::enqueue(const QuizAttemptCursor& cursor, const QString& signature,
                                         const QString& commandPrefix, const QString& clientSessionId,
                                         const QuizAttemptAuthorityContext& authority, const Operations& operations,
                                         Waiter waiter)
{
    // Holds only while nothing is in flight or waiting. If A was written and B is on its way,
    // queuing A again has to send it, or the server would stay at B.
    if (!inFlightId_ && !pending_ && lastOutcome_ && lastOutcome_->signature == signature &&
        lastOutcome_->attemptResetEpoch == authority.attemptResetEpoch) {
        // Already written in this epoch: the waiter hears of that write.
        if (waiter)
            waiter(lastOutcome_, nullptr);
        return;
    }
    if (inFlightSignature_ == signature) {
        if (waiter)
            inFlightWaiters_.append(std::move(waiter));
        return;
    }
    if (pending_ && pending_->signature == signature) {
        if (waiter)
            pending_->waiters.append(std::move(waiter));
        return;
    }
    // The waiting request is replaced but its waiters are kept: with A on the wire and B waiting,
    // queuing C drops B unsent, and B's waiters hear C's outcome.
    Request request;
    if (pending_)
        request.waiters = pending_->waiters;
    if (waiter)
        request.waiters.append(std::move(waiter));
    request.id = randomUuidText(*random_);
    QString prefix = text::trimmed(commandPrefix);
    if (prefix.isEmpty())
        prefix = QStringLiteral("cursor");
    request.commandId = prefix + QLatin1Char('_') + randomUuidText(*random_).toLower();
    // A missing revision, or one below 1, is sent as 0; a revision of 7 is sent as 7.
    request.baseRevision = revision_ && *revision_ >= 1 ? *revision_ : 0;
    request.generation = generation_;
    request.cursor = cursor;
    request.signature = signature;
    request.clientSessionId = clientSessionId;
    request.authority = authority;
    request.operations = operations;
    pending_ = std::move(request);
    startDrainIfNeeded();
}

void QuizAttemptCursorSyncQueue::startDrainIfNeeded()
{
    // A live run takes pending_ by itself after its write. A cancelled run whose write is still on
    // the wire also holds drain_, so a new generation's first write waits for that reply.
    if (drain_)
        return;
    auto run = std::make_shared<DrainRun>();
    drain_ = run;
    // Posted to the queue itself: a queue that is gone by then is not drained.
    postCall(this, [this, run] { drainTurn(run); });
}

void QuizAttemptCursorSyncQueue::drainTurn(const std::shared_ptr<DrainRun>& run)
{
    if (run->cancelled || !pending_) {
        drainDidFinish();
        return;
    }
    Request request = std::move(*pending_);
    pending_.reset();
    // The in-flight fields are filled before performWrite() because the reply may come at once,
    // and finishWrite() reads the waiters from them.
    inFlightId_ = request.id;
    inFlightSignature_ = request.signature;
    inFlightWaiters_ = std::exchange(request.waiters, {});
    performWrite(run, request, [this, run, request](const Result& result) { finishWrite(run, request, result); });
}

void QuizAttemptCursorSyncQueue::performWrite(const std::shared_ptr<DrainRun>& run, const Request& request,
                                              std::function<void(Result)> done)
{
    if (request.generation != generation_ || run->cancelled) {
        done({std::nullopt, cancelled()});
        return;
    }
    const QuizAttemptCursorCommand command(request.cursor, request.baseRevision >= 1 ? request.baseRevision : 0,
                                           request.commandId, request.clientSessionId, request.authority);
    // The reply can outlive the queue: the guard shows whether it is still there, while the
    // captured wire_ keeps the count right either way.
    QPointer<QuizAttemptCursorSyncQueue> guard(this);
    auto replied = std::make_shared<bool>(false);
    ++wire_->onWire;
    request.operations.write(command, [guard, wire = wire_, replied, run, request, done = std::move(done)](
                                          const std::optional<QuizAttemptCursorWriteOutcome>& written,
                                          const std::exception_ptr& error) {
        // A repeated reply is ignored; it would lower onWire twice and finish the same request
        // again.
        if (std::exchange(*replied, true))
            return;
        --wire->onWire;
        // Writes the drain starts from here are waited for too; a queue gone meanwhile starts none.
        const auto tellQuiet = qScopeGuard([wire] {
            // The list is swapped out before the calls, so a callback that registers another one
            // does not change the list being walked.
            if (wire->onWire == 0)
                for (const auto& next : std::exchange(wire->quietWaiters, {}))
                    next();
        });
        if (!guard)
            return;
        QuizAttemptCursorSyncQueue& queue = *guard;
        if (error || !written) {
            done({std::nullopt, error ? error : cancelled()});
            return;
        }
        if (request.generation != queue.generation_ || run->cancelled) {
            done({std::nullopt, cancelled()});
            return;
        }
        const QuizAttemptCursorWriteOutcome& w = *written;
        // Set before didAdopt runs, so a noteRevision() with the same number from there is a
        // no-op.
        queue.revision_ = w.currentRevision;
        if (request.operations.didAdopt)
            request.operations.didAdopt(w);
        Outcome outcome{.cursor = w.attempt.cursor,
                        .attempt = w.attempt,
                        .revision = w.currentRevision,
                        .attemptResetEpoch = w.attemptResetEpoch,
                        .state = w.state,
                        .reason = w.reason,
                        .signature = request.signature};
        // After a plain write the cursor now rests on the revision that write produced; in the
        // other states the server's own base revision stays.
        if (w.state == QuizAttemptCursorWriteState::written)
            outcome.cursor.baseRevision = w.currentRevision;
        done({std::move(outcome), nullptr});
    });
}

void QuizAttemptCursorSyncQueue::finishWrite(const std::shared_ptr<DrainRun>& run, const Request& request,
                                             const Result& result)
{
    const QList<Waiter> waiters = std::exchange(inFlightWaiters_, {});
    inFlightId_.reset();
    inFlightSignature_.reset();
    QList<Waiter> dropped;
    if (const auto& outcome = result.first) {
        // Compared once more because didAdopt may have called reset() since the reply was checked.
        if (request.generation == generation_) {
            lastOutcome_ = outcome;
            // The server kept its own attempt, so the cursor waiting behind this write is dropped
            // rather than sent over it.
            if (outcome->state == QuizAttemptCursorWriteState::canonicalAdopted) {
                if (pending_) {
                    dropped = pending_->waiters;
                    pending_.reset();
                }
            } else if (pending_ && pending_->generation == request.generation) {
                // Example: A and B are both queued at revision 4; A's outcome reports 5, so B goes
                // out based on 5 instead of 4.
                pending_->baseRevision = outcome->revision;
            }
        }
    } else if (!isError<CancellationError>(result.second) && request.operations.didFail) {
        request.operations.didFail(result.second);
    }
    resume(dropped, {std::nullopt, cancelled()});
    resume(waiters, result);
    // Comes after the waiters, so a cursor they queue is sent by this same run.
    drainTurn(run);
}

void QuizAttemptCursorSyncQueue::whenWritesEnded(std::function<void()> next)
{
    // Looks at the wire only: a cursor still waiting for its drain to start does not hold `next`
    // back.
    if (wire_->onWire == 0)
        next();
    else
        wire_->quietWaiters.append(std::move(next));
}

void QuizAttemptCursorSyncQueue::drainDidFinish()
{
    // Must be cleared first, as startDrainIfNeeded() does nothing while drain_ is set.
    drain_.reset();
    // Picks up what was queued after a reset cancelled the old run.
    if (pending_)
        startDrainIfNeeded();
}

void QuizAttemptCursorSyncQueue::resume(const QList<Waiter>& waiters, const Result& result)
{
    for (const auto& waiter : waiters)
        waiter(result.first, result.second);
}

} // namespace sorvel
