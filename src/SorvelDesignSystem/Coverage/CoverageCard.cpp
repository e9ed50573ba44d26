#include "SorvelDesignSystem/Coverage/CoverageCard.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"

namespace sorvel {

bool CoverageCard::wasShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences)
{
    if (preferences.boolValue(PreferenceKey{preferenceKey(setId)}))
        return true;
    try {
        return repository.guideMarks().contains(guideKey(setId));
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CoverageCard::markShown(const QString& setId, OnboardingRepository& repository, const PreferencesStore& preferences)
{
    preferences.setBool(PreferenceKey{preferenceKey(setId)}, true);
    bestEffort("coverageCard.guideMark.add", [&] { repository.addGuideMarks({guideKey(setId)}); });
}

} // namespace sorvel
