#include "SorvelDomain/Foundation/Cancellation.h"

#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

namespace {
thread_local std::shared_ptr<CancellationToken> tCurrentToken;
}

std::shared_ptr<CancellationToken> CancellationToken::make()
{
    std::shared_ptr<CancellationToken> token(new CancellationToken());
    token->self_ = token;
    return token;
}

void CancellationToken::cancel()
{
    std::vector<std::pair<quint64, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_.exchange(true, std::memory_order_acq_rel))
            return;
        callbacks.swap(callbacks_);
    }
    for (auto& entry : callbacks)
        entry.second();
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
    callback();
    return registration;
}

void CancellationToken::unregister(quint64 id)
{
    std::lock_guard lock(mutex_);
    std::erase_if(callbacks_, [id](const auto& entry) { return entry.first == id; });
}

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
                                             std::condition_variable& wake, std::shared_ptr<const void> owner)
{
    if (!token)
        return {};
    return token->onCancel([&mutex, &wake, owner = std::move(owner)] {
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

CancellationScope::~CancellationScope() { tCurrentToken = std::move(previous_); }

} // namespace sorvel
