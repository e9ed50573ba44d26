#include "SorvelMac/Auth/HostedAuthProtocol.h"

#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelMac/Auth/AuthenticationError.h"

#include <QJsonDocument>

namespace sorvel {

namespace {

// The redirect address the protocol wants with an ID-token credential; nothing is sent there.
const QString credentialRequestUri = QStringLiteral("http://localhost");

QUrl endpoint(const QUrl& base, const QString& method)
{
    QUrl url = base;
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + method);
    return url;
}

std::chrono::seconds lifetime(const QJsonValue& value)
{
    // The protocol writes the lifetime as a decimal string; a number is taken too.
    bool ok = false;
    const qint64 seconds = value.isString() ? value.toString().toLongLong(&ok) : qint64(value.toDouble(-1));
    if (value.isString() && !ok)
        return std::chrono::seconds(0);
    return std::chrono::seconds(std::max<qint64>(seconds, 0));
}

// The error string of a refusal: {"error": {"message": "..."}} from the accounts API, or the OAuth
// form {"error": "invalid_grant", "error_description": "..."} the token API may use.
QString refusalMessage(const QByteArray& body)
{
    const QJsonObject object = json::parseDocument(body).object();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject())
        return error.toObject().value(QLatin1String("message")).toString();
    const QString description = object.value(QLatin1String("error_description")).toString();
    return description.isEmpty() ? error.toString() : description;
}

QJsonObject exchange(HttpTransport& transport, HttpRequest request)
{
    HttpTransport::Result result;
    try {
        result = transport.send(request);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        throw AuthenticationError::network();
    }
    const HttpReply& reply = result.reply;
    if (reply.statusCode == 0)
        throw AuthenticationError::network();
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        const QString message = refusalMessage(reply.body);
        if (message.isEmpty())
            throw reply.statusCode >= 500 ? AuthenticationError::network() : AuthenticationError(AuthenticationError::internalError);
        throw AuthenticationError::fromServerMessage(message);
    }
    QJsonParseError parseError;
    const QJsonDocument document = json::parseDocument(reply.body, &parseError);
    if (!document.isObject())
        throw AuthenticationError(AuthenticationError::internalError);
    return document.object();
}

AuthenticationTokens signInReply(const QJsonObject& object)
{
    try {
        const json::Reader in(object);
        AuthenticationTokens tokens{
            .uid = in.required<QString>("localId"),
            .email = in.optional<QString>("email"),
            .idToken = in.required<QString>("idToken"),
            .refreshToken = in.required<QString>("refreshToken"),
            .expiresIn = lifetime(in.raw("expiresIn")),
        };
        if (tokens.email && tokens.email->isEmpty())
            tokens.email.reset();
        return tokens;
    } catch (const DecodingError&) {
        throw AuthenticationError(AuthenticationError::internalError);
    }
}

} // namespace

