#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

class HttpTransport;

// "name=value&..." with every name and value percent-encoded (an HTML form's body).
QByteArray formUrlEncoded(const QList<std::pair<QString, QString>>& pairs);

// Where the hosted authentication service answers; tests point both at a loopback server.
struct AuthenticationEndpoints {
    // The accounts API ("<base>/accounts:signInWithPassword", ...).
    QUrl accounts = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com/v1"));
    // The token API ("<base>/token").
    QUrl secureToken = QUrl(QStringLiteral("https://securetoken.googleapis.com/v1"));
};

// What a sign-in or a token refresh yields: the user and the session's tokens.
struct AuthenticationTokens {
    QString uid;
    std::optional<QString> email;
    QString idToken;
    QString refreshToken;
    // How long the ID token is valid from the moment of the reply.
    std::chrono::seconds expiresIn{3600};
};

// The hosted authentication service's public REST protocol, one blocking exchange per call (call
// off the GUI thread). The API key travels in a header, never in a URL. Refusals throw
// AuthenticationError with the code of the protocol's error string; no reply at all throws its
// network error (17020).
class HostedAuthProtocol {
public:
    HostedAuthProtocol(QString apiKey, AuthenticationEndpoints endpoints, std::shared_ptr<HttpTransport> transport);

    AuthenticationTokens signInWithPassword(const QString& email, const QString& password) const;
    AuthenticationTokens signUp(const QString& email, const QString& password) const;
    // An identity provider's ID token (Google with its access token, Apple with the raw nonce).
    // A provider account whose address already belongs to an account of another sign-in method is
    // refused with 17012.
    AuthenticationTokens signInWithIdp(const QString& providerId, const QString& idToken,
                                       const std::optional<QString>& accessToken, const std::optional<QString>& rawNonce) const;
    // The sign-in methods of the address; empty when it has none or the project hides them.
    QStringList fetchSignInMethods(const QString& email) const;
    // The mail in `languageCode` when given, else in the project's language.
    void sendPasswordReset(const QString& email, const std::optional<QString>& languageCode) const;
    // A new ID token (and possibly a new refresh token) for the session's refresh token; the
    // email is not part of the reply.
    AuthenticationTokens refresh(const QString& refreshToken) const;

private:
    QJsonObject postAccounts(const QString& method, const QJsonObject& body,
                             const std::optional<QString>& languageCode = std::nullopt) const;

    QString apiKey_;
    AuthenticationEndpoints endpoints_;
    std::shared_ptr<HttpTransport> transport_;
};

} // namespace sorvel
