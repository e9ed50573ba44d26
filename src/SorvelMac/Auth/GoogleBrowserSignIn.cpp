/*
 * Signs in with Google through the web browser, using the OAuth authorization code flow with PKCE.
 * signIn opens a loopback socket, sends the browser to the authorization page with that socket's
 * address as the redirect, and polls until a request brings a code. It then trades the code for
 * tokens at the token endpoint. The socket has to come before the browser, because its port is
 * part of the redirect address. Cancellation, a timeout or a refusal leaves signIn by an
 * exception.
 */
#include "SorvelMac/Auth/GoogleBrowserSignIn.h"

#include "SorvelData/Platform/LocalSockets.h"
#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureAuth/AuthViewModel.h"
#include "SorvelFeatureAuth/SignInRedirects.h"
#include "SorvelFeatureAuth/WebAuthenticationSessionError.h"
#include "SorvelFeatureAuth/WebBrowser.h"
#include "SorvelMac/Auth/AuthenticationError.h"
#include "SorvelMac/Auth/HostedAuthProtocol.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <atomic>

namespace sorvel {

namespace {

// Upper bound on the bytes read from one browser request: 16 * 1024 = 16384.
constexpr int requestHeadLimit = 16 * 1024;

// Serves a refused consent, a cancel request and a passed deadline alike, so the caller sees one
// kind of error for all three.
WebAuthenticationSessionError cancelled()
{
    return WebAuthenticationSessionError(WebAuthenticationSessionError::canceledLogin,
                                         QCoreApplication::translate("Auth", "Sign-in was cancelled."));
}

SorvelError failed() { return SorvelError::validation(QCoreApplication::translate("Auth", "Google sign-in failed. Please try again.")); }

void answer(const LocalSocket& socket, int status, const QByteArray& reason, const QString& text)
{
    // The text is escaped and encoded before its size is taken, because Content-Length counts
    // bytes: an "é" in a translation is one character but two bytes in UTF-8.
    const QByteArray body = "<!doctype html><meta charset=\"utf-8\"><title>Sorvel</title><p>" + text.toHtmlEscaped().toUtf8() + "</p>";
    socket.writeAll("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                        "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nCache-Control: no-store\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body,
                    std::chrono::seconds(2));
}

// The request target of the first line ("GET /?code=..&state=.. HTTP/1.1"); empty when the head
// did not arrive in time or is not a GET.
QByteArray requestTarget(const LocalSocket& socket)
{
    QByteArray head;
    // Reads until the blank line that ends the head, since it may arrive in several pieces. Each
    // pass asks only for what is left of the limit, so after 1000 bytes at most 15384 more are
    // read.
    while (!head.contains("\r\n\r\n") && head.size() < requestHeadLimit) {
        if (!socket.waitForReadable(std::chrono::seconds(5)))
            break;
        const std::optional<QByteArray> bytes = socket.readAvailable(requestHeadLimit - head.size());
        if (!bytes)
            break;
        head += *bytes;
    }
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    // A request line has a method, a target and a version. Anything else gives an empty target,
    // whose path is not "/", so signIn answers it with 404 and keeps waiting.
    if (parts.size() != 3 || parts.at(0) != "GET")
        return {};
    return parts.at(1);
}

} // namespace

// Fills in the shared or system collaborator for each one left unset, so signIn can use them
// without checks and a test can pass its own.
GoogleBrowserSignIn::GoogleBrowserSignIn(Settings settings) : settings_(std::move(settings))
{
    if (!settings_.transport)
        settings_.transport = HttpTransport::shared();
    if (!settings_.clock)
        settings_.clock = Clock::system();
    if (!settings_.redirects)
        settings_.redirects = &SignInRedirects::shared();
    if (!settings_.openBrowser)
        settings_.openBrowser = openInWebBrowser;
}

QString GoogleBrowserSignIn::codeChallenge(const QString& verifier)
{
    // SHA-256 gives 32 bytes, which Base64 turns into 44 characters with one "=" at the end; PKCE
    // wants the URL-safe alphabet without padding, so 43 remain. Only this hash goes through the
    // browser. The verifier itself is sent later, with the code.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

GoogleSignInPresenter::Tokens GoogleBrowserSignIn::signIn(const QString& configuredClientId)
{
    // A desktop client ID from the settings wins over the one passed in. The same value must go
    // into the authorization and the token request, because a code is bound to the client it was
    // issued to.
    const QString clientId = settings_.desktopClientId.isEmpty() ? configuredClientId : settings_.desktopClientId;
    // The nonce alphabet is made of URL-safe unreserved characters, as PKCE verifiers must be.
    const QString verifier = AuthViewModel::randomNonce(64);
    // Comes back in the redirect and ties it to this attempt; a new one is drawn for each call.
    const QString state = AuthViewModel::randomNonce(32);

    quint16 port = 0;
    const LocalSocket server = LocalSocket::listenOnLoopback(&port);
    if (!server.isValid())
        throw SorvelError::validation(QCoreApplication::translate("Auth", "Unable to present Google sign-in."));
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(port);

    QUrl authorization = settings_.authorizationEndpoint;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectUri);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid email profile"));
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    authorization.setQuery(query);

    // Fixed before the browser is opened, so the time it takes to open counts against the timeout.
    const std::chrono::nanoseconds deadline = settings_.clock->uptime() + settings_.timeout;
    // Shared and atomic, because the cancel callback may run on another thread while this one is
    // waiting.
    auto cancelRequested = std::make_shared<std::atomic<bool>>(false);
    // The URL callback claims nothing, since this redirect arrives over the socket; the
    // expectation is there for its cancel callback. It is registered before the browser opens and
    // held until signIn ends, so a cancel during the wait reaches the flag.
    const auto expectation = settings_.redirects->expect([](const QUrl&) { return false; },
                                                         [cancelRequested] { cancelRequested->store(true); });
    if (!settings_.openBrowser(authorization))
        throw SorvelError::validation(QCoreApplication::translate(
            "Auth", "Your web browser could not be opened for Google sign-in. Set a default browser, then try again."));

    QString code;
    while (code.isEmpty()) {
        // The task that waits may be cancelled itself (the sign-in screen went away).
        checkCancellation();
        if (cancelRequested->load() || settings_.clock->uptime() >= deadline)
            throw cancelled();
        // Waits in slices of 100 ms, so cancellation and the deadline are checked about ten times
        // a second while no browser connects.
        if (!server.waitForReadable(std::chrono::milliseconds(100)))
            continue;
        const LocalSocket socket = server.accept();
        if (!socket.isValid())
            continue;
        const QUrl target(QString::fromLatin1(requestTarget(socket)));
        const QUrlQuery reply(target);
        // Only the redirect of this attempt counts: anything else (a favicon, a forged request
        // without our state) is turned away and the wait goes on.
        if (target.path() != QLatin1String("/") || reply.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
            answer(socket, 404, "Not Found", QString());
            continue;
        }
        // The browser gets its page before anything is thrown, so the learner is not left with a
        // dead connection. "access_denied" is OAuth's code for a refused consent and counts as
        // cancelling; other errors are reported as a failed sign-in.
        const QString error = reply.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        if (!error.isEmpty()) {
            answer(socket, 200, "OK", QCoreApplication::translate("Auth", "Sign-in was cancelled. You can close this window."));
            if (error == QLatin1String("access_denied"))
                throw cancelled();
            throw failed();
        }
        code = reply.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        answer(socket, 200, "OK", QCoreApplication::translate("Auth", "You are signed in. You can close this window and return to Sorvel."));
        // A reply with our state but neither an error nor a code ends the attempt instead of
        // waiting for another.
        if (code.isEmpty())
            throw failed();
    }

    // The verifier lets the token endpoint compare its hash with the challenge sent earlier, so
    // the code alone is not enough to get tokens.
    QList<std::pair<QString, QString>> form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                            {QStringLiteral("code"), code},
                                            {QStringLiteral("client_id"), clientId},
                                            {QStringLiteral("redirect_uri"), redirectUri},
                                            {QStringLiteral("code_verifier"), verifier}};
    // Sent only when one is configured, so the form never carries an empty secret.
    if (!settings_.desktopClientSecret.isEmpty())
        form.append({QStringLiteral("client_secret"), settings_.desktopClientSecret});
    HttpRequest request;
    request.url = settings_.tokenEndpoint;
    request.method = QByteArrayLiteral("POST");
    request.body = formUrlEncoded(form);
    request.headers.set("Content-Type", QByteArrayLiteral("application/x-www-form-urlencoded"));
    HttpTransport::Result result;
    try {
        // Cancellation passes through unchanged, so the caller can tell it from a failure; other
        // standard exceptions from the transport become the network error.
        result = settings_.transport->send(request);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        throw AuthenticationError::network();
    }
    // Status 0 stands for no HTTP answer here. It is tested before the check for 200, which would
    // otherwise report it as a refused sign-in.
    if (result.reply.statusCode == 0)
        throw AuthenticationError::network();
    const QJsonObject tokens = json::parseDocument(result.reply.body).object();
    if (result.reply.statusCode != 200)
        throw failed();
    // A missing or non-string field reads as an empty string. For the ID token that becomes
    // nullopt; the access token is passed on empty.
    const QString idToken = tokens.value(QLatin1String("id_token")).toString();
    return Tokens{idToken.isEmpty() ? std::nullopt : std::optional<QString>(idToken),
                  tokens.value(QLatin1String("access_token")).toString()};
}

} // namespace sorvel
