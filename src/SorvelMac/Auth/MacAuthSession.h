#pragma once

#include "SorvelAppShared/Auth/AppAuthSession.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelMac/Auth/AuthenticationClient.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class HostedServices;

// The desktop program's only connection to the hosted authentication service: it turns the service's
// user into the authentication state and offers every sign-in operation, the offline demo identity and
// sign-out. A GUI-thread object: the state changes and its callback run there; the sign-in operations
// block on the calling (worker) thread. Without the service (no configuration, or no client in this
// build) every sign-in fails with SorvelError::notConfigured("Firebase"), start reports signed out, and
// the demo identity still works. The service never signs in a user whose uid is "demo": that uid is the
// demo session's, so such a user is refused and signed out.
class MacAuthSession : public QObject, public AppAuthSession {
    Q_OBJECT
public:
    struct Services {
        // Null: the hosted authentication client is not part of this build.
        std::shared_ptr<AuthenticationClient> client{};
        std::shared_ptr<GoogleSignInPresenter> googleSignIn{};
        // The process's hosted services when null.
        HostedServices* app = nullptr;
        // Whether a window can present the Google sign-in (asked on the GUI thread); the
        // application's windows when empty.
        std::function<bool()> hasPresentationWindow{};
    };

    MacAuthSession(BuildConfig config, Services services, QObject* parent = nullptr);
    ~MacAuthSession() override;

    // The demo identity: uid "demo" with a placeholder address.
    static AuthenticatedIdentity demoIdentity();
    // The hosted services are configured and the authentication client is there.
    bool isReady() const;
    const BuildConfig& config() const { return config_; }

    AuthSessionState state() const override { return state_; }
    StateCallback onStateChanged() const override { return onStateChanged_; }
    void setOnStateChanged(StateCallback callback) override { onStateChanged_ = std::move(callback); }
    void start() override;
    void signOut() override;

    void enterDemoMode() override;
    QStringList fetchSignInMethods(const QString& email) override;
    void signIn(const QString& email, const QString& password) override;
    void signUp(const QString& email, const QString& password) override;
    void signInWithGoogle() override;
    void signInWithApple(const QString& idToken, const QString& rawNonce) override;

private:
    // Assigns and reports the state (GUI thread); an equal state is reported too.
    void setState(const AuthSessionState& state);
    // setState on the GUI thread: now when called there, queued otherwise.
    void setStateFromAnyThread(const AuthSessionState& state);
    void requireReady() const;
    HostedServices& app() const;

    BuildConfig config_;
    Services services_;
    AuthSessionState state_ = AuthSessionState::loading();
    StateCallback onStateChanged_;
    std::optional<quint64> authListener_;
};

} // namespace sorvel
