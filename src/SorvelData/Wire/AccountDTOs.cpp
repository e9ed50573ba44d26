/*
 * Converts the account, device session and two-factor records to and from JSON. Each record has a
 * constexpr table that pairs wire keys with members and marks them required or optional. Its
 * fromJson and toJson hand that one table to json::decodeFields and json::encodeFields, so a key
 * changed in the table changes in both directions at once. A table stands before the methods that
 * use it, because it must be defined by then. The calls share no changing state. Only make
 * bypasses the tables: it fills a bootstrap body from domain data, which toJson can then encode.
 */
#include "SorvelData/Wire/AccountDTOs.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The string is the wire key, the member pointer its C++ side. Renaming the member breaks the
// build here, but a misspelt key still compiles and merely leaves the optional empty on decoding.
// Absent stays distinct from false.
constexpr auto accountEmailPreferencesDTOFields = json::fields(
    json::optional("generationCompleteEmailEnabled", &AccountEmailPreferencesDTO::generationCompleteEmailEnabled));
} // namespace

AccountEmailPreferencesDTO AccountEmailPreferencesDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountEmailPreferencesDTOFields, value);
}

// An empty optional leaves its key out, so a record without the flag does not encode as one with
// the flag switched off.
QJsonValue AccountEmailPreferencesDTO::toJson() const
{
    return json::encodeFields(accountEmailPreferencesDTOFields, *this);
}

namespace {
// Only the locale is required. The table treats the attribution keys one by one, so the rule that
// they come together is kept by make, not by decoding.
constexpr auto accountBootstrapDTOFields = json::fields(
    json::required("locale", &AccountBootstrapDTO::locale),
    json::optional("influencerId", &AccountBootstrapDTO::influencerId),
    json::optional("refSlug", &AccountBootstrapDTO::refSlug),
    json::optional("firstLandingAt", &AccountBootstrapDTO::firstLandingAt));
} // namespace

AccountBootstrapDTO AccountBootstrapDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountBootstrapDTOFields, value);
}

QJsonValue AccountBootstrapDTO::toJson() const
{
    return json::encodeFields(accountBootstrapDTOFields, *this);
}

// Takes the attribution fields from a single attribution or from none, which is what keeps them
// together.
AccountBootstrapDTO AccountBootstrapDTO::make(const QString& locale, const std::optional<InfluencerAttribution>& attribution)
{
    // The braces fill members by position, in the header's order: locale, influencerId, refSlug,
    // firstLandingAt. The last three share a type, so reordering them in the header would still
    // compile and put values under the wrong keys.
    if (!attribution)
        return {locale, std::nullopt, std::nullopt, std::nullopt};
    return {locale, attribution->influencerId, attribution->refSlug, attribution->firstLandingAt};
}

namespace {
// The e-mail flag is nested here under "emailPreferences", with its own record and table; the
// update body further down carries it at the top level. A flag added to one shape has to be added
// to the other separately.
constexpr auto accountProfileDTOFields = json::fields(
    json::optional("uid", &AccountProfileDTO::uid),
    json::optional("email", &AccountProfileDTO::email),
    json::optional("displayName", &AccountProfileDTO::displayName),
    json::optional("locale", &AccountProfileDTO::locale),
    json::optional("emailPreferences", &AccountProfileDTO::emailPreferences));
} // namespace

AccountProfileDTO AccountProfileDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountProfileDTOFields, value);
}

QJsonValue AccountProfileDTO::toJson() const
{
    return json::encodeFields(accountProfileDTOFields, *this);
}

namespace {
// With each key optional, a change of locale alone encodes as an object holding just "locale". An
// empty text is still a present value and is sent, so clear the optional to leave a field
// untouched.
constexpr auto accountProfileUpdateDTOFields = json::fields(
    json::optional("displayName", &AccountProfileUpdateDTO::displayName),
    json::optional("locale", &AccountProfileUpdateDTO::locale),
    json::optional("generationCompleteEmailEnabled", &AccountProfileUpdateDTO::generationCompleteEmailEnabled));
} // namespace

AccountProfileUpdateDTO AccountProfileUpdateDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountProfileUpdateDTOFields, value);
}

QJsonValue AccountProfileUpdateDTO::toJson() const
{
    return json::encodeFields(accountProfileUpdateDTOFields, *this);
}

namespace {
// Only the session id must be there; the descriptive fields may be left out one by one. The keys
// shared with the session record below are listed separately in each table, so a renamed key must
// be changed in both.
constexpr auto accountSessionRegisterDTOFields = json::fields(
    json::required("sessionId", &AccountSessionRegisterDTO::sessionId),
    json::optional("deviceName", &AccountSessionRegisterDTO::deviceName),
    json::optional("platform", &AccountSessionRegisterDTO::platform),
    json::optional("browser", &AccountSessionRegisterDTO::browser),
    json::optional("userAgent", &AccountSessionRegisterDTO::userAgent),
    json::optional("client", &AccountSessionRegisterDTO::client),
    json::optional("timezone", &AccountSessionRegisterDTO::timezone),
    json::optional("appVersion", &AccountSessionRegisterDTO::appVersion));
} // namespace

AccountSessionRegisterDTO AccountSessionRegisterDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountSessionRegisterDTOFields, value);
}

