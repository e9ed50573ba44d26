/*
 * Decides when a watched plan must be read again and keeps bursts of beacons from causing a burst
 * of reads. A beacon goes to the watch's pacing, whose watermark compares it with what has been
 * read; the resulting decision goes to the pacer, which arms one timer and starts the read when it
 * fires. Before a first read the pacing asks the shared ledger whether another read of the same
 * subject can serve instead. Each started read must be answered by `readDidFinish`, or the pacer
 * starts no further one. Callbacks that may come back into these classes run after the mutex is
 * released.
 */
#include "SorvelData/Plan/PlanReadPacing.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/BestEffort.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <map>
#include <thread>

namespace sorvel {

// ---- watermark ----

PlanBeaconDecision PlanBeaconWatermark::noteNotification(const PlannerStateBeacon& beacon)
{
    // The previous value is kept for the last comparison, because the mark is raised at once.
    // Marks only rise, so a late beacon can't lower them: after notification 8, a beacon with 6
    // leaves the mark at 8.
    const std::optional<qint64> old = seenNotification;
    seenNotification = old ? std::max(*old, beacon.notification) : beacon.notification;
    seenResetGeneration = std::max({seenResetGeneration, beacon.resetGeneration, beacon.plan ? beacon.plan->resetGeneration : 0});
    if (beacon.plan && (!seenPlan || *seenPlan < *beacon.plan))
        seenPlan = beacon.plan;
    // Checked after the marks are raised, so that even the first beacon counts when `noteRead`
    // compares later.
    if (!old)
        return PlanBeaconDecision::initial;
    // Lag is tested before the notification number, so a repeated beacon still answers `behind`
    // while the reads trail. With generation 3 seen and 2 read, notification 8 arriving twice is
    // `behind` both times.
    if (readResetGeneration < seenResetGeneration)
        return PlanBeaconDecision::behind;
    if (seenPlan && (!readPlan || *readPlan < *seenPlan))
        return PlanBeaconDecision::behind;
    return *old < beacon.notification ? PlanBeaconDecision::newer : PlanBeaconDecision::covered;
}

PlanBeaconDecision PlanBeaconWatermark::noteRead(qint64 resetGeneration, const std::optional<PlanTuple>& plan)
{
    // Read marks only rise here too, so an older read that ends late can't undo a newer one. With
    // no plan seen in a beacon, the reset generation alone decides.
    readResetGeneration = std::max(readResetGeneration, resetGeneration);
    if (plan && (!readPlan || *readPlan < *plan))
        readPlan = plan;
    if (readResetGeneration < seenResetGeneration)
        return PlanBeaconDecision::behind;
    if (!seenPlan)
        return PlanBeaconDecision::covered;
    return !readPlan || *readPlan < *seenPlan ? PlanBeaconDecision::behind : PlanBeaconDecision::covered;
}

void PlanBeaconWatermark::markSeenAsRead()
{
    // Makes the read marks equal to the seen ones. A repeat of the last beacon is then `covered`,
    // while one with a higher plan or generation is `behind` again.
    readResetGeneration = seenResetGeneration;
    readPlan = seenPlan;
}

// ---- the system clock's timers ----

namespace {

// One thread runs every pacer timer of the process, in deadline order on the system clock's uptime.
// Blocks run without the queue's lock, so a block may schedule or cancel timers.
class PacingTimerQueue {
public:
    static PacingTimerQueue& shared()
    {
        // Lives until the process ends: timers may be cancelled from static destructors.
        static PacingTimerQueue* const queue = new PacingTimerQueue(sorvel::Clock::system());
        return *queue;
    }

    // Returns a function that removes the block if it is still queued. It neither stops nor waits
    // for a block that has already been taken out, so callers need their own check for late
    // blocks.
    PlanBeaconReadPacer::Clock::Cancel schedule(double seconds, std::function<void()> block)
    {
        const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(std::max(seconds, 0.0)));
        Key key;
        {
            std::lock_guard lock(mutex_);
            // The thread starts with the first timer. Testing under the lock keeps two callers
            // from both starting one.
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
            // The counter makes every key unique, so timers with the same deadline don't replace
            // each other and run in the order they were scheduled.
            key = Key{clock_->uptime() + delay, ++nextId_};
            blocks_.emplace(key, std::move(block));
        }
        // The new timer may be due before the one the thread is waiting for, so the thread must
        // look again.
        changed_.notify_one();
        return [this, key] {
            std::lock_guard lock(mutex_);
            blocks_.erase(key);
        };
    }

private:
    using Key = std::pair<std::chrono::nanoseconds, quint64>;

    explicit PacingTimerQueue(std::shared_ptr<sorvel::Clock> clock) : clock_(std::move(clock)) {}
    // With no destructor the single instance can't be destroyed, which keeps `this` valid in the
    // thread and in every cancel function.
    ~PacingTimerQueue() = delete;

