/*
 * A lock with a first-come queue whose waiters can be cancelled or stopped. acquire() takes a free
 * lock or queues a Waiter; release() passes ownership straight to the oldest waiter, and held_
 * turns false only when nobody waits. The queue and the flags are guarded by mutex_, and the
 * waiters share one condition variable. Debug builds also track each thread's locks to report a
 * wrong order.
 */
#include "SorvelData/QuizSync/QuizDrainLock.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"

#include <algorithm>
#include <vector>

namespace sorvel {

namespace {

#ifndef NDEBUG
// The drain locks the current thread holds, in the order it took them.
thread_local std::vector<const QuizDrainLock*> heldByThisThread;
#endif

} // namespace

QuizDrainLock::QuizDrainLock(Rank rank, QString name) : rank_(rank), name_(std::move(name)) {}

void QuizDrainLock::acquire()
{
#ifndef NDEBUG
    for (const QuizDrainLock* held : heldByThisThread) {
        // Ranks must strictly rise, so an equal rank is reported too. The report does not stop the
        // acquisition.
        if (held->rank() >= rank_) {
            Log::error(QStringLiteral("quiz.drainLock.order"), {{QStringLiteral("held"), held->name()},
                                                                 {QStringLiteral("taking"), name_}});
            break;
        }
    }
#endif
    // Registered before waiting: a token cancelled already calls back at once.
    CancellationToken::Registration registration;
    const auto caller = currentCancellationToken();
    if (caller) {
        // The empty lock scope waits out a waiter that has checked its condition but not yet gone
        // to sleep; without it the notification could be missed.
        registration = caller->onCancel([this] {
            { std::lock_guard lock(mutex_); }
            changed_.notify_all();
        });
    }
    std::unique_lock lock(mutex_);
    if (stopped_)
        throw CancellationError();
    if (!held_) {
        held_ = true;
        lock.unlock();
        noteTaken();
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    waiters_.push_back(waiter);
    changed_.wait(lock, [&] { return waiter->granted || stopped_ || (caller && caller->isCancelled()); });
    // A grant wins over a stop or cancellation arriving together: ownership has already passed
    // here, and throwing would leave the lock held for good.
    if (waiter->granted) {
        lock.unlock();
        noteTaken();
        return;
    }
    // Leaves the queue under mutex_, so release() cannot grant to a waiter that has gone.
    waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
    throw CancellationError();
}

void QuizDrainLock::release()
{
    noteReleased();
    {
        std::lock_guard lock(mutex_);
        if (waiters_.empty()) {
            held_ = false;
            return;
        }
        waiters_.front()->granted = true;
        waiters_.pop_front();
    }
    // Wakes all, as a single wake-up could reach a waiter without the grant.
    changed_.notify_all();
}

void QuizDrainLock::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool QuizDrainLock::isHeld() const
{
    std::lock_guard lock(mutex_);
    return held_;
}

int QuizDrainLock::waiterCount() const
{
    std::lock_guard lock(mutex_);
    return int(waiters_.size());
}

void QuizDrainLock::noteTaken()
{
#ifndef NDEBUG
    heldByThisThread.push_back(this);
#endif
}

void QuizDrainLock::noteReleased()
{
#ifndef NDEBUG
    const auto found = std::find(heldByThisThread.rbegin(), heldByThisThread.rend(), this);
    if (found != heldByThisThread.rend())
        heldByThisThread.erase(std::next(found).base());
#endif
}

} // namespace sorvel
