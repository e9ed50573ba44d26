/*
 * Runs the plan home's reloads and takes the coverage preview from its first check to the screen.
 * A full refresh goes from the plan to the objectives and then the focuses. The coverage card
 * passes a chain of conditions, then waits for the settings and the study budget, because the
 * request needs the exam date and the hours; loadCoverage() then fetches the preview and writes it
 * through the screen port. Its flows share one task bag that is emptied on destruction, while
 * marking the card as seen runs outside it.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeRefresh.h"

#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeaturePlan/Focus/FocusesViewModel.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

PlanHomeRefresh::PlanHomeRefresh(PlanHomeModels models, PlanHomeScreenPort& screen, PlanHomePlatform platform,
                                 QObject* parent)
    : QObject(parent), models_(std::move(models)), screen_(screen), platform_(std::move(platform))
{
}

PlanHomeRefresh::~PlanHomeRefresh()
{
    // Ends the coverage flows still in the bag, whose results have no screen to go to any more.
    tasks_.cancelAll();
}

void PlanHomeRefresh::refreshEverything(Done done)
{
    PlanHomeViewModel* viewModel = models_.viewModel;
    if (!viewModel) {
        if (done)
            done();
        return;
    }
    viewModel->reads().loadPlan();
    // The rest waits for the read started just above. The model is tested again inside, as that
    // moment comes later than the first check.
    whenPlanReadEnds(&viewModel->reads(), this, [this, done = std::move(done)] {
        if (models_.viewModel)
            models_.viewModel->objectives().refreshObjectives(true);
        loadFocuses(done);
    });
}

void PlanHomeRefresh::refreshObjectivesQuietly()
{
    if (models_.viewModel)
        models_.viewModel->objectives().refreshObjectives(false);
}

void PlanHomeRefresh::loadFocuses(Done done)
{
    // Both reasons to skip the focuses still run done, so a refresh that waits for this step comes
    // to its end.
    if (screen_.focusOnly() || !models_.focuses) {
        if (done)
            done();
        return;
    }
    models_.focuses->load(std::move(done));
}

void PlanHomeRefresh::loadBudgetPausedSubjects()
{
    if (models_.viewModel)
        models_.viewModel->tasks().loadBudgetPausedSubjects();
}

void PlanHomeRefresh::loadCoverageCard(Done done)
{
    // Lets each early exit below end with a plain return finish(), whether or not a callback was
    // given.
    auto finish = [done] {
        if (done)
            done();
    };
    PlanHomeViewModel* viewModel = models_.viewModel;
    if (!viewModel || screen_.focusOnly() || screen_.coverage())
        return finish();
    const auto& snapshot = viewModel->snapshot();
    // A plan without milestones has no active phase to compare, so it ends here like a plan in
    // another phase.
    if (!snapshot || !snapshot->milestones || snapshot->milestones->activePhase.value != SubjectPlanPhaseCase::coverage)
        return finish();
    // The shared pointers and the id are copied out first, so the flow can ask about the card
    // without reaching into the view model, and the two stores stay alive while it does.
    const std::shared_ptr<OnboardingRepository> onboarding = viewModel->dependencies().onboardingRepository;
    const std::shared_ptr<PreferencesStore> preferences = viewModel->dependencies().preferences;
    if (!onboarding || !preferences)
        return finish();
    const QString setId = viewModel->setId();
    QPointer<PlanHomeRefresh> self(this);
    spawnFlow(this, tasks_, [self, onboarding, preferences, setId, finish] {
        const bool shown = CoverageCard::hasBeenShown(setId, *onboarding, *preferences);
        // This body captures by reference and may use only what lives as long as the flow's own
        // frame. The callbacks inside it run later, so they copy self, finish and onboarding by
        // value.
        onModel(self, [&](PlanHomeRefresh& refresh) {
            PlanHomeViewModel* model = refresh.models_.viewModel;
            if (shown || !model)
                return finish();
            // Then the settings (for the exam date) and the study budget (for the hours).
            auto withSettings = [self, finish, onboarding] {
                if (!self || !self->models_.viewModel)
                    return finish();
                PlanHomeViewModel* model = self->models_.viewModel;
                const std::optional<QString> examDate = model->settings().coveragePreviewExamDate();
                // No exam date means nothing to preview toward: the load ends and the screen's
                // coverage stays empty.
                if (!examDate)
                    return finish();
                model->settings().loadStudyBudget([self, finish, onboarding, examDate] {
                    if (!self || !self->models_.viewModel)
                        return finish();
                    // Filled only after the budget has been read, because withStudyBudgetHours()
                    // adds the hours to it.
                    CoveragePreviewRequest request;
                    request.setId = self->models_.viewModel->setId();
                    request.examDate = *examDate;
                    self->loadCoverage(self->models_.viewModel->settings().withStudyBudgetHours(request), onboarding, finish);
                });
            };
            PlanHomeSettings& settings = model->settings();
            // Settings already in hand are used at once. Otherwise the load starts before the
            // wait, which watches the pending flag and not the settings: a load that brings none
            // still reaches withSettings, where the missing exam date ends it.
            if (!settings.learningPlanSettings()) {
                settings.loadPlanSettings();
                whenCleared(&settings, &PlanHomeSettings::learningPlanSettingsLoadPending, &PlanHomeSettings::changed,
                            &refresh, withSettings);
            } else {
                withSettings();
            }
        });
    });
}

void PlanHomeRefresh::loadCoverage(const CoveragePreviewRequest& request, std::shared_ptr<OnboardingRepository> repository,
                                   Done done)
{
    if (!repository) {
        if (done)
            done();
        return;
    }
    QPointer<PlanHomeRefresh> self(this);
    // The clock and the zone source are copied into the flow, so it need not read platform_ from
    // this object while it runs.
    spawnFlow(this, tasks_, [self, request, repository, clock = platform_.clock, zone = platform_.deviceTimeZone, done] {
        const auto loaded = loadCoveragePreview(request, *repository, coverageTimeLimit, *clock,
                                                [zone] { return QString::fromUtf8(zone().id()); });
        onModel(self, [&](PlanHomeRefresh& refresh) {
            if (loaded)
                refresh.screen_.setCoverage(loaded);
            if (done)
                done();
        });
    });
}

// Makes the closure and calls it on the spot, so dismissing here and dismissing from the card
// follow the same steps.
void PlanHomeRefresh::dismissCoverageCard() { coverageDismissal()(); }

std::function<void()> PlanHomeRefresh::coverageDismissal()
{
    // Everything the mark needs is read now, because the closure may run when the view model is
    // gone. Without a view model now, the pointers stay null and the closure only clears the
    // screen's coverage.
    QString setId;
    std::shared_ptr<OnboardingRepository> onboarding;
    std::shared_ptr<PreferencesStore> preferences;
    if (PlanHomeViewModel* viewModel = models_.viewModel) {
        setId = viewModel->setId();
        onboarding = viewModel->dependencies().onboardingRepository;
        preferences = viewModel->dependencies().preferences;
    }
    // A save that ends after the plan home went still marks the card: the mark is made either way
    // (and not taken back by leaving), only the column needs the screen.
    return [self = QPointer(this), setId, onboarding, preferences] {
        // screen_ is a plain reference, so it is reached only through an object that still lives.
        if (self)
            self->screen_.setCoverage(std::nullopt);
        if (onboarding && preferences)
            runDetached([setId, onboarding, preferences] { CoverageCard::markShown(setId, *onboarding, *preferences); });
    };
}

void PlanHomeRefresh::openReceiptFollowUp(const QuizCompletionReference& reference)
{
    // The follow-up first: closing the peek runs it.
    screen_.setPeekFollowUp(PlanHomePeekFollowUp::receipt(reference));
    screen_.setPeek(std::nullopt);
}

} // namespace sorvel

#include "moc_PlanHomeRefresh.cpp"
