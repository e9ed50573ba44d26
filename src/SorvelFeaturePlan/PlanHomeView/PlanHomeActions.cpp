/*
 * Turns a control of the plan home into one effect and carries it out. effect() only maps a
 * control to its effect and touches no state; perform() then applies that effect to the screen
 * port, a model or the open-tab callback. Many controls share an effect, so a control is rerouted
 * in effect(), while a change in perform() reaches all controls with that effect. The methods
 * after openTab() build callbacks that hold their own copies of what they need, so they do not
 * depend on this object once made.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeActions.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

namespace sorvel {

// `screen` is kept by reference and must outlive this object.
PlanHomeActions::PlanHomeActions(PlanHomeModels models, PlanHomeScreenPort& screen, std::shared_ptr<Clock> clock)
    : models_(std::move(models)), screen_(screen), clock_(std::move(clock))
{
}

PlanHomeEffect PlanHomeActions::effect(PlanHomeControl control)
{
    using C = PlanHomeControl;
    using E = PlanHomeEffect;
    // There is no default case on purpose of the check it allows: compilers can then warn about an
    // enumerator that is not handled here.
    switch (control) {
    case C::goToDocuments:
    case C::chooseWhichFiles:
    case C::chooseFilesForPlan:
    case C::reviewYourDocuments:
    case C::focusEditorChooseFiles: return E::openDocuments;
    case C::setExamDate:
    case C::buildCardPlanSettings:
    case C::pastExamReschedule:
    case C::planUpdateAdjustPace: return E::showPlanSettings;
    case C::planSettingsSheetClose: return E::hidePlanSettings;
    case C::allSectionsRow: return E::showMap;
    case C::backToToday: return E::showToday;
    case C::glanceTile: return E::openPeek;
    case C::laterTodayOpen:
    case C::nextTaskBarOpen: return E::openTaskPeek;
    case C::nextTaskChanged:
    case C::planContentOffScreen: return E::closeBarObjectives;
    case C::dismissQuickQuizNote: return E::dismissWarmupCredit;
    case C::openNextTaskRow:
    case C::successorCheckAgain: return E::retrySuccessorLaunch;
    case C::planUpdateDismiss: return E::dismissPlanNotice;
    case C::addAllToPlan: return E::openAddAll;
    case C::quizReadyOpen: return E::openReadyQuiz;
    case C::quizReadyDismiss: return E::clearReadyQuiz;
    case C::addAllUndo: return E::undoAddAll;
    case C::sectionHoldUndo: return E::undoSectionHold;
    case C::buildPlan: return E::recomputePlan;
    // Retries and a finished upload read the plan again; only buildPlan has it recomputed.
    case C::loadingRetry:
    case C::failureRetry:
    case C::planReadNoticeRetry:
    case C::uploadFinished: return E::loadPlan;
    case C::planContentShown: return E::refreshObjectives;
    case C::laterTodayStart:
    case C::nextTaskBarStart:
    case C::bookMapStartTask: return E::launchTask;
    }
    // Reached by a value with no case above, which then just reads the plan.
    return E::loadPlan;
}

// Each effect reads only its own part of `input`. When the peek, the task or the model it needs is
// absent, the call does nothing and reports nothing.
void PlanHomeActions::perform(PlanHomeControl control, const PlanHomeControlInput& input)
{
    using E = PlanHomeEffect;
    PlanHomeViewModel* viewModel = models_.viewModel;
    switch (effect(control)) {
    case E::openDocuments: openTab(QStringLiteral("documents")); return;
    case E::showPlanSettings: screen_.setShowingPlanSettings(true); return;
    case E::hidePlanSettings: screen_.setShowingPlanSettings(false); return;
    case E::showMap: screen_.setPlanView(PlanView::map); return;
    case E::showToday: screen_.setPlanView(PlanView::today); return;
    case E::openPeek:
        if (input.peek)
            screen_.setPeek(*input.peek);
        return;
    // Wraps the task as a peek and uses the same setPeek() as openPeek, so the screen has one kind
    // of peek to show.
    case E::openTaskPeek:
        if (input.task)
            screen_.setPeek(PlanHomePeek::task(*input.task));
        return;
    case E::closeBarObjectives: screen_.setBarObjectivesOpen(false); return;
    case E::dismissWarmupCredit:
        if (viewModel)
            viewModel->objectives().dismissWarmupCredit();
        return;
    case E::retrySuccessorLaunch:
        if (viewModel)
            viewModel->successor().retrySuccessorLaunch();
        return;
    case E::dismissPlanNotice:
        // The notice id is passed on as it came, unlike the peek and the task, which are checked
        // here first.
        if (viewModel)
            viewModel->dismissPlanNotice(input.noticeId);
        return;
    case E::openAddAll:
        // The control is offered only once both are known; it opens with them as they are now.
        if (models_.addAll && viewModel && viewModel->build().buildFiles() && viewModel->build().buildSchedules())
            models_.addAll->open(*viewModel->build().buildFiles(), *viewModel->build().buildSchedules());
        return;
    case E::openReadyQuiz:
        if (models_.sectionMap)
            models_.sectionMap->openReadyQuiz();
        return;
    case E::clearReadyQuiz:
        if (models_.sectionMap)
            models_.sectionMap->clearReadyQuiz();
        return;
    case E::undoAddAll:
        if (models_.addAll)
            models_.addAll->undoAdd();
        return;
    case E::undoSectionHold:
        if (models_.holds)
            models_.holds->sendUndo();
        return;
    case E::recomputePlan:
        if (viewModel)
            viewModel->reads().recomputePlan();
        return;
    case E::loadPlan:
        if (viewModel)
            viewModel->reads().loadPlan();
        return;
    case E::refreshObjectives:
        if (viewModel)
            viewModel->objectives().refreshObjectives(false);
        return;
    // The task goes along with its id, and no observed reset generation is given. A second tap
    // while the launch of the same id still runs joins it.
    case E::launchTask:
        // The time of the tap, not of the start.
        if (viewModel && input.task)
            viewModel->tasks().launchTask(input.task->id, input.task, std::nullopt, clock_->now());
        return;
    }
}

void PlanHomeActions::openTab(const QString& tab) const
{
    // The handler is looked up at each call, so one set later on the view model is used. Without a
    // view model or a handler nothing opens.
    if (!models_.viewModel)
        return;
    if (const auto& open = models_.viewModel->onOpenTab())
        open({.destination = tab});
}

// Returns an empty function when no tab can be opened, so a caller can test the result before
// offering the action. Otherwise the handler is copied now, and one set later is not picked up.
std::function<void()> PlanHomeActions::chooseFilesAction() const
{
    if (!models_.viewModel || !models_.viewModel->onOpenTab())
        return {};
    return [open = models_.viewModel->onOpenTab()] {
        open({.destination = QStringLiteral("documents")});
    };
}

// Unlike chooseFilesAction(), the result is never empty: a missing handler is noticed only at the
// call, which then does nothing. For the id "q7" it opens the quizzes tab with quizId "q7".
std::function<void(const QString&)> PlanHomeActions::quizOpener(PlanHomeViewModel::OpenTab onOpenTab)
{
    return [onOpenTab = std::move(onOpenTab)](const QString& quizId) {
        if (onOpenTab)
            onOpenTab({.destination = QStringLiteral("quizzes"), .quizId = quizId});
    };
}

// A missing repository does not fail here but throws when the reader is called, so whoever runs
// the reader must handle the error. The reader shares ownership of the repository and stays bound
// to the set id given here.
AddAllToPlanModel::ReadUnits PlanHomeActions::coverageReader(std::shared_ptr<SubjectPlanRepository> repository,
                                                             QString setId)
{
    return [repository = std::move(repository), setId = std::move(setId)] {
        if (!repository)
            throw SorvelError::notConfigured(QStringLiteral("fetchCoverageUnits"));
        return repository->fetchCoverageUnits(setId);
    };
}

} // namespace sorvel
