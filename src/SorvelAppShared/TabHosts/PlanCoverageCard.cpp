/*
 * Builds the factory that the plan home calls to make its coverage card, and wires the card's save
 * to the plan settings. A save drops excluded parts that change nothing, then goes through
 * saveDailyStudyTime; its result either announces the updated plan or reloads the preview into the
 * card. The callbacks can outlive the plan home, so they hold it by a guarded pointer and check it
 * before each use.
 */
#include "SorvelAppShared/TabHosts/PlanCoverageCard.h"

#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

namespace {

// Ten minutes, used only for the reload that follows a failed save.
constexpr auto coverageTimeLimit = std::chrono::seconds(600);

} // namespace

std::optional<QList<OnboardingPageRange>> coveragePartsToSave(std::optional<QList<OnboardingPageRange>> parts,
                                                              const OnboardingPlanPreview::Ready& ready)
{
    const QList<OnboardingPageRange> already = ready.excludedPageRanges();
    // Compared as sets, so order and repeats do not count: parts A, B against an excluded B, A
    // gives nullopt. An empty list also gives nullopt when nothing is excluded yet, but is passed
    // on as an empty list when something is. Parts that were absent from the start stay absent.
    if (parts && QSet<OnboardingPageRange>(parts->cbegin(), parts->cend()) ==
                     QSet<OnboardingPageRange>(already.cbegin(), already.cend()))
        return std::nullopt;
    return parts;
}

PlanHomeView::CoverageCardFactory planCoverageCardFactory(PlanHomeView& view, std::shared_ptr<OnboardingRepository> repository,
                                                          PlanHomePlatform platform, std::function<void()> onPlanUpdated)
{
    const QPointer<PlanHomeView> guard(&view);
    return [guard, repository, platform, onPlanUpdated](const CoveragePreviewLoaded& loaded,
                                                        std::function<void()> markSeen) -> QWidget* {
        // No card without a live plan home, its view model and a repository: the factory then
        // returns null.
        if (!guard || !repository || !guard->viewModel())
            return nullptr;
        // The plan home may go while the card's sheet is open: the card is marked seen either way
        // (the mark needs nothing of the screen).
        const auto seen = [markSeen] {
            if (markSeen)
                markSeen();
        };
        CoverageCard::Inputs in;
        in.request = guard->viewModel()->settings().withStudyBudgetHours(loaded.request);
        in.loaded = loaded;
        in.repository = repository;
        in.onboarding = false;
        // The card takes newer previews in place, so a save reads the one it shows then.
        const auto made = std::make_shared<QPointer<CoverageCard>>();
        // The card does not exist yet when this callback is built, so it captures the shared
        // holder, which is filled once the card is constructed below. The holder's QPointer turns
        // null if the card is deleted, and the save then falls back to the preview the card was
        // made with.
        in.onDone = [guard, made, loaded, repository, platform, onPlanUpdated](std::optional<double> hours,
                                                                               std::optional<QList<OnboardingPageRange>> parts,
                                                                               DailyStudyTimeSheet::SaveDone done) {
            // The save cannot start without the view model, but done is still called, with a
            // message, so the caller gets an answer.
            if (!guard || !guard->viewModel())
                return done(QCoreApplication::translate("Plan", "Something went wrong. Please try again."));
            const CoveragePreviewLoaded shown = *made ? (*made)->loaded() : loaded;
            guard->viewModel()->settings().saveDailyStudyTime(
                hours, coveragePartsToSave(std::move(parts), shown.ready),
                [guard, shown, repository, platform, onPlanUpdated, done](const std::optional<QString>& failure) {
                    if (!failure) {
                        if (onPlanUpdated)
                            onPlanUpdated();
                    } else if (guard && guard->viewModel()) {
                        // The card stays, its sheet open over it: it takes the preview of what the plan holds now.
                        const CoveragePreviewRequest request = guard->viewModel()->settings().withStudyBudgetHours(shown.request);
                        // The request is worked out beforehand, so the loading step captures only
                        // the request, repository and platform and never touches the view. The
                        // result step checks the guard again, and a reload that brings nothing
                        // leaves the card as it is.
                        runTask(
                            guard.data(),
                            [request, repository, platform] {
                                return loadCoveragePreview(request, *repository, coverageTimeLimit, *platform.clock, [platform] {
                                    return QString::fromUtf8(platform.deviceTimeZone().id());
                                });
                            },
                            [guard](const std::optional<CoveragePreviewLoaded>& reloaded) {
                                if (guard && reloaded)
                                    guard->setCoverage(reloaded);
                            },
                            "plan.coverage.reload");
                    }
                    // Reached on success and on failure, even when the plan home has gone
                    // meanwhile.
                    done(failure);
                });
        };
        in.onDismiss = seen;
        in.onSaved = seen;
        in.clock = platform.clock;
        in.deviceTimeZone = platform.deviceTimeZone;
        auto* card = new CoverageCard(std::move(in));
        *made = card;
        return card;
    };
}

} // namespace sorvel
