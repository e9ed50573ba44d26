#pragma once

#include <QJsonValue>
#include <QString>

namespace sorvel {

// The learner's notification preferences, as the server answers them and as they are sent to change
// them. Every key is required on reading; nothing is defaulted.
struct NotificationPreferences {
    bool studyRemindersEnabled = false;
    bool deadlineNudgesEnabled = false;
    bool paceAlertsEnabled = false;
    // Hour of the day, in `timezone`, for reminders.
    qint64 reminderHourLocal = 0;
    // Time-zone identifier the hour refers to.
    QString timezone;

    static NotificationPreferences fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const NotificationPreferences&) const = default;
};

size_t qHash(const NotificationPreferences& preferences, size_t seed = 0);

} // namespace sorvel
