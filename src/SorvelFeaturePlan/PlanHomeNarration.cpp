/*
 * Turns a request for a reading task's narration into a background flow that ends in one status
 * and one toast. prepareNarration marks the task as preparing on the GUI thread and spawns
 * runNarrationPreparation, which asks the repository, lets pollNarration wait for the outcome and
 * returns through onPart to publish it. The task's entry in narrationPreparationTasks_ lasts from
 * the spawn to that final step and is what blocks a second preparation.
 */
#include "SorvelFeaturePlan/PlanHomeNarration.h"

#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"

#include <QCoreApplication>
#include <chrono>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto narrationPollInterval = 2s;
constexpr int narrationPollLimit = 60;

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

bool isPending(const PlanTaskArtifactResponse& response)
{
    // A missing artifact still counts as under way, so polling goes on until it appears or the
    // limit is reached.
    return response.status.value == PlanTaskArtifactStatusCase::missing
        || response.status.value == PlanTaskArtifactStatusCase::generating;
}

} // namespace

PlanHomeNarration::PlanHomeNarration(PlanHomePort& home, QObject* parent) : QObject(parent), home_(home) {}

PlanHomeNarration::~PlanHomeNarration()
{
    for (const TaskHandle& preparation : std::as_const(narrationPreparationTasks_))
        preparation.cancel();
}

void PlanHomeNarration::setNarrationStatus(const QString& taskId, PlanRowNarrationStatus status)
{
    const auto it = narrationStatusByTaskId_.constFind(taskId);
    if (it != narrationStatusByTaskId_.cend() && *it == status)
        return;
    narrationStatusByTaskId_.insert(taskId, status);
    emit changed();
}

void PlanHomeNarration::prepareNarration(const SubjectPlanTask& task)
{
    if (task.kind.value != PlanTaskKindCase::read_section || !task.primaryFileHash())
        return;
    if (narrationPreparationTasks_.contains(task.id))
        return;
    // Read before the status becomes preparing, which would hide the earlier failure; it decides
    // between asking for "launch" and "regenerate".
    const bool wasFailed = narrationStatusByTaskId_.value(task.id, PlanRowNarrationStatus::idle) == PlanRowNarrationStatus::failed;
    setNarrationStatus(task.id, PlanRowNarrationStatus::preparing);
    // Held weakly like every task of the model: closing the screen ends the polling and its toasts.
    narrationPreparationTasks_.insert(task.id, home_.spawn([context = home_.flowContext(this), taskId = task.id, wasFailed] {
        runNarrationPreparation(context, taskId, wasFailed);
    }));
}

void PlanHomeNarration::runNarrationPreparation(const FlowContext& context, const QString& taskId, bool wasFailed)
{
    bool ready = false;
    try {
        const PlanTaskArtifactResponse first = context.repository->prepareNarrationArtifact(
            context.setId, taskId, wasFailed ? QStringLiteral("regenerate") : QStringLiteral("launch"), wasFailed);
        ready = pollNarration(context, taskId, first);
    } catch (...) {
        // A cancelled flow ends here without a status or toast; any other error leaves ready false
        // and is reported as failed.
        checkCancellation();
    }
    // One step, so that the status and the end of the preparation are seen together.
    onPart(context, [taskId, ready](PlanHomeNarration& narration) {
        narration.setNarrationStatus(taskId, ready ? PlanRowNarrationStatus::ready : PlanRowNarrationStatus::failed);
        narration.home_.showToast(ready ? planTr("Narration ready.") : planTr("Couldn't generate narration."));
        narration.narrationPreparationTasks_.remove(taskId);
    });
}

bool PlanHomeNarration::pollNarration(const FlowContext& context, const QString& taskId, const PlanTaskArtifactResponse& first)
{
    PlanTaskArtifactResponse response = first;
    for (int polls = 0;; ++polls) {
        if (response.status.value == PlanTaskArtifactStatusCase::ready)
            return true;
        // The first response costs no read, and polls is 60 once the sixtieth fetch has been
        // examined, so the waits add up to at most 120 s besides the requests themselves.
        if (!isPending(response) || polls == narrationPollLimit)
            return false;
        context.clock->sleep(narrationPollInterval);
        response = context.repository->fetchNarrationArtifact(context.setId, taskId);
    }
}

} // namespace sorvel

#include "moc_PlanHomeNarration.cpp"
