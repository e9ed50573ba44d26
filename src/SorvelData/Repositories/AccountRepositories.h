#pragma once

#include "SorvelData/APIs/AccountAPI.h"
#include "SorvelData/Platform/ClientAppMetadata.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Account/AccountLanguageList.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/AccountRepository.h"

#include <memory>

namespace sorvel {

// The signed-in learner's account on the server, over the account API. This device's session id is
// kept per user in the preferences and made on first read, so it is known before the session is
// registered (the realtime channel is opened with it at once). The bootstrap sends the preferred
// languages and keeps the profile's language list in step with them. Server errors pass through
// unchanged.
class LiveAccountRepository final : public AccountRepository {
public:
    LiveAccountRepository(AccountAPI api, QString uid, UserDefaultsStore userDefaults, ClientAppMetadata clientMetadata,
                          std::shared_ptr<PasswordResetting> passwordResetter,
                          PreferredLanguagesSource preferredLanguages = systemPreferredLanguages(),
                          std::shared_ptr<RandomSource> random = RandomSource::system());

    // "account.security.session.id." + uid: the stored id, or a new lower-case UUID stored there.
    static PreferenceKey sessionIdKey(const QString& uid);
    // "account.uiLocale.synced." + uid: the language list the server last took.
    static PreferenceKey syncedLocaleKey(const QString& uid);

    std::optional<QString> currentSessionId() const override;
    // A failing bootstrap changes nothing. After it, a language list that differs from the one the
    // server last took is written to the profile; when that fails the failure is logged
    // ("account.locale.sync.failed") and the next bootstrap tries again.
    void bootstrapAccount(const std::optional<InfluencerAttribution>& attribution) override;
    // The device's fields from the client metadata (no bundle id, no client version).
    void registerSession() override;
    AccountProfile fetchProfile() override;
    void updateProfile(const AccountProfileUpdate& update) override;
    QList<AccountSession> listSessions() override;
    void revokeSession(const QString& sessionId) override;
    void revokeOtherSessions() override;
    AccountTwoFactorStatus fetchTwoFactorStatus() override;
    AccountTwoFactorEnrollment startTwoFactorEnrollment() override;
    QList<QString> confirmTwoFactor(const QString& code) override;
    void disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode) override;
    // Through the password resetter, the address unchanged; without one, notConfigured "Password reset".
    void sendPasswordReset(const QString& email) override;
    void deleteAccount() override;

    const ClientAppMetadata& clientMetadata() const { return clientMetadata_; }

private:
    QString deviceSessionId() const;

    AccountAPI api_;
    QString uid_;
    UserDefaultsStore userDefaults_;
    ClientAppMetadata clientMetadata_;
    std::shared_ptr<PasswordResetting> passwordResetter_;
    PreferredLanguagesSource preferredLanguages_;
    std::shared_ptr<RandomSource> random_;
};

// The account of the demo session: bootstrap and registration succeed without effect, there is no
// device session, the lists are empty and everything else is refused with a sentence.
class DemoAccountRepository final : public AccountRepository {
public:
    std::optional<QString> currentSessionId() const override { return std::nullopt; }
    void bootstrapAccount(const std::optional<InfluencerAttribution>&) override {}
    void registerSession() override {}
    AccountProfile fetchProfile() override;
    void updateProfile(const AccountProfileUpdate& update) override;
    QList<AccountSession> listSessions() override { return {}; }
    void revokeSession(const QString& sessionId) override;
    void revokeOtherSessions() override;
    AccountTwoFactorStatus fetchTwoFactorStatus() override;
    AccountTwoFactorEnrollment startTwoFactorEnrollment() override;
    QList<QString> confirmTwoFactor(const QString& code) override;
    void disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode) override;
    void sendPasswordReset(const QString& email) override;
    void deleteAccount() override;
};

} // namespace sorvel
