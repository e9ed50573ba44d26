#pragma once

#include "SorvelData/APIs/PushNotificationAPI.h"
#include "SorvelData/APIs/SupportAPI.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/SupportRepository.h"

#include <QStringList>
#include <memory>
#include <mutex>

namespace sorvel {

// Push registration and notification preferences over the push API, one call each.
class LivePushNotificationRepository final : public PushNotificationRepository {
public:
    explicit LivePushNotificationRepository(PushNotificationAPI api) : api_(std::move(api)) {}

    void registerDevice(const QString& messagingToken) override;
    void unregisterDevice(const QString& messagingToken) override;
    NotificationPreferences fetchPreferences() override;
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override;
    void reportAuthorization(const QString& authorizationStatus) override;

private:
    PushNotificationAPI api_;
};

// Push in the demo session: nothing is registered or stored. Never fails.
class DemoPushNotificationRepository final : public PushNotificationRepository {
public:
    void registerDevice(const QString& messagingToken) override;
    void unregisterDevice(const QString& messagingToken) override;
    // Everything on, reminders at 13:00 in the current time zone.
    NotificationPreferences fetchPreferences() override;
    // The preferences as given; later reads still answer the defaults.
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override;
    void reportAuthorization(const QString& authorizationStatus) override;
};

// The support conversation over the support API, one call each.
class LiveSupportRepository final : public SupportRepository {
public:
    explicit LiveSupportRepository(SupportAPI api) : api_(std::move(api)) {}

    SupportSnapshot fetchThread() override;
    SupportSendResult sendMessage(const QString& text) override;
    void markRead() override;

private:
    SupportAPI api_;
};

// The support team's one canned reply in a demo session: sent ten minutes before the session
// began, unread until the learner marks the thread read. Each session has its own.
class DemoSupportReply {
public:
    explicit DemoSupportReply(const QDateTime& now);

    QDateTime sentAt() const { return sentAt_; }
    bool isRead() const;
    void markRead();

private:
    const QDateTime sentAt_;
    mutable std::mutex mutex_;
    bool read_ = false;
};

// Support in the demo session. With the launch argument "-ui-testing-support" the thread holds the
// canned reply; without it there is no thread. A sent message is echoed back, never stored.
// Never fails.
class DemoSupportRepository final : public SupportRepository {
public:
    // No arguments: the application's; no reply: one of its own, sent ten minutes before now.
    DemoSupportRepository(std::optional<QStringList> launchArguments, std::shared_ptr<DemoSupportReply> reply,
                          std::shared_ptr<Clock> clock,
                                   std::shared_ptr<RandomSource> random = RandomSource::system());

    SupportSnapshot fetchThread() override;
    SupportSendResult sendMessage(const QString& text) override;
    void markRead() override;

private:
    QStringList launchArguments_;
    std::shared_ptr<DemoSupportReply> reply_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<RandomSource> random_;
};

} // namespace sorvel
