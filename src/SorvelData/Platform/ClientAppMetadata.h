#pragma once

#include "SorvelDomain/Core/InfoDictionary.h"

#include <QString>
#include <optional>

namespace sorvel {

// The client's description of itself, built each time a signed-in session's data layer is built:
// sent as the client version on every REST call and whole in the device-session and push-token
// registrations. Equal field by field.
//
// The words the server only records say what this client is, the Linux desktop app ("Linux",
// "Sorvel Linux", "Sorvel Linux/<OS version>"). The words the server acts on keep the desktop
// client's values it knows: `client` ("macos", the platform of a push registration, which picks
// the delivery route, and the client kind of a device session) and the "macos/" form of
// `clientVersion`, by which the server tells which release is calling.
struct ClientAppMetadata {
    QString platform;
    QString client;
    QString browser;
    QString userAgent;
    QString deviceName;
    QString bundleId;
    std::optional<QString> appVersion;
    QString clientVersion;
    // The time-zone identifier when the value was built.
    QString timezone;

    // What the builder reads from the running system.
    struct Environment {
        // The build's settings: the short version under "CFBundleShortVersionString" and the build
        // under "CFBundleVersion", each present only when it is text.
        InfoDictionary info;
        // The operating system's version as the system states it ("12", "22.04", "6.1.0-18-amd64").
        QString osVersion;
        // The computer's name; blank when the system gives none.
        QString hostName;
        // The application's identifier; blank when it has none.
        QString applicationId;
        QString timeZoneId;
    };

    static inline const QString fallbackBundleId = QStringLiteral("app.sorvel.desktop");

    static ClientAppMetadata make(const Environment& environment);
    // The running system's values at this moment.
    static ClientAppMetadata current();
    static Environment currentEnvironment();

    // The short version and build as "1.4.2 (318)" when both are non-empty; else the short
    // version when present (even empty); else the build; else nothing.
    static std::optional<QString> appVersionOf(const std::optional<QString>& shortVersion,
                                               const std::optional<QString>& build);
    // The first three whole numbers of a version text ("22.04" gives 22.4.0, "6.1.0-18" 6.1.0),
    // missing ones as 0; nothing when it does not start with a number.
    static std::optional<QString> threePartVersion(const QString& version);

    bool operator==(const ClientAppMetadata&) const = default;
};

} // namespace sorvel
