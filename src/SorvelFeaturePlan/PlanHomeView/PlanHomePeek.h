#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Quiz/QuizCompletion.h"

#include <QString>
#include <optional>

namespace sorvel {

// Which peek sheet of the plan home is open: one of the four glance tiles or a plan task.
class PlanHomePeek {
public:
    enum class Kind { today, exam, mastery, focus, task };

    static PlanHomePeek today() { return PlanHomePeek(Kind::today); }
    static PlanHomePeek exam() { return PlanHomePeek(Kind::exam); }
    static PlanHomePeek mastery() { return PlanHomePeek(Kind::mastery); }
    static PlanHomePeek focus() { return PlanHomePeek(Kind::focus); }
    static PlanHomePeek task(SubjectPlanTask task);

    Kind kind() const { return kind_; }
    // The task of a task peek; none for the tile peeks.
    const std::optional<SubjectPlanTask>& planTask() const { return task_; }
    // "today", "exam", "mastery", "focus", or "task." and the task's id; the sheet shown for a peek
    // is replaced when this changes.
    QString id() const;

    bool operator==(const PlanHomePeek&) const = default;

private:
    explicit PlanHomePeek(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<SubjectPlanTask> task_;
};

size_t qHash(const PlanHomePeek& peek, size_t seed = 0);

// The action a peek hands back for the plan home to carry out once the sheet has closed.
class PlanHomePeekFollowUp {
public:
    // openQuizzes: to the subject's quizzes, where a quiz the plan refused to start can be taken.
    enum class Kind { start, complete, skip, receipt, chooseExamDate, openQuizzes };

    static PlanHomePeekFollowUp start(SubjectPlanTask task) { return {Kind::start, std::move(task)}; }
    static PlanHomePeekFollowUp complete(SubjectPlanTask task) { return {Kind::complete, std::move(task)}; }
    static PlanHomePeekFollowUp skip(SubjectPlanTask task) { return {Kind::skip, std::move(task)}; }
    static PlanHomePeekFollowUp receipt(QuizCompletionReference reference);
    static PlanHomePeekFollowUp chooseExamDate() { return PlanHomePeekFollowUp(Kind::chooseExamDate, {}); }
    static PlanHomePeekFollowUp openQuizzes() { return PlanHomePeekFollowUp(Kind::openQuizzes, {}); }

    Kind kind() const { return kind_; }
    // The task of start, complete and skip.
    const std::optional<SubjectPlanTask>& planTask() const { return task_; }
    // The quiz completion of receipt.
    const std::optional<QuizCompletionReference>& completion() const { return completion_; }

    bool operator==(const PlanHomePeekFollowUp&) const = default;

private:
    PlanHomePeekFollowUp(Kind kind, std::optional<SubjectPlanTask> task) : kind_(kind), task_(std::move(task)) {}

    Kind kind_;
    std::optional<SubjectPlanTask> task_;
    std::optional<QuizCompletionReference> completion_;
};

} // namespace sorvel
