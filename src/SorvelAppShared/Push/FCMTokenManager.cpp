/*
 * Keeps a push token and its user id in the preferences and runs the caller's operations that
 * register or withdraw it. Registration works in a detached task that stores both values under the
 * shared mutex afterwards; unregistration blocks while a request and a time limit race to decide
 * one outcome. Neither task holds that mutex while the operation runs.
 */
#include "SorvelAppShared/Push/FCMTokenManager.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <QScopeGuard>
#include <condition_variable>

namespace sorvel {

namespace {
const PreferenceKey tokenKey{QString::fromLatin1(FCMTokenManager::tokenDefaultsKey)};
const PreferenceKey uidKey{QString::fromLatin1(FCMTokenManager::uidDefaultsKey)};
} // namespace

FCMTokenManager::FCMTokenManager(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock)
    : state_(std::make_shared<State>()), clock_(std::move(clock))
{
    state_->preferences = std::move(preferences);
}

const std::shared_ptr<FCMTokenManager>& FCMTokenManager::shared()
{
    static const auto manager = std::make_shared<FCMTokenManager>(std::make_shared<UserDefaultsStore>(PreferencesFile::standard()),
                                                                  Clock::system());
    return manager;
}

std::optional<QString> FCMTokenManager::storedToken() const
{
    std::lock_guard lock(state_->mutex);
    return state_->preferences->string(tokenKey);
}

std::optional<QString> FCMTokenManager::storedUid() const
{
    std::lock_guard lock(state_->mutex);
    return state_->preferences->string(uidKey);
}

void FCMTokenManager::storeToken(const QString& token, const QString& uid)
{
    std::lock_guard lock(state_->mutex);
    state_->preferences->setString(tokenKey, token);
    state_->preferences->setString(uidKey, uid);
}

void FCMTokenManager::clearStoredToken()
{
    std::lock_guard lock(state_->mutex);
    state_->preferences->remove(tokenKey);
    state_->preferences->remove(uidKey);
}

void FCMTokenManager::registerToken(const QString& token, const QString& uid, Operation registerOperation)
{
    std::lock_guard lock(state_->mutex);
    // An absent value equals no string, so the first registration goes ahead. Both must match: the
    // same token for another user is registered again.
    if (state_->preferences->string(tokenKey) == token && state_->preferences->string(uidKey) == uid)
        return;
    state_->registrationTask.cancel();
    // The task holds the state itself, so it can finish after this manager is gone.
    state_->registrationTask = runDetached([state = state_, token, uid, registerOperation = std::move(registerOperation)] {
        registerOperation(token);
        // Under the lock, so a newer registration or an unregistration that cancelled this one wins.
        std::lock_guard lock(state->mutex);
        if (isCancelled())
            return;
        state->preferences->setString(tokenKey, token);
        state->preferences->setString(uidKey, uid);
    });
}

bool FCMTokenManager::unregisterToken(Operation unregisterOperation, std::chrono::nanoseconds timeout)
{
    std::optional<QString> token;
    {
        std::lock_guard lock(state_->mutex);
        // Cancelled under the lock: a registration that has not stored yet sees the cancellation
        // once it gets the lock, and so cannot bring the token back after it is cleared.
        state_->registrationTask.cancel();
        token = state_->preferences->string(tokenKey);
    }
    if (!token) {
        // A uid may be left without a token; both keys go.
        clearStoredToken();
        return true;
    }

    struct Outcome {
        std::mutex mutex;
        std::condition_variable decided;
        std::optional<bool> succeeded;

        void decide(bool value)
        {
            {
                std::lock_guard lock(mutex);
                // The first answer stands: a request that succeeds after the limit has decided
                // stays false.
                if (!succeeded)
                    succeeded = value;
            }
            decided.notify_all();
        }
    };
    // Shared by the two tasks below and this call, since a request past its limit may still decide
    // after this call has returned.
    auto outcome = std::make_shared<Outcome>();
    const TaskHandle request = runDetached([outcome, token = *token, unregisterOperation = std::move(unregisterOperation)] {
        bool succeeded = false;
        // Decides on each way out, with false unless the operation returned, so the wait below
        // ends on a failure too.
        const auto decide = qScopeGuard([&] { outcome->decide(succeeded); });
        bestEffort("push.unregister", [&] {
            unregisterOperation(token);
            succeeded = true;
        });
    });
    // The time limit: sign-out never waits on the network longer than this, even when the request
    // does not notice its cancellation.
    const TaskHandle limit = runDetached([outcome, request, clock = clock_, timeout] {
        clock->sleep(timeout);
        request.cancel();
        outcome->decide(false);
    });
    bool succeeded = false;
    {
        std::unique_lock lock(outcome->mutex);
        outcome->decided.wait(lock, [&] { return outcome->succeeded.has_value(); });
        succeeded = *outcome->succeeded;
    }
    limit.cancel();
    clearStoredToken();
    return succeeded;
}

} // namespace sorvel
