#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvel {

// A process-wide receiver of one kind of diagnostic record, installed by the data layer for the
// signed-in user. Receivers capture that user's REST service, so a session installs its receiver
// with a ticket and clears it with the same ticket when it ends: a receiver never outlives its
// user, and a late clear from an old session never removes a newer session's receiver.
template <class T>
class DiagnosticSink {
public:
    using Receiver = std::function<void(const T&)>;

    // Replaces any installed receiver; returns the ticket of this installation.
    quint64 install(Receiver receiver)
    {
        std::shared_ptr<const Receiver> previous;
        std::lock_guard lock(mutex_);
        previous = std::move(receiver_);
        receiver_ = receiver ? std::make_shared<const Receiver>(std::move(receiver)) : nullptr;
        return ++ticket_;
    }

    // Removes whatever receiver is installed.
    void clear()
    {
        std::shared_ptr<const Receiver> previous;
        std::lock_guard lock(mutex_);
        previous = std::move(receiver_);
        ++ticket_;
    }

    // Removes the receiver only while it is still the one installed with `ticket`.
    bool clear(quint64 ticket)
    {
        std::shared_ptr<const Receiver> previous;
        std::lock_guard lock(mutex_);
        if (ticket != ticket_ || !receiver_)
            return false;
        previous = std::move(receiver_);
        ++ticket_;
        return true;
    }

    bool isInstalled() const
    {
        std::lock_guard lock(mutex_);
        return bool(receiver_);
    }

    // Hands the record to the receiver on the caller's thread, outside the lock; false when none
    // is installed.
    bool deliver(const T& value) const
    {
        std::shared_ptr<const Receiver> receiver;
        {
            std::lock_guard lock(mutex_);
            receiver = receiver_;
        }
        if (!receiver)
            return false;
        (*receiver)(value);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Receiver> receiver_;
    quint64 ticket_ = 0;
};

} // namespace sorvel
