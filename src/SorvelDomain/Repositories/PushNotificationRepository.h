#pragma once

#include "SorvelDomain/Account/NotificationPreferences.h"

#include <QString>

namespace sorvel {

// Push-token registration and the learner's notification preferences. Every operation may block
// and throws the implementation's error; never call it on the GUI thread.
class PushNotificationRepository {
public:
    virtual ~PushNotificationRepository() = default;

    // Registers this installation's push token for the learner.
    virtual void registerDevice(const QString& messagingToken) = 0;
    // Withdraws it; run before signing out.
    virtual void unregisterDevice(const QString& messagingToken) = 0;
    virtual NotificationPreferences fetchPreferences() = 0;
    // Answers the preferences as stored.
    virtual NotificationPreferences updatePreferences(const NotificationPreferences& preferences) = 0;
    // Tells the server whether the learner allowed notifications, with the current time zone.
    virtual void reportAuthorization(const QString& authorizationStatus) = 0;
};

} // namespace sorvel