    [[noreturn]] void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (blocks_.empty()) {
                changed_.wait(lock);
                // Every wait returns to the top of the loop, because the first entry may have been
                // cancelled or overtaken meanwhile. With a deadline of 10 s and an uptime of 9.7 s
                // the wait is 0.3 s, then the check repeats.
                continue;
            }
            const auto first = blocks_.begin();
            if (const auto left = first->first.first - clock_->uptime(); left > std::chrono::nanoseconds::zero()) {
                changed_.wait_for(lock, left);
                continue;
            }
            // Taken out before unlocking: a cancel or a new timer may change the map while the
            // block runs.
            std::function<void()> block = std::move(first->second);
            blocks_.erase(first);
            lock.unlock();
            // An exception leaving the thread's function would end the process. Blocks run one
            // after another here, so a slow one delays every later timer.
            try {
                bestEffort("plan.readPacing.timer", block);
            } catch (const CancellationError&) {
                // A block's own cancellation ends only that block.
            }
            lock.lock();
        }
    }

    const std::shared_ptr<sorvel::Clock> clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Key, std::function<void()>> blocks_;
    quint64 nextId_ = 0;
    std::thread thread_;
};

double uptimeSeconds(const Clock& clock)
{
    return std::chrono::duration<double>(clock.uptime()).count();
}

} // namespace

PlanBeaconReadPacer::Clock PlanBeaconReadPacer::Clock::system()
{
    // Both functions use the same uptime, so times from `now` and timer deadlines agree. A bare
    // `Clock` in this scope means the pacer's nested type, hence the qualified name.
    return Clock{
        .now = [] { return uptimeSeconds(*sorvel::Clock::system()); },
        .after = [](double seconds, std::function<void()> block) {
            return PacingTimerQueue::shared().schedule(seconds, std::move(block));
        },
    };
}

// ---- pacer ----

std::shared_ptr<PlanBeaconReadPacer> PlanBeaconReadPacer::make(Clock clock, std::function<void()> startRead)
{
    // Shared ownership is required: `armTimerLocked` takes a weak pointer to the pacer, and
    // without an owning `shared_ptr` that pointer is empty and timers do nothing.
    return std::make_shared<PlanBeaconReadPacer>(std::move(clock), std::move(startRead));
}

PlanBeaconReadPacer::PlanBeaconReadPacer(Clock clock, std::function<void()> startRead)
    : clock_(std::move(clock)), startRead_(std::move(startRead)),
      completionFollowUntil_(-std::numeric_limits<double>::infinity())
{
}

void PlanBeaconReadPacer::noteBeacon(PlanBeaconDecision decision, const std::optional<QString>& source)
{
    std::lock_guard lock(mutex_);
    // Beacons during a pause are dropped, not kept; `PlanWatchPacing::unpark` does the catching
    // up. Returning before the time is noted also keeps covered beacons from counting towards a
    // burst.
    if (stopped_ || paused_ || decision == PlanBeaconDecision::covered)
        return;
    const double t = clock_.now();
    const std::optional<double> previous = std::exchange(lastNotificationAt_, t);
    // A pending urgent read of another subject serves this beacon too.
    if (urgentPending_ && source != urgentSource_)
        return;
    if (decision == PlanBeaconDecision::initial || decision == PlanBeaconDecision::behind) {
        urgentPending_ = true;
        urgentSource_ = source;
        armTimerLocked(urgentDelay);
        return;
    }
    double delay = urgentDelay;
    // Spacing applies only to a `newer` beacon close behind another one, once a read has started.
    // If the spacing were 10 s and the last read began at 100, a beacon at 104 would wait 6 s; at
    // 112 the candidate is -2 and `urgentDelay` applies. A pending urgent read is never stretched
    // to the spacing.
    if (!urgentPending_ && previous && t - *previous < burstWindow && lastReadStart_) {
        const double spacing = t < completionFollowUntil_ ? completionSpacing : burstSpacing;
        const double candidate = *lastReadStart_ + spacing - t;
        delay = std::max(candidate, urgentDelay);
    }
    armTimerLocked(delay);
}

void PlanBeaconReadPacer::cancelTimerLocked()
{
    if (cancelTimer_)
        std::exchange(cancelTimer_, {})();
}

void PlanBeaconReadPacer::armTimerLocked(double delay)
{
    // One timer at a time: a new one replaces the old. The token catches an old block that had
    // already left the queue when it was cancelled. `clock_.after` must not run the block inside
    // the call, since `timerFired` takes the mutex held here.
    cancelTimerLocked();
    const quint64 token = ++timerToken_;
    std::weak_ptr<PlanBeaconReadPacer> weak = weak_from_this();
    cancelTimer_ = clock_.after(delay, [weak, token] {
        if (const auto pacer = weak.lock())
            pacer->timerFired(token);
    });
}

