#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;

namespace sorvel {

class PlanTaskObjectivesButton;
class PlanTaskObjectivesPanel;
class SorvelKeyedSlot;
class SorvelListRow;

// One task of the day's list: kind symbol, title, meta line, lane chip and a start control that
// follows the task's status; a task that reads pages of a file gets a detail line with its
// objectives button and the panel that button opens. The expanded flag is the row's only state.
class PlanTaskRow : public QWidget {
    Q_OBJECT
public:
    PlanTaskRow(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives,
                std::function<void()> onOpen, std::function<void()> onStart, QWidget* parent = nullptr);

    // The presentation a task has wherever it is shown (row, sheet, next-task bar).
    static QString kindLabel(const PlanTaskKind& kind);
    static QString kindSymbol(const PlanTaskKind& kind);
    // "Reading · 25 min".
    static QString metaLine(const SubjectPlanTask& task);
    // The trimmed module label, else the last heading, of the first source with a file and a page.
    static std::optional<QString> sectionLabel(const SubjectPlanTask& task);
    // Whether the task reads a page span of a file (it then has objectives to show).
    static bool hasObjectivesSpan(const SubjectPlanTask& task);
    // "plan.start.<kind raw value>.<task id>", shared with the next-task bar.
    static QString startIdentifier(const SubjectPlanTask& task);

    const SubjectPlanTask& task() const { return task_; }
    bool showsObjectives() const { return showObjectives_; }
    SorvelListRow* listRow() const { return listRow_; }
    // The Start button of a todo task; none for other statuses.
    QAbstractButton* startButton() const;
    QWidget* detailLine() const { return detail_; }
    PlanTaskObjectivesButton* objectivesButton() const { return objectivesButton_; }
    PlanTaskObjectivesPanel* objectivesPanel() const;
    qreal contentOpacity() const { return isCompleting_ ? 0.6 : 1.0; }

    // A new objectives state for the same task, keeping the expanded flag.
    void setObjectives(std::optional<PlanTaskObjectivesState> objectives);
    // The same task as it stands now (title, status, a save running), shown in place; false when the
    // row cannot show it so (another task, a page span that came or went).
    bool setTask(SubjectPlanTask task, bool isCompleting, std::optional<PlanTaskObjectivesState> objectives);

private:
    QWidget* makeStartControl();
    void showStartControl();
    void dim();
    void rebuildObjectives();
    void showPanel();

    SubjectPlanTask task_;
    bool isCompleting_;
    std::optional<PlanTaskObjectivesState> objectives_;
    std::function<void()> onOpen_;
    std::function<void()> onStart_;
    bool showObjectives_ = false;

    QBoxLayout* stack_ = nullptr;
    SorvelListRow* listRow_ = nullptr;
    QBoxLayout* trailingRow_ = nullptr;
    QWidget* laneChip_ = nullptr;
    SorvelKeyedSlot* startSlot_ = nullptr; // Start, the done mark, or nothing
    QWidget* detail_ = nullptr;
    QBoxLayout* detailLayout_ = nullptr;
    PlanTaskObjectivesButton* objectivesButton_ = nullptr;
    QWidget* panelBox_ = nullptr;
    SorvelKeyedSlot* panelSlot_ = nullptr; // the open panel, or nothing
    // Counts the objectives states shown: a new one is a new panel.
    quint64 objectivesShown_ = 0;
};

} // namespace sorvel
