#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

// Structured concurrency: blocking work started beside the calling task, which awaits it before it
// returns. A child runs on the shared worker pool under a token of its own that the caller's
// cancellation also cancels. A child the caller stops waiting for (an error leaving the scope) is
// cancelled and waited for in the destructor, so none outlives the call that started it.
namespace sorvel {

namespace detail {

class ChildTaskState {
public:
    explicit ChildTaskState(std::function<void()> body);

    // Runs the body unless it has already been claimed; a child cancelled before it started does
    // not run and fails with CancellationError.
    void runIfUnclaimed();
    // Waits until the body has run; when no worker has taken it yet, runs it on this thread, so a
    // caller on a busy pool never waits for a worker that cannot come.
    void wait();
    void cancel() { token_->cancel(); }
    // The child's error, handed over once after wait(): the caller then holds the only reference, so
    // the exception is freed on the caller's thread (its count lives in uninstrumented libstdc++).
    std::exception_ptr takeError()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(error_, nullptr);
    }

    std::shared_ptr<CancellationToken> token() const { return token_; }
    void setParentRegistration(CancellationToken::Registration registration);

private:
    enum class Phase { waiting, running, finished };

    std::function<void()> body_;
    std::shared_ptr<CancellationToken> token_ = CancellationToken::make();
    CancellationToken::Registration parentRegistration_;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable finished_;
    Phase phase_ = Phase::waiting;
};

// Hands the body to the worker pool, linked to the calling thread's token.
std::shared_ptr<ChildTaskState> startChildTask(std::function<void()> body);

} // namespace detail

template <class T>
class ChildTask {
    static_assert(!std::is_void_v<T> && !std::is_reference_v<T>, "a child task gives a value");

public:
    template <class Work>
    explicit ChildTask(Work work) : result_(std::make_shared<std::optional<T>>())
    {
        state_ = detail::startChildTask([result = result_, work = std::move(work)]() mutable { result->emplace(work()); });
    }
    ChildTask(ChildTask&&) noexcept = default;
    ChildTask& operator=(ChildTask&&) = delete;
    ChildTask(const ChildTask&) = delete;
    ChildTask& operator=(const ChildTask&) = delete;
    ~ChildTask()
    {
        if (state_) {
            state_->cancel();
            state_->wait();
        }
    }

    // Waits for the result; the child's error (CancellationError included) is thrown here. Once.
    T get()
    {
        const auto state = std::exchange(state_, nullptr);
        state->wait();
        if (std::exception_ptr error = state->takeError())
            std::rethrow_exception(std::move(error));
        return std::move(**result_);
    }

    void cancel() const
    {
        if (state_)
            state_->cancel();
    }

private:
    std::shared_ptr<std::optional<T>> result_;
    std::shared_ptr<detail::ChildTaskState> state_;
};

} // namespace sorvel
