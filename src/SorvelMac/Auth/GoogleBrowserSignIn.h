#pragma once

#include "SorvelMac/Auth/AuthenticationClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class HttpTransport;
class SignInRedirects;

// Google's OAuth 2.0 authorization-code sign-in for a native app: the account chooser opens in the
// system browser and answers to a loopback address of this machine, with PKCE (S256) and a state
// that must come back unchanged. Blocks the calling worker thread until the redirect arrives, the
// learner cancels (SignInRedirects::cancelWaiting) or the attempt times out; the last two end with
// the cancelled-login error.
class GoogleBrowserSignIn final : public GoogleSignInPresenter {
public:
    struct Settings {
        QUrl authorizationEndpoint = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
        QUrl tokenEndpoint = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
        // The desktop client registered for loopback redirects (a build setting); when empty the
        // client id given to signIn is used.
        QString desktopClientId{};
        // Google's installed-app secret of that client, which is not confidential (a build setting;
        // sent only when set).
        QString desktopClientSecret{};
        // Opens the URL in the system browser, false when none opened (openInWebBrowser when empty).
        std::function<bool(const QUrl&)> openBrowser{};
        std::shared_ptr<HttpTransport> transport{};
        std::shared_ptr<Clock> clock{};
        SignInRedirects* redirects = nullptr;
        std::chrono::milliseconds timeout = std::chrono::minutes(10);
    };

    explicit GoogleBrowserSignIn(Settings settings);

    Tokens signIn(const QString& clientId) override;

    // RFC 7636: the S256 challenge of a verifier (base64url of its SHA-256, no padding).
    static QString codeChallenge(const QString& verifier);

private:
    Settings settings_;
};

} // namespace sorvel
