#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace sorvel::testing {

// The error `f` throws, which must be an E.
template <class E, class F>
E expectThrow(F&& f)
{
    try {
        f();
    } catch (const E& error) {
        return error;
    }
    ADD_FAILURE() << "expected exception not thrown";
    throw std::logic_error("no exception");
}

// A bare request to the server's path, for exchanges straight over a transport.
inline HttpRequest loopbackRequest(const LoopbackServer& server, const std::string& target, QByteArray method = "GET")
{
    HttpRequest request;
    request.url = QUrl(QString::fromStdString(server.url(target)));
    request.method = std::move(method);
    return request;
}

// A token provider that answers from a script and counts its calls by the force flag.
class ScriptedTokenProvider final : public TokenProvider {
public:
    explicit ScriptedTokenProvider(QList<std::optional<QString>> answers) : answers_(std::move(answers)) {}

    std::optional<QString> idToken(bool forceRefresh) override
    {
        std::lock_guard lock(mutex_);
        calls_.append(forceRefresh);
        if (answers_.isEmpty())
            return std::nullopt;
        return answers_.size() == 1 ? answers_.first() : answers_.takeFirst();
    }
    QList<bool> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    QList<std::optional<QString>> answers_;
    QList<bool> calls_;
};

// Runs blocking work on another thread and advances the manual clock past every sleep it makes.
template <class Work>
auto runAdvancingClock(ManualClock& clock, Work work)
{
    auto future = std::async(std::launch::async, std::move(work));
    qsizetype advanced = 0;
    while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        if (clock.requestedSleeps().size() > advanced) {
            ++advanced;
            clock.advance(std::chrono::hours(1));
        }
    }
    return future.get();
}

// An API server and an uploads server on loopback, and a service over them.
struct RestHarness {
    LoopbackServer api;
    LoopbackServer uploads;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

    BuildConfig config() const
    {
        BuildConfig config;
        config.environment = BuildConfig::EnvironmentName::development;
        config.apiBaseURL = api.baseUrl();
        config.uploadsBaseURL = uploads.baseUrl();
        return config;
    }

    RestService service(std::shared_ptr<TokenProvider> tokens = FunctionTokenProvider::make(
                            [](bool force) { return std::optional<QString>(force ? "fresh" : "cached"); })) const
    {
        RestService service(config(), std::move(tokens), QStringLiteral("test-1.0"), clock);
        service.random = std::make_shared<SeededRandom>(7);
        return service;
    }
};

} // namespace sorvel::testing
