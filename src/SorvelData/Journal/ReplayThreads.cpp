/*
 * Runs each piece of work on its own thread and keeps the handle until a later run() or close()
 * collects it.
 */
#include "SorvelData/Journal/ReplayThreads.h"

namespace sorvel {

bool ReplayThreads::run(std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    if (closed_)
        return false;
    reapFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), finished] {
        work();
        finished->store(true, std::memory_order_release);
    });
    threads_.push_back(Owned{std::move(thread), finished});
    return true;
}

void ReplayThreads::reapFinished()
{
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (it->finished->load(std::memory_order_acquire)) {
            // The flag is set after the work returns, so this join does not hold the mutex for the
            // length of the work.
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
}

void ReplayThreads::close()
{
    std::list<Owned> threads;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        // Taken out so the joins run without the mutex; work that calls run() meanwhile gets false
        // instead of a deadlock.
        threads.swap(threads_);
    }
    for (Owned& owned : threads) {
        if (!owned.thread.joinable())
            continue;
        // A thread cannot join itself, which matters when the work calls close().
        if (owned.thread.get_id() == std::this_thread::get_id())
            owned.thread.detach();
        else
            owned.thread.join();
    }
}

} // namespace sorvel
