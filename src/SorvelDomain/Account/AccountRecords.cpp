/*
 * Converts the account records to and from JSON and hashes them. Each record has one constant
 * table that pairs a JSON key with a member and marks it required or optional, and its fromJson,
 * toJson and qHash all hand that same table to the shared json helpers. A field is therefore added
 * or dropped in one place, and a member missing from its table takes part in none of the three.
 */
#include "SorvelDomain/Account/AccountRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// The strings are the keys of the JSON, separate from the member names: renaming a member leaves
// the JSON alone, while changing a string changes what is read and written. The tables are
// constexpr, so they are ready before any code runs, static initialisers included.
constexpr auto emailPreferencesFields = json::fields(
    json::optional("generationCompleteEmailEnabled", &AccountEmailPreferences::generationCompleteEmailEnabled));

// All fields are optional, the uid too, so code that uses a profile has to allow for a missing
// one.
constexpr auto profileFields = json::fields(
    json::optional("uid", &AccountProfile::uid), json::optional("email", &AccountProfile::email),
    json::optional("displayName", &AccountProfile::displayName), json::optional("locale", &AccountProfile::locale),
    json::optional("emailPreferences", &AccountProfile::emailPreferences));

// The email switch sits at the top level here, while a profile has its email settings under
// "emailPreferences". The two shapes differ, so a profile's JSON cannot stand in for an update's.
constexpr auto profileUpdateFields = json::fields(
    json::optional("displayName", &AccountProfileUpdate::displayName),
    json::optional("locale", &AccountProfileUpdate::locale),
    json::optional("generationCompleteEmailEnabled", &AccountProfileUpdate::generationCompleteEmailEnabled));

// Only the session id is required; the details of device, place and time are optional, as is the
// mark of the current session.
constexpr auto sessionFields = json::fields(
    json::required("sessionId", &AccountSession::sessionId), json::optional("deviceName", &AccountSession::deviceName),
    json::optional("platform", &AccountSession::platform), json::optional("browser", &AccountSession::browser),
    json::optional("userAgent", &AccountSession::userAgent), json::optional("client", &AccountSession::client),
    json::optional("ipAddress", &AccountSession::ipAddress),
    json::optional("countryCode", &AccountSession::countryCode), json::optional("timezone", &AccountSession::timezone),
    json::optional("createdAt", &AccountSession::createdAt), json::optional("lastSeenAt", &AccountSession::lastSeenAt),
    json::optional("isCurrent", &AccountSession::isCurrent));

// The two flags and the count of remaining codes are required, so a status has to state them
// outright; only the time of enabling may be missing.
constexpr auto twoFactorStatusFields = json::fields(
    json::required("enabled", &AccountTwoFactorStatus::enabled),
    json::required("pending", &AccountTwoFactorStatus::pending),
    json::optional("enabledAt", &AccountTwoFactorStatus::enabledAt),
    json::required("recoveryCodesRemaining", &AccountTwoFactorStatus::recoveryCodesRemaining));

// The secret is an ordinary field of this table, so toJson hands it to the encoder like the
// others: treat the resulting JSON as being as private as the record.
constexpr auto twoFactorEnrollmentFields = json::fields(
    json::required("secret", &AccountTwoFactorEnrollment::secret),
    json::required("otpauthUrl", &AccountTwoFactorEnrollment::otpauthUrl),
    json::required("qrCodeDataUrl", &AccountTwoFactorEnrollment::qrCodeDataUrl));

// The recovery codes are this record's only field, and a required one. They go through toJson as
// well, so its result needs the same care as the codes.
constexpr auto twoFactorConfirmResponseFields =
    json::fields(json::required("recoveryCodes", &AccountTwoFactorConfirmResponse::recoveryCodes));

} // namespace

AccountEmailPreferences AccountEmailPreferences::fromJson(const QJsonValue& value)
{
    return json::decodeFields(emailPreferencesFields, value);
}
QJsonValue AccountEmailPreferences::toJson() const { return json::encodeFields(emailPreferencesFields, *this); }
// Qt's hash containers need equal values to hash equally. The hash is taken over the table's
// fields, so a field that equality ignores must not be listed there. The same holds for the other
// records below.
size_t qHash(const AccountEmailPreferences& preferences, size_t seed)
{
    return json::hashFields(emailPreferencesFields, preferences, seed);
}

AccountProfile AccountProfile::fromJson(const QJsonValue& value) { return json::decodeFields(profileFields, value); }
QJsonValue AccountProfile::toJson() const { return json::encodeFields(profileFields, *this); }
size_t qHash(const AccountProfile& profile, size_t seed) { return json::hashFields(profileFields, profile, seed); }

// The update has its own table rather than the profile's, so a field added to the profile does not
// become part of an update by itself.
AccountProfileUpdate AccountProfileUpdate::fromJson(const QJsonValue& value)
{
    return json::decodeFields(profileUpdateFields, value);
}
QJsonValue AccountProfileUpdate::toJson() const { return json::encodeFields(profileUpdateFields, *this); }
size_t qHash(const AccountProfileUpdate& update, size_t seed) { return json::hashFields(profileUpdateFields, update, seed); }

AccountSession AccountSession::fromJson(const QJsonValue& value) { return json::decodeFields(sessionFields, value); }
QJsonValue AccountSession::toJson() const { return json::encodeFields(sessionFields, *this); }
size_t qHash(const AccountSession& session, size_t seed) { return json::hashFields(sessionFields, session, seed); }

AccountTwoFactorStatus AccountTwoFactorStatus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(twoFactorStatusFields, value);
}
QJsonValue AccountTwoFactorStatus::toJson() const { return json::encodeFields(twoFactorStatusFields, *this); }
size_t qHash(const AccountTwoFactorStatus& status, size_t seed)
{
    return json::hashFields(twoFactorStatusFields, status, seed);
}

AccountTwoFactorEnrollment AccountTwoFactorEnrollment::fromJson(const QJsonValue& value)
{
    return json::decodeFields(twoFactorEnrollmentFields, value);
}
QJsonValue AccountTwoFactorEnrollment::toJson() const { return json::encodeFields(twoFactorEnrollmentFields, *this); }
size_t qHash(const AccountTwoFactorEnrollment& enrollment, size_t seed)
{
    return json::hashFields(twoFactorEnrollmentFields, enrollment, seed);
}

AccountTwoFactorConfirmResponse AccountTwoFactorConfirmResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(twoFactorConfirmResponseFields, value);
}
QJsonValue AccountTwoFactorConfirmResponse::toJson() const
{
    return json::encodeFields(twoFactorConfirmResponseFields, *this);
}
size_t qHash(const AccountTwoFactorConfirmResponse& response, size_t seed)
{
    // The seed is passed on to the helper, as in the other overloads, so the container's own seed
    // takes part in the result.
    return json::hashFields(twoFactorConfirmResponseFields, response, seed);
}

} // namespace sorvel
