#pragma once

#include <QJsonObject>

// Account records that the account port hands on. Each is kept in its JSON form until its fields
// are modelled; it is passed through unchanged.
namespace sorvel {

// The account profile: uid, e-mail, display name, locale and e-mail preferences.
struct AccountProfile {
    QJsonObject json;

    bool operator==(const AccountProfile&) const = default;
};

// A change of the profile: display name, locale and the generation-complete e-mail flag, each optional.
struct AccountProfileUpdate {
    QJsonObject json;

    bool operator==(const AccountProfileUpdate&) const = default;
};

// One signed-in device session of the account.
struct AccountSession {
    QJsonObject json;

    bool operator==(const AccountSession&) const = default;
};

// The two-factor state.
struct AccountTwoFactorStatus {
    QJsonObject json;

    bool operator==(const AccountTwoFactorStatus&) const = default;
};

// The start of a two-factor enrolment: the shared secret, its otpauth URL and a QR code image.
struct AccountTwoFactorEnrollment {
    QJsonObject json;

    bool operator==(const AccountTwoFactorEnrollment&) const = default;
};

} // namespace sorvel
