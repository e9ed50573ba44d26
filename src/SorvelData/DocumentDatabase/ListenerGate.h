#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sorvel {

// The delivery side of one listener: callbacks run only while it is open, and closing it waits
// for a callback that is running on another thread, so none runs after close() returns. No lock
// is held while a callback runs.
class ListenerGate {
public:
    // True when the listener is open; the caller then runs its callback and calls endDelivery().
    bool beginDelivery();
    void endDelivery();
    // Closes the gate. Waits for a running callback unless it is this thread's own (a listener
    // removed from its own callback).
    void close();
    bool isClosed() const;

    // beginDelivery() / endDelivery() around `deliver`; false when the gate was closed.
    template <class Deliver>
    bool deliver(Deliver&& deliver)
    {
        if (!beginDelivery())
            return false;
        struct End {
            ListenerGate* gate;
            ~End() { gate->endDelivery(); }
        } end{this};
        deliver();
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    bool closed_ = false;
    bool delivering_ = false;
    std::thread::id deliveringThread_;
};

} // namespace sorvel
