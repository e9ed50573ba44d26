#pragma once

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// Remembers which push-messaging token was registered with the back end and for which user,
// registers a token at most once per token and user, and withdraws it before sign-out. It does not
// know the back end: callers pass the operation to run. One operation at a time; safe from any
// thread. The token and its uid are kept together in the preferences.
class FCMTokenManager {
public:
    static constexpr auto tokenDefaultsKey = "push.fcmToken";
    static constexpr auto uidDefaultsKey = "push.fcmToken.uid";

    // Blocks and throws; runs on the worker pool.
    using Operation = std::function<void(const QString& token)>;

    explicit FCMTokenManager(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock);
    // The process's manager, over the standard preferences; made on first use.
    static const std::shared_ptr<FCMTokenManager>& shared();

    std::optional<QString> storedToken() const;
    std::optional<QString> storedUid() const;
    void storeToken(const QString& token, const QString& uid);
    void clearStoredToken();

    // Returns at once. Unless this token is already registered for this user, cancels the
    // registration in flight and starts one: on success (and when it was not cancelled meanwhile)
    // the token and uid are stored; a failure stores nothing, so the next call tries again.
    void registerToken(const QString& token, const QString& uid, Operation registerOperation);
    // Withdraws the stored token (true at once when none is stored) and removes the stored token and
    // uid whatever happens. Blocks for at most `timeout`: an unregistration that has not finished by
    // then is cancelled and left behind, and the answer is false; a failed one answers false.
    bool unregisterToken(Operation unregisterOperation, std::chrono::nanoseconds timeout);

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<PreferencesStore> preferences;
        TaskHandle registrationTask;
    };
    std::shared_ptr<State> state_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
