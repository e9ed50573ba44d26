/*
 * Runs a piece of work at most once, on whichever thread claims it first: a pool worker or the one
 * that waits for it. Claim and finish are phase changes under one mutex, while the work itself
 * runs unlocked. Its exception is stored before the finish is published, so a thread returning
 * from wait() sees it.
 */
#include "SorvelDomain/Foundation/ChildTask.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"

namespace sorvel::detail {

ChildTaskState::ChildTaskState(std::function<void()> body) : body_(std::move(body)) {}

void ChildTaskState::setParentRegistration(CancellationToken::Registration registration)
{
    parentRegistration_ = std::move(registration);
}

void ChildTaskState::runIfUnclaimed()
{
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::waiting)
            return;
        phase_ = Phase::running;
    }
    try {
        CancellationScope scope(token_);
        // Inside the try, so a cancelled start ends up in error_ like a failure of the body.
        checkCancellation();
        body_();
    } catch (...) {
        error_ = std::current_exception();
    }
    // The work's captures go now, on the thread that ran it.
    body_ = nullptr;
    {
        std::lock_guard lock(mutex_);
        phase_ = Phase::finished;
    }
    finished_.notify_all();
}

void ChildTaskState::wait()
{
    runIfUnclaimed();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return phase_ == Phase::finished; });
}

std::shared_ptr<ChildTaskState> startChildTask(std::function<void()> body)
{
    auto state = std::make_shared<ChildTaskState>(std::move(body));
    if (const auto parent = currentCancellationToken()) {
        // Held weakly, so the parent's callback does not keep the child's token alive.
        std::weak_ptr<CancellationToken> child = state->token();
        state->setParentRegistration(parent->onCancel([child] {
            if (const auto token = child.lock())
                token->cancel();
        }));
    }
    startOnPool([state](const std::shared_ptr<CancellationToken>&) { state->runIfUnclaimed(); });
    return state;
}

} // namespace sorvel::detail
