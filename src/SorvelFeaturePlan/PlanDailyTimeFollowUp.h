#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <QObject>
#include <chrono>
#include <vector>

namespace sorvel {

class PlanHomePort;
template <class Part>
struct PlanHomeFlowContext;

// What follows a change of the daily study time: the account's other planned subjects are
// recomputed (their cached plans dropped), then this plan is re-read after each delay until its
// projection moved past the one shown when the follow-up began. It runs as a task of the plan home's
// model, so it ends with the model; a new start replaces a running one. Its steps run while `part`
// (the settings part that holds it) lives and reach the plan through the model's port.
class PlanDailyTimeFollowUp {
public:
    PlanDailyTimeFollowUp(PlanHomePort& home, QObject& part);
    ~PlanDailyTimeFollowUp();
    PlanDailyTimeFollowUp(const PlanDailyTimeFollowUp&) = delete;
    PlanDailyTimeFollowUp& operator=(const PlanDailyTimeFollowUp&) = delete;

    // The waits between the re-reads.
    const std::vector<std::chrono::nanoseconds>& delays() const { return delays_; }
    void start();

private:
    using FlowContext = PlanHomeFlowContext<QObject>;

    static void recomputeOtherSubjects(const FlowContext& context, PlanHomePort* home);

    PlanHomePort& home_;
    QObject& part_;
    TaskHandle task_{};
    std::vector<std::chrono::nanoseconds> delays_{std::chrono::seconds(3), std::chrono::seconds(7)};
};

} // namespace sorvel
