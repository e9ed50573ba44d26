#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// The account as the server reports it and the changes the client sends. Every key is the field's
// name; optionals decode from a missing key or null and are left out when absent; texts (times
// included) are kept as sent.
namespace sorvel {

struct AccountEmailPreferences {
    // Absent means no explicit choice.
    std::optional<bool> generationCompleteEmailEnabled;

    static AccountEmailPreferences fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountEmailPreferences&) const = default;
};

struct AccountProfile {
    std::optional<QString> uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    // The language list the client last wrote.
    std::optional<QString> locale;
    std::optional<AccountEmailPreferences> emailPreferences;

    static AccountProfile fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountProfile&) const = default;
};

// A partial change of the profile: an absent field is not sent, so the server keeps its value. The
// e-mail flag sits at the top level here, not nested as in the profile.
struct AccountProfileUpdate {
    std::optional<QString> displayName;
    std::optional<QString> locale;
    std::optional<bool> generationCompleteEmailEnabled;

    static AccountProfileUpdate fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountProfileUpdate&) const = default;
};

// One signed-in device session, in the server's order. Only `sessionId` is required.
struct AccountSession {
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
    // Absent reads as not current.
    std::optional<bool> isCurrent;

    const QString& id() const { return sessionId; }

    static AccountSession fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountSession&) const = default;
};

struct AccountTwoFactorStatus {
    bool enabled = false;
    // An enrolment was started and not yet confirmed.
    bool pending = false;
    std::optional<QString> enabledAt;
    qint64 recoveryCodesRemaining = 0;

    static AccountTwoFactorStatus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorStatus&) const = default;
};

// What an authenticator app needs: the secret, its provisioning URI and a QR image as a data URL.
struct AccountTwoFactorEnrollment {
    QString secret;
    QString otpauthUrl;
    QString qrCodeDataUrl;

    static AccountTwoFactorEnrollment fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorEnrollment&) const = default;
};

struct AccountTwoFactorConfirmResponse {
    // The one-time recovery codes in the server's order; required, may be empty.
    QList<QString> recoveryCodes;

    static AccountTwoFactorConfirmResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const AccountTwoFactorConfirmResponse&) const = default;
};

size_t qHash(const AccountEmailPreferences& preferences, size_t seed = 0);
size_t qHash(const AccountProfile& profile, size_t seed = 0);
size_t qHash(const AccountProfileUpdate& update, size_t seed = 0);
size_t qHash(const AccountSession& session, size_t seed = 0);
size_t qHash(const AccountTwoFactorStatus& status, size_t seed = 0);
size_t qHash(const AccountTwoFactorEnrollment& enrollment, size_t seed = 0);
size_t qHash(const AccountTwoFactorConfirmResponse& response, size_t seed = 0);

} // namespace sorvel
