#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sorvel::testing {

// Holds the threads that reach it until it is opened; a waiting thread whose task is cancelled
// leaves with CancellationError, as a cancelled request does.
class Gate {
public:
    void pass()
    {
        auto token = currentCancellationToken();
        CancellationToken::Registration registration;
        if (token)
            registration = token->onCancel([this] {
                { std::lock_guard lock(mutex_); }
                changed_.notify_all();
            });
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_ || (token && token->isCancelled()); });
        if (!open_)
            throw CancellationError();
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits (real time) until `count` threads have reached the gate.
    bool waitForArrivals(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
    bool open_ = false;
};

} // namespace sorvel::testing
