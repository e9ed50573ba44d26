#pragma once

#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeaturePlan/BookMap/SectionMapView.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeReactions.h"

#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class PlanHomeScreenPort;
class PlanSheetView;
class SorvelButton;
class SorvelDomainEventCenter;
struct SetFileStudyCalendar;

// The plan home's Book map mode: a way back to today's plan (in the tab only) and the Book map of
// the subject with the plan's tasks, its review-due sections, the focus notes and, for a selected
// section, the hold and focus panels. Starting a task from the map launches it with the time of
// the tap. Redraws when the plan, the map, the focuses or the holds change.
class PlanBookMapMode : public QWidget {
    Q_OBJECT
public:
    PlanBookMapMode(PlanHomeModels models, PlanHomeScreenPort& screen, PlanHomePresentation presentation,
                    std::shared_ptr<Clock> clock, std::function<QTimeZone()> deviceTimeZone, QWidget* parent = nullptr);

    // What the map is drawn from: the plan's tasks, its zone (the device's when it names none), its
    // reset generation, and the planner on only with a plan. No start action or decor yet.
    static SectionMapView::Inputs inputsOf(const std::optional<SubjectPlanSnapshot>& snapshot, const QTimeZone& deviceZone);
    // The hold panels' calendar: the loaded settings, else the plan's dates and zone.
    static SetFileStudyCalendar holdCalendar(const std::optional<LearningPlanConfig>& settings,
                                             const std::optional<SubjectPlanSnapshot>& snapshot, const QDateTime& now,
                                             const QTimeZone& deviceZone);
    // The focus panels' calendar for a plan.
    static FocusCalendar focusCalendar(const SubjectPlanSnapshot& snapshot, const QTimeZone& deviceZone);
    // Something covers the map: a reading, a peek or the plan settings.
    bool isCovered() const;
    SectionMapDecor decor(const QTimeZone& zone) const;
    // The panels of a selected section, hold panel above focus panel; null with neither.
    QWidget* sectionActions(const SectionMapSelection& selection) const;

    // The Refresh action: the map, then the holds.
    void reloadMapAndHolds(std::function<void()> done = {});
    void reloadHolds();
    // Loads the map unless a load already finished (the all-sections row runs it ahead).
    void loadMapIfNeeded();

    // In the sheet presentation, the Book map as the sheet's next page (titled "All sections") in a
    // scroll area, which follows the change road (`events`) for the map while it shows; going back
    // returns the screen to today. The screen calls it when its planView becomes map. False in the
    // tab presentation, where the screen shows the mode in place.
    static bool presentDestination(PlanHomePresentation presentation, PlanSheetView* sheet, PlanHomeModels models,
                                   PlanHomeScreenPort& screen, std::shared_ptr<Clock> clock,
                                   std::function<QTimeZone()> deviceTimeZone,
                                   std::shared_ptr<SorvelDomainEventCenter> events);

    SorvelButton* backButton() const { return back_; }
    SectionMapView* mapView() const { return map_; }
    // Redraws from the models and the screen's state (the screen calls it after its own changes).
    void refresh();

protected:
    // The holds are read again whenever the map comes on screen.
    void showEvent(QShowEvent* event) override;

private:
    PlanHomeModels models_;
    PlanHomeScreenPort& screen_;
    std::shared_ptr<Clock> clock_;
    bool holdsRead_ = false;
    std::function<QTimeZone()> deviceTimeZone_;
    SorvelButton* back_ = nullptr;
    SectionMapView* map_ = nullptr;
};

} // namespace sorvel
