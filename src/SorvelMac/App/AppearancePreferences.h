/*
 * Reads and writes one string under Theme::appearanceStorageKey() and passes it through unparsed
 * in both directions, so telling a known appearance from an unknown one is left to the code that
 * calls it.
 */
#pragma once

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"

namespace sorvel {

// The appearance choice kept in the standard preferences under "sorvel.appearance".
class AppearancePreferences final : public AppearancePreferenceSource {
public:
    explicit AppearancePreferences(UserDefaultsStore preferences) : preferences_(std::move(preferences)) {}

    std::optional<QString> storedAppearance() const override
    {
        return preferences_.string(Theme::appearanceStorageKey());
    }
    void storeAppearance(const QString& rawValue) override
    {
        preferences_.setString(rawValue, Theme::appearanceStorageKey());
    }

private:
    UserDefaultsStore preferences_;
};

} // namespace sorvel
