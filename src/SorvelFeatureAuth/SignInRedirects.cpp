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
    std::erase_if(owner_->handlers_, [this](const auto& entry) { return entry.first == id_; });
}

std::unique_ptr<SignInRedirects::Expectation> SignInRedirects::expect(Handler handler)
{
    std::lock_guard lock(mutex_);
    const quint64 id = nextId_++;
    handlers_.emplace_back(id, std::move(handler));
    return std::unique_ptr<Expectation>(new Expectation(this, id));
}

bool SignInRedirects::offer(const QUrl& url)
{
    std::vector<std::pair<quint64, Handler>> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = handlers_;
    }
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
        if (it->second(url))
            return true;
    }
    return false;
}

} // namespace sorvel
