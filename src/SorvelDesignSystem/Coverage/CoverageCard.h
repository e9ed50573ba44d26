#pragma once

#include <QString>

namespace sorvel {

class OnboardingRepository;
class PreferencesStore;

// The plan coverage card. So far only whether it was shown for a subject; the card's view comes
// with the coverage views.
class CoverageCard {
public:
    // "coverageCardShown.<set>" in the preferences, else the account's guide mark
    // "coverageCard:<set>". Blocks; a failed read of the marks counts as not shown.
    static bool wasShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences);
    // Sets the preference first, so the card stays seen on this device when the server call fails,
    // then records the guide mark (its failure is dropped). Blocks.
    static void markShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences);

    static QString preferenceKey(const QString& setId) { return QStringLiteral("coverageCardShown.") + setId; }
    static QString guideKey(const QString& setId) { return QStringLiteral("coverageCard:") + setId; }
};

} // namespace sorvel
