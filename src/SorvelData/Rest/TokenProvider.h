#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Yields the signed-in user's ID token. With forceRefresh a fresh token is minted. Nothing means
// no token can be had; it never throws. May block (it is only called on worker threads).
class TokenProvider {
public:
    virtual ~TokenProvider() = default;
    virtual std::optional<QString> idToken(bool forceRefresh) = 0;
};

// A token provider over a function, for the session scope and tests.
class FunctionTokenProvider final : public TokenProvider {
public:
    using Function = std::function<std::optional<QString>(bool forceRefresh)>;
    explicit FunctionTokenProvider(Function function) : function_(std::move(function)) {}
    std::optional<QString> idToken(bool forceRefresh) override { return function_ ? function_(forceRefresh) : std::nullopt; }

    static std::shared_ptr<TokenProvider> make(Function function)
    {
        return std::make_shared<FunctionTokenProvider>(std::move(function));
    }

private:
    Function function_;
};

// The tokens of one signed-in session: the user's provider until the session ends, then nothing, so
// work of that session still running after sign-out can never send under anybody's token. Ending
// also lets go of the user's provider, so it does not outlive the session.
class SessionTokenProvider final : public TokenProvider {
public:
    explicit SessionTokenProvider(std::shared_ptr<TokenProvider> user) : user_(std::move(user)) {}
    std::optional<QString> idToken(bool forceRefresh) override
    {
        std::shared_ptr<TokenProvider> user;
        {
            std::lock_guard lock(mutex_);
            user = user_;
        }
        if (!user || hasEnded())
            return std::nullopt;
        std::optional<QString> token = user->idToken(forceRefresh);
        // A token minted while the session was ending is not handed out.
        return hasEnded() ? std::nullopt : token;
    }
    void end()
    {
        ended_.store(true, std::memory_order_release);
        std::lock_guard lock(mutex_);
        user_.reset();
    }
    bool hasEnded() const { return ended_.load(std::memory_order_acquire); }

private:
    std::mutex mutex_;
    std::shared_ptr<TokenProvider> user_;
    std::atomic<bool> ended_{false};
};

} // namespace sorvel
