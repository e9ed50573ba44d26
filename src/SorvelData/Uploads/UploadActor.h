#pragma once

#include "SorvelData/Journal/ReplayThreads.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QThread>
#include <chrono>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace sorvel {

class CancellationToken;
class Clock;

// The serial thread that owns the upload manager's state, and the threads of the manager's own work.
// Steps that touch the state run on the serial thread one at a time (`run`, blocking the caller and
// running inline when called from the serial thread itself); network, disk and waits run on the
// calling thread or on a thread of `spawn`, between such steps. Timers sleep on the given clock under
// a token of their own, so `cancelTimers` ends every waiting timer at once. After `close` nothing new
// starts; `close` joins every thread but the caller's own.
class UploadActor {
public:
    UploadActor();
    ~UploadActor();
    UploadActor(const UploadActor&) = delete;
    UploadActor& operator=(const UploadActor&) = delete;

    bool isCurrent() const;

    // Runs `step` on the serial thread and hands back its result or rethrows its error.
    template <class Step>
    auto run(Step step) -> std::invoke_result_t<Step&>
    {
        using Result = std::invoke_result_t<Step&>;
        if (isCurrent())
            return step();
        std::exception_ptr error;
        if constexpr (std::is_void_v<Result>) {
            runBlocking([&] {
                try {
                    step();
                } catch (...) {
                    error = std::current_exception();
                }
            });
            if (error)
                std::rethrow_exception(error);
        } else {
            std::optional<Result> result;
            runBlocking([&] {
                try {
                    result.emplace(step());
                } catch (...) {
                    error = std::current_exception();
                }
            });
            if (error)
                std::rethrow_exception(error);
            return std::move(*result);
        }
    }

    // Queues `step` on the serial thread and returns at once.
    void post(std::function<void()> step);
    // Runs `work` on a new thread; false once closed.
    bool spawn(std::function<void()> work);
    // Sleeps `delay` on `clock` on a new thread, then runs `work` unless the timers were cancelled.
    bool schedule(const std::shared_ptr<Clock>& clock, std::chrono::nanoseconds delay, std::function<void()> work);
    void cancelTimers();
    void close();

private:
    void runBlocking(const std::function<void()>& step);

    QThread thread_;
    std::unique_ptr<QObject> context_;
    ReplayThreads threads_;
    std::mutex mutex_;
    std::list<std::shared_ptr<CancellationToken>> timers_;
    bool closed_ = false;
};

} // namespace sorvel
