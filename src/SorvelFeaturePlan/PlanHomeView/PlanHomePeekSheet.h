#pragma once

#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"
#include "SorvelFeaturePlan/TaskList/PlanRowNarrationStatus.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace sorvel {

class Clock;
class LearningObjectivesCard;
class PlanHomeViewModel;
class PlanTaskSheet;
class SorvelButton;
class SorvelPeekSheet;
class TodayPlanCard;

// The peek sheet of the plan home: the detail behind a glance tile, or the task sheet of a plan
// task. It changes nothing in the plan: an action chosen in it is handed back through `finish`
// (the follow-up is written, then the sheet asks to be dismissed), and the screen carries it out
// once the sheet is gone. Only a narration is prepared from the sheet directly, which stays open.
// It follows the view model live (completion in flight, narration progress, a new plan); without a
// plan it has no content.
class PlanHomePeekSheet : public QWidget {
    Q_OBJECT
public:
    using Finish = std::function<void(const PlanHomePeekFollowUp&)>;
    // Makes the done-today list shown inside the today peek.
    using DoneTodayFactory = std::function<QWidget*()>;
    // Opens the full learning-objectives screen from the mastery peek.
    using OpenObjectives = std::function<void()>;

    PlanHomePeekSheet(PlanHomePeek peek, PlanHomeViewModel* viewModel, std::shared_ptr<Clock> clock,
                      DoneTodayFactory doneToday, OpenObjectives openObjectives, Finish finish,
                      QWidget* parent = nullptr);

    const PlanHomePeek& peek() const { return peek_; }
    // The glance the summary peeks show: the plan, who today's paused time goes to and the
    // out-of-plan notice's count.
    static std::optional<PlanGlance> glanceOf(const PlanHomeViewModel& viewModel);
    // Hidden unless a reading task with a file; else the task's entry, idle without one.
    static PlanRowNarrationStatus narrationStatus(const SubjectPlanTask& task,
                                                  const QHash<QString, PlanRowNarrationStatus>& statuses);

    // The summary sheet (tile peeks) or the task sheet's own sheet; none without a plan.
    SorvelPeekSheet* peekSheet() const { return peekSheet_; }
    PlanTaskSheet* taskSheet() const { return taskSheet_; }
    SorvelButton* setDateButton() const { return setDate_; }

signals:
    void dismissRequested();

private:
    void rebuild();
    QWidget* summaryContent(const PlanGlance& glance, QWidget*& footer);
    // What a summary sheet other than today's shows of the plan, to make it again only for a change.
    QStringList summaryShows(const PlanGlance& glance) const;
    void finishWith(const PlanHomePeekFollowUp& followUp);

    PlanHomePeek peek_;
    QPointer<PlanHomeViewModel> viewModel_;
    std::shared_ptr<Clock> clock_;
    DoneTodayFactory doneToday_;
    OpenObjectives openObjectives_;
    Finish finish_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* content_ = nullptr;
    SorvelPeekSheet* peekSheet_ = nullptr;
    PlanTaskSheet* taskSheet_ = nullptr;
    SorvelButton* setDate_ = nullptr;
    LearningObjectivesCard* objectivesCard_ = nullptr;
    TodayPlanCard* todayCard_ = nullptr;
    QStringList summaryShown_;
    // What the task sheet was made from: a newer plan that leaves both alone keeps the sheet, and
    // with it a skip question the learner is answering.
    struct TaskSheetInputs {
        bool isCompleting = false;
        PlanRowNarrationStatus narration = PlanRowNarrationStatus::hidden;
        bool operator==(const TaskSheetInputs&) const = default;
    };
    TaskSheetInputs taskSheetInputs_;
};

} // namespace sorvel
