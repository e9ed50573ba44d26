#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// A call a fake holds, as a server holds its reply, until the test lets it answer (then every call
// answers at once); it counts the calls that arrived and those that answered. A caller whose task
// is cancelled meanwhile leaves with CancellationError, as a cancelled request does. Made shared: a
// fake's hook holds it, so a hook a test leaves behind reaches no freed state. (It stands beside
// support/Gate.h because the chat's fakes have a gate of that name.)
class HeldCall : public std::enable_shared_from_this<HeldCall> {
public:
    // What a fake runs inside the call, on the worker.
    std::function<void()> hook()
    {
        return [self = shared_from_this()] { self->hold(); };
    }
    void hold()
    {
        const auto token = currentCancellationToken();
        const auto wake = wakeOnCancel(token, mutex_, changed_);
        std::unique_lock lock(mutex_);
        ++arrivals_;
        changed_.wait(lock, [&] { return open_ || (token && token->isCancelled()); });
        if (!open_)
            throw CancellationError();
        ++answers_;
    }
    void answer()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int arrivals() const { return counted(arrivals_); }
    int answers() const { return counted(answers_); }

private:
    int counted(const int& count) const
    {
        std::lock_guard lock(mutex_);
        return count;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int arrivals_ = 0;
    int answers_ = 0;
};

} // namespace sorvel::testing
