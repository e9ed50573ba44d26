#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"

#include <QString>
#include <optional>

namespace sorvel {

// The one task the dashboard offers next across subjects: a subject's next task still to do, the
// server's proposed subject first when it has one, else the first such subject in the reply's order.
struct DashboardNextTask {
    PlannerHomeSubjectSummary subject{};
    PlannerHomeTaskSummary task{};

    static std::optional<DashboardNextTask> resolve(const PlannerHomeResponse& home);

    // The task's minutes, never below 0, as the bar and its peek show them.
    static qint64 shownMinutes(const PlannerHomeTaskSummary& task);
    // The bar's symbol for the task's kind: "book", "rectangle.on.rectangle", "checklist",
    // "bubble.left", else "circle".
    static QString kindSymbol(const PlannerHomeTaskSummary& task);
};

} // namespace sorvel
