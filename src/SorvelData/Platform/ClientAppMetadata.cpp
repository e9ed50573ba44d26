/*
 * Builds the client's self-description in two steps: the running system is read into an
 * Environment, and make turns that into the finished fields without consulting the system itself.
 * Absent or blank inputs are replaced by fixed defaults, except the app version, which may stay
 * absent, and the time zone, which passes through as given.
 */
#include "SorvelData/Platform/ClientAppMetadata.h"

#include <QCoreApplication>
#include <QStringList>
#include <QSysInfo>
#include <QTimeZone>

namespace sorvel {

namespace {

// A value that is not text counts as absent: a build stored as the number 318 makes clientVersion
// end in "+0".
std::optional<QString> infoText(const InfoDictionary& info, const QString& key)
{
    const QJsonValue value = info.object(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<QString> ClientAppMetadata::appVersionOf(const std::optional<QString>& shortVersion,
                                                       const std::optional<QString>& build)
{
    if (shortVersion && build && !shortVersion->isEmpty() && !build->isEmpty())
        return *shortVersion + QStringLiteral(" (") + *build + QLatin1Char(')');
    // An empty short version still wins here: "" with build "318" gives "", not "318".
    if (shortVersion)
        return shortVersion;
    return build;
}

std::optional<QString> ClientAppMetadata::threePartVersion(const QString& version)
{
    QStringList parts;
    qsizetype at = 0;
    while (parts.size() < 3) {
        const qsizetype start = at;
        // isDigit also accepts digits of other scripts; the bound ends the run at those.
        while (at < version.size() && version[at].isDigit() && version[at].unicode() < 128)
            ++at;
        // Reached when the text starts with no digit, or after a trailing dot: "12." stops here
        // with one part and becomes 12.0.0.
        if (at == start)
            break;
        // Leading zeros go ("04" is 4); a run too long for a number is not a version.
        bool ok = false;
        const qint64 number = QStringView(version).mid(start, at - start).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts.append(QString::number(number));
        if (at >= version.size() || version[at] != QLatin1Char('.'))
            break;
        ++at;
    }
    if (parts.isEmpty())
        return std::nullopt;
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    return parts.join(QLatin1Char('.'));
}

ClientAppMetadata ClientAppMetadata::make(const Environment& environment)
{
    const std::optional<QString> shortVersion = infoText(environment.info, QStringLiteral("CFBundleShortVersionString"));
    const std::optional<QString> build = infoText(environment.info, QStringLiteral("CFBundleVersion"));
    const QString hostName = environment.hostName.trimmed();
    const QString applicationId = environment.applicationId.trimmed();
    // value_or fills in only for absent values: 1.4.2 and 318 give "macos/1.4.2+318", both missing
    // "macos/0+0", but an empty short version leaves "macos/+318".
    return {.platform = QStringLiteral("Linux"),
            .client = QStringLiteral("macos"),
            .browser = QStringLiteral("Sorvel Linux"),
            .userAgent = QStringLiteral("Sorvel Linux/") + threePartVersion(environment.osVersion).value_or(QStringLiteral("0.0.0")),
            .deviceName = hostName.isEmpty() ? QStringLiteral("Linux") : hostName,
            .bundleId = applicationId.isEmpty() ? fallbackBundleId : applicationId,
            .appVersion = appVersionOf(shortVersion, build),
            .clientVersion = QStringLiteral("macos/") + shortVersion.value_or(QStringLiteral("0")) + QLatin1Char('+')
                + build.value_or(QStringLiteral("0")),
            .timezone = environment.timeZoneId};
}

ClientAppMetadata::Environment ClientAppMetadata::currentEnvironment()
{
    // The distribution's version when it states a number, else the kernel's.
    QString osVersion = QSysInfo::productVersion();
    if (!threePartVersion(osVersion))
        osVersion = QSysInfo::kernelVersion();
    // organizationDomain is blank until the application sets it, so a call before that yields
    // fallbackBundleId.
    return {.info = InfoDictionary::main(),
            .osVersion = osVersion,
            .hostName = QSysInfo::machineHostName(),
            .applicationId = QCoreApplication::organizationDomain(),
            .timeZoneId = QString::fromUtf8(QTimeZone::systemTimeZoneId())};
}

ClientAppMetadata ClientAppMetadata::current()
{
    return make(currentEnvironment());
}

} // namespace sorvel
