/*
 * Decoding, encoding and hashing of the preferences all walk one constexpr field table, so the
 * three agree on which keys exist.
 */
#include "SorvelDomain/Account/NotificationPreferences.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// The string is the wire key and the member pointer its target, so a member can be renamed without
// changing the JSON as long as the string stays the same.
constexpr auto notificationPreferencesFields = json::fields(
    json::required("studyRemindersEnabled", &NotificationPreferences::studyRemindersEnabled),
    json::required("deadlineNudgesEnabled", &NotificationPreferences::deadlineNudgesEnabled),
    json::required("paceAlertsEnabled", &NotificationPreferences::paceAlertsEnabled),
    json::required("reminderHourLocal", &NotificationPreferences::reminderHourLocal),
    json::required("timezone", &NotificationPreferences::timezone));
} // namespace

NotificationPreferences NotificationPreferences::fromJson(const QJsonValue& value)
{
    return json::decodeFields(notificationPreferencesFields, value);
}

QJsonValue NotificationPreferences::toJson() const
{
    return json::encodeFields(notificationPreferencesFields, *this);
}

size_t qHash(const NotificationPreferences& preferences, size_t seed)
{
    return json::hashFields(notificationPreferencesFields, preferences, seed);
}

} // namespace sorvel
