#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <optional>

namespace sorvel {

class PlanHomeView;
struct SubjectPlanSnapshot;

// What stands at the bottom of the plan home: the next-task bar under the day's plan and the toast
// above it, the winner of every model's toasts (PlanHomeContent::chooseToast), coming in from the
// bottom edge when it changes. Made by the screen, whose state and models it reads; it lives as
// long as the screen.
class PlanHomeBottom {
public:
    explicit PlanHomeBottom(PlanHomeView& view);
    PlanHomeBottom(const PlanHomeBottom&) = delete;
    PlanHomeBottom& operator=(const PlanHomeBottom&) = delete;

    // The bar for the plan's next task; none without a plan or a task.
    void renderBar(const std::optional<SubjectPlanSnapshot>& snapshot);
    void renderToast();
    // Places the toast 24 points above the bottom of the screen, or above the bar.
    void placeToast();

private:
    // What the bar on show was made from: a plan read again that leaves it the same keeps it,
    // rather than making the bar (and the button under the pointer) again.
    struct BarInputs {
        SubjectPlanTask task;
        bool completing = false;
        std::optional<PlanTaskObjectivesState> objectives;
        double drawerHeight = 0;
        bool operator==(const BarInputs&) const = default;
    };

    PlanHomeView& view_;
    std::optional<BarInputs> shownBar_;
};

} // namespace sorvel
