#pragma once

#include "SorvelDomain/Plan/PlannerHomeTask.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}


// One subject's entry in the planner home: its plan state and dates, today's work, pace, coverage,
// mastery, the next tasks and the server's revision counters. Read strictly, except today's counts
// (lenient numbers). Its list identity is `subjectId`.
struct PlannerHomeSubjectSummary {
    // Today's work. Every key is optional; the counts accept numeric text and fractions.
    struct Today {
        qint64 targetEffortPoints = 0;
        qint64 completedEffortPoints = 0;
        qint64 remainingEffortPoints = 0;
        qint64 recommendedMinutes = 0;
        bool onPace = false;
        qint64 progressPercent = 0;
        qint64 completedTaskCount = 0;
        qint64 totalTaskCount = 0;
        qint64 todoTaskCount = 0;
        std::optional<QString> description{};
        QList<QString> sourceTitles{};

        static Today fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Today&) const = default;
    };

    // Pace towards the goal date: days left, effort points left, effort needed per study day.
    struct Pace {
        std::optional<qint64> daysRemaining{};
        std::optional<qint64> effortPointsRemaining{};
        std::optional<qint64> requiredEffortPerStudyDay{};

        static Pace fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Pace&) const = default;
    };

    struct Coverage {
        qint64 totalUnits = 0;
        qint64 coveredUnits = 0;
        qint64 completedUnits = 0;
        qint64 progressPercent = 0;

        static Coverage fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Coverage&) const = default;
    };

    // Mastery and readiness on the server's scale.
    struct Mastery {
        std::optional<double> overallMastery{};
        std::optional<double> overallReadiness{};
        qint64 weakSkillCount = 0;
        std::optional<qint64> atRiskSkillCount{};

        static Mastery fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Mastery&) const = default;
    };

    QString subjectId{};
    QString title{};
    std::optional<QString> updatedAt{};
    bool hasPlan = false;
    // The server's word for the plan build; "building" while a plan is being made.
    std::optional<QString> planState{};
    // The day the plan figures refer to, yyyy-MM-dd.
    std::optional<QString> planDate{};
    std::optional<SubjectPlanStatus> planStatus{};
    std::optional<SubjectPlanPhase> activePhase{};
    // The day of the next exam, yyyy-MM-dd.
    std::optional<QString> nextAssessmentDate{};
    std::optional<QString> lastActivityDate{};
    bool needsMaterialReview = false;
    Today today{};
    Pace pace{};
    Coverage coverage{};
    Mastery mastery{};
    std::optional<PlannerHomeTaskSummary> nextTask{};
    QList<PlannerHomeTaskSummary> previewTasks{};
    // All of today's tasks, when the server sends them.
    std::optional<QList<PlannerHomeTaskSummary>> pendingTasks{};
    std::optional<qint64> planRevision{};
    std::optional<qint64> coverageRevision{};
    std::optional<qint64> artifactRevision{};
    std::optional<qint64> projectionRevision{};
    std::optional<qint64> progressResetGeneration{};
    std::optional<QString> progressResetAt{};

    static PlannerHomeSubjectSummary fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeSubjectSummary&) const = default;

    // "3 / 5 today": tasks done and planned (done plus to do); nothing without a plan.
    std::optional<QString> progressLabel() const;
    // "3 of 5 tasks done today"; nothing without a plan.
    std::optional<QString> doneTodayLabel() const;
    // The listed tasks still to do, the first of each id: the pending list when the server sent
    // one (even empty), else the next task and the preview tasks.
    QList<PlannerHomeTaskSummary> todoTasks() const;
    // Whether todoTasks holds as many tasks as today's to-do count.
    bool listsAllTodoTasks() const;
    // The task's own launch, else that of the next or preview task with its id.
    std::optional<PlannerHomeTaskLaunch> launch(const PlannerHomeTaskSummary& task) const;
    // The next exam lies before the plan's day (yyyy-MM-dd sorts as text).
    bool examDatePassed() const;
};

size_t qHash(const PlannerHomeSubjectSummary::Today& today, size_t seed = 0);
size_t qHash(const PlannerHomeSubjectSummary::Pace& pace, size_t seed = 0);
size_t qHash(const PlannerHomeSubjectSummary::Coverage& coverage, size_t seed = 0);
size_t qHash(const PlannerHomeSubjectSummary::Mastery& mastery, size_t seed = 0);
size_t qHash(const PlannerHomeSubjectSummary& summary, size_t seed = 0);

} // namespace sorvel
