#pragma once

#include <chrono>
#include <future>

namespace sorvel::testing {

// Holds a call on another thread (a repository call on the worker pool) until the test opens it.
// A wait gives up after five seconds, so a test that forgets to open fails instead of hanging.
class Gate {
public:
    void open() { promise_.set_value(); }
    bool wait() const { return future_.wait_for(std::chrono::seconds(5)) == std::future_status::ready; }

private:
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

} // namespace sorvel::testing
