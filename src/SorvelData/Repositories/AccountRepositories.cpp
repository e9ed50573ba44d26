#include "SorvelData/Repositories/AccountRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
[[noreturn]] void unavailable(const char* endpoint) { throw SorvelError::notConfigured(QString::fromLatin1(endpoint)); }

[[noreturn]] void demoRefusal(const QString& sentence) { throw SorvelError::validation(sentence); }
} // namespace

LiveAccountRepository::LiveAccountRepository(QString uid, UserDefaultsStore userDefaults, ClientAppMetadata clientMetadata,
                                             std::shared_ptr<PasswordResetting> passwordResetter,
                                             std::shared_ptr<RandomSource> random)
    : uid_(std::move(uid)), userDefaults_(std::move(userDefaults)), clientMetadata_(std::move(clientMetadata)),
      passwordResetter_(std::move(passwordResetter)), random_(std::move(random))
{
}

PreferenceKey LiveAccountRepository::sessionIdKey(const QString& uid)
{
    return {QStringLiteral("account.security.session.id.") + uid};
}

std::optional<QString> LiveAccountRepository::currentSessionId() const
{
    const PreferenceKey key = sessionIdKey(uid_);
    if (const auto stored = userDefaults_.string(key); stored && !stored->isEmpty())
        return stored;
    const QString made = randomUuidText(*random_).toLower();
    userDefaults_.setString(key, made);
    return made;
}

void LiveAccountRepository::bootstrapAccount(const std::optional<InfluencerAttribution>&) { unavailable("account/bootstrap"); }
void LiveAccountRepository::registerSession() { unavailable("account/security/sessions"); }
AccountProfile LiveAccountRepository::fetchProfile() { unavailable("account/profile"); }
void LiveAccountRepository::updateProfile(const AccountProfileUpdate&) { unavailable("account/profile"); }
QList<AccountSession> LiveAccountRepository::listSessions() { unavailable("account/security/sessions"); }
void LiveAccountRepository::revokeSession(const QString&) { unavailable("account/security/sessions"); }
void LiveAccountRepository::revokeOtherSessions() { unavailable("account/security/sessions"); }
AccountTwoFactorStatus LiveAccountRepository::fetchTwoFactorStatus() { unavailable("account/security/2fa"); }
AccountTwoFactorEnrollment LiveAccountRepository::startTwoFactorEnrollment() { unavailable("account/security/2fa/start"); }
QList<QString> LiveAccountRepository::confirmTwoFactor(const QString&) { unavailable("account/security/2fa/confirm"); }
void LiveAccountRepository::disableTwoFactor(const std::optional<QString>&, const std::optional<QString>&)
{
    unavailable("account/security/2fa/disable");
}

void LiveAccountRepository::sendPasswordReset(const QString& email)
{
    if (!passwordResetter_)
        throw SorvelError::notConfigured(QCoreApplication::translate("Account", "Password reset"));
    passwordResetter_->sendPasswordReset(email);
}

void LiveAccountRepository::deleteAccount() { unavailable("account"); }

AccountProfile DemoAccountRepository::fetchProfile() { demoRefusal(QCoreApplication::translate("Account", "Account profile unavailable in demo mode.")); }
void DemoAccountRepository::updateProfile(const AccountProfileUpdate&) { demoRefusal(QCoreApplication::translate("Account", "Account profile unavailable in demo mode.")); }
void DemoAccountRepository::revokeSession(const QString&) { demoRefusal(QCoreApplication::translate("Account", "Session controls unavailable in demo mode.")); }
void DemoAccountRepository::revokeOtherSessions() { demoRefusal(QCoreApplication::translate("Account", "Session controls unavailable in demo mode.")); }

AccountTwoFactorStatus DemoAccountRepository::fetchTwoFactorStatus()
{
    return AccountTwoFactorStatus{};
}

AccountTwoFactorEnrollment DemoAccountRepository::startTwoFactorEnrollment() { demoRefusal(QCoreApplication::translate("Account", "Two-factor setup unavailable in demo mode.")); }
QList<QString> DemoAccountRepository::confirmTwoFactor(const QString&) { demoRefusal(QCoreApplication::translate("Account", "Two-factor setup unavailable in demo mode.")); }
void DemoAccountRepository::disableTwoFactor(const std::optional<QString>&, const std::optional<QString>&)
{
    demoRefusal(QCoreApplication::translate("Account", "Two-factor setup unavailable in demo mode."));
}
void DemoAccountRepository::sendPasswordReset(const QString&) { demoRefusal(QCoreApplication::translate("Account", "Password reset unavailable in demo mode.")); }
void DemoAccountRepository::deleteAccount() { demoRefusal(QCoreApplication::translate("Account", "Account deletion unavailable in demo mode.")); }

} // namespace sorvel
