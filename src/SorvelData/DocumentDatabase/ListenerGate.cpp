#include "SorvelData/DocumentDatabase/ListenerGate.h"

namespace sorvel {

bool ListenerGate::beginDelivery()
{
    std::unique_lock lock(mutex_);
    // Deliveries of one listener never overlap, so a slow callback holds up only its own listener.
    idle_.wait(lock, [&] { return !delivering_ || closed_; });
    if (closed_)
        return false;
    delivering_ = true;
    deliveringThread_ = std::this_thread::get_id();
    return true;
}

void ListenerGate::endDelivery()
{
    {
        std::lock_guard lock(mutex_);
        delivering_ = false;
        deliveringThread_ = {};
    }
    idle_.notify_all();
}

void ListenerGate::close()
{
    std::unique_lock lock(mutex_);
    closed_ = true;
    idle_.notify_all();
    if (deliveringThread_ == std::this_thread::get_id())
        return;
    idle_.wait(lock, [&] { return !delivering_; });
}

bool ListenerGate::isClosed() const
{
    std::lock_guard lock(mutex_);
    return closed_;
}

} // namespace sorvel
