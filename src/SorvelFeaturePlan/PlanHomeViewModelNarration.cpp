/*
 * Drives the spoken version of a reading task from request to result: a background flow asks the
 * repository for the artifact, polls until it settles, then posts the outcome back to the model.
 * The map of statuses by task id is what the rows show, while the map of running tasks keeps a
 * second request for the same id from starting. The credit text at the end is a pure function used
 * by the warm-up flow.
 */
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <limits>

// Narration of reading tasks, prepared from the plan home, and the quick quiz credit text.
namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto narrationPollInterval = 2s;
constexpr int narrationPollLimit = 60;

QString planTr(const char* text, int n = -1) { return QCoreApplication::translate("Plan", text, nullptr, n); }

bool isPending(const PlanTaskArtifactResponse& response)
{
    return response.status.value == PlanTaskArtifactStatusCase::missing
        || response.status.value == PlanTaskArtifactStatusCase::generating;
}

} // namespace

void PlanHomeViewModel::setNarrationStatus(const QString& taskId, PlanRowNarrationStatus status)
{
    // An unchanged status emits nothing, so observers are notified only when a row really changes.
    const auto it = narrationStatusByTaskId_.constFind(taskId);
    if (it != narrationStatusByTaskId_.cend() && *it == status)
        return;
    narrationStatusByTaskId_.insert(taskId, status);
    emit narrationStatusByTaskIdChanged();
}

void PlanHomeViewModel::prepareNarration(const SubjectPlanTask& task)
{
    if (task.kind.value != PlanTaskKindCase::read_section || !task.primaryFileHash())
        return;
    if (narrationPreparationTasks_.contains(task.id))
        return;
    // Read before the status is overwritten with preparing, since a retry after a failure must ask
    // for regeneration instead of a plain launch.
    const bool wasFailed = narrationStatusByTaskId_.value(task.id, PlanRowNarrationStatus::idle) == PlanRowNarrationStatus::failed;
    setNarrationStatus(task.id, PlanRowNarrationStatus::preparing);
    // Held weakly like every task of the model: closing the screen ends the polling and its toasts.
    narrationPreparationTasks_.insert(task.id, spawn([context = flowContext(), taskId = task.id, wasFailed] {
        runNarrationPreparation(context, taskId, wasFailed);
    }));
}

void PlanHomeViewModel::runNarrationPreparation(const FlowContext& context, const QString& taskId, bool wasFailed)
{
    bool ready = false;
    try {
        const PlanTaskArtifactResponse first = context.repository->prepareNarrationArtifact(
            context.setId, taskId, wasFailed ? QStringLiteral("regenerate") : QStringLiteral("launch"), wasFailed);
        ready = pollNarration(context, taskId, first);
    } catch (...) {
        // Cancellation is checked first; any other failure leaves ready false and ends as a failed
        // status.
        checkCancellation();
    }
    // One step, so that the status and the end of the preparation are seen together.
    onModel(context.model, [taskId, ready](PlanHomeViewModel& model) {
        model.setNarrationStatus(taskId, ready ? PlanRowNarrationStatus::ready : PlanRowNarrationStatus::failed);
        model.showToast(ready ? planTr("Narration ready.") : planTr("Couldn't generate narration."));
        model.narrationPreparationTasks_.remove(taskId);
    });
}

// The first response is judged before any wait, so an artifact that is already ready returns at
// once. Otherwise up to 60 fetches follow, each after a 2 s sleep, about two minutes of waiting;
// the 60th answer is still checked for ready before giving up. A status that is neither ready nor
// pending stops the loop immediately.
bool PlanHomeViewModel::pollNarration(const FlowContext& context, const QString& taskId, const PlanTaskArtifactResponse& first)
{
    PlanTaskArtifactResponse response = first;
    for (int polls = 0;; ++polls) {
        if (response.status.value == PlanTaskArtifactStatusCase::ready)
            return true;
        if (!isPending(response) || polls == narrationPollLimit)
            return false;
        context.clock->sleep(narrationPollInterval);
        response = context.repository->fetchNarrationArtifact(context.setId, taskId);
    }
}

QString PlanHomeViewModel::warmupCreditMessage(qint64 objectiveCount)
{
    if (objectiveCount < 1)
        return planTr("Quick quiz done. Your answers are saved.");
    // The plural form takes an int, so larger counts are capped instead of wrapping.
    return planTr("Quick quiz counted: progress on %n objectives.",
                  int(std::min<qint64>(objectiveCount, std::numeric_limits<int>::max())));
}

} // namespace sorvel
