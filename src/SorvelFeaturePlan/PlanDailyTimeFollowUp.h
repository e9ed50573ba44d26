#pragma once

#include "SorvelDomain/Foundation/Task.h"

#include <chrono>
#include <vector>

namespace sorvel {

class PlanHomeViewModel;
struct PlanHomeFlowContext;

// What follows a change of the daily study time: the account's other planned subjects are
// recomputed (their cached plans dropped), then this plan is re-read after each delay until its
// projection moved past the one shown when the follow-up began. It runs as a task of the plan home's
// model, so it ends with the model; a new start replaces a running one.
class PlanDailyTimeFollowUp {
public:
    explicit PlanDailyTimeFollowUp(PlanHomeViewModel& owner);
    ~PlanDailyTimeFollowUp();
    PlanDailyTimeFollowUp(const PlanDailyTimeFollowUp&) = delete;
    PlanDailyTimeFollowUp& operator=(const PlanDailyTimeFollowUp&) = delete;

    // The waits between the re-reads.
    const std::vector<std::chrono::nanoseconds>& delays() const { return delays_; }
    void start();

private:
    static void recomputeOtherSubjects(const PlanHomeFlowContext& context);

    PlanHomeViewModel& owner_;
    TaskHandle task_{};
    std::vector<std::chrono::nanoseconds> delays_{std::chrono::seconds(3), std::chrono::seconds(7)};
};

} // namespace sorvel
