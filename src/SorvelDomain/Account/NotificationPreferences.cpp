#include "SorvelDomain/Account/NotificationPreferences.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

NotificationPreferences NotificationPreferences::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.studyRemindersEnabled = in.required<bool>("studyRemindersEnabled"),
            .deadlineNudgesEnabled = in.required<bool>("deadlineNudgesEnabled"),
            .paceAlertsEnabled = in.required<bool>("paceAlertsEnabled"),
            .reminderHourLocal = in.required<qint64>("reminderHourLocal"),
            .timezone = in.required<QString>("timezone")};
}

QJsonValue NotificationPreferences::toJson() const
{
    return json::Writer()
        .set("studyRemindersEnabled", studyRemindersEnabled)
        .set("deadlineNudgesEnabled", deadlineNudgesEnabled)
        .set("paceAlertsEnabled", paceAlertsEnabled)
        .set("reminderHourLocal", reminderHourLocal)
        .set("timezone", timezone)
        .value();
}

size_t qHash(const NotificationPreferences& preferences, size_t seed)
{
    return qHashMulti(seed, preferences.studyRemindersEnabled, preferences.deadlineNudgesEnabled,
                      preferences.paceAlertsEnabled, preferences.reminderHourLocal, preferences.timezone);
}

} // namespace sorvel
