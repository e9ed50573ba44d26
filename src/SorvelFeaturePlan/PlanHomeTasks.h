#pragma once

#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

class PlanHomePort;
class SubjectPlanRepository;
struct PlanHomeFlows;
struct PlanTaskStartResult;
template <class Part>
struct PlanHomeFlowContext;

// The sentence `plans` refuses to start `task` with before anything starts (a quiz task of a plan
// that makes no quizzes); none when it starts.
std::optional<QString> planTaskStartRefusal(const SubjectPlanRepository* plans, const SubjectPlanTask& task);

// The plan home's task actions: the open step (a reading opens over the plan, other tasks open
// their tab), the launch of a tapped task (one per task id at a time, checked against a fresh plan
// and started on the server), optimistic completion and skip with their rollback, and the names of
// the subjects today's study time goes to.
//
// Owned by the plan home's model, whose plan it changes and whose tasks its flows are (they end with
// the model); it reaches the model and the other parts through the model's port. Lives on the GUI
// thread; changed() follows every change of its published values.
class PlanHomeTasks : public QObject {
    Q_OBJECT
public:
    // An optimistic completion in flight: the reset generation it was made under and its time, which
    // every later snapshot it is laid over keeps.
    struct OptimisticCompletion {
        qint64 generation = 0;
        QDateTime completedAt{};
    };

    using FlowContext = PlanHomeFlowContext<PlanHomeTasks>;

    PlanHomeTasks(PlanHomePort& home, QObject* parent);
    ~PlanHomeTasks() override;

    // The reading task open over the plan.
    const std::optional<SubjectPlanTask>& readingTask() const { return readingTask_; }
    // A task the learner asked to start that the plan refuses: the screen shows it in its own
    // sheet, saying why, then clears it.
    const std::optional<SubjectPlanTask>& refusedTask() const { return refusedTask_; }
    void clearRefusedTask();
    // Why the plan refuses to start `task`; none when it starts.
    std::optional<QString> startRefusal(const SubjectPlanTask& task) const;
    const QSet<QString>& completingTaskIds() const { return completingTaskIds_; }
    const std::optional<QString>& budgetPausedSubjects() const { return budgetPausedSubjects_; }
    const QHash<QString, OptimisticCompletion>& pendingOptimisticCompletedTaskGenerations() const
    {
        return pendingOptimisticCompletedTaskGenerations_;
    }
    const QHash<QString, qint64>& pendingOptimisticSkippedTaskGenerations() const
    {
        return pendingOptimisticSkippedTaskGenerations_;
    }
    // A completion or skip is waiting for the server.
    bool hasWritesInFlight() const;
    // Lays the completions and skips in flight of the snapshot's reset generation over it.
    void layPendingWritesOver(SubjectPlanSnapshot& snapshot) const;

    // ---- opening tasks ----
    QString noTaskMessage() const;
    void handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt);
    // A tapped task or a payload naming one. A second launch of the same id while one runs joins it.
    void launchTask(const QString& taskId, const std::optional<SubjectPlanTask>& task,
                    std::optional<qint64> observedProgressResetGeneration, const std::optional<QDateTime>& tappedAt);
    // Whether a launch of this task id still runs (one more tap would join it).
    bool isLaunchingTask(const QString& taskId) const;
    void clearReadingTask();
    // Fills budgetPausedSubjects with the names of the subjects today's study time goes to.
    void loadBudgetPausedSubjects();

    // ---- completion and skip ----
    void completeTask(const SubjectPlanTask& task);
    void skipTask(const SubjectPlanTask& task);
    // Takes back an optimistic completion or skip whose write failed.
    void rollbackOptimisticChange(const QString& taskId, bool wasSkip);

signals:
    void changed();

private:
    enum class RefreshedTask { advanced, missing, todo };

    RefreshedTask takeRefreshedPlan(const QString& taskId, const SubjectPlanSnapshot& refreshed,
                                    std::optional<SubjectPlanTask>& candidate);
    static void launchFlow(const FlowContext& context, const PlanHomeFlows& flows, const QString& taskId,
                           std::optional<SubjectPlanTask> candidate, std::optional<qint64> observedProgressResetGeneration,
                           const std::optional<QDateTime>& tappedAt);
    static std::optional<SubjectPlanTask> startTaskOnServer(const FlowContext& context, const SubjectPlanTask& task);
    std::optional<SubjectPlanTask> acceptTaskStart(const SubjectPlanTask& task, const PlanTaskStartResult& result);
    void writeOptimistically(const SubjectPlanTask& task, bool isSkip);
    void sendOptimisticWrite(const SubjectPlanTask& task, bool isSkip);
    void finishWrite(const QString& taskId);
    bool acceptCompletion(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result);
    void acceptSkip(const QString& taskId, const std::optional<PlanTaskCompletionResult>& result);

    PlanHomePort& home_;
    std::optional<SubjectPlanTask> readingTask_{};
    std::optional<SubjectPlanTask> refusedTask_{};
    QSet<QString> completingTaskIds_{};
    std::optional<QString> budgetPausedSubjects_{};
    QHash<QString, SubjectPlanSnapshot> preCompletionSnapshotsByTaskId_{};
    QHash<QString, OptimisticCompletion> pendingOptimisticCompletedTaskGenerations_{};
    QHash<QString, qint64> pendingOptimisticSkippedTaskGenerations_{};
    // Ids (trimmed) of the task launches in progress.
    QSet<QString> launchingTaskIds_{};
};

} // namespace sorvel
