#pragma once

#include "SorvelDomain/Account/InfluencerAttribution.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The nested e-mail preferences of the account profile reply.
struct AccountEmailPreferencesDTO {
    std::optional<bool> generationCompleteEmailEnabled;

    static AccountEmailPreferencesDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountEmailPreferencesDTO&) const = default;
};

// Request body of the account bootstrap. `locale` is the learner's language list; the three
// attribution fields are all present or all absent.
struct AccountBootstrapDTO {
    QString locale;
    std::optional<QString> influencerId;
    std::optional<QString> refSlug;
    std::optional<QString> firstLandingAt;

    // The locale text as given; the attribution, when there is one, fills the other three fields.
    static AccountBootstrapDTO make(const QString& locale, const std::optional<InfluencerAttribution>& attribution);

    static AccountBootstrapDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountBootstrapDTO&) const = default;
};

// Reply of the profile read.
struct AccountProfileDTO {
    std::optional<QString> uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> locale;
    std::optional<AccountEmailPreferencesDTO> emailPreferences;

    static AccountProfileDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountProfileDTO&) const = default;
};

// Request body of the profile update: a partial update, only present fields are sent. The e-mail
// flag sits at the top level here.
struct AccountProfileUpdateDTO {
    std::optional<QString> displayName;
    std::optional<QString> locale;
    std::optional<bool> generationCompleteEmailEnabled;

    static AccountProfileUpdateDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountProfileUpdateDTO&) const = default;
};

// Request body of the device session registration.
struct AccountSessionRegisterDTO {
    QString sessionId;
    std::optional<QString> deviceName;
    std::optional<QString> platform;
    std::optional<QString> browser;
    std::optional<QString> userAgent;
    std::optional<QString> client;
    std::optional<QString> timezone;
    std::optional<QString> appVersion;

    static AccountSessionRegisterDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountSessionRegisterDTO&) const = default;
};

// One signed-in device session; identified by `sessionId`.
struct AccountSessionDTO {
    QString sessionId;
    std::optional<QString> deviceName;
    std::optional<QString> platform;
    std::optional<QString> browser;
    std::optional<QString> userAgent;
    std::optional<QString> client;
    std::optional<QString> ipAddress;
    std::optional<QString> countryCode;
    std::optional<QString> timezone;
    std::optional<QString> createdAt;
    std::optional<QString> lastSeenAt;
    std::optional<bool> isCurrent;

    const QString& id() const { return sessionId; }

    static AccountSessionDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountSessionDTO&) const = default;
};

// Reply of the two-factor status read.
struct AccountTwoFactorStatusDTO {
    bool enabled = false;
    bool pending = false;
    std::optional<QString> enabledAt;
    qint64 recoveryCodesRemaining = 0;

    static AccountTwoFactorStatusDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorStatusDTO&) const = default;
};

// Reply of the enrolment start: the one-time-password secret in three forms.
struct AccountTwoFactorEnrollmentDTO {
    QString secret;
    QString otpauthUrl;
    QString qrCodeDataUrl;

    static AccountTwoFactorEnrollmentDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorEnrollmentDTO&) const = default;
};

// Request body of the enrolment confirmation: the current 6-digit code.
struct AccountTwoFactorConfirmDTO {
    QString token;

    static AccountTwoFactorConfirmDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorConfirmDTO&) const = default;
};

// Reply of the confirmation: the recovery codes in the server's order.
struct AccountTwoFactorConfirmResponseDTO {
    QList<QString> recoveryCodes;

    static AccountTwoFactorConfirmResponseDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorConfirmResponseDTO&) const = default;
};

// Request body of the disabling call: an authenticator code or a recovery code.
struct AccountTwoFactorDisableDTO {
    std::optional<QString> token;
    std::optional<QString> recoveryCode;

    static AccountTwoFactorDisableDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorDisableDTO&) const = default;
};

inline size_t qHash(const AccountSessionDTO& s, size_t seed = 0)
{
    auto text = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("\x01absent")); };
    return qHashMulti(seed, s.sessionId, text(s.deviceName), text(s.platform), text(s.browser), text(s.userAgent),
                      text(s.client), text(s.ipAddress), text(s.countryCode), text(s.timezone), text(s.createdAt),
                      text(s.lastSeenAt), hashOptional(s.isCurrent));
}

} // namespace sorvel
