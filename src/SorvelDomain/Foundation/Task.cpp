#include "SorvelDomain/Foundation/Task.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace sorvel {

struct TaskHandle::State {
    std::shared_ptr<CancellationToken> token = CancellationToken::make();
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
};

void TaskHandle::cancel() const
{
    if (state_)
        state_->token->cancel();
}

bool TaskHandle::isCancelled() const { return state_ && state_->token->isCancelled(); }

bool TaskHandle::isFinished() const
{
    if (!state_)
        return true;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

bool TaskHandle::waitForFinished(std::chrono::milliseconds timeout) const
{
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    return state_->finishedChanged.wait_for(lock, timeout, [&] { return state_->finished; });
}

namespace {
// Blocking network and disk work sits on these threads, so the pool is wider than the core count.
QThreadPool& workerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 4));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}
} // namespace

namespace detail {

TaskHandle startOnPool(std::function<void(const std::shared_ptr<CancellationToken>&)> body)
{
    auto state = std::make_shared<TaskHandle::State>();
    workerPool().start([state, body = std::move(body)] {
        {
            CancellationScope scope(state->token);
            body(state->token);
        }
        {
            std::lock_guard lock(state->mutex);
            state->finished = true;
        }
        state->finishedChanged.notify_all();
    });
    return TaskHandle(state);
}

} // namespace detail

} // namespace sorvel
