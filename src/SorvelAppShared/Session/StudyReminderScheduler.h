#pragma once

#include "SorvelDomain/Account/NotificationPreferences.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"

#include <QDate>
#include <QObject>
#include <QTimeZone>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class PlannerHomeRepository;
class PushNotificationRepository;

// The daily study reminder of a signed-in learner, shown by the running app: while the learner's
// push preferences have study reminders on, "Today's study plan" is posted once a day in the
// reminder hour (in the preferences' time zone) when today still has tasks; a click opens the
// dashboard. The preferences are read when it starts and taken again from every saved change.
// GUI thread; its waits run on the worker pool on the injected clock.
class StudyReminderScheduler final : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const QString& title, const QString& body, const QVariantMap& userInfo)>;
    struct Services {
        std::shared_ptr<PushNotificationRepository> push;
        std::shared_ptr<PlannerHomeRepository> planner;
        Post post;
        std::shared_ptr<Clock> clock;
        // For preferences without a zone this machine knows.
        QTimeZone fallbackZone = QTimeZone::systemTimeZone();
    };

    explicit StudyReminderScheduler(Services services, QObject* parent = nullptr);
    ~StudyReminderScheduler() override;

    void start();
    void stop();
    // Takes the preferences as stored and waits for their next reminder hour.
    void apply(const NotificationPreferences& preferences);
    // The push repository that tells this scheduler of every saved change; any thread.
    std::shared_ptr<PushNotificationRepository> observing(std::shared_ptr<PushNotificationRepository> repository);

    const std::optional<NotificationPreferences>& preferences() const { return preferences_; }

private:
    void waitForReminder();
    void remind(const QDate& day, qint64 tasksLeft);

    Services services_;
    std::optional<NotificationPreferences> preferences_;
    // The day whose reminder was handled (posted, or nothing was due).
    std::optional<QDate> handledDay_;
    TaskHandle wait_;
    TaskBag tasks_; // last member: cancelled first when the scheduler goes
};

} // namespace sorvel
