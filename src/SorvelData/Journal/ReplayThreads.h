#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace sorvel {

// The background threads a replay engine owns until it stops. Finished threads are joined as new
// ones start, so a long session does not pile them up; close() joins the rest. A thread that closes
// its own engine is detached instead of joining itself.
class ReplayThreads {
public:
    ReplayThreads() = default;
    ReplayThreads(const ReplayThreads&) = delete;
    ReplayThreads& operator=(const ReplayThreads&) = delete;
    ~ReplayThreads() { close(); }

    // Runs `work` on a thread of its own; false (and nothing runs) once closed.
    bool run(std::function<void()> work);
    void close();

private:
    struct Owned {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reapFinished();

    std::mutex mutex_;
    std::list<Owned> threads_;
    bool closed_ = false;
};

} // namespace sorvel
