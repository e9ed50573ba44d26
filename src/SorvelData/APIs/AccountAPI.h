#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/AccountDTOs.h"

#include <optional>

namespace sorvel {

// The signed-in learner's own account on the server: bootstrap, profile, device sessions,
// two-factor security and deletion. Sends and answers wire records only; errors pass through
// unmapped. Calls whose reply is not needed succeed on any 2xx reply and are sent once, except the
// profile update (a PUT), which waits out readiness-gate refusals.
struct AccountAPI {
    // "keepSessionId" is left out when absent, so none sends "{}".
    struct RevokeSessionsRequest {
        std::optional<QString> keepSessionId;
        static RevokeSessionsRequest fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const RevokeSessionsRequest&) const = default;
    };

    RestService rest;

    // "locale" always; the attribution's three keys only with an attribution.
    void bootstrapAccount(const QString& locale, const std::optional<InfluencerAttribution>& attribution) const;
    AccountProfileDTO fetchProfile() const;
    void updateProfile(const AccountProfileUpdateDTO& update) const;
    void registerSession(const AccountSessionRegisterDTO& registration) const;
    // "currentSessionId" is asked only when the id is present and not empty.
    QList<AccountSessionDTO> listSessions(const std::optional<QString>& currentSessionId) const;
    // The id goes into the path percent-encoded; an empty reply body is success.
    void revokeSession(const QString& sessionId) const;
    void revokeAllSessions(const std::optional<QString>& keepSessionId) const;
    AccountTwoFactorStatusDTO fetchTwoFactorStatus() const;
    // Sent without a body.
    AccountTwoFactorEnrollmentDTO startTwoFactorEnrollment() const;
    AccountTwoFactorConfirmResponseDTO confirmTwoFactor(const QString& token) const;
    void disableTwoFactor(const std::optional<QString>& token, const std::optional<QString>& recoveryCode) const;
    // Sent without a body.
    void deleteAccount() const;

private:
    // One attempt in the pipeline's retry loop; the reply is dropped.
    void sendIgnoringReply(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body) const;
};

} // namespace sorvel