QByteArray formUrlEncoded(const QList<std::pair<QString, QString>>& pairs)
{
    QByteArray form;
    for (const auto& [name, value] : pairs) {
        if (!form.isEmpty())
            form += '&';
        form += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return form;
}

HostedAuthProtocol::HostedAuthProtocol(QString apiKey, AuthenticationEndpoints endpoints, std::shared_ptr<HttpTransport> transport)
    : apiKey_(std::move(apiKey)), endpoints_(std::move(endpoints)), transport_(std::move(transport))
{
}

QJsonObject HostedAuthProtocol::postAccounts(const QString& method, const QJsonObject& body,
                                             const std::optional<QString>& languageCode) const
{
    HttpRequest request;
    request.url = endpoint(endpoints_.accounts, QStringLiteral("accounts:") + method);
    request.method = QByteArrayLiteral("POST");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.headers.set("Content-Type", QByteArrayLiteral("application/json"));
    request.headers.set("X-Goog-Api-Key", apiKey_.toUtf8());
    if (languageCode && !languageCode->isEmpty())
        request.headers.set("X-Firebase-Locale", languageCode->toUtf8());
    return exchange(*transport_, std::move(request));
}

AuthenticationTokens HostedAuthProtocol::signInWithPassword(const QString& email, const QString& password) const
{
    json::Writer body;
    body.set("email", email).set("password", password).set("returnSecureToken", true);
    return signInReply(postAccounts(QStringLiteral("signInWithPassword"), body.object()));
}

AuthenticationTokens HostedAuthProtocol::signUp(const QString& email, const QString& password) const
{
    json::Writer body;
    body.set("email", email).set("password", password).set("returnSecureToken", true);
    return signInReply(postAccounts(QStringLiteral("signUp"), body.object()));
}

AuthenticationTokens HostedAuthProtocol::signInWithIdp(const QString& providerId, const QString& idToken,
                                                       const std::optional<QString>& accessToken,
                                                       const std::optional<QString>& rawNonce) const
{
    QList<std::pair<QString, QString>> credential{{QStringLiteral("id_token"), idToken}};
    if (accessToken && !accessToken->isEmpty())
        credential.append({QStringLiteral("access_token"), *accessToken});
    if (rawNonce)
        credential.append({QStringLiteral("nonce"), *rawNonce});
    credential.append({QStringLiteral("providerId"), providerId});
    json::Writer body;
    body.set("postBody", QString::fromLatin1(formUrlEncoded(credential)))
        .set("requestUri", credentialRequestUri)
        .set("returnSecureToken", true)
        .set("returnIdpCredential", true);
    const QJsonObject reply = postAccounts(QStringLiteral("signInWithIdp"), body.object());
    // The provider's address belongs to an account of another sign-in method: the protocol answers
    // without a session and asks for confirmation.
    if (reply.value(QLatin1String("needConfirmation")).toBool() || !reply.contains(QLatin1String("idToken"))) {
        const QString message = reply.value(QLatin1String("errorMessage")).toString();
        if (!message.isEmpty() && !reply.value(QLatin1String("needConfirmation")).toBool())
            throw AuthenticationError::fromServerMessage(message);
        throw AuthenticationError(AuthenticationError::accountExistsWithDifferentCredential);
    }
    return signInReply(reply);
}

QStringList HostedAuthProtocol::fetchSignInMethods(const QString& email) const
{
    json::Writer body;
    body.set("identifier", email).set("continueUri", credentialRequestUri);
    const QJsonObject reply = postAccounts(QStringLiteral("createAuthUri"), body.object());
    try {
        return json::Reader(reply).lossyList<QString>("signinMethods");
    } catch (const DecodingError&) {
        return {};
    }
}

void HostedAuthProtocol::sendPasswordReset(const QString& email, const std::optional<QString>& languageCode) const
{
    json::Writer body;
    body.set("requestType", QStringLiteral("PASSWORD_RESET")).set("email", email);
    postAccounts(QStringLiteral("sendOobCode"), body.object(), languageCode);
}

AuthenticationTokens HostedAuthProtocol::refresh(const QString& refreshToken) const
{
    HttpRequest request;
    request.url = endpoint(endpoints_.secureToken, QStringLiteral("token"));
    request.method = QByteArrayLiteral("POST");
    request.body = formUrlEncoded({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                   {QStringLiteral("refresh_token"), refreshToken}});
    request.headers.set("Content-Type", QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.headers.set("X-Goog-Api-Key", apiKey_.toUtf8());
    const QJsonObject reply = exchange(*transport_, std::move(request));
    try {
        const json::Reader in(reply);
        return AuthenticationTokens{
            .uid = in.required<QString>("user_id"),
            .email = std::nullopt,
            .idToken = in.required<QString>("id_token"),
            .refreshToken = in.value<QString>("refresh_token", refreshToken),
            .expiresIn = lifetime(in.raw("expires_in")),
        };
    } catch (const DecodingError&) {
        throw AuthenticationError(AuthenticationError::internalError);
    }
}

} // namespace sorvel
