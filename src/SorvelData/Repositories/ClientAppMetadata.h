#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The client's description of itself, built once per signed-in session: sent as the client version
// on every REST call and whole in the device-session and push-token registrations.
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

    bool operator==(const ClientAppMetadata&) const = default;
};

} // namespace sorvel