void PlanBeaconReadPacer::timerFired(quint64 token)
{
    {
        std::lock_guard lock(mutex_);
        if (token != timerToken_ || stopped_)
            return;
        cancelTimer_ = {};
        urgentPending_ = false;
        // Timers that fire during a read collapse into one follow-up read, however many there are.
        if (reading_) {
            readAgain_ = true;
            return;
        }
        reading_ = true;
        lastReadStart_ = clock_.now();
    }
    // Called without the lock, so a read that ends at once may call `readDidFinish` from here.
    startRead_();
}

void PlanBeaconReadPacer::readDidFinish()
{
    {
        std::lock_guard lock(mutex_);
        reading_ = false;
        if (!readAgain_)
            return;
        readAgain_ = false;
        if (stopped_)
            return;
        // The follow-up starts directly, without another timer, and its start time counts for the
        // spacing of later beacons.
        reading_ = true;
        lastReadStart_ = clock_.now();
    }
    startRead_();
}

void PlanBeaconReadPacer::followCompletion(PlannerCompletionPhase phase)
{
    std::lock_guard lock(mutex_);
    if (stopped_)
        return;
    // Forgetting the last start lets the next `newer` beacon go out after `urgentDelay`; later
    // ones in the window use `completionSpacing`. A confirmed completion hastens a timer already
    // armed but doesn't arm one by itself.
    lastReadStart_.reset();
    completionFollowUntil_ = clock_.now() + completionFollowWindow;
    if (phase == PlannerCompletionPhase::confirmed && cancelTimer_) {
        urgentPending_ = true;
        armTimerLocked(urgentDelay);
    }
}

bool PlanBeaconReadPacer::pause()
{
    std::lock_guard lock(mutex_);
    paused_ = true;
    // Must be read before the timer is cancelled, which empties `cancelTimer_`. A running read
    // goes on and still has to report its end.
    const bool pending = cancelTimer_ ? true : reading_;
    cancelTimerLocked();
    // Turns away a timer block that is already waiting for this mutex.
    ++timerToken_;
    urgentPending_ = false;
    readAgain_ = false;
    return pending;
}

void PlanBeaconReadPacer::resume()
{
    std::lock_guard lock(mutex_);
    paused_ = false;
}

void PlanBeaconReadPacer::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    cancelTimerLocked();
}

// ---- ledger ----

PlanReadLedger::PlanReadLedger(std::function<double()> now) : now_(std::move(now)) {}

const std::shared_ptr<PlanReadLedger>& PlanReadLedger::shared()
{
    static const std::shared_ptr<PlanReadLedger> ledger =
        std::make_shared<PlanReadLedger>(PlanBeaconReadPacer::Clock::system().now);
    return ledger;
}

void PlanReadLedger::beginRead(const QString& setId)
{
    std::lock_guard lock(mutex_);
    // Each call needs its `finishRead`, also when the read fails; otherwise the count stays above
    // zero and joined observers keep waiting.
    ++entries_[setId].inFlight;
}

void PlanReadLedger::finishRead(const QString& setId, const std::optional<PlanReadCoverage>& coverage)
{
    QList<Observer> waiters;
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entries_[setId];
        // The first read to finish answers all waiters, even if another of the same subject is
        // still running. Empty coverage stands for a failed read.
        waiters = std::exchange(entry.waiters, {});
        entry.inFlight = std::max(entry.inFlight - 1, 0);
        entry.finishedAt = now_();
        entry.coverage = coverage;
    }
    for (const Observer& waiter : std::as_const(waiters))
        waiter(coverage);
}

// True means that the observer has been called or will be when a read finishes; false means that
// it was dropped and the caller must act itself.
bool PlanReadLedger::joinRead(const QString& setId, Observer observer)
{
    std::optional<PlanReadCoverage> coverage;
    {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(setId);
        if (it == entries_.end())
            return false;
        if (it->inFlight > 0) {
            it->waiters.append(std::move(observer));
            return true;
        }
        if (!it->finishedAt || now_() - *it->finishedAt > joinWindow)
            return false;
        coverage = it->coverage;
    }
    // Runs on the caller's thread before this returns, so the caller must not hold a lock that the
    // observer takes.
    observer(coverage);
    return true;
}

bool PlanReadLedger::lastReadFailed(const QString& setId) const
{
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(setId);
    // False for a subject with no finished read. A failure stays on record until the next read
    // finishes, not merely until one begins.
    return it != entries_.cend() && it->finishedAt && !it->coverage;
}

// ---- the pacing of a plan watch ----

