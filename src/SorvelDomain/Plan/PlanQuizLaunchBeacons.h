#pragma once

#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Task.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <variant>

namespace sorvel {

// Wakes the quiz preparation loop early when the subject's live plan state changes. The loop waits
// between prepare requests until its back-off slot ends or, when a change signal (a beacon) comes
// first, until that beacon is seen and the least spacing since the previous request has passed.
//
// One object serves one loop, whose waits follow one another; it is shared between the listener,
// the waiting task and the wait's timer. No wake-up is lost: the listener marks the beacon pending
// before it looks for a timer to cancel, and a wait registers its timer before it looks at the
// pending beacon again, so a beacon arriving at any moment either cancels the timer or is seen.
// Several beacons before a wait takes them count as one.
class PlanQuizLaunchBeacons final : public std::enable_shared_from_this<PlanQuizLaunchBeacons> {
public:
    enum class Wake {
        // A beacon ended the wait before the slot end.
        beacon,
        // The slot end was reached, nothing was pending, or the wait was cancelled.
        slotEnd
    };

    // Seconds on the caller's monotonic time line (the loop uses the system uptime).
    using Seconds = std::chrono::duration<double>;
    using Now = std::function<Seconds()>;
    // Waits the given time (at once for zero or less), returns early when its task is cancelled
    // and never throws.
    using Sleep = std::function<void(Seconds)>;

    static std::shared_ptr<PlanQuizLaunchBeacons> create();

    // Listens to the beacons on the worker pool until the channel is closed or the returned handle
    // is cancelled; the listener keeps this object alive until then.
    TaskHandle start(Channel<std::monostate> beacons);

    // Blocks until `slotEnd`, or until a beacon arrives and `notBefore` has passed, whichever comes
    // first. Cancelling the waiting task ends the wait with slotEnd and leaves a beacon pending.
    Wake waitForWake(Seconds slotEnd, Seconds notBefore, const Now& now, const Sleep& sleep);

private:
    PlanQuizLaunchBeacons() = default;
    void signal();

    std::mutex lock_;
    // Guarded by lock_: a beacon no wait has taken yet, and the timer of the wait in progress.
    bool pending_ = false;
    TaskHandle sleeper_;
};

} // namespace sorvel
