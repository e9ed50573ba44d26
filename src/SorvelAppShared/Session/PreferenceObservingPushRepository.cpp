/*
 * Forwards a preferences change to the wrapped repository and reports the stored result only once
 * that call has returned.
 */
#include "SorvelAppShared/Session/PreferenceObservingPushRepository.h"

namespace sorvel {

NotificationPreferences PreferenceObservingPushRepository::updatePreferences(const NotificationPreferences& preferences)
{
    const NotificationPreferences saved = inner_->updatePreferences(preferences);
    if (observer_)
        observer_(saved);
    return saved;
}

} // namespace sorvel
