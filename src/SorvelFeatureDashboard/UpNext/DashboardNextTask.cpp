/*
 * Picks one to-do task from a planner reply and supplies the minutes and symbol it is shown with.
 */
#include "SorvelFeatureDashboard/UpNext/DashboardNextTask.h"

#include <algorithm>

namespace sorvel {

std::optional<DashboardNextTask> DashboardNextTask::resolve(const PlannerHomeResponse& home)
{
    // Remembers the fallback while the loop looks for the proposed subject. With A and B both to
    // do and B proposed, A is remembered and B returned; if B's task is no longer to do, B is
    // skipped and A is the answer. It points into home, and the result copies from it.
    const PlannerHomeSubjectSummary* first = nullptr;
    for (const PlannerHomeSubjectSummary& subject : home.subjects) {
        if (!subject.nextTask || subject.nextTask->status.value != PlanTaskStatusCase::todo)
            continue;
        if (!first)
            first = &subject;
        if (home.nextSubjectId && subject.subjectId == *home.nextSubjectId)
            return DashboardNextTask{subject, *subject.nextTask};
    }
    if (!first)
        return std::nullopt;
    return DashboardNextTask{*first, *first->nextTask};
}

qint64 DashboardNextTask::shownMinutes(const PlannerHomeTaskSummary& task)
{
    return std::max<qint64>(task.recommendedMinutes, 0);
}

QString DashboardNextTask::kindSymbol(const PlannerHomeTaskSummary& task)
{
    switch (task.kind.value) {
    case PlanTaskKindCase::read_section:
        return QStringLiteral("book");
    case PlanTaskKindCase::review_flashcards:
        return QStringLiteral("rectangle.on.rectangle");
    case PlanTaskKindCase::quiz:
    case PlanTaskKindCase::understanding_check:
    case PlanTaskKindCase::thinking_check:
    case PlanTaskKindCase::practice_set:
        return QStringLiteral("checklist");
    case PlanTaskKindCase::chat_reflection:
        return QStringLiteral("bubble.left");
    // Shares the circle with any value not listed above.
    case PlanTaskKindCase::unknown:
        break;
    }
    return QStringLiteral("circle");
}

} // namespace sorvel
