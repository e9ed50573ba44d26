#pragma once

#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"

#include <QDate>
#include <QtGlobal>
#include <optional>

class QWidget;

namespace sorvel {

class PlanHomeView;
class PlanHomeViewModel;
struct BuildingPlanState;

// The screens of the plan home: which one shows (chosen by PlanHomeContent from the model's state)
// and how it is made or kept in place on a redraw (loading, read error, building, the day's plan
// through PlanHomeColumn, the Book map, a passed exam, no material, the exam-date screen, an
// unavailable plan), the prompts of a subject without a plan, the files-out-of-plan actions and the
// mastery sheet. Made by the screen, whose state and models it reads; it lives as long as the screen.
class PlanHomeScreens {
public:
    explicit PlanHomeScreens(PlanHomeView& view);
    PlanHomeScreens(const PlanHomeScreens&) = delete;
    PlanHomeScreens& operator=(const PlanHomeScreens&) = delete;

    // What the building view shows of the model now.
    static BuildingPlanState buildingState(const PlanHomeViewModel& model);

    // Draws the screen for the current state, the next-task bar and the toast, then tells rendered().
    void render();
    // The subject's mastery in a sheet over the screen.
    void openMastery();
    QWidget* makeFilesOutOfPlanActions(qint64 count);

private:
    PlanHomeContent::ScreenInputs screenInputs() const;
    QWidget* makeScreen(PlanHomeContent::Screen screen);
    QWidget* makeLoading();
    QWidget* makeReadError();
    QWidget* makeBuilding();
    QWidget* makeMaterialPrompt();
    QWidget* makeExamDatePrompt();
    QWidget* makeExamDateScreen();
    QWidget* makeUnavailableScreen(PlanReadAvailability availability);
    void buildPlanNow();
    // The exam date a subject without a plan keeps in its settings; asks for them once when unread.
    std::optional<QDate> openStudyExamDate();

    PlanHomeView& view_;
    bool openStudySettingsAsked_ = false;
};

} // namespace sorvel
