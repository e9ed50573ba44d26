#include "SorvelAppShared/TabHosts/PlanCoverageCard.h"

#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

PlanHomeView::CoverageCardFactory planCoverageCardFactory(PlanHomeView& view, std::shared_ptr<OnboardingRepository> repository,
                                                          PlanHomePlatform platform, std::function<void()> onPlanUpdated)
{
    const QPointer<PlanHomeView> guard(&view);
    return [guard, repository, platform, onPlanUpdated](const CoveragePreviewLoaded& loaded,
                                                        std::function<void()> markSeen) -> QWidget* {
        if (!guard || !repository || !guard->viewModel())
            return nullptr;
        // The sheet may outlive the card it came from, and the plan home too.
        const auto seen = [guard, markSeen] {
            if (guard && markSeen)
                markSeen();
        };
        CoverageCard::Inputs in;
        in.request = guard->viewModel()->settings().withStudyBudgetHours(loaded.request);
        in.loaded = loaded;
        in.repository = repository;
        in.onboarding = false;
        in.onDone = [guard, already = loaded.ready.excludedPageRanges(), onPlanUpdated](
                        std::optional<double> hours, std::optional<QList<OnboardingPageRange>> parts,
                        DailyStudyTimeSheet::SaveDone done) {
            if (!guard || !guard->viewModel())
                return done(QCoreApplication::translate("Plan", "Something went wrong. Please try again."));
            if (parts && QSet<OnboardingPageRange>(parts->cbegin(), parts->cend()) ==
                             QSet<OnboardingPageRange>(already.cbegin(), already.cend()))
                parts.reset();
            guard->viewModel()->settings().saveDailyStudyTime(
                hours, parts, [onPlanUpdated, done](const std::optional<QString>& failure) {
                    if (!failure && onPlanUpdated)
                        onPlanUpdated();
                    done(failure);
                });
        };
        in.onDismiss = seen;
        in.onSaved = seen;
        in.clock = platform.clock;
        in.deviceTimeZone = platform.deviceTimeZone;
        return new CoverageCard(std::move(in));
    };
}

} // namespace sorvel
