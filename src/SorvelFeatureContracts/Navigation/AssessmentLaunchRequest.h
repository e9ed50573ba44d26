#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlannerHomeTask.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// A feature's request to launch an assessment inside a subject. Equality covers every field,
// `tappedAt` included, so a second tap is a new request and restarts a launch keyed by it; a repeat
// of the same thing is recognised with Target::isSameTarget instead. Nothing is trimmed or checked.
struct AssessmentLaunchRequest {
    // The assessment of a plan task.
    struct PlanTaskTarget {
        QString taskId{};
        std::optional<qint64> observedProgressResetGeneration{};
        std::optional<SubjectPlanTask> offeredTask{};
        // Set when the launch comes from the planner home.
        std::optional<PlannerHomeTaskLaunch> launch{};
    };
    // A quiz, possibly opened on behalf of a plan task.
    struct QuizTarget {
        QString quizId{};
        std::optional<QString> requestedPlanTaskId{};
        std::optional<qint64> observedProgressResetGeneration{};
    };

    class Target {
    public:
        Target(PlanTaskTarget planTask) : value_(std::move(planTask)) {}
        Target(QuizTarget quiz) : value_(std::move(quiz)) {}

        const PlanTaskTarget* planTask() const { return std::get_if<PlanTaskTarget>(&value_); }
        const QuizTarget* quiz() const { return std::get_if<QuizTarget>(&value_); }

        // The task id of a plan-task target; nothing for a quiz, even one with a requested task.
        std::optional<QString> planTaskId() const;
        // The quiz id of a quiz target; nothing for a plan task.
        std::optional<QString> quizId() const;
        // Both name the same thing: the same kind, and ids that match by the plan task identity
        // rules (trimmed and percent-decoded forms; a blank id matches nothing). Nothing else counts.
        bool isSameTarget(const Target& other) const;

        // Texts by canonical equivalence, nested records by their own equality.
        bool operator==(const Target& other) const;

    private:
        std::variant<PlanTaskTarget, QuizTarget> value_;
    };

    Target target;
    QDateTime tappedAt{};
    // A question whose photo answer opens as soon as the quiz shows.
    std::optional<QString> photoAnswerQuestionId{};
    std::optional<qint64> recommendedMinutes{};

    bool operator==(const AssessmentLaunchRequest& other) const;
};

// The case number (0 plan task, 1 quiz), then the case's values in order.
size_t qHash(const AssessmentLaunchRequest::Target& target, size_t seed = 0);
size_t qHash(const AssessmentLaunchRequest& request, size_t seed = 0);

} // namespace sorvel
