#pragma once

#include "SorvelMac/Auth/AuthenticationClient.h"
#include "SorvelMac/Auth/HostedAuthProtocol.h"

#include <QDateTime>
#include <QMap>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

class Clock;
class CredentialStore;
class HttpTransport;
struct ServiceOptions;

// The hosted authentication service's client over its public REST protocol. It keeps the signed-in
// user and the session's tokens: the ID token is minted again shortly before it expires and on a
// forced refresh; a refresh token the service no longer accepts (expired, revoked, user disabled or
// deleted) ends the session. The refresh token and the user are kept in the credential store so a
// later run starts signed in; when the store cannot be reached they live for this run only, which
// is said once in the log. No token or password is ever logged.
//
// The API key and the project come from the service configuration, read at the first call.
class HostedAuthenticationClient final : public AuthenticationClient,
                                         public std::enable_shared_from_this<HostedAuthenticationClient> {
public:
    struct Settings {
        AuthenticationEndpoints endpoints{};
        // The process's transport when null.
        std::shared_ptr<HttpTransport> transport{};
        std::shared_ptr<CredentialStore> credentials{};
        // The system clock when null.
        std::shared_ptr<Clock> clock{};
        // An ID token this close to its expiry is minted again before it is handed out.
        std::chrono::seconds refreshMargin = std::chrono::minutes(5);
    };
    // The service configuration's options; nothing while the hosted services are not configured.
    using OptionsSource = std::function<std::optional<ServiceOptions>()>;

    HostedAuthenticationClient(OptionsSource options, Settings settings);
    ~HostedAuthenticationClient() override;

    // Reports the user kept from an earlier run once that is read (on a worker thread); later
    // registrations hear the current user at once, on the calling thread.
    quint64 addStateListener(StateListener listener) override;
    void removeStateListener(quint64 handle) override;
    std::optional<User> currentUser() const override;

    QStringList fetchSignInMethods(const QString& email) override;
    void signIn(const QString& email, const QString& password) override;
    void createUser(const QString& email, const QString& password) override;
    void signInWithGoogleCredential(const QString& idToken, const QString& accessToken) override;
    void signInWithOAuthCredential(const QString& providerId, const QString& idToken, const QString& rawNonce) override;
    // Always reports "no user", also when nobody was signed in.
    void signOut() override;
    std::optional<QString> idToken(bool forceRefresh) override;
    void setLanguageCode(const QString& languageCode) override;
    void sendPasswordReset(const QString& email) override;

    // Reads the kept session now, on the calling thread (which then reports it); what
    // addStateListener starts in the background. Does nothing once done.
    void restore();

private:
    struct Session {
        QString uid;
        std::optional<QString> email;
        QString idToken; // empty until minted in this run
        QString refreshToken;
        QDateTime expiresAt;
    };

    HostedAuthProtocol protocol() const;
    QString account() const;
    void establish(const AuthenticationTokens& tokens);
    void persist(const Session& session);
    void forget();
    void report(const std::optional<User>& user);
    std::optional<User> userLocked() const;

    OptionsSource options_;
    Settings settings_;
    mutable std::mutex mutex_;
    std::optional<Session> session_;
    QMap<quint64, StateListener> listeners_;
    quint64 nextListener_ = 1;
    bool restored_ = false;
    bool restoreStarted_ = false;
    QString languageCode_;
    // Serialises refreshes so concurrent callers share one new token.
    std::mutex refreshMutex_;
    std::atomic<bool> notRememberedSaid_{false};
};

} // namespace sorvel
