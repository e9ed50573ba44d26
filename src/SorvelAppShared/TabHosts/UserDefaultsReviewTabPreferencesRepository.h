#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"

namespace sorvel {

// The last place and practice side per user and subject, in the preferences: "review.tab.<uid>.<set
// id>" and "review.practice.<uid>.<set id>.v1". The uid is trimmed ("anonymous" when blank); the set id
// is joined unchanged (the preferences file takes any key text).
class UserDefaultsReviewTabPreferencesRepository final : public ReviewTabPreferencesRepository {
public:
    UserDefaultsReviewTabPreferencesRepository(UserDefaultsStore userDefaults, const QString& uid);

    const QString& uid() const { return uid_; }

    std::optional<QString> lastTab(const QString& setId) const override;
    void saveLastTab(const std::optional<QString>& value, const QString& setId) override;
    std::optional<QString> practiceSide(const QString& setId) const override;
    void savePracticeSide(const std::optional<QString>& value, const QString& setId) override;

private:
    PreferenceKey lastTabKey(const QString& setId) const;
    PreferenceKey practiceSideKey(const QString& setId) const;

    UserDefaultsStore userDefaults_;
    QString uid_;
};

} // namespace sorvel
