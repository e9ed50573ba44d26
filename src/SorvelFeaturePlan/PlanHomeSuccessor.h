#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

namespace sorvel {

class PlanHomePort;
template <class Part>
struct PlanHomeFlowContext;

// The plan home's start-next and the successor of a completion: the next task asked of the server
// under a new idempotency key, its launch state shown while it is queued or preparing, and a kept
// request re-sent unchanged about 1, 3, 7 and 15 s later until it is ready or settled.
//
// Owned by the plan home's model, whose plan it refreshes and whose tasks its flows are (they end
// with the model); it reaches the model and the tasks part through the model's port. Lives on the
// GUI thread; changed() follows every change of its published values.
class PlanHomeSuccessor : public QObject {
    Q_OBJECT
public:
    using FlowContext = PlanHomeFlowContext<PlanHomeSuccessor>;

    PlanHomeSuccessor(PlanHomePort& home, QObject* parent);
    ~PlanHomeSuccessor() override;

    const std::optional<PlanTaskOpeningState>& successorLaunchState() const { return successorLaunchState_; }
    const std::optional<StartNextPlanTaskInput>& pendingStartNextInput() const { return pendingStartNextInput_; }

    void startNextTask(const QString& clientSource);
    // The reading screen's hand-off: closes the reading and opens the next task.
    void continueAfterReading();
    std::optional<SubjectPlanTask> applySuccessorStart(const std::optional<PlanTaskStartResult>& result,
                                                       const StartNextPlanTaskInput& input, bool scheduleRetry);
    void retrySuccessorLaunch();
    void openNextTaskAfterReset(const StartNextPlanTaskInput& input, std::optional<qint64> observedProgressResetGeneration);

    // Asks the server for the next task; the task to open, none when there is nothing to open.
    static std::optional<SubjectPlanTask> startNextTaskFlow(const FlowContext& context, const QString& clientSource);
    // Keeps a new successor request and sends it, with its retries.
    static void startSuccessorFlow(const FlowContext& context);

signals:
    void changed();

private:
    static StartNextPlanTaskInput newStartNextInput(const FlowContext& context, const QString& prefix,
                                                    const QString& clientSource);
    std::optional<SubjectPlanTask> acceptStartNext(const std::optional<PlanTaskStartResult>& result,
                                                   const StartNextPlanTaskInput& input);
    std::optional<SubjectPlanTask> waitForSuccessor(const PlanTaskStartResult& result,
                                                    const StartNextPlanTaskInput& input, bool scheduleRetry);
    void startSuccessorRetryTask(std::function<void(const FlowContext&)> body);
    static void runSuccessorRetries(const FlowContext& context);
    static void startNextAfterQuiz(const FlowContext& context, bool scheduleRetry);
    void successorSendFailed(const std::exception_ptr& error, const StartNextPlanTaskInput& input);

    PlanHomePort& home_;
    std::optional<PlanTaskOpeningState> successorLaunchState_{};
    std::optional<StartNextPlanTaskInput> pendingStartNextInput_{};
    TaskHandle successorRetryTask_{};
};

} // namespace sorvel
