/*
 * Runs state-changing steps one at a time on an event-loop thread, and longer work and timers on
 * threads of their own. The mutex guards only the closed flag and the timer list, and is released
 * before any work starts.
 */
#include "SorvelData/Uploads/UploadActor.h"

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Log.h"

namespace sorvel {

UploadActor::UploadActor() : context_(std::make_unique<QObject>())
{
    thread_.setObjectName(QStringLiteral("sorvel.uploads"));
    context_->moveToThread(&thread_);
    thread_.start();
}

UploadActor::~UploadActor()
{
    // Comes before quit, as a worker may be blocked on a step that only a running event loop can
    // finish.
    close();
    thread_.quit();
    if (!isCurrent())
        thread_.wait();
    // Unrun posts go with their receiver.
    context_.reset();
}

bool UploadActor::isCurrent() const { return QThread::currentThread() == &thread_; }

// Called from the serial thread this would deadlock, so run checks for that first.
void UploadActor::runBlocking(const std::function<void()>& step)
{
    postCall(context_.get(), [&step] { step(); }, Qt::BlockingQueuedConnection);
}

void UploadActor::post(std::function<void()> step) { postCall(context_.get(), std::move(step)); }

bool UploadActor::spawn(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
    }
    return threads_.run([work = std::move(work)] {
        try {
            work();
        } catch (const CancellationError&) {
            // Ended by deactivation or teardown.
        } catch (const std::exception& error) {
            Log::error(QStringLiteral("uploads.step.failed"), {{QStringLiteral("error"), errorDescription(error)}});
        }
    });
}

bool UploadActor::schedule(const std::shared_ptr<Clock>& clock, std::chrono::nanoseconds delay, std::function<void()> work)
{
    auto token = CancellationToken::make();
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        std::erase_if(timers_, [](const auto& timer) { return timer->isCancelled(); });
        timers_.push_back(token);
    }
    // Called with the mutex released, since spawn locks it again.
    return spawn([clock, delay, token, work = std::move(work)] {
        const CancellationScope scope(token);
        clock->sleep(delay);
        // Catches a cancel that arrives just as the sleep ends; spawn swallows the error.
        checkCancellation();
        work();
    });
}

void UploadActor::cancelTimers()
{
    std::list<std::shared_ptr<CancellationToken>> timers;
    {
        std::lock_guard lock(mutex_);
        timers.swap(timers_);
    }
    for (const auto& timer : timers)
        timer->cancel();
}

void UploadActor::close()
{
    {
        std::lock_guard lock(mutex_);
        // Set before the timers are cancelled, so that schedule cannot add one afterwards.
        closed_ = true;
    }
    cancelTimers();
    threads_.close();
}

} // namespace sorvel