PlanWatchPacing::PlanWatchPacing(QString setId, std::shared_ptr<PlanReadLedger> ledger, std::function<double()> now)
    : setId_(std::move(setId)), ledger_(std::move(ledger)), now_(std::move(now))
{
}

void PlanWatchPacing::setPacer(std::shared_ptr<PlanBeaconReadPacer> pacer)
{
    std::lock_guard lock(mutex_);
    pacer_ = std::move(pacer);
}

std::shared_ptr<PlanBeaconReadPacer> PlanWatchPacing::pacer() const
{
    std::lock_guard lock(mutex_);
    return pacer_;
}

void PlanWatchPacing::tellPacer(PlanBeaconDecision decision) const
{
    if (const auto pacer = this->pacer())
        pacer->noteBeacon(decision);
}

PlanReadLedger::Observer PlanWatchPacing::coverageObserver()
{
    return [weak = weak_from_this()](const std::optional<PlanReadCoverage>& coverage) {
        if (const auto pacing = weak.lock())
            pacing->noteReadCoverage(coverage);
    };
}

void PlanWatchPacing::noteBeacon(const PlannerStateBeacon& beacon)
{
    PlanBeaconDecision decision;
    {
        std::lock_guard lock(mutex_);
        decision = watermark_.noteNotification(beacon);
        if (decision == PlanBeaconDecision::covered)
            return;
        // The beacon brought something not yet covered, so the earlier time of coverage no longer
        // counts.
        coveredAt_.reset();
    }
    // The screen's own read of the subject, running or just finished, decides instead.
    if (decision == PlanBeaconDecision::initial && ledger_->joinRead(setId_, coverageObserver()))
        return;
    tellPacer(decision);
}

void PlanWatchPacing::noteReadCoverage(const std::optional<PlanReadCoverage>& coverage)
{
    // Kept when the joined read failed, so the watch then asks for a read of its own.
    PlanBeaconDecision decision = PlanBeaconDecision::initial;
    {
        std::lock_guard lock(mutex_);
        if (parked_)
            return;
        if (coverage) {
            decision = watermark_.noteRead(coverage->resetGeneration, coverage->plan);
            if (decision == PlanBeaconDecision::covered)
                coveredAt_ = now_();
        }
    }
    tellPacer(decision);
}

void PlanWatchPacing::readDidFinish(bool success)
{
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        if (success && !parked_)
            coveredAt_ = now_();
        // The pacer is told after a failure as well, since it would otherwise take the read to be
        // still running.
        pacer = pacer_;
    }
    if (pacer)
        pacer->readDidFinish();
}

void PlanWatchPacing::beginPacedRead(const std::function<void()>& startRead)
{
    {
        std::lock_guard lock(mutex_);
        // Marked before the read starts, so a beacon that arrives during it is measured against
        // what was known at the start.
        watermark_.markSeenAsRead();
        coveredAt_.reset();
    }
    startRead();
}

void PlanWatchPacing::noteCompletionPhase(PlannerCompletionPhase phase)
{
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        coveredAt_.reset();
        pacer = pacer_;
    }
    if (pacer)
        pacer->followCompletion(phase);
}

void PlanWatchPacing::park()
{
    std::shared_ptr<PlanBeaconReadPacer> pacer;
    {
        std::lock_guard lock(mutex_);
        if (parked_)
            return;
        parked_ = true;
        pacer = pacer_;
    }
    // A read that was armed or running has been interrupted or left unconfirmed, so the old
    // coverage is given up.
    if (pacer && pacer->pause()) {
        std::lock_guard lock(mutex_);
        coveredAt_.reset();
    }
}

void PlanWatchPacing::unpark()
{
    if (const auto pacer = this->pacer())
        pacer->resume();
    bool stale = false;
    {
        std::lock_guard lock(mutex_);
        if (!parked_)
            return;
        // Cleared before the ledger is asked, because `noteReadCoverage` ignores results while
        // parked and the observer may run at once.
        parked_ = false;
        if (coveredAt_) {
            if (now_() - *coveredAt_ < freshCoverageAge)
                return;
            stale = true;
        }
    }
    const bool joined = ledger_->joinRead(setId_, coverageObserver());
    if (!stale && !joined)
        tellPacer(PlanBeaconDecision::initial);
}

bool PlanWatchPacing::hasFreshCoverage() const
{
    double age = 0;
    {
        std::lock_guard lock(mutex_);
        // Answers true only while parked; an active watch gets false whatever its coverage. The
        // ledger is asked after the lock is released, and a failed last read overrides recent
        // coverage.
        if (!parked_ || !coveredAt_)
            return false;
        age = now_() - *coveredAt_;
    }
    return age < freshCoverageAge && !ledger_->lastReadFailed(setId_);
}

} // namespace sorvel
