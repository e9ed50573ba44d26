#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <functional>
#include <mutex>
#include <vector>

namespace sorvel {

// The owner of an object's long-running tasks: one cancel action per task, all run when the bag
// is cancelled or destroyed. Every view model and session object keeps its work in one, so that
// tearing the owner down stops everything it started. Safe to use from any thread; the lock is
// never held while a cancel action runs.
class TaskBag {
public:
    TaskBag() = default;
    TaskBag(const TaskBag&) = delete;
    TaskBag& operator=(const TaskBag&) = delete;
    ~TaskBag();

    // Keeps the task until the next cancelAll(); tasks that have finished are dropped on the way.
    void add(const TaskHandle& task);
    // Any other cancel action (a timer, a listener registration).
    void add(std::function<void()> cancel);
    // Takes every entry out of the bag, then runs their cancel actions in the order they were added.
    // A task added afterwards stays until the next call.
    void cancelAll();
    // Entries in the bag (finished tasks that were not yet dropped included).
    qsizetype count() const;

private:
    struct Entry {
        TaskHandle task;
        std::function<void()> cancel;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace sorvel
