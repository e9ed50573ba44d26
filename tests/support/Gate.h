#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sorvel::testing {

// Holds the threads that reach it (a repository call on the worker pool) until the test opens it.
class Gate {
public:
    // Waits until the gate opens; a waiting thread whose task is cancelled leaves with
    // CancellationError, as a cancelled request does.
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
    // Waits until the gate opens, at most 30 seconds, so a test that forgets to open it fails
    // instead of hanging; false when it stayed shut.
    bool wait()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // How many threads have reached the gate so far; for a test that must turn the event loop while
    // the work finds its way there.
    int arrivals()
    {
        std::lock_guard lock(mutex_);
        return arrived_;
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
