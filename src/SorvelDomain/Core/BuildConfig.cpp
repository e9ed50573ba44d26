/*
 * Turns the app's info dictionary and the production host names into a BuildConfig. The
 * environment is settled first because it picks the default URLs, which the dictionary's own URLs
 * then replace one by one. Built-in addresses must be valid, whereas a bad configured one merely
 * yields to its default.
 */
#include "SorvelDomain/Core/BuildConfig.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

QUrl constantUrl(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        qFatal("Invalid built-in base URL: %s", qPrintable(text));
    return url;
}

// A value that is a string which, trimmed, is a non-empty absolute URL.
std::optional<QUrl> configuredUrl(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = text::trimmed(value.toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict parsing rejects malformed text instead of repairing it; "api/v1" parses but has no
    // scheme, so the default applies.
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QString BuildConfig::firebasePlistName(const QStringList&) { return defaultFirebasePlistName; }

BuildConfig BuildConfig::load(const InfoDictionary& info, const ProductionHosts& hosts)
{
    const QJsonValue environmentValue = info.object(QStringLiteral("SORVEL_ENVIRONMENT"));
    // The match is exact: "Development" or a non-string value selects production.
    const QString environmentText = environmentValue.isString() ? environmentValue.toString() : QString();
    const EnvironmentName environment =
        environmentText == QLatin1String("development") ? EnvironmentName::development : EnvironmentName::production;

    QUrl apiDefault;
    QUrl uploadsDefault;
    if (environment == EnvironmentName::development) {
        apiDefault = uploadsDefault = constantUrl(QStringLiteral("http://127.0.0.1:8080"));
    } else {
        apiDefault = constantUrl(QStringLiteral("https://") + hosts.api);
        uploadsDefault = constantUrl(QStringLiteral("https://") + hosts.uploads);
    }

    // Only a JSON boolean counts; the string "true" or the number 1 leaves verbose logging off.
    const QJsonValue verbose = info.object(QStringLiteral("SORVEL_VERBOSE_LOGGING"));
    return BuildConfig{
        .environment = environment,
        .apiBaseURL = configuredUrl(info.object(QStringLiteral("SORVEL_API_URL"))).value_or(apiDefault),
        .uploadsBaseURL = configuredUrl(info.object(QStringLiteral("SORVEL_UPLOADS_URL"))).value_or(uploadsDefault),
        .enableVerboseLogging = verbose.isBool() && verbose.toBool(),
    };
}

} // namespace sorvel
