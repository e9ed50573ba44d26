#pragma once

#include "SorvelDomain/Repositories/PushNotificationRepository.h"

#include <functional>
#include <memory>

namespace sorvel {

// A push repository that reports every successfully saved preferences change (as stored) to an
// observer, on the thread that saved it. Everything else passes through unchanged.
class PreferenceObservingPushRepository final : public PushNotificationRepository {
public:
    using Observer = std::function<void(const NotificationPreferences& saved)>;

    PreferenceObservingPushRepository(std::shared_ptr<PushNotificationRepository> inner, Observer observer)
        : inner_(std::move(inner)), observer_(std::move(observer))
    {
    }

    void registerDevice(const QString& messagingToken) override { inner_->registerDevice(messagingToken); }
    void unregisterDevice(const QString& messagingToken) override { inner_->unregisterDevice(messagingToken); }
    NotificationPreferences fetchPreferences() override { return inner_->fetchPreferences(); }
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override;
    void reportAuthorization(const QString& authorizationStatus) override { inner_->reportAuthorization(authorizationStatus); }

private:
    std::shared_ptr<PushNotificationRepository> inner_;
    Observer observer_;
};

} // namespace sorvel
