#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Cooperative cancellation. A worker running a task installs the task's token for its thread
// (CancellationScope); blocking waits register a wake-up callback on it and checkCancellation()
// turns a cancelled token into CancellationError.
namespace sorvel {

class CancellationToken {
public:
    static std::shared_ptr<CancellationToken> make();

    bool isCancelled() const noexcept { return cancelled_.load(std::memory_order_acquire); }
    // Idempotent; runs the registered callbacks once, one after another, on the cancelling thread,
    // outside the lock.
    void cancel();

    // Runs `onCancel` when the token is cancelled (at once when it already is). The callback must
    // be cheap and must not block: it typically notifies a condition variable. Destroying the
    // registration while its callback runs on another thread waits for the callback to return, so
    // what the callback refers to may go with the registration.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept;
        Registration& operator=(Registration&&) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

    private:
        friend class CancellationToken;
        std::weak_ptr<CancellationToken> token_;
        quint64 id_ = 0;
    };
    Registration onCancel(std::function<void()> callback);

private:
    CancellationToken() = default;
    void unregister(quint64 id);

    std::weak_ptr<CancellationToken> self_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable callbackEnded_;
    quint64 nextId_ = 1;
    std::vector<std::pair<quint64, std::function<void()>>> callbacks_;
    // The callback `cancel()` is running now, and the thread running it.
    quint64 runningId_ = 0;
    std::thread::id runningThread_;
};

// Wakes the waits on `wake` when `token` is cancelled (at once when it already is; nothing without a
// token), for a condition wait whose condition also asks `token->isCancelled()`. Made before the
// wait takes `mutex`, and kept until it ends. The wake takes `mutex` first, so a cancel that comes
// between the waiter's check and its sleep still wakes it. Ending the registration waits for a wake
// that is running, so the mutex and the condition need only outlive it.
[[nodiscard]] CancellationToken::Registration wakeOnCancel(const std::shared_ptr<CancellationToken>& token, std::mutex& mutex,
                                                           std::condition_variable& wake);

// The token of the task running on this thread, if any.
std::shared_ptr<CancellationToken> currentCancellationToken();

// True when the task running on this thread has been cancelled.
bool isCancelled();

// Throws CancellationError when the task running on this thread has been cancelled.
void checkCancellation();

// Installs a token as the current one for this thread while the scope lives.
class CancellationScope {
public:
    explicit CancellationScope(std::shared_ptr<CancellationToken> token);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

private:
    std::shared_ptr<CancellationToken> previous_;
};

} // namespace sorvel
