#pragma once

#include "SorvelDomain/Repositories/AccountRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingAccountRepository : public AccountRepository {
public:
    explicit ForwardingAccountRepository(std::shared_ptr<AccountRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<AccountRepository> base;

    std::optional<QString> currentSessionId() const override;
    void bootstrapAccount(const std::optional<InfluencerAttribution>& attribution) override;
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
    void sendPasswordReset(const QString& email) override;
    void deleteAccount() override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingAccountRepository>,
              "ForwardingAccountRepository forwards every operation of AccountRepository");

} // namespace sorvel
