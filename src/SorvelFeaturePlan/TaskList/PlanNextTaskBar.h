#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class PlanTaskObjectivesButton;
class PlanTaskObjectivesPanel;
class SorvelActionBar;

// The bar offering the next open task: its summary opens the task, Start starts it, and under
// them sit the task's lane chip and a drawer with the objectives of its pages, capped in height.
// The whole bar is disabled while the task's completion is under way.
class PlanNextTaskBar : public QWidget {
    Q_OBJECT
public:
    PlanNextTaskBar(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives,
                    qreal objectivesMaxHeight, Binding<bool> objectivesOpen, std::function<void()> onOpen,
                    std::function<void()> onStart, QWidget* parent = nullptr);

    // The drawer's height for a measured panel: the panel's own while it fits under the cap.
    static qreal drawerHeight(qreal objectivesMaxHeight, qreal panelHeight);
    // A new cap (the screen's height changed); the bar stays the same widget.
    void setObjectivesMaxHeight(qreal objectivesMaxHeight);

    SorvelActionBar* actionBar() const { return bar_; }
    PlanTaskObjectivesButton* objectivesButton() const { return objectivesButton_; }
    PlanTaskObjectivesPanel* objectivesPanel() const { return panel_; }
    // The scroll view around the panel; none at accessibility sizes, where the panel stands inline.
    QScrollArea* drawer() const { return drawer_; }
    qreal panelHeight() const { return panelHeight_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildDrawer();

    SubjectPlanTask task_;
    std::optional<PlanTaskObjectivesState> objectives_;
    qreal objectivesMaxHeight_;
    Binding<bool> objectivesOpen_;
    qreal panelHeight_ = 0;
    SorvelActionBar* bar_ = nullptr;
    QVBoxLayout* drawerStack_ = nullptr;
    PlanTaskObjectivesButton* objectivesButton_ = nullptr;
    PlanTaskObjectivesPanel* panel_ = nullptr;
    QWidget* panelBox_ = nullptr;
    QScrollArea* drawer_ = nullptr;
};

} // namespace sorvel
