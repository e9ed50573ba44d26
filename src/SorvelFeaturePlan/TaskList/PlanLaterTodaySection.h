#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {

class PlanTaskRow;
class SorvelButton;
class SorvelKeyedBox;
class SorvelRowGroup;
class SymbolView;
class ThemedText;

// The rest of today's open tasks under the next-task bar, folded to three behind a show-more
// button, with the any-order note; tomorrow's first session when nothing is left today.
class PlanLaterTodaySection : public QWidget {
    Q_OBJECT
public:
    using ObjectivesState = std::function<std::optional<PlanTaskObjectivesState>(const SubjectPlanTask&)>;
    using TaskAction = std::function<void(const SubjectPlanTask&)>;

    static constexpr qsizetype foldedCount = 3;

    PlanLaterTodaySection(QList<SubjectPlanTask> tasks, std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrow,
                          QSet<QString> completingTaskIds, ObjectivesState objectivesState, TaskAction onOpen,
                          TaskAction onStart, bool showsAnyOrder, QWidget* parent = nullptr);

    // The tasks shown: all when unfolded or when there are at most three, else the first three.
    static QList<SubjectPlanTask> visibleTasks(const QList<SubjectPlanTask>& tasks, bool showFullPlan);
    static qsizetype hiddenCount(const QList<SubjectPlanTask>& tasks, bool showFullPlan);
    // The later-today inputs a snapshot gives: its todo tasks after the first; tomorrow's session
    // when the day is on pace and nothing is left; the any-order note when no todo task is blocked.
    static QList<SubjectPlanTask> laterTasks(const SubjectPlanSnapshot& snapshot);
    static std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrowPreview(const SubjectPlanSnapshot& snapshot);
    static bool showsAnyOrder(const SubjectPlanSnapshot& snapshot);

    bool showFullPlan() const { return showFullPlan_; }
    // New tasks for the same section; the fold stays as the learner left it, and a task still
    // there keeps its row.
    void setTasks(QList<SubjectPlanTask> tasks, QSet<QString> completingTaskIds);
    void setTomorrow(std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrow);
    void setShowsAnyOrder(bool showsAnyOrder);
    QList<PlanTaskRow*> rows() const;
    // The fold's button while the list folds; none otherwise.
    SorvelButton* showMoreButton() const;

private:
    void build();
    void rebuild();
    const SubjectPlanTask* taskWithId(const QString& id) const;

    QList<SubjectPlanTask> tasks_;
    std::optional<SubjectPlanSnapshot::NextSessionPreview> tomorrow_;
    QSet<QString> completing_;
    ObjectivesState objectivesState_;
    TaskAction onOpen_;
    TaskAction onStart_;
    bool showsAnyOrder_;
    bool showFullPlan_ = false;
    QVBoxLayout* stack_ = nullptr;
    QWidget* header_ = nullptr;
    SorvelRowGroup* group_ = nullptr;
    // The shown tasks' rows, by task id.
    SorvelKeyedBox* taskRows_ = nullptr;
    SorvelButton* showMore_ = nullptr;
    ThemedText* showMoreLabel_ = nullptr;
    SymbolView* showMoreChevron_ = nullptr;
    QWidget* anyOrder_ = nullptr;
    QWidget* tomorrowGroup_ = nullptr;
};

} // namespace sorvel