QJsonValue AccountSessionRegisterDTO::toJson() const
{
    return json::encodeFields(accountSessionRegisterDTOFields, *this);
}

namespace {
// A session lacking its id fails to decode, as the id is what identifies it. The times stay as the
// server's text and are not parsed here. An absent "isCurrent" stays empty and does not turn into
// false. A new member needs a row here, and a term in the header's qHash if it should count in the
// hash.
constexpr auto accountSessionDTOFields = json::fields(
    json::required("sessionId", &AccountSessionDTO::sessionId),
    json::optional("deviceName", &AccountSessionDTO::deviceName),
    json::optional("platform", &AccountSessionDTO::platform),
    json::optional("browser", &AccountSessionDTO::browser),
    json::optional("userAgent", &AccountSessionDTO::userAgent),
    json::optional("client", &AccountSessionDTO::client),
    json::optional("ipAddress", &AccountSessionDTO::ipAddress),
    json::optional("countryCode", &AccountSessionDTO::countryCode),
    json::optional("timezone", &AccountSessionDTO::timezone),
    json::optional("createdAt", &AccountSessionDTO::createdAt),
    json::optional("lastSeenAt", &AccountSessionDTO::lastSeenAt),
    json::optional("isCurrent", &AccountSessionDTO::isCurrent));
} // namespace

AccountSessionDTO AccountSessionDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountSessionDTOFields, value);
}

QJsonValue AccountSessionDTO::toJson() const
{
    return json::encodeFields(accountSessionDTOFields, *this);
}

namespace {
// The header's defaults of false and 0 do not stand in for missing keys: a reply without
// "enabled", "pending" or "recoveryCodesRemaining" fails, so a broken reply cannot read as
// two-factor being off. Only "enabledAt" may be missing.
constexpr auto accountTwoFactorStatusDTOFields = json::fields(
    json::required("enabled", &AccountTwoFactorStatusDTO::enabled),
    json::required("pending", &AccountTwoFactorStatusDTO::pending),
    json::optional("enabledAt", &AccountTwoFactorStatusDTO::enabledAt),
    json::required("recoveryCodesRemaining", &AccountTwoFactorStatusDTO::recoveryCodesRemaining));
} // namespace

AccountTwoFactorStatusDTO AccountTwoFactorStatusDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountTwoFactorStatusDTOFields, value);
}

QJsonValue AccountTwoFactorStatusDTO::toJson() const
{
    return json::encodeFields(accountTwoFactorStatusDTOFields, *this);
}

namespace {
// The three forms are required together, so a caller never gets an enrolment with one of them
// missing.
constexpr auto accountTwoFactorEnrollmentDTOFields = json::fields(
    json::required("secret", &AccountTwoFactorEnrollmentDTO::secret),
    json::required("otpauthUrl", &AccountTwoFactorEnrollmentDTO::otpauthUrl),
    json::required("qrCodeDataUrl", &AccountTwoFactorEnrollmentDTO::qrCodeDataUrl));
} // namespace

AccountTwoFactorEnrollmentDTO AccountTwoFactorEnrollmentDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountTwoFactorEnrollmentDTOFields, value);
}

QJsonValue AccountTwoFactorEnrollmentDTO::toJson() const
{
    return json::encodeFields(accountTwoFactorEnrollmentDTOFields, *this);
}

namespace {
// The code is text, not a number, so leading zeros survive: "012345" stays six characters long.
constexpr auto accountTwoFactorConfirmDTOFields = json::fields(
    json::required("token", &AccountTwoFactorConfirmDTO::token));
} // namespace

AccountTwoFactorConfirmDTO AccountTwoFactorConfirmDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountTwoFactorConfirmDTOFields, value);
}

QJsonValue AccountTwoFactorConfirmDTO::toJson() const
{
    return json::encodeFields(accountTwoFactorConfirmDTOFields, *this);
}

namespace {
// The key must be present, so a reply without the codes fails instead of passing for an empty
// list.
constexpr auto accountTwoFactorConfirmResponseDTOFields = json::fields(
    json::required("recoveryCodes", &AccountTwoFactorConfirmResponseDTO::recoveryCodes));
} // namespace

AccountTwoFactorConfirmResponseDTO AccountTwoFactorConfirmResponseDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountTwoFactorConfirmResponseDTOFields, value);
}

QJsonValue AccountTwoFactorConfirmResponseDTO::toJson() const
{
    return json::encodeFields(accountTwoFactorConfirmResponseDTOFields, *this);
}

namespace {
// Both keys are optional since the body carries one kind of code or the other. With just a
// recovery code set, the encoded object has no "token" key.
constexpr auto accountTwoFactorDisableDTOFields = json::fields(
    json::optional("token", &AccountTwoFactorDisableDTO::token),
    json::optional("recoveryCode", &AccountTwoFactorDisableDTO::recoveryCode));
} // namespace

AccountTwoFactorDisableDTO AccountTwoFactorDisableDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(accountTwoFactorDisableDTOFields, value);
}

QJsonValue AccountTwoFactorDisableDTO::toJson() const
{
    return json::encodeFields(accountTwoFactorDisableDTOFields, *this);
}

} // namespace sorvel
