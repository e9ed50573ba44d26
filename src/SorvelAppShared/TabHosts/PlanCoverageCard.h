#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeView.h"

namespace sorvel {

// The plan home's coverage card: the stored preview with its request after the study budget's
// hours, saved through the plan's daily study time (parts the preview already leaves out, in any
// order, count as no change); a dismiss or a save marks the card as seen. `onPlanUpdated` runs
// after a save that worked; after a failed one the preview is asked again and set on the card in place, its sheet still open.
// The parts a save hands on: none when they are, in any order, the ones the preview already leaves
// out (the plan keeps its own), else as they came.
std::optional<QList<OnboardingPageRange>> coveragePartsToSave(std::optional<QList<OnboardingPageRange>> parts,
                                                              const OnboardingPlanPreview::Ready& ready);

PlanHomeView::CoverageCardFactory planCoverageCardFactory(PlanHomeView& view, std::shared_ptr<OnboardingRepository> repository,
                                                          PlanHomePlatform platform, std::function<void()> onPlanUpdated);

} // namespace sorvel
