/*
 * A one-way latch around one mutex: value() sleeps on the condition variable until
 * settleCapabilities() raises the flag, which nothing here lowers again.
 */
#include "SorvelData/APIs/TovoCapabilitiesStore.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

ChatScopeCapabilities TovoCapabilitiesStore::value() const
{
    const auto caller = currentCancellationToken();
    // Declared before the lock, so it is destroyed only after the mutex has been released.
    const auto wake = wakeOnCancel(caller, mutex_, changed_);
    std::unique_lock lock(mutex_);
    if (!settled_) {
        ++waiting_;
        // Without a token only settling ends the wait.
        changed_.wait(lock, [&] { return settled_ || (caller && caller->isCancelled()); });
        --waiting_;
        // Tests the flag, not the token: when settling and cancelling coincide, the caller still
        // gets its answer.
        if (!settled_)
            throw CancellationError();
    }
    return known_.value_or(ChatScopeCapabilities{});
}

void TovoCapabilitiesStore::settleCapabilities(const std::optional<ChatScopeCapabilities>& capabilities)
{
    {
        std::lock_guard lock(mutex_);
        settled_ = true;
        if (capabilities)
            known_ = capabilities;
    }
    changed_.notify_all();
}

std::optional<ChatScopeCapabilities> TovoCapabilitiesStore::known() const
{
    std::lock_guard lock(mutex_);
    return known_;
}

bool TovoCapabilitiesStore::isSettled() const
{
    std::lock_guard lock(mutex_);
    return settled_;
}

int TovoCapabilitiesStore::waitingCount() const
{
    std::lock_guard lock(mutex_);
    return waiting_;
}

} // namespace sorvel
