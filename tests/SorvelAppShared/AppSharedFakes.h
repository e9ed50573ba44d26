#pragma once

#include "SorvelAppShared/Auth/AppAuthSession.h"
#include "SorvelAppShared/Environment/AppEnvironment.h"
#include "SorvelAppShared/Session/SessionScope.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>

namespace sorvel::testing {

// An authentication session whose state the test sets; every assignment calls the callback.
class FakeAppAuthSession final : public AppAuthSession {
public:
    AuthSessionState state() const override { return state_; }
    StateCallback onStateChanged() const override { return callback_; }
    void setOnStateChanged(StateCallback callback) override { callback_ = std::move(callback); }
    void start() override { started = true; }
    // Like a session without the service: the signed-out state follows on the GUI thread.
    void signOut() override
    {
        ++signOutCount;
        // Off by default, so signOut() is merely counted and the state stays. When on, the change
        // is posted to the application's thread, so signOut() may be called from a worker.
        if (reportsSignOut)
            postCall(qApp, [this] { assign(AuthSessionState::signedOut()); });
    }

    void enterDemoMode() override { assign(AuthSessionState::signedIn(AuthenticatedIdentity{"demo", "demo@sorvel.app"})); }
    QStringList fetchSignInMethods(const QString&) override { return {}; }
    void signIn(const QString&, const QString&) override {}
    void signUp(const QString&, const QString&) override {}
    void signInWithGoogle() override {}
    void signInWithApple(const QString&, const QString&) override {}

    // GUI thread.
    void assign(const AuthSessionState& state)
    {
        // Stored before the callback runs, so that a callback asking state() gets the new value.
        state_ = state;
        if (callback_)
            callback_(state);
    }
    void signIn(const QString& uid) { assign(AuthSessionState::signedIn(AuthenticatedIdentity{uid, std::nullopt})); }

    bool started = false;
    bool reportsSignOut = false;
    std::atomic<int> signOutCount{0};

private:
    AuthSessionState state_ = AuthSessionState::loading();
    StateCallback callback_;
};

class FakePushPermissionService final : public PushPermissionService {
public:
    std::atomic<int> statusReads{0};
    std::atomic<int> clears{0};
    QString status = QStringLiteral("authorized");
    bool requestAuthorization() override { return true; }
    QString authorizationStatus() override
    {
        // Read before it is counted: a test that saw the count may change the status.
        const QString word = status;
        ++statusReads;
        return word;
    }
    void registerForRemoteNotifications() override {}
    void clearDeliveredNotifications() override { ++clears; }
};

// The user-state document watch as the coordinator sees it: the test fails or feeds the listener
// it made last.
class FakeUserStateListeners {
public:
    SessionLifecycleCoordinator::UserStateListenerFactory factory()
    {
        // The factory captures this object, which therefore has to outlive every use of it.
        return [this](const QString& uid, UserStateListener::UpdateHandler onUpdate, UserStateListener::FailureHandler onFailure) {
            std::lock_guard lock(mutex_);
            uids << uid;
            // Shared between the listener's cancel function and the test, so the flag can still be
            // read after the listener is destroyed.
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            cancelledFlags.push_back(cancelled);
            // Each new listener replaces the handlers of the one before, so after Alice and then
            // Bob, fail() reaches Bob's only, while uids and cancelledFlags keep both in order.
            update_ = std::move(onUpdate);
            failure_ = std::move(onFailure);
            return std::make_unique<UserStateListener>([cancelled] { *cancelled = true; });
        };
    }
    int made() const
    {
        std::lock_guard lock(mutex_);
        return int(uids.size());
    }
    bool lastCancelled() const
    {
        std::lock_guard lock(mutex_);
        // False when no listener has been made yet.
        return !cancelledFlags.empty() && *cancelledFlags.back();
    }
    // Needs a listener to have been made first, since the handler is empty until then.
    void fail() { failure_(std::runtime_error("listen failed")); }
    void deliver(const QList<ProcessingGeneration>& generations) { update_(generations); }

    QStringList uids;
    std::vector<std::shared_ptr<std::atomic<bool>>> cancelledFlags;

private:
    mutable std::mutex mutex_;
    UserStateListener::UpdateHandler update_;
    UserStateListener::FailureHandler failure_;
};

// Preferences in a temporary folder, one file per fixture.
class TemporaryPreferences {
public:
    TemporaryPreferences() : store_(std::make_shared<UserDefaultsStore>(PreferencesFile::open(directory_.filePath("prefs.json")))) {}
    const std::shared_ptr<UserDefaultsStore>& store() const { return store_; }

private:
    // Declared before the store because members are built in this order: the folder must exist
    // when the constructor opens prefs.json in it.
    QTemporaryDir directory_;
    std::shared_ptr<UserDefaultsStore> store_;
};

} // namespace sorvel::testing
