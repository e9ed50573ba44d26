/*
 * Keeps a mutex-guarded list of waiting attempts, which an Expectation joins on expect() and
 * leaves on destruction, and runs the attempts' handlers on a copy of that list.
 */
#include "SorvelFeatureAuth/SignInRedirects.h"

#include <algorithm>

namespace sorvel {

SignInRedirects& SignInRedirects::shared()
{
    static SignInRedirects redirects;
    return redirects;
}

SignInRedirects::Expectation::~Expectation()
{
    std::lock_guard lock(owner_->mutex_);
    std::erase_if(owner_->handlers_, [this](const Waiting& entry) { return entry.id == id_; });
}

std::unique_ptr<SignInRedirects::Expectation> SignInRedirects::expect(Handler handler, CancelHandler onCancel)
{
    std::lock_guard lock(mutex_);
    const quint64 id = nextId_++;
    handlers_.push_back(Waiting{id, std::move(handler), std::move(onCancel)});
    return std::unique_ptr<Expectation>(new Expectation(this, id));
}

bool SignInRedirects::offer(const QUrl& url)
{
    // The copy lets the handlers run with the mutex released: one that drops its own Expectation
    // locks it again in the destructor, and std::mutex is not recursive.
    std::vector<Waiting> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        // With ids 1, 2 and 3 waiting, 3 is asked first; once it accepts, 2 and 1 never see the
        // URL.
        if (it->handler && it->handler(url))
            return true;
    }
    return false;
}

void SignInRedirects::cancelWaiting()
{
    std::vector<Waiting> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (const Waiting& waiting : handlers) {
        if (waiting.onCancel)
            waiting.onCancel();
    }
}

bool SignInRedirects::isWaiting() const
{
    std::lock_guard lock(mutex_);
    return !handlers_.empty();
}

} // namespace sorvel
