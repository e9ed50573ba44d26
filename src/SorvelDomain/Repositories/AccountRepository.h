#pragma once

#include "SorvelDomain/Account/AccountRecords.h"
#include "SorvelDomain/Account/InfluencerAttribution.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The hosted authentication service's password-reset mail, handed to the data layer by the app shell.
class PasswordResetting {
public:
    virtual ~PasswordResetting() = default;

    virtual void sendPasswordReset(const QString& email) = 0;
};

// The learner's account: bootstrap after sign-in, the device session, the profile, device
// sessions, two-factor security, password reset and deletion. Every operation but
// currentSessionId may block and throws the implementation's error; never call it on the GUI thread.
class AccountRepository {
public:
    virtual ~AccountRepository() = default;

    // This device's registered session, kept per user in the preferences. Returns at once.
    virtual std::optional<QString> currentSessionId() const = 0;
    // Makes sure the server account exists, sending the preferred language and the referral when there is one.
    virtual void bootstrapAccount(const std::optional<InfluencerAttribution>& attribution) = 0;
    // Registers this device as a session and keeps its id for currentSessionId.
    virtual void registerSession() = 0;
    virtual AccountProfile fetchProfile() = 0;
    // Changes the given profile fields.
    virtual void updateProfile(const AccountProfileUpdate& update) = 0;
    virtual QList<AccountSession> listSessions() = 0;
    virtual void revokeSession(const QString& sessionId) = 0;
    // Ends every session but this device's.
    virtual void revokeOtherSessions() = 0;
    virtual AccountTwoFactorStatus fetchTwoFactorStatus() = 0;
    virtual AccountTwoFactorEnrollment startTwoFactorEnrollment() = 0;
    // Confirms enrolment with a code from the authenticator; answers the recovery codes.
    virtual QList<QString> confirmTwoFactor(const QString& code) = 0;
    // Turns two-factor off with either proof.
    virtual void disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode) = 0;
    // Positions 13 to 17 of the operation order are unused.
    // Has the password-reset mail sent.
    virtual void sendPasswordReset(const QString& email) = 0;
    // Deletes the account on the server.
    virtual void deleteAccount() = 0;
};

} // namespace sorvel
