/*
 * Grants each key to one holder and queues the others, passing ownership on inside release()
 * instead of letting woken threads compete. One mutex and one condition variable serve all keys,
 * so a woken waiter checks its own flag, the stop flag and its cancellation.
 */
#include "SorvelData/Journal/DrainLock.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"

#include <algorithm>
#include <vector>

namespace sorvel {

namespace {

#ifndef NDEBUG
// The drain locks the current thread holds, in the order it took them.
thread_local std::vector<const DrainLock*> heldByThisThread;
#endif

} // namespace

DrainLock::DrainLock(Rank rank, QString name) : rank_(rank), name_(std::move(name)) {}

void DrainLock::acquire(const QString& key)
{
#ifndef NDEBUG
    // Equal ranks count too, so holding one subject's lock while taking another's is reported. The
    // first offender is logged and the acquire still goes ahead.
    for (const DrainLock* held : heldByThisThread) {
        if (held->rank() >= rank_) {
            Log::error(QStringLiteral("replay.drainLock.order"), {{QStringLiteral("held"), held->name()},
                                                                   {QStringLiteral("taking"), name_}});
            break;
        }
    }
#endif
    const auto caller = currentCancellationToken();
    const auto wake = wakeOnCancel(caller, mutex_, changed_);
    std::unique_lock lock(mutex_);
    if (stopped_)
        throw CancellationError();
    Key& entry = keys_[key];
    if (!entry.held) {
        entry.held = true;
        lock.unlock();
        noteTaken();
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    entry.waiters.push_back(waiter);
    changed_.wait(lock, [&] { return waiter->granted || stopped_ || (caller && caller->isCancelled()); });
    // A grant wins over a stop or cancel that arrives with it: the key is already this thread's,
    // and throwing would leave it held with nobody to release it.
    if (waiter->granted) {
        lock.unlock();
        noteTaken();
        return;
    }
    // The entry is still there: the lock is held by someone who has not released it to us.
    auto& waiters = keys_[key].waiters;
    waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    throw CancellationError();
}

void DrainLock::release(const QString& key)
{
    noteReleased();
    {
        std::lock_guard lock(mutex_);
        const auto found = keys_.find(key);
        if (found == keys_.end())
            return;
        if (found->waiters.empty()) {
            keys_.erase(found);
            return;
        }
        // `held` stays true through the handover, so a newcomer queues: with A holding and B, C
        // waiting, A's release makes B the holder and leaves C first.
        found->waiters.front()->granted = true;
        found->waiters.pop_front();
    }
    // Waiters of all keys share changed_, so notify_one could wake a thread that was not granted.
    changed_.notify_all();
}

void DrainLock::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool DrainLock::isStopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool DrainLock::isHeld(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = keys_.constFind(key);
    return found != keys_.constEnd() && found->held;
}

int DrainLock::waiterCount(const QString& key) const
{
    std::lock_guard lock(mutex_);
    const auto found = keys_.constFind(key);
    return found == keys_.constEnd() ? 0 : int(found->waiters.size());
}

void DrainLock::noteTaken()
{
#ifndef NDEBUG
    heldByThisThread.push_back(this);
#endif
}

void DrainLock::noteReleased()
{
#ifndef NDEBUG
    // Searches from the newest entry, so locks may be released out of order; next(found).base() is
    // the forward iterator to the same element.
    const auto found = std::find(heldByThisThread.rbegin(), heldByThisThread.rend(), this);
    if (found != heldByThisThread.rend())
        heldByThisThread.erase(std::next(found).base());
#endif
}

} // namespace sorvel
