#include "SorvelData/Wire/AccountDTOs.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

AccountEmailPreferencesDTO AccountEmailPreferencesDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.generationCompleteEmailEnabled = in.optional<bool>(QStringLiteral("generationCompleteEmailEnabled"))};
}

QJsonValue AccountEmailPreferencesDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("generationCompleteEmailEnabled"), generationCompleteEmailEnabled)
        .value();
}

AccountBootstrapDTO AccountBootstrapDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.locale = in.required<QString>(QStringLiteral("locale")),
            .influencerId = in.optional<QString>(QStringLiteral("influencerId")),
            .refSlug = in.optional<QString>(QStringLiteral("refSlug")),
            .firstLandingAt = in.optional<QString>(QStringLiteral("firstLandingAt"))};
}

QJsonValue AccountBootstrapDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("locale"), locale)
        .setIfPresent(QStringLiteral("influencerId"), influencerId)
        .setIfPresent(QStringLiteral("refSlug"), refSlug)
        .setIfPresent(QStringLiteral("firstLandingAt"), firstLandingAt)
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
    return {.uid = in.optional<QString>(QStringLiteral("uid")),
            .email = in.optional<QString>(QStringLiteral("email")),
            .displayName = in.optional<QString>(QStringLiteral("displayName")),
            .locale = in.optional<QString>(QStringLiteral("locale")),
            .emailPreferences = in.optional<AccountEmailPreferencesDTO>(QStringLiteral("emailPreferences"))};
}

QJsonValue AccountProfileDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("uid"), uid)
        .setIfPresent(QStringLiteral("email"), email)
        .setIfPresent(QStringLiteral("displayName"), displayName)
        .setIfPresent(QStringLiteral("locale"), locale)
        .setIfPresent(QStringLiteral("emailPreferences"), emailPreferences)
        .value();
}

AccountProfileUpdateDTO AccountProfileUpdateDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.displayName = in.optional<QString>(QStringLiteral("displayName")),
            .locale = in.optional<QString>(QStringLiteral("locale")),
            .generationCompleteEmailEnabled = in.optional<bool>(QStringLiteral("generationCompleteEmailEnabled"))};
}

QJsonValue AccountProfileUpdateDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("displayName"), displayName)
        .setIfPresent(QStringLiteral("locale"), locale)
        .setIfPresent(QStringLiteral("generationCompleteEmailEnabled"), generationCompleteEmailEnabled)
        .value();
}

AccountSessionRegisterDTO AccountSessionRegisterDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.sessionId = in.required<QString>(QStringLiteral("sessionId")),
            .deviceName = in.optional<QString>(QStringLiteral("deviceName")),
            .platform = in.optional<QString>(QStringLiteral("platform")),
            .browser = in.optional<QString>(QStringLiteral("browser")),
            .userAgent = in.optional<QString>(QStringLiteral("userAgent")),
            .client = in.optional<QString>(QStringLiteral("client")),
            .timezone = in.optional<QString>(QStringLiteral("timezone")),
            .appVersion = in.optional<QString>(QStringLiteral("appVersion"))};
}

QJsonValue AccountSessionRegisterDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("sessionId"), sessionId)
        .setIfPresent(QStringLiteral("deviceName"), deviceName)
        .setIfPresent(QStringLiteral("platform"), platform)
        .setIfPresent(QStringLiteral("browser"), browser)
        .setIfPresent(QStringLiteral("userAgent"), userAgent)
        .setIfPresent(QStringLiteral("client"), client)
        .setIfPresent(QStringLiteral("timezone"), timezone)
        .setIfPresent(QStringLiteral("appVersion"), appVersion)
        .value();
}

AccountSessionDTO AccountSessionDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.sessionId = in.required<QString>(QStringLiteral("sessionId")),
            .deviceName = in.optional<QString>(QStringLiteral("deviceName")),
            .platform = in.optional<QString>(QStringLiteral("platform")),
            .browser = in.optional<QString>(QStringLiteral("browser")),
            .userAgent = in.optional<QString>(QStringLiteral("userAgent")),
            .client = in.optional<QString>(QStringLiteral("client")),
            .ipAddress = in.optional<QString>(QStringLiteral("ipAddress")),
            .countryCode = in.optional<QString>(QStringLiteral("countryCode")),
            .timezone = in.optional<QString>(QStringLiteral("timezone")),
            .createdAt = in.optional<QString>(QStringLiteral("createdAt")),
            .lastSeenAt = in.optional<QString>(QStringLiteral("lastSeenAt")),
            .isCurrent = in.optional<bool>(QStringLiteral("isCurrent"))};
}

QJsonValue AccountSessionDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("sessionId"), sessionId)
        .setIfPresent(QStringLiteral("deviceName"), deviceName)
        .setIfPresent(QStringLiteral("platform"), platform)
        .setIfPresent(QStringLiteral("browser"), browser)
        .setIfPresent(QStringLiteral("userAgent"), userAgent)
        .setIfPresent(QStringLiteral("client"), client)
        .setIfPresent(QStringLiteral("ipAddress"), ipAddress)
        .setIfPresent(QStringLiteral("countryCode"), countryCode)
        .setIfPresent(QStringLiteral("timezone"), timezone)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("lastSeenAt"), lastSeenAt)
        .setIfPresent(QStringLiteral("isCurrent"), isCurrent)
        .value();
}

AccountTwoFactorStatusDTO AccountTwoFactorStatusDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.enabled = in.required<bool>(QStringLiteral("enabled")),
            .pending = in.required<bool>(QStringLiteral("pending")),
            .enabledAt = in.optional<QString>(QStringLiteral("enabledAt")),
            .recoveryCodesRemaining = in.required<qint64>(QStringLiteral("recoveryCodesRemaining"))};
}

QJsonValue AccountTwoFactorStatusDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("enabled"), enabled)
        .set(QStringLiteral("pending"), pending)
        .setIfPresent(QStringLiteral("enabledAt"), enabledAt)
        .set(QStringLiteral("recoveryCodesRemaining"), recoveryCodesRemaining)
        .value();
}

AccountTwoFactorEnrollmentDTO AccountTwoFactorEnrollmentDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.secret = in.required<QString>(QStringLiteral("secret")),
            .otpauthUrl = in.required<QString>(QStringLiteral("otpauthUrl")),
            .qrCodeDataUrl = in.required<QString>(QStringLiteral("qrCodeDataUrl"))};
}

QJsonValue AccountTwoFactorEnrollmentDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("secret"), secret)
        .set(QStringLiteral("otpauthUrl"), otpauthUrl)
        .set(QStringLiteral("qrCodeDataUrl"), qrCodeDataUrl)
        .value();
}

AccountTwoFactorConfirmDTO AccountTwoFactorConfirmDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.token = in.required<QString>(QStringLiteral("token"))};
}

QJsonValue AccountTwoFactorConfirmDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("token"), token)
        .value();
}

AccountTwoFactorConfirmResponseDTO AccountTwoFactorConfirmResponseDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.recoveryCodes = in.required<QList<QString>>(QStringLiteral("recoveryCodes"))};
}

QJsonValue AccountTwoFactorConfirmResponseDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("recoveryCodes"), recoveryCodes)
        .value();
}

AccountTwoFactorDisableDTO AccountTwoFactorDisableDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.token = in.optional<QString>(QStringLiteral("token")),
            .recoveryCode = in.optional<QString>(QStringLiteral("recoveryCode"))};
}

QJsonValue AccountTwoFactorDisableDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("token"), token)
        .setIfPresent(QStringLiteral("recoveryCode"), recoveryCode)
        .value();
}

} // namespace sorvel
