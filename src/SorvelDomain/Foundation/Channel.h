#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// An unbounded multi-producer queue with close: the counterpart of an asynchronous stream.
// send never blocks; next blocks until an element arrives, the channel is closed and drained
// (nothing), or the current task is cancelled (CancellationError). Copies share one queue.
template <class T>
class Channel {
public:
    Channel() : state_(std::make_shared<State>()) {}

    // False when the channel is already closed (the element is dropped).
    bool send(T value) const
    {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->closed)
                return false;
            state_->queue.push_back(std::move(value));
        }
        state_->changed.notify_one();
        return true;
    }

    void close() const
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
        }
        state_->changed.notify_all();
    }

    bool isClosed() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->closed;
    }

    std::optional<T> tryNext() const
    {
        std::lock_guard lock(state_->mutex);
        return popLocked();
    }

    std::optional<T> next() const { return waitNext(std::nullopt); }

    // As next, but gives up (nothing) after `timeout`.
    std::optional<T> next(std::chrono::milliseconds timeout) const { return waitNext(timeout); }

    qsizetype pending() const
    {
        std::lock_guard lock(state_->mutex);
        return qsizetype(state_->queue.size());
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> queue;
        bool closed = false;
    };

    std::optional<T> popLocked() const
    {
        if (state_->queue.empty())
            return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }

    std::optional<T> waitNext(std::optional<std::chrono::milliseconds> timeout) const
    {
        checkCancellation();
        auto state = state_;
        auto cancelled = std::make_shared<bool>(false);
        CancellationToken::Registration registration;
        if (auto token = currentCancellationToken()) {
            registration = token->onCancel([state, cancelled] {
                {
                    std::lock_guard lock(state->mutex);
                    *cancelled = true;
                }
                state->changed.notify_all();
            });
        }
        std::unique_lock lock(state->mutex);
        auto ready = [&] { return *cancelled || !state->queue.empty() || state->closed; };
        if (timeout)
            state->changed.wait_for(lock, *timeout, ready);
        else
            state->changed.wait(lock, ready);
        if (*cancelled)
            throw CancellationError();
        return popLocked();
    }

    std::shared_ptr<State> state_;
};

} // namespace sorvel
