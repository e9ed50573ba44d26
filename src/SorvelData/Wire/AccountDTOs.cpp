#include "SorvelData/Wire/AccountDTOs.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

AccountEmailPreferencesDTO AccountEmailPreferencesDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.generationCompleteEmailEnabled = in.optional<bool>("generationCompleteEmailEnabled")};
}

QJsonValue AccountEmailPreferencesDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("generationCompleteEmailEnabled", generationCompleteEmailEnabled)
        .value();
}

AccountBootstrapDTO AccountBootstrapDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.locale = in.required<QString>("locale"),
            .influencerId = in.optional<QString>("influencerId"),
            .refSlug = in.optional<QString>("refSlug"),
            .firstLandingAt = in.optional<QString>("firstLandingAt")};
}

QJsonValue AccountBootstrapDTO::toJson() const
{
    return json::Writer()
        .set("locale", locale)
        .setIfPresent("influencerId", influencerId)
        .setIfPresent("refSlug", refSlug)
        .setIfPresent("firstLandingAt", firstLandingAt)
        .value();
}

AccountBootstrapDTO AccountBootstrapDTO::make(const QString& locale, const std::optional<InfluencerAttribution>& attribution)
{
    if (!attribution)
        return {locale, std::nullopt, std::nullopt, std::nullopt};
    return {locale, attribution->influencerId, attribution->refSlug, attribution->firstLandingAt};
}

AccountProfileDTO AccountProfileDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.uid = in.optional<QString>("uid"),
            .email = in.optional<QString>("email"),
            .displayName = in.optional<QString>("displayName"),
            .locale = in.optional<QString>("locale"),
            .emailPreferences = in.optional<AccountEmailPreferencesDTO>("emailPreferences")};
}

QJsonValue AccountProfileDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("uid", uid)
        .setIfPresent("email", email)
        .setIfPresent("displayName", displayName)
        .setIfPresent("locale", locale)
        .setIfPresent("emailPreferences", emailPreferences)
        .value();
}

AccountProfileUpdateDTO AccountProfileUpdateDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.displayName = in.optional<QString>("displayName"),
            .locale = in.optional<QString>("locale"),
            .generationCompleteEmailEnabled = in.optional<bool>("generationCompleteEmailEnabled")};
}

QJsonValue AccountProfileUpdateDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("displayName", displayName)
        .setIfPresent("locale", locale)
        .setIfPresent("generationCompleteEmailEnabled", generationCompleteEmailEnabled)
        .value();
}

AccountSessionRegisterDTO AccountSessionRegisterDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.sessionId = in.required<QString>("sessionId"),
            .deviceName = in.optional<QString>("deviceName"),
            .platform = in.optional<QString>("platform"),
            .browser = in.optional<QString>("browser"),
            .userAgent = in.optional<QString>("userAgent"),
            .client = in.optional<QString>("client"),
            .timezone = in.optional<QString>("timezone"),
            .appVersion = in.optional<QString>("appVersion")};
}

QJsonValue AccountSessionRegisterDTO::toJson() const
{
    return json::Writer()
        .set("sessionId", sessionId)
        .setIfPresent("deviceName", deviceName)
        .setIfPresent("platform", platform)
        .setIfPresent("browser", browser)
        .setIfPresent("userAgent", userAgent)
        .setIfPresent("client", client)
        .setIfPresent("timezone", timezone)
        .setIfPresent("appVersion", appVersion)
        .value();
}

AccountSessionDTO AccountSessionDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.sessionId = in.required<QString>("sessionId"),
            .deviceName = in.optional<QString>("deviceName"),
            .platform = in.optional<QString>("platform"),
            .browser = in.optional<QString>("browser"),
            .userAgent = in.optional<QString>("userAgent"),
            .client = in.optional<QString>("client"),
            .ipAddress = in.optional<QString>("ipAddress"),
            .countryCode = in.optional<QString>("countryCode"),
            .timezone = in.optional<QString>("timezone"),
            .createdAt = in.optional<QString>("createdAt"),
            .lastSeenAt = in.optional<QString>("lastSeenAt"),
            .isCurrent = in.optional<bool>("isCurrent")};
}

QJsonValue AccountSessionDTO::toJson() const
{
    return json::Writer()
        .set("sessionId", sessionId)
        .setIfPresent("deviceName", deviceName)
        .setIfPresent("platform", platform)
        .setIfPresent("browser", browser)
        .setIfPresent("userAgent", userAgent)
        .setIfPresent("client", client)
        .setIfPresent("ipAddress", ipAddress)
        .setIfPresent("countryCode", countryCode)
        .setIfPresent("timezone", timezone)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("lastSeenAt", lastSeenAt)
        .setIfPresent("isCurrent", isCurrent)
        .value();
}

AccountTwoFactorStatusDTO AccountTwoFactorStatusDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.enabled = in.required<bool>("enabled"),
            .pending = in.required<bool>("pending"),
            .enabledAt = in.optional<QString>("enabledAt"),
            .recoveryCodesRemaining = in.required<qint64>("recoveryCodesRemaining")};
}

QJsonValue AccountTwoFactorStatusDTO::toJson() const
{
    return json::Writer()
        .set("enabled", enabled)
        .set("pending", pending)
        .setIfPresent("enabledAt", enabledAt)
        .set("recoveryCodesRemaining", recoveryCodesRemaining)
        .value();
}

AccountTwoFactorEnrollmentDTO AccountTwoFactorEnrollmentDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.secret = in.required<QString>("secret"),
            .otpauthUrl = in.required<QString>("otpauthUrl"),
            .qrCodeDataUrl = in.required<QString>("qrCodeDataUrl")};
}

QJsonValue AccountTwoFactorEnrollmentDTO::toJson() const
{
    return json::Writer()
        .set("secret", secret)
        .set("otpauthUrl", otpauthUrl)
        .set("qrCodeDataUrl", qrCodeDataUrl)
        .value();
}

AccountTwoFactorConfirmDTO AccountTwoFactorConfirmDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.token = in.required<QString>("token")};
}

QJsonValue AccountTwoFactorConfirmDTO::toJson() const
{
    return json::Writer()
        .set("token", token)
        .value();
}

AccountTwoFactorConfirmResponseDTO AccountTwoFactorConfirmResponseDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.recoveryCodes = in.required<QList<QString>>("recoveryCodes")};
}

QJsonValue AccountTwoFactorConfirmResponseDTO::toJson() const
{
    return json::Writer()
        .set("recoveryCodes", recoveryCodes)
        .value();
}

AccountTwoFactorDisableDTO AccountTwoFactorDisableDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.token = in.optional<QString>("token"),
            .recoveryCode = in.optional<QString>("recoveryCode")};
}

QJsonValue AccountTwoFactorDisableDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("token", token)
        .setIfPresent("recoveryCode", recoveryCode)
        .value();
}

} // namespace sorvel
