/*
 * Gathers task handles and cancel callbacks in one mutex-guarded list, which cancelAll() and the
 * destructor empty.
 */
#include "SorvelDomain/Foundation/TaskBag.h"

#include <algorithm>

namespace sorvel {

TaskBag::~TaskBag() { cancelAll(); }

void TaskBag::add(const TaskHandle& task)
{
    std::lock_guard lock(mutex_);
    // Callback entries hold a default handle, so the isValid() test keeps them from being dropped
    // here.
    std::erase_if(entries_, [](const Entry& entry) { return entry.task.isValid() && entry.task.isFinished(); });
    entries_.push_back({task, {}});
}

void TaskBag::add(std::function<void()> cancel)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({TaskHandle(), std::move(cancel)});
}

void TaskBag::cancelAll()
{
    std::vector<Entry> taken;
    {
        std::lock_guard lock(mutex_);
        // Swapping under the lock lets a cancel action call back into the bag without deadlocking
        // on the non-recursive mutex.
        taken.swap(entries_);
    }
    for (const Entry& entry : taken) {
        if (entry.task.isValid())
            entry.task.cancel();
        else if (entry.cancel)
            entry.cancel();
    }
}

qsizetype TaskBag::count() const
{
    std::lock_guard lock(mutex_);
    return qsizetype(entries_.size());
}

} // namespace sorvel
