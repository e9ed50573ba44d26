/*
 * Sends push registration, unregistration and notification-preference calls to the server. Each
 * call that sends data builds a small input record, turns it into compact JSON and hands it to the
 * shared RestService. Register and unregister go through performWithRetry and drop the reply,
 * while the preference calls go through the typed send and decode a NotificationPreferences. The
 * object keeps nothing between calls beyond the service and the client metadata.
 */
#include "SorvelData/APIs/PushNotificationAPI.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Each entry ties a JSON key to a member, so renaming a member leaves the key sent to the server
// unchanged.
constexpr auto registerInputFields = json::fields(
    json::required("fcmToken", &PushNotificationAPI::RegisterInput::fcmToken),
    json::required("platform", &PushNotificationAPI::RegisterInput::platform),
    json::required("bundleId", &PushNotificationAPI::RegisterInput::bundleId),
    json::optional("appVersion", &PushNotificationAPI::RegisterInput::appVersion),
    json::optional("timezone", &PushNotificationAPI::RegisterInput::timezone));
} // namespace

QJsonValue PushNotificationAPI::RegisterInput::toJson() const
{
    return json::encodeFields(registerInputFields, *this);
}

QJsonValue PushNotificationAPI::UnregisterInput::toJson() const
{
    return json::Writer().set("fcmToken", fcmToken).value();
}

QJsonValue PushNotificationAPI::AuthorizationReportInput::toJson() const
{
    return json::Writer()
        .set("notificationAuthorization", notificationAuthorization)
        .setIfPresent("timezone", timezone)
        .value();
}

void PushNotificationAPI::registerDevice(const QString& fcmToken) const
{
    // The values are matched by position to the order of the members in RegisterInput. The first
    // three are strings, so swapping two of them would still compile and send a wrong body.
    const RegisterInput input{fcmToken, clientMetadata.client, clientMetadata.bundleId, clientMetadata.appVersion,
                              clientMetadata.timezone};
    rest.performWithRetry(QStringLiteral("tovo/push/register"), HTTPMethod::post, json::toCompactJson(input.toJson()), {},
                          {});
}

void PushNotificationAPI::unregisterDevice(const QString& fcmToken) const
{
    rest.performWithRetry(QStringLiteral("tovo/push/unregister"), HTTPMethod::post,
                          json::toCompactJson(UnregisterInput{fcmToken}.toJson()), {}, {});
}

NotificationPreferences PushNotificationAPI::fetchPreferences() const
{
    return rest.send<NotificationPreferences>(QStringLiteral("notifications/preferences"), HTTPMethod::get);
}

NotificationPreferences PushNotificationAPI::updatePreferences(const NotificationPreferences& preferences) const
{
    return rest.send<NotificationPreferences>(QStringLiteral("notifications/preferences"), HTTPMethod::put,
                                              json::toCompactJson(PreferencesUpdateInput(preferences).toJson()));
}

void PushNotificationAPI::reportAuthorization(const QString& notificationAuthorization) const
{
    // Uses the same endpoint and verb as updatePreferences, but the body holds just the permission
    // word and, when known, the time zone. None of the learner's preference values are sent from
    // here.
    rest.send<NotificationPreferences>(
        QStringLiteral("notifications/preferences"), HTTPMethod::put,
        json::toCompactJson(AuthorizationReportInput{notificationAuthorization, clientMetadata.timezone}.toJson()));
}

} // namespace sorvel
