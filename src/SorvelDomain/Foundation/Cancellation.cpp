/*
 * Lets one thread ask another to stop. A token holds a flag and a list of callbacks under one
 * mutex, so a callback is either listed before the flag is set and run by cancel(), or finds the
 * flag set and runs at once. Registrations hold the token weakly and take their callback off the
 * list when they end. A thread-local pointer, set by a scope, tells checks which token applies.
 */
#include "SorvelDomain/Foundation/Cancellation.h"

#include "SorvelDomain/Foundation/Error.h"

#include <QScopeGuard>

namespace sorvel {

namespace {
thread_local std::shared_ptr<CancellationToken> tCurrentToken;
}

std::shared_ptr<CancellationToken> CancellationToken::make()
{
    // The constructor is private, so std::make_shared cannot be used. self_ is weak, because a
    // strong pointer would keep the token alive for ever.
    std::shared_ptr<CancellationToken> token(new CancellationToken());
    token->self_ = token;
    return token;
}

void CancellationToken::cancel()
{
    std::unique_lock lock(mutex_);
    // Only the first call drains the list; a later one returns at once, perhaps while callbacks
    // still run.
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    runningThread_ = std::this_thread::get_id();
    // One at a time, each taken from the list as it starts: a registration destroyed meanwhile is
    // either still listed (and simply removed) or the running one (and waits for it).
    while (!callbacks_.empty()) {
        auto [id, callback] = std::move(callbacks_.front());
        callbacks_.erase(callbacks_.begin());
        runningId_ = id;
        lock.unlock();
        // Ends the run even when the callback throws, so no registration waits for it for ever.
        const auto ended = qScopeGuard([&] {
            lock.lock();
            runningId_ = 0;
            callbackEnded_.notify_all();
        });
        callback();
        // Frees what the callback captured while the lock is not held and before the run is marked
        // as ended.
        callback = nullptr;
    }
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> callback)
{
    Registration registration;
    {
        std::lock_guard lock(mutex_);
        if (!cancelled_.load(std::memory_order_acquire)) {
            registration.token_ = self_;
            registration.id_ = nextId_++;
            callbacks_.emplace_back(registration.id_, std::move(callback));
            return registration;
        }
    }
    // Already cancelled: the callback runs on the calling thread, outside the lock, and the
    // returned registration is empty.
    callback();
    return registration;
}

void CancellationToken::unregister(quint64 id)
{
    std::unique_lock lock(mutex_);
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
    // A callback that ends its own registration would wait for itself.
    if (runningThread_ != std::this_thread::get_id())
        callbackEnded_.wait(lock, [&] { return runningId_ != id; });
}

// The source's id becomes 0, so only the new object unregisters.
CancellationToken::Registration::Registration(Registration&& other) noexcept
    : token_(std::move(other.token_)), id_(std::exchange(other.id_, 0))
{
}

CancellationToken::Registration& CancellationToken::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        if (auto token = token_.lock(); token && id_)
            token->unregister(id_);
        token_ = std::move(other.token_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancellationToken::Registration::~Registration()
{
    if (auto token = token_.lock(); token && id_)
        token->unregister(id_);
}

CancellationToken::Registration wakeOnCancel(const std::shared_ptr<CancellationToken>& token, std::mutex& mutex,
                                             std::condition_variable& wake)
{
    if (!token)
        return {};
    return token->onCancel([&mutex, &wake] {
        { std::lock_guard lock(mutex); }
        wake.notify_all();
    });
}

std::shared_ptr<CancellationToken> currentCancellationToken() { return tCurrentToken; }

bool isCancelled() { return tCurrentToken && tCurrentToken->isCancelled(); }

void checkCancellation()
{
    if (isCancelled())
        throw CancellationError();
}

CancellationScope::CancellationScope(std::shared_ptr<CancellationToken> token)
    : previous_(std::exchange(tCurrentToken, std::move(token)))
{
}

// Nested scopes on a thread must end in reverse order, so that each restores the token it
// replaced.
CancellationScope::~CancellationScope() { tCurrentToken = std::move(previous_); }

} // namespace sorvel
