#pragma once

#include "SorvelData/Rest/TokenProvider.h"

#include <memory>
#include <mutex>

namespace sorvel {

// The token provider of one session's data layer: it forwards to the platform's provider until the
// session ends, then answers nothing, so no request of an ended session carries the user's token.
class SessionTokenProvider final : public TokenProvider {
public:
    explicit SessionTokenProvider(std::shared_ptr<TokenProvider> platform) : platform_(std::move(platform)) {}

    std::optional<QString> idToken(bool forceRefresh) override
    {
        std::shared_ptr<TokenProvider> platform;
        {
            std::lock_guard lock(mutex_);
            platform = platform_;
        }
        return platform ? platform->idToken(forceRefresh) : std::nullopt;
    }

    void revoke()
    {
        std::lock_guard lock(mutex_);
        platform_.reset();
    }

private:
    std::mutex mutex_;
    std::shared_ptr<TokenProvider> platform_;
};

} // namespace sorvel
