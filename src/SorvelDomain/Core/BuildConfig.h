#pragma once

#include "SorvelDomain/Core/InfoDictionary.h"
#include "SorvelDomain/Foundation/Enum.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace sorvel {

// Which back end this build talks to, and how it logs. Built once at start-up and handed by value.
struct BuildConfig {
    enum class EnvironmentName { development, production };

    EnvironmentName environment = EnvironmentName::production;
    QUrl apiBaseURL;
    QUrl uploadsBaseURL;
    bool enableVerboseLogging = false;

    bool operator==(const BuildConfig&) const = default;

    // Resource name of the hosted services' configuration file ("<name>.plist").
    static inline const QString defaultFirebasePlistName = QStringLiteral("GoogleService-Info");
    // The name for a launch; no argument changes it.
    static QString firebasePlistName(const QStringList& launchArguments);
    static inline const QString defaultFirestoreDatabaseID = QStringLiteral("(default)");

    // Never fails: a missing or malformed value falls back to its default. Anything but exactly
    // "development" means production, so a misconfigured build never talks to a local server.
    static BuildConfig load(const InfoDictionary& info = InfoDictionary::main(),
                            const ProductionHosts& hosts = ProductionHosts::build());
};

SORVEL_ENUM_STRINGS(BuildConfig::EnvironmentName, {BuildConfig::EnvironmentName::development, "development"},
                    {BuildConfig::EnvironmentName::production, "production"})

} // namespace sorvel
