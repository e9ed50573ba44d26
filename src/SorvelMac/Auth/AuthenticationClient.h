#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sorvel {

// The hosted authentication service as the desktop session uses it. Every call but the listener
// registration blocks and throws the service's own errors (which carry its error codes through
// AuthenticationErrorProviding); call them off the GUI thread. Listeners may be called on any thread.
class AuthenticationClient {
public:
    struct User {
        QString uid;
        std::optional<QString> email;
    };
    // The signed-in user after every change, and once right after registration.
    using StateListener = std::function<void(const std::optional<User>& user)>;

    virtual ~AuthenticationClient() = default;

    virtual quint64 addStateListener(StateListener listener) = 0;
    virtual void removeStateListener(quint64 handle) = 0;
    virtual std::optional<User> currentUser() const = 0;

    virtual QStringList fetchSignInMethods(const QString& email) = 0;
    virtual void signIn(const QString& email, const QString& password) = 0;
    virtual void createUser(const QString& email, const QString& password) = 0;
    virtual void signInWithGoogleCredential(const QString& idToken, const QString& accessToken) = 0;
    // An OAuth provider's identity token with the raw nonce it was requested with (no access token).
    virtual void signInWithOAuthCredential(const QString& providerId, const QString& idToken, const QString& rawNonce) = 0;
    virtual void signOut() = 0;
    // The current user's ID token, minted afresh when `forceRefresh`; nothing without a user.
    virtual std::optional<QString> idToken(bool forceRefresh) = 0;
    virtual void setLanguageCode(const QString& languageCode) = 0;
    virtual void sendPasswordReset(const QString& email) = 0;
};

// The browser leg of Google sign-in: the account chooser of the OAuth client with this client ID.
class GoogleSignInPresenter {
public:
    struct Tokens {
        std::optional<QString> idToken;
        QString accessToken;
    };
    virtual ~GoogleSignInPresenter() = default;
    // Blocks until the learner finished or left; leaving throws the presenter's error.
    virtual Tokens signIn(const QString& clientId) = 0;
};

} // namespace sorvel
