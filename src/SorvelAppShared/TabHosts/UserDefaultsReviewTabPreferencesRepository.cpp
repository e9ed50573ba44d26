/*
 * Keeps two optional strings per user and subject in the preferences store, each under a key built
 * from the uid and the set id. Loading and saving share a key builder, so they can't drift apart.
 */
#include "SorvelAppShared/TabHosts/UserDefaultsReviewTabPreferencesRepository.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

UserDefaultsReviewTabPreferencesRepository::UserDefaultsReviewTabPreferencesRepository(UserDefaultsStore userDefaults,
                                                                                       const QString& uid)
    : userDefaults_(std::move(userDefaults)), uid_(text::trimmed(uid))
{
    // Checked after trimming, so a uid of only spaces also ends up as "anonymous" and the key
    // never has an empty user part.
    if (uid_.isEmpty())
        uid_ = QStringLiteral("anonymous");
}

PreferenceKey UserDefaultsReviewTabPreferencesRepository::lastTabKey(const QString& setId) const
{
    // For uid " u7 " and set "s1" the key is "review.tab.u7.s1". Changing the format would leave
    // values already saved out of reach.
    return {QStringLiteral("review.tab.") + uid_ + QLatin1Char('.') + setId};
}

PreferenceKey UserDefaultsReviewTabPreferencesRepository::practiceSideKey(const QString& setId) const
{
    return {QStringLiteral("review.practice.") + uid_ + QLatin1Char('.') + setId + QStringLiteral(".v1")};
}

std::optional<QString> UserDefaultsReviewTabPreferencesRepository::lastTab(const QString& setId) const
{
    return userDefaults_.string(lastTabKey(setId));
}

void UserDefaultsReviewTabPreferencesRepository::saveLastTab(const std::optional<QString>& value, const QString& setId)
{
    userDefaults_.setString(lastTabKey(setId), value);
}

std::optional<QString> UserDefaultsReviewTabPreferencesRepository::practiceSide(const QString& setId) const
{
    return userDefaults_.string(practiceSideKey(setId));
}

void UserDefaultsReviewTabPreferencesRepository::savePracticeSide(const std::optional<QString>& value,
                                                                  const QString& setId)
{
    userDefaults_.setString(practiceSideKey(setId), value);
}

} // namespace sorvel
