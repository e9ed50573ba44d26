#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

namespace sorvel {

// The plan home's coverage card: the stored preview with its request after the study budget's
// hours, saved through the plan's daily study time (parts the preview already leaves out, in any
// order, count as no change); a dismiss or a save marks the card as seen. `onPlanUpdated` runs
// after a save that worked.
PlanHomeView::CoverageCardFactory planCoverageCardFactory(PlanHomeView& view, std::shared_ptr<OnboardingRepository> repository,
                                                          PlanHomePlatform platform, std::function<void()> onPlanUpdated);

} // namespace sorvel
