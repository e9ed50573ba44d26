#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeaturePlan/TaskList/PlanRowNarrationStatus.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace sorvel {

class PlanHomePort;
template <class Part>
struct PlanHomeFlowContext;
struct PlanTaskArtifactResponse;
struct SubjectPlanTask;

// The narration of reading tasks, prepared from the plan home: one preparation per task at a time,
// its status by task id for the rows, and a toast when it is ready or failed.
//
// Owned by the plan home's model, whose tasks its flows are: closing the screen ends the polling and
// its toasts. Lives on the GUI thread; changed() follows every change of the statuses.
class PlanHomeNarration : public QObject {
    Q_OBJECT
public:
    using Statuses = QHash<QString, PlanRowNarrationStatus>;

    using FlowContext = PlanHomeFlowContext<PlanHomeNarration>;

    PlanHomeNarration(PlanHomePort& home, QObject* parent);
    ~PlanHomeNarration() override;

    // Entries stay for the life of the model.
    const Statuses& narrationStatusByTaskId() const { return narrationStatusByTaskId_; }

    // Asks the server to prepare a reading task's narration and polls until it is ready (every 2 s,
    // 60 reads at most); one preparation per task at a time. After a failure the next request asks
    // for a new narration.
    void prepareNarration(const SubjectPlanTask& task);

signals:
    void changed();

private:
    void setNarrationStatus(const QString& taskId, PlanRowNarrationStatus status);
    static void runNarrationPreparation(const FlowContext& context, const QString& taskId, bool wasFailed);
    // True once the narration is ready; false when it failed or the reads ran out.
    static bool pollNarration(const FlowContext& context, const QString& taskId, const PlanTaskArtifactResponse& first);

    PlanHomePort& home_;
    Statuses narrationStatusByTaskId_{};
    QHash<QString, TaskHandle> narrationPreparationTasks_{};
};

} // namespace sorvel
