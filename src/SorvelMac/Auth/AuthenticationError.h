#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QString>

namespace sorvel {

// A refusal or failure of the hosted authentication service, with the service client's numeric
// code, which the sign-in screen turns into a sentence. The description names the code and the
// protocol's error string, never a request's data.
class AuthenticationError : public Error, public AuthenticationErrorProviding {
public:
    enum Code : qint64 {
        invalidCredential = 17004,
        userDisabled = 17005,
        operationNotAllowed = 17006,
        emailAlreadyInUse = 17007,
        invalidEmail = 17008,
        wrongPassword = 17009,
        tooManyRequests = 17010,
        userNotFound = 17011,
        accountExistsWithDifferentCredential = 17012,
        requiresRecentLogin = 17014,
        invalidUserToken = 17017,
        networkError = 17020,
        userTokenExpired = 17021,
        invalidApiKey = 17023,
        weakPassword = 17026,
        internalError = 17999,
    };

    AuthenticationError(qint64 code, QString serverMessage = {});

    qint64 code() const { return code_; }
    // The protocol's error string ("INVALID_PASSWORD"); empty for a failure of our own side.
    const QString& serverMessage() const { return serverMessage_; }
    qint64 authenticationErrorCode() const override { return code_; }

    // The code of a protocol error string; the part after " : " (a detail such as the password
    // rule) is ignored. An unknown string is an internal error.
    static qint64 codeForServerMessage(const QString& message);
    static AuthenticationError fromServerMessage(const QString& message);
    // The service could not be reached or did not answer.
    static AuthenticationError network();
    // Whether the session's refresh token can no longer be used: the user must sign in again.
    bool endsSession() const;

private:
    qint64 code_;
    QString serverMessage_;
};

} // namespace sorvel
