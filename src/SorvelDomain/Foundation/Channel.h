#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sorvel {

// An unbounded multi-producer queue with close: the counterpart of an asynchronous stream.
// send never blocks; next blocks until an element arrives, the channel is closed and drained
// (nothing), or the current task is cancelled (CancellationError). Copies share one queue.
//
// A producer that must not keep the stream alive feeds it through a Sender, which holds it weakly:
// once every copy of the channel is gone (the consumer went away) the stream has ended. The
// termination handler runs once when the stream ends either way, closed or dropped.
template <class T>
class Channel {
    struct State;

public:
    Channel() : state_(std::make_shared<State>()) {}

    // Feeds a channel without keeping it alive.
    class Sender {
    public:
        Sender() = default;
        // False when the channel is gone or closed (the element is dropped).
        bool send(T value) const
        {
            const auto state = state_.lock();
            return state && Channel(state).send(std::move(value));
        }
        // As send, but any element still waiting is replaced: the consumer sees only the newest.
        bool sendKeepingNewest(T value) const
        {
            const auto state = state_.lock();
            if (!state)
                return false;
            {
                std::lock_guard lock(state->mutex);
                if (state->closed)
                    return false;
                state->queue.clear();
                state->queue.push_back(std::move(value));
            }
            state->changed.notify_one();
            return true;
        }
        void close() const
        {
            if (const auto state = state_.lock())
                Channel(state).close();
        }
        // False once every copy of the channel is gone or it was closed.
        bool isAlive() const
        {
            const auto state = state_.lock();
            return state && !Channel(state).isClosed();
        }

    private:
        friend class Channel;
        explicit Sender(std::weak_ptr<State> state) : state_(std::move(state)) {}
        std::weak_ptr<State> state_;
    };

    Sender sender() const { return Sender(state_); }

    // Runs `handler` once when the stream ends: when it is closed, or when its last copy is gone
    // without a close (then on the thread that dropped it). Closed already: at once. One handler
    // per channel; a later one replaces an earlier one that has not run.
    void onTermination(std::function<void()> handler) const
    {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->closed) {
                state_->onTermination = std::move(handler);
                return;
            }
        }
        if (handler)
            handler();
    }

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
        std::function<void()> terminated;
        {
            std::lock_guard lock(state_->mutex);
            state_->closed = true;
            terminated = std::exchange(state_->onTermination, {});
        }
        state_->changed.notify_all();
        if (terminated)
            terminated();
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
        std::function<void()> onTermination;

        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State()
        {
            if (onTermination)
                onTermination();
        }
    };

    explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}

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
