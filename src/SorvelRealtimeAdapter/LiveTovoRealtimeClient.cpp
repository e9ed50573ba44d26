#include "SorvelRealtimeAdapter/LiveTovoRealtimeClient.h"

namespace sorvel {

LiveTovoRealtimeClient::LiveTovoRealtimeClient(QUrl baseURL, QString sessionId, std::shared_ptr<TokenProvider> tokenProvider)
    : baseURL_(std::move(baseURL)), sessionId_(std::move(sessionId)), tokenProvider_(std::move(tokenProvider))
{
}

bool LiveTovoRealtimeClient::isStarted() const
{
    std::lock_guard lock(state_->mutex);
    return state_->started;
}

std::optional<QString> LiveTovoRealtimeClient::activeThreadId() const
{
    std::lock_guard lock(state_->mutex);
    return state_->activeThread;
}

qsizetype LiveTovoRealtimeClient::observerCount() const
{
    std::lock_guard lock(state_->mutex);
    return qsizetype(state_->handlers.size());
}

void LiveTovoRealtimeClient::start()
{
    std::lock_guard lock(state_->mutex);
    state_->started = true;
}

void LiveTovoRealtimeClient::stop()
{
    std::lock_guard lock(state_->mutex);
    state_->started = false;
    state_->activeThread.reset();
}

void LiveTovoRealtimeClient::setActiveThread(const std::optional<QString>& threadId)
{
    std::lock_guard lock(state_->mutex);
    state_->activeThread = threadId;
}

std::shared_ptr<TovoRealtimeSubscription> LiveTovoRealtimeClient::observe(Handler handler)
{
    auto key = std::make_shared<QUuid>();
    std::weak_ptr<State> weak = state_;
    auto subscription = std::make_shared<TovoRealtimeSubscription>([weak, key] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->handlers.erase(*key);
        }
    });
    *key = subscription->id();
    std::lock_guard lock(state_->mutex);
    state_->handlers.emplace(*key, std::move(handler));
    return subscription;
}

} // namespace sorvel
