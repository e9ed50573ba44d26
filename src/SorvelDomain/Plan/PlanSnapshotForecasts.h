#pragma once

#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// The forecasts of a plan snapshot: milestones, per source and per focus, the coverage projection
// and the review schedule.

struct SubjectPlanMilestones {
    std::optional<QString> reviewStartDate{};
    std::optional<QString> examDate{};
    SubjectPlanPhase activePhase{};

    static SubjectPlanMilestones fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanMilestones&) const = default;
};

// The forecast of one source (file). It is read through when either completion time is set.
struct SubjectPlanSourceMilestone {
    QString sourceId{};
    QString sourceTitle{};
    std::optional<QString> projectedCompletionDate{};
    std::optional<QString> completedAt{};
    std::optional<QString> sourceReadCompletedAt{};
    std::optional<QString> finishBy{};
    std::optional<PlanFinishByStatus> finishByStatus{};
    std::optional<qint64> remainingPages{};
    std::optional<bool> isBeforeReviewStart{};
    std::optional<bool> feasibleByReviewStart{};

    static SubjectPlanSourceMilestone fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanSourceMilestone&) const = default;
};

// The forecast of one study focus.
struct SubjectPlanFocusMilestone {
    QString focusId{};
    QString title{};
    std::optional<QString> finishBy{};
    std::optional<PlanFinishByStatus> finishByStatus{};
    std::optional<QString> projectedFinishDate{};
    double remainingMinutes = 0;
    qint64 remainingUnits = 0;

    static SubjectPlanFocusMilestone fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanFocusMilestone&) const = default;
};

// The forecast of everything outside every focus.
struct SubjectPlanRestMilestone {
    std::optional<QString> projectedFinishDate{};
    double remainingMinutes = 0;

    static SubjectPlanRestMilestone fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanRestMilestone&) const = default;
};

// Reading never fails: a value that is no object gives an empty projection, and each field
// that does not read (one bad list element loses its whole list) is left absent on its own.
struct SubjectPlanCoverageProjection {
    std::optional<QList<SubjectPlanSourceMilestone>> sourceMilestones{};
    std::optional<QList<SubjectPlanFocusMilestone>> focusMilestones{};
    std::optional<SubjectPlanRestMilestone> restMilestone{};
    std::optional<QList<QString>> reviewDueUnitIds{};

    static SubjectPlanCoverageProjection fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanCoverageProjection&) const = default;
};

// Must be an object; the weekday reads as a lenient number (default 0, no range check), the
// mode, flag and date fall back to unknown, false and absent on anything they cannot read.
struct SubjectPlanReviewSchedule {
    qint64 weekday = 0;
    PlanReviewScheduleMode mode = PlanReviewScheduleMode::unknown;
    bool today = false;
    std::optional<QString> nextReviewDate{};

    static SubjectPlanReviewSchedule fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanReviewSchedule&) const = default;
};

size_t qHash(const SubjectPlanMilestones& milestones, size_t seed = 0);
size_t qHash(const SubjectPlanSourceMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanFocusMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanRestMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanCoverageProjection& projection, size_t seed = 0);
size_t qHash(const SubjectPlanReviewSchedule& schedule, size_t seed = 0);

} // namespace sorvel
