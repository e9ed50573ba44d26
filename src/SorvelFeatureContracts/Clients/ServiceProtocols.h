#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The platform's permission to show notifications. Operations block (the platform answers
// asynchronously) and may be called from any thread; run them off the GUI thread.
class PushPermissionService {
public:
    virtual ~PushPermissionService() = default;

    // Asks for alerts, sounds and the badge; whether permission was granted. A platform failure is
    // thrown unchanged.
    virtual bool requestAuthorization() = 0;
    // One of "authorized", "denied", "provisional", "notDetermined"; notifications count as enabled
    // for "authorized" and "provisional".
    virtual QString authorizationStatus() = 0;
    virtual void registerForRemoteNotifications() = 0;
    // Removes every delivered notification of the application.
    virtual void clearDeliveredNotifications() = 0;
};

// The last place and the last practice side the learner had open in each subject, per signed-in
// user, kept across launches exactly as given. Never fails.
class ReviewTabPreferencesRepository {
public:
    virtual ~ReviewTabPreferencesRepository() = default;

    virtual std::optional<QString> lastTab(const QString& setId) const = 0;
    // Nothing removes the stored value.
    virtual void saveLastTab(const std::optional<QString>& value, const QString& setId) = 0;
    virtual std::optional<QString> practiceSide(const QString& setId) const = 0;
    virtual void savePracticeSide(const std::optional<QString>& value, const QString& setId) = 0;
};

} // namespace sorvel
