/*
 * Relays device registration and notification preferences to the inner repository, keeping neither
 * the token nor the preferences.
 */
#include "SorvelDomain/Repositories/ForwardingPushNotificationRepository.h"

namespace sorvel {

void ForwardingPushNotificationRepository::registerDevice(const QString& messagingToken)
{
    base->registerDevice(messagingToken);
}

void ForwardingPushNotificationRepository::unregisterDevice(const QString& messagingToken)
{
    base->unregisterDevice(messagingToken);
}

NotificationPreferences ForwardingPushNotificationRepository::fetchPreferences()
{
    return base->fetchPreferences();
}

// The result is what base returns, which may differ from the argument, so a caller that needs the
// resulting preferences should take them from here.
NotificationPreferences
ForwardingPushNotificationRepository::updatePreferences(const NotificationPreferences& preferences)
{
    return base->updatePreferences(preferences);
}

void ForwardingPushNotificationRepository::reportAuthorization(const QString& authorizationStatus)
{
    base->reportAuthorization(authorizationStatus);
}

} // namespace sorvel
