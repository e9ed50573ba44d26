#pragma once

#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"

#include <QString>
#include <optional>

namespace sorvel {

struct SubjectPlanSnapshot;
struct SubjectPlanTask;

// The rules of the "How long did this take?" question and of what follows a completed reading.
namespace ReadingCompletionRules {

inline constexpr qint64 mostCustomMinutes = 600;

// The task's planned minutes; 1 when it plans fewer than 2.
qint64 plannedMinutes(const SubjectPlanTask& task);
// The learner's own minutes: the trimmed text read as a decimal number, rounded half away from zero,
// from 1 to 600; none for anything else.
std::optional<qint64> parseCustomMinutes(const QString& text);
// What the question's "Mark done" sends: the custom minutes when that card is chosen and valid; the
// planned card's minutes as they are; anything else the measured time. Never "already knew".
ReadingCompletionChoice resolveConfirmedChoice(const ReadingCompletionChoice& selected, bool customCardActive,
                                               const QString& customText, const SubjectPlanTask& task);
bool canConfirm(bool isCompleting, bool customCardActive, const QString& customText);
// The next task still to do after the current one in the plan's order (no wrap-around); the first
// one to do when the current task is not in the plan.
std::optional<SubjectPlanTask> nextOpenTask(const SubjectPlanTask& current, const SubjectPlanSnapshot& snapshot);
// The task a completion's answer opens next, unless it is the task just finished (a plan that has
// not taken the completion in yet offers it again, and its arrow would reopen the finished reading).
std::optional<SubjectPlanTask> successorOf(const SubjectPlanTask& finished, const PlanTaskStartResult& result);
// True when the plan reached today's goal (in effort points) that `completedBefore` had not.
bool crossesDailyGoal(const SubjectPlanSnapshot& snapshot, qint64 completedBefore);

} // namespace ReadingCompletionRules

} // namespace sorvel
