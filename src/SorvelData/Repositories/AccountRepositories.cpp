/*
 * Serves the learner's account in two forms: one that forwards to the account API and maps its
 * DTOs to domain types, and one for the demo that mostly refuses. The live form keeps two values
 * per user in the preferences, this device's session id and the language list last synced. Session
 * calls share the id through deviceSessionId(), so registering, listing and revoking all speak of
 * the same device. The bootstrap alone reads and writes the language list.
 */
#include "SorvelData/Repositories/AccountRepositories.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"

#include <QCoreApplication>

namespace sorvel {

namespace {
// Being [[noreturn]], it lets the demo methods that have a result type end in this call without a
// return statement.
[[noreturn]] void demoRefusal(const QString& sentence) { throw SorvelError::validation(sentence); }

// Missing email preferences stay missing, so a caller can tell "not told by the server" from
// "switched off".
AccountProfile profileOf(const AccountProfileDTO& dto)
{
    std::optional<AccountEmailPreferences> preferences;
    if (dto.emailPreferences)
        preferences = AccountEmailPreferences{dto.emailPreferences->generationCompleteEmailEnabled};
    return {dto.uid, dto.email, dto.displayName, dto.locale, preferences};
}

// The fields are matched by position, many of them neighbours with similar content, so a change of
// order in AccountSession has to be made here too.
AccountSession sessionOf(const AccountSessionDTO& dto)
{
    return {dto.sessionId, dto.deviceName, dto.platform,  dto.browser,   dto.userAgent,  dto.client,
            dto.ipAddress, dto.countryCode, dto.timezone, dto.createdAt, dto.lastSeenAt, dto.isCurrent};
}
} // namespace

LiveAccountRepository::LiveAccountRepository(AccountAPI api, QString uid, UserDefaultsStore userDefaults,
                                             ClientAppMetadata clientMetadata,
                                             std::shared_ptr<PasswordResetting> passwordResetter,
                                             PreferredLanguagesSource preferredLanguages,
                                             std::shared_ptr<RandomSource> random)
    : api_(std::move(api)), uid_(std::move(uid)), userDefaults_(std::move(userDefaults)),
      clientMetadata_(std::move(clientMetadata)), passwordResetter_(std::move(passwordResetter)),
      preferredLanguages_(std::move(preferredLanguages)), random_(std::move(random))
{
}

PreferenceKey LiveAccountRepository::sessionIdKey(const QString& uid)
{
    return {QStringLiteral("account.security.session.id.") + uid};
}

PreferenceKey LiveAccountRepository::syncedLocaleKey(const QString& uid)
{
    return {QStringLiteral("account.uiLocale.synced.") + uid};
}

// The first call for a user writes to the preferences, although the method is const; later calls
// return that same id.
QString LiveAccountRepository::deviceSessionId() const
{
    const PreferenceKey key = sessionIdKey(uid_);
    // An empty stored id counts as none and is replaced by a new one.
    if (const auto stored = userDefaults_.string(key); stored && !stored->isEmpty())
        return *stored;
    const QString made = randomUuidText(*random_).toLower();
    userDefaults_.setString(key, made);
    return made;
}

// Never empty here: an id is made when none is stored.
std::optional<QString> LiveAccountRepository::currentSessionId() const
{
    return deviceSessionId();
}

// The profile is written only when an earlier list is known and differs. With "a" stored and "b"
// preferred, "b" is sent and then stored; with nothing stored, "b" is only stored, since the
// bootstrap call has just carried it.
void LiveAccountRepository::bootstrapAccount(const std::optional<InfluencerAttribution>& attribution)
{
    const QString languages = accountLanguageList(preferredLanguages_ ? preferredLanguages_() : QList<QString>());
    // Comes first and outside the try: if it throws, the stored list is still the old one.
    api_.bootstrapAccount(languages, attribution);
    const PreferenceKey key = syncedLocaleKey(uid_);
    const std::optional<QString> synced = userDefaults_.string(key);
    if (synced && *synced != languages) {
        try {
            // Only the locale is set; the two empty fields are the display name and the email
            // preference.
            api_.updateProfile({std::nullopt, languages, std::nullopt});
        } catch (const CancellationError&) {
            // Caught ahead of the general handler, so that a cancellation reaches the caller and
            // is not logged as a failed sync.
            throw;
        } catch (const std::exception& error) {
            Log::error(QStringLiteral("account.locale.sync.failed"), {{QStringLiteral("error"), errorDescription(error)}});
            // Leaves before the list is stored. The old value stays, so the next bootstrap sees
            // the difference again.
            return;
        }
    }
    userDefaults_.setString(key, languages);
}

void LiveAccountRepository::registerSession()
{
    api_.registerSession({deviceSessionId(), clientMetadata_.deviceName, clientMetadata_.platform,
                          clientMetadata_.browser, clientMetadata_.userAgent, clientMetadata_.client,
                          clientMetadata_.timezone, clientMetadata_.appVersion});
}

AccountProfile LiveAccountRepository::fetchProfile()
{
    return profileOf(api_.fetchProfile());
}

void LiveAccountRepository::updateProfile(const AccountProfileUpdate& update)
{
    api_.updateProfile({update.displayName, update.locale, update.generationCompleteEmailEnabled});
}

QList<AccountSession> LiveAccountRepository::listSessions()
{
    QList<AccountSession> sessions;
    // The API is given this device's id along with the request; which session is the current one
    // is then read from each DTO's isCurrent.
    for (const AccountSessionDTO& dto : api_.listSessions(deviceSessionId()))
        sessions.append(sessionOf(dto));
    return sessions;
}

void LiveAccountRepository::revokeSession(const QString& sessionId)
{
    api_.revokeSession(sessionId);
}

void LiveAccountRepository::revokeOtherSessions()
{
    // The id passed is this device's own, the session that "other" is measured against.
    api_.revokeAllSessions(deviceSessionId());
}

AccountTwoFactorStatus LiveAccountRepository::fetchTwoFactorStatus()
{
    const AccountTwoFactorStatusDTO dto = api_.fetchTwoFactorStatus();
    return {dto.enabled, dto.pending, dto.enabledAt, dto.recoveryCodesRemaining};
}

AccountTwoFactorEnrollment LiveAccountRepository::startTwoFactorEnrollment()
{
    const AccountTwoFactorEnrollmentDTO dto = api_.startTwoFactorEnrollment();
    return {dto.secret, dto.otpauthUrl, dto.qrCodeDataUrl};
}

QList<QString> LiveAccountRepository::confirmTwoFactor(const QString& code)
{
    return api_.confirmTwoFactor(code).recoveryCodes;
}

void LiveAccountRepository::disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode)
{
    api_.disableTwoFactor(code, recoveryCode);
}

void LiveAccountRepository::sendPasswordReset(const QString& email)
{
    // The resetter is optional and may be null, so it is checked before use.
    if (!passwordResetter_)
        throw SorvelError::notConfigured(QCoreApplication::translate("Account", "Password reset"));
    passwordResetter_->sendPasswordReset(email);
}

void LiveAccountRepository::deleteAccount()
{
    api_.deleteAccount();
}

AccountProfile DemoAccountRepository::fetchProfile() { demoRefusal(QCoreApplication::translate("Account", "Account profile unavailable in demo mode.")); }
void DemoAccountRepository::updateProfile(const AccountProfileUpdate&) { demoRefusal(QCoreApplication::translate("Account", "Account profile unavailable in demo mode.")); }
void DemoAccountRepository::revokeSession(const QString&) { demoRefusal(QCoreApplication::translate("Account", "Session controls unavailable in demo mode.")); }
void DemoAccountRepository::revokeOtherSessions() { demoRefusal(QCoreApplication::translate("Account", "Session controls unavailable in demo mode.")); }

// Unlike the other two-factor calls, this one answers with a default status, so reading it in the
// demo does not throw.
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
