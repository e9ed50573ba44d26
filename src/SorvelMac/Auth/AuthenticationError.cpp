/*
 * Maps the hosted service's error strings to numeric codes and builds errors from them. Both the
 * table lookup and the constructor first cut a message down to its leading code, so the detail
 * after it is neither matched nor stored. endsSession then works on the numeric code alone.
 */
#include "SorvelMac/Auth/AuthenticationError.h"

#include <QHash>

namespace sorvel {

namespace {
QString leadingCode(const QString& message)
{
    // "WEAK_PASSWORD : Password should be at least 6 characters" carries its code first.
    const qsizetype end = message.indexOf(QLatin1Char(' '));
    // In the example the first space is at index 13, so left(13) gives "WEAK_PASSWORD". A message
    // without a space is taken whole, and an empty one stays empty.
    return (end < 0 ? message : message.left(end)).trimmed();
}
} // namespace

// Code 17026 with the message above reads "Authentication error 17026 (WEAK_PASSWORD)"; without a
// message, code 17020 reads "Authentication error 17020".
AuthenticationError::AuthenticationError(qint64 code, QString serverMessage)
    : Error(serverMessage.isEmpty() ? QStringLiteral("Authentication error %1").arg(code)
                                    : QStringLiteral("Authentication error %1 (%2)").arg(code).arg(leadingCode(serverMessage))),
      code_(code), serverMessage_(leadingCode(serverMessage))
{
}

qint64 AuthenticationError::codeForServerMessage(const QString& message)
{
    // Built once, on the first call. Keys match exactly and with case, and several strings may
    // share a code.
    static const QHash<QString, qint64> codes{
        {QStringLiteral("INVALID_PASSWORD"), wrongPassword},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), invalidCredential},
        {QStringLiteral("INVALID_IDP_RESPONSE"), invalidCredential},
        {QStringLiteral("USER_DISABLED"), userDisabled},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), operationNotAllowed},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), operationNotAllowed},
        {QStringLiteral("EMAIL_EXISTS"), emailAlreadyInUse},
        {QStringLiteral("INVALID_EMAIL"), invalidEmail},
        {QStringLiteral("MISSING_EMAIL"), invalidEmail},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), tooManyRequests},
        {QStringLiteral("EMAIL_NOT_FOUND"), userNotFound},
        {QStringLiteral("USER_NOT_FOUND"), userNotFound},
        {QStringLiteral("FEDERATED_USER_ID_ALREADY_LINKED"), accountExistsWithDifferentCredential},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), requiresRecentLogin},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), invalidUserToken},
        {QStringLiteral("INVALID_ID_TOKEN"), invalidUserToken},
        {QStringLiteral("TOKEN_EXPIRED"), userTokenExpired},
        {QStringLiteral("INVALID_GRANT_TYPE"), internalError},
        {QStringLiteral("API_KEY_INVALID"), invalidApiKey},
        {QStringLiteral("INVALID_API_KEY"), invalidApiKey},
        {QStringLiteral("WEAK_PASSWORD"), weakPassword},
    };
    return codes.value(leadingCode(message), internalError);
}

AuthenticationError AuthenticationError::fromServerMessage(const QString& message)
{
    return AuthenticationError(codeForServerMessage(message), message);
}

AuthenticationError AuthenticationError::network() { return AuthenticationError(networkError); }

// Network failures and tooManyRequests are left out on purpose of the test: they can pass, so they
// say nothing about whether the session is still valid.
bool AuthenticationError::endsSession() const
{
    return code_ == userDisabled || code_ == userNotFound || code_ == invalidUserToken || code_ == userTokenExpired;
}

} // namespace sorvel
