/*
 * Passes each account operation to the same operation of the repository held in `base`, with the
 * same arguments and the same result. No state, check or error handling is added, so an exception
 * thrown by `base` reaches the caller as it is. Every body dereferences `base`, which therefore
 * has to be non-null for as long as the object is in use.
 */
#include "SorvelDomain/Repositories/ForwardingAccountRepository.h"

namespace sorvel {

std::optional<QString> ForwardingAccountRepository::currentSessionId() const
{
    return base->currentSessionId();
}

void ForwardingAccountRepository::bootstrapAccount(const std::optional<InfluencerAttribution>& attribution)
{
    base->bootstrapAccount(attribution);
}

void ForwardingAccountRepository::registerSession()
{
    base->registerSession();
}

AccountProfile ForwardingAccountRepository::fetchProfile()
{
    return base->fetchProfile();
}

void ForwardingAccountRepository::updateProfile(const AccountProfileUpdate& update)
{
    base->updateProfile(update);
}

QList<AccountSession> ForwardingAccountRepository::listSessions()
{
    return base->listSessions();
}

void ForwardingAccountRepository::revokeSession(const QString& sessionId)
{
    base->revokeSession(sessionId);
}

void ForwardingAccountRepository::revokeOtherSessions()
{
    base->revokeOtherSessions();
}

AccountTwoFactorStatus ForwardingAccountRepository::fetchTwoFactorStatus()
{
    return base->fetchTwoFactorStatus();
}

AccountTwoFactorEnrollment ForwardingAccountRepository::startTwoFactorEnrollment()
{
    return base->startTwoFactorEnrollment();
}

QList<QString> ForwardingAccountRepository::confirmTwoFactor(const QString& code)
{
    return base->confirmTwoFactor(code);
}

// Both optionals go on as received, without a check that either holds a value. A call with two
// empty ones still reaches `base`, which decides what that means.
void ForwardingAccountRepository::disableTwoFactor(const std::optional<QString>& code,
                                                   const std::optional<QString>& recoveryCode)
{
    base->disableTwoFactor(code, recoveryCode);
}

void ForwardingAccountRepository::sendPasswordReset(const QString& email)
{
    base->sendPasswordReset(email);
}

void ForwardingAccountRepository::deleteAccount()
{
    base->deleteAccount();
}

} // namespace sorvel
