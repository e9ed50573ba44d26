#pragma once

#include "SorvelDomain/Repositories/PushNotificationRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingPushNotificationRepository : public PushNotificationRepository {
public:
    explicit ForwardingPushNotificationRepository(std::shared_ptr<PushNotificationRepository> base)
        : base(std::move(base))
    {
    }

    const std::shared_ptr<PushNotificationRepository> base;

    void registerDevice(const QString& messagingToken) override;
    void unregisterDevice(const QString& messagingToken) override;
    NotificationPreferences fetchPreferences() override;
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override;
    void reportAuthorization(const QString& authorizationStatus) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingPushNotificationRepository>,
              "ForwardingPushNotificationRepository forwards every operation of PushNotificationRepository");

} // namespace sorvel
