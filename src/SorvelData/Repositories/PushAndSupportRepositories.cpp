/*
 * Serves push registration, notification preferences and the support conversation, in a live form
 * that forwards each call to its API object and a demo form that answers from fixed values. The
 * demo remembers just one change, the read mark: DemoSupportRepository::markRead sets it in the
 * shared DemoSupportReply, and fetchThread turns it into the unread count. Updated preferences and
 * sent messages are echoed back without being kept.
 */
#include "SorvelData/Repositories/PushAndSupportRepositories.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace sorvel {

namespace {

const QString demoUser = QStringLiteral("demo-user");

// Describes a thread of exactly one message, so a single time serves as its creation, update and
// last-message time. The last-read times stay empty even after markRead; reading shows only in the
// unread counts.
SupportThread demoThread(const QDateTime& at, const QString& preview, SupportRole sender, qint64 unreadForAdmin,
                         qint64 unreadForUser)
{
    return {.uid = demoUser,
            .userEmail = std::nullopt,
            .userDisplayName = std::nullopt,
            .createdAt = at,
            .updatedAt = at,
            .lastMessageAt = at,
            .lastMessagePreview = preview,
            .lastMessageSender = sender,
            .messageCount = 1,
            .unreadForAdmin = unreadForAdmin,
            .unreadForUser = unreadForUser,
            .adminLastReadAt = std::nullopt,
            .userLastReadAt = std::nullopt,
            .status = SupportThreadStatus::open};
}

} // namespace

// ---- push ----

void LivePushNotificationRepository::registerDevice(const QString& messagingToken)
{
    api_.registerDevice(messagingToken);
}

void LivePushNotificationRepository::unregisterDevice(const QString& messagingToken)
{
    api_.unregisterDevice(messagingToken);
}

NotificationPreferences LivePushNotificationRepository::fetchPreferences()
{
    return api_.fetchPreferences();
}

NotificationPreferences LivePushNotificationRepository::updatePreferences(const NotificationPreferences& preferences)
{
    return api_.updatePreferences(preferences);
}

void LivePushNotificationRepository::reportAuthorization(const QString& authorizationStatus)
{
    api_.reportAuthorization(authorizationStatus);
}

void DemoPushNotificationRepository::registerDevice(const QString&) {}

void DemoPushNotificationRepository::unregisterDevice(const QString&) {}

NotificationPreferences DemoPushNotificationRepository::fetchPreferences()
{
    return {.studyRemindersEnabled = true,
            .deadlineNudgesEnabled = true,
            .paceAlertsEnabled = true,
            .reminderHourLocal = 13,
            .timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId())};
}

// Nothing is stored, so the next fetchPreferences gives the fixed set again.
NotificationPreferences DemoPushNotificationRepository::updatePreferences(const NotificationPreferences& preferences)
{
    return preferences;
}

void DemoPushNotificationRepository::reportAuthorization(const QString&) {}

// ---- support ----

SupportSnapshot LiveSupportRepository::fetchThread()
{
    return api_.fetchThread();
}

SupportSendResult LiveSupportRepository::sendMessage(const QString& text)
{
    return api_.sendMessage(text);
}

void LiveSupportRepository::markRead()
{
    api_.markRead();
}

// The reply is dated 600 seconds back: created at 12:00, it reads as sent at 11:50.
DemoSupportReply::DemoSupportReply(const QDateTime& now) : sentAt_(now.addSecs(-600)) {}

bool DemoSupportReply::isRead() const
{
    // The lock lets one thread ask while another marks the reply read.
    std::lock_guard lock(mutex_);
    return read_;
}

void DemoSupportReply::markRead()
{
    std::lock_guard lock(mutex_);
    read_ = true;
}

// A given reply shares its read mark with whoever else holds it. Without one, the clock parameter
// is read here, so reply_ must be initialised before clock_ moves that parameter away; members
// initialise in declaration order, not in the order of this list.
DemoSupportRepository::DemoSupportRepository(std::optional<QStringList> launchArguments,
                                             std::shared_ptr<DemoSupportReply> reply, std::shared_ptr<Clock> clock,
                                             std::shared_ptr<RandomSource> random)
    : launchArguments_(launchArguments ? *launchArguments : QCoreApplication::arguments()),
      reply_(reply ? std::move(reply) : std::make_shared<DemoSupportReply>(clock->now())), clock_(std::move(clock)),
      random_(std::move(random))
{
}

SupportSnapshot DemoSupportRepository::fetchThread()
{
    // Without this launch argument the demo has no thread and no messages.
    if (!launchArguments_.contains(QStringLiteral("-ui-testing-support")))
        return {std::nullopt, {}, {false, std::nullopt}};
    const QString text = QStringLiteral("Hi! How is your studying going?");
    const SupportMessage message{QStringLiteral("demo-support-reply"), SupportRole::admin, QStringLiteral("demo-team"),
                                 text, reply_->sentAt()};
    // The user has one unread message until markRead, and none afterwards.
    return {demoThread(reply_->sentAt(), text, SupportRole::admin, 0, reply_->isRead() ? 0 : 1),
            {message},
            {true, std::nullopt}};
}

SupportSendResult DemoSupportRepository::sendMessage(const QString& text)
{
    // The clock is read once so that the message and its thread carry the same time. The thread
    // counts this message alone, unread for the admin, and a later fetchThread does not include
    // it.
    const QDateTime now = clock_->now();
    return {{randomUuidText(*random_).toLower(), SupportRole::user, demoUser, text, now},
            demoThread(now, text, SupportRole::user, 1, 0)};
}

void DemoSupportRepository::markRead()
{
    reply_->markRead();
}

} // namespace sorvel
