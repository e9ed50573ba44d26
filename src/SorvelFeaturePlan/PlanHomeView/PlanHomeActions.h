#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class PlanHomeScreenPort;
class SubjectPlanRepository;

// The controls of the plan home that act on the screen or its models.
enum class PlanHomeControl {
    // Opening the documents tab.
    goToDocuments,
    chooseWhichFiles,
    chooseFilesForPlan,
    reviewYourDocuments,
    focusEditorChooseFiles,
    // The screen's own state.
    setExamDate,
    buildCardPlanSettings,
    pastExamReschedule,
    planUpdateAdjustPace,
    planSettingsSheetClose,
    allSectionsRow,
    backToToday,
    glanceTile,
    laterTodayOpen,
    nextTaskBarOpen,
    nextTaskChanged,
    planContentOffScreen,
    // Model operations that do not wait.
    dismissQuickQuizNote,
    openNextTaskRow,
    successorCheckAgain,
    planUpdateDismiss,
    addAllToPlan,
    quizReadyOpen,
    quizReadyDismiss,
    // Model operations that run on.
    addAllUndo,
    sectionHoldUndo,
    buildPlan,
    loadingRetry,
    failureRetry,
    planReadNoticeRetry,
    uploadFinished,
    planContentShown,
    laterTodayStart,
    nextTaskBarStart,
    bookMapStartTask,
};

// What a control does.
enum class PlanHomeEffect {
    openDocuments,
    showPlanSettings,
    hidePlanSettings,
    showMap,
    showToday,
    openPeek,
    openTaskPeek,
    closeBarObjectives,
    dismissWarmupCredit,
    retrySuccessorLaunch,
    dismissPlanNotice,
    openAddAll,
    openReadyQuiz,
    clearReadyQuiz,
    undoAddAll,
    undoSectionHold,
    recomputePlan,
    loadPlan,
    refreshObjectives,
    launchTask,
};

// What a control passes along: the task of a row or bar, a tile's peek, a notice's id.
struct PlanHomeControlInput {
    std::optional<SubjectPlanTask> task{};
    std::optional<PlanHomePeek> peek{};
    QString noticeId{};
};

// The action behind every control of the plan home. An action that waits is started on its model
// and not awaited; what it leads to reaches the screen through the model's published state.
class PlanHomeActions {
public:
    PlanHomeActions(PlanHomeModels models, PlanHomeScreenPort& screen, std::shared_ptr<Clock> clock);

    static PlanHomeEffect effect(PlanHomeControl control);

    // Carries out the control's effect; a control whose input is missing (no task, no peek) does
    // nothing.
    void perform(PlanHomeControl control, const PlanHomeControlInput& input = {});

    // Asks the host for a tab with nothing else; nothing without a host action.
    void openTab(const QString& tab) const;
    // The focus editor's choose-files action: only when the host can open tabs.
    std::function<void()> chooseFilesAction() const;

    // The Book map's quiz opener, made when the map model is: the quizzes tab on that quiz.
    static std::function<void(const QString&)> quizOpener(PlanHomeOpenTab onOpenTab);
    // The add-all model's coverage reader: the subject's coverage units, errors passed on. Runs off
    // the GUI thread.
    static AddAllToPlanModel::ReadUnits coverageReader(std::shared_ptr<SubjectPlanRepository> repository, QString setId);

private:
    PlanHomeModels models_;
    PlanHomeScreenPort& screen_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
