#pragma once

#include <QString>
#include <functional>
#include <memory>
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

} // namespace sorvel
