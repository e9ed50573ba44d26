#pragma once

#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"
#include "SorvelMac/Platform/DesktopNotifications.h"

#include <memory>

namespace sorvel {

// Notification permission on the desktop: notifications are allowed exactly when the desktop's
// notification service runs ("authorized"), else not ("denied"); asking answers the same. There is
// no push service to register with, so no push token is ever made.
class MacPushPermissionService final : public PushPermissionService {
public:
    explicit MacPushPermissionService(std::shared_ptr<DesktopNotifications> notifications)
        : notifications_(std::move(notifications))
    {
    }

    bool requestAuthorization() override { return notifications_->isAvailable(); }
    QString authorizationStatus() override
    {
        return notifications_->isAvailable() ? QStringLiteral("authorized") : QStringLiteral("denied");
    }
    void registerForRemoteNotifications() override {}
    void clearDeliveredNotifications() override { notifications_->closeAll(); }

private:
    std::shared_ptr<DesktopNotifications> notifications_;
};

} // namespace sorvel
