/*
 * Lets a waiting loop be woken early by a signal from another task. The listener sets a flag and
 * cancels the timer of the current wait, while the wait sleeps on that timer and then reads the
 * flag to learn why it woke. The flag and the timer handle are shared under one lock, which is not
 * held while sleeping or cancelling.
 */
#include "SorvelDomain/Plan/PlanQuizLaunchBeacons.h"

#include "SorvelDomain/Foundation/Cancellation.h"

#include <algorithm>

namespace sorvel {

std::shared_ptr<PlanQuizLaunchBeacons> PlanQuizLaunchBeacons::create()
{
    return std::shared_ptr<PlanQuizLaunchBeacons>(new PlanQuizLaunchBeacons());
}

TaskHandle PlanQuizLaunchBeacons::start(Channel<std::monostate> beacons)
{
    return runDetached([self = shared_from_this(), beacons] {
        while (beacons.next())
            self->signal();
    });
}

void PlanQuizLaunchBeacons::signal()
{
    TaskHandle sleeper;
    {
        std::lock_guard guard(lock_);
        pending_ = true;
        sleeper = sleeper_;
    }
    // Cancelling runs the timer's wake-up callbacks, so it happens outside the lock.
    sleeper.cancel();
}

PlanQuizLaunchBeacons::Wake PlanQuizLaunchBeacons::waitForWake(Seconds slotEnd, Seconds notBefore, const Now& now,
                                                               const Sleep& sleep)
{
    bool pending = false;
    {
        std::lock_guard guard(lock_);
        pending = pending_;
    }
    if (!pending) {
        const Seconds until = std::max(slotEnd, notBefore);
        // The sleep runs as its own task so that a beacon can end it without cancelling the
        // waiting task.
        TaskHandle timer = runDetached([now, sleep, until] { sleep(until - now()); });
        {
            std::lock_guard guard(lock_);
            sleeper_ = timer;
            pending = pending_;
        }
        // A beacon that came after the first look could not see this timer yet.
        if (pending)
            timer.cancel();
        {
            CancellationToken::Registration onCancel;
            if (const auto token = currentCancellationToken())
                onCancel = token->onCancel([timer] { timer.cancel(); });
            // Waits in slices of an hour until the timer has really finished, however long the
            // slot is.
            while (!timer.waitForFinished(std::chrono::hours(1))) {
            }
        }
        std::lock_guard guard(lock_);
        sleeper_ = TaskHandle();
    }
    {
        std::lock_guard guard(lock_);
        pending = pending_;
    }
    if (!pending || isCancelled())
        return Wake::slotEnd;
    // Settle the beacon: not before the least spacing since the previous request.
    if (const Seconds current = now(); notBefore > current)
        sleep(notBefore - current);
    {
        // Cleared after the settling sleep, so beacons that arrive during it are merged into this
        // one.
        std::lock_guard guard(lock_);
        pending_ = false;
    }
    // With slotEnd 60, a notBefore of 40 reached in time gives beacon, while a notBefore of 65
    // gives slotEnd.
    return std::max(notBefore, now()) >= slotEnd ? Wake::slotEnd : Wake::beacon;
}

} // namespace sorvel
