#pragma once

#include "SorvelData/Platform/ClientAppMetadata.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Account/NotificationPreferences.h"

namespace sorvel {

// Push messaging on the server: this device's registration token and the learner's notification
// preferences. The registration's device fields and the permission report's time zone come from
// the client metadata. Errors pass through unmapped.
struct PushNotificationAPI {
    // "platform" is the metadata's client word; "appVersion" is left out when there is none.
    struct RegisterInput {
        QString fcmToken;
        QString platform;
        QString bundleId;
        std::optional<QString> appVersion;
        std::optional<QString> timezone;
        QJsonValue toJson() const;
    };
    struct UnregisterInput {
        QString fcmToken;
        QJsonValue toJson() const;
    };
    // The five preference keys, all written.
    using PreferencesUpdateInput = NotificationPreferences;
    struct AuthorizationReportInput {
        // The platform permission's word ("authorized", "denied", ...), sent as given.
        QString notificationAuthorization;
        std::optional<QString> timezone;
        QJsonValue toJson() const;
    };

    RestService rest;
    ClientAppMetadata clientMetadata;

    // Register and unregister: any 2xx reply is success and is not read; sent once (no
    // idempotency key).
    void registerDevice(const QString& fcmToken) const;
    void unregisterDevice(const QString& fcmToken) const;
    NotificationPreferences fetchPreferences() const;
    // The five values as given; answers the server's preferences.
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) const;
    // The reply must be a whole preferences record; it is dropped.
    void reportAuthorization(const QString& notificationAuthorization) const;
};

} // namespace sorvel
