#pragma once

#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace sorvel {

// A subject's plan at a glance: the snapshot with the two facts it lacks. The figures and texts of
// today's work are read through these builders wherever they are shown.
struct PlanGlance {
    SubjectPlanSnapshot snapshot{};
    // Who today's paused study time goes to.
    std::optional<QString> pausedFor{};
    // The number of the subject's documents kept out of the plan.
    qint64 filesOutOfPlan = 0;

    // The server's figure, else the recommended minutes of the tasks done on the plan's study day
    // (a study day starts at 04:00 in the plan's zone; an unknown zone is taken as `deviceZone`).
    qint64 minutesDoneToday(const QTimeZone& deviceZone = QTimeZone::systemTimeZone()) const;
    // The shortest leading run of open tasks whose effort reaches today's remaining points.
    QList<SubjectPlanTask> tasksToReachTarget() const;
    qint64 minutesPlannedToday(const QTimeZone& deviceZone = QTimeZone::systemTimeZone()) const;
    QString todayMinutesText(const QTimeZone& deviceZone = QTimeZone::systemTimeZone()) const;
    std::optional<QString> todayFocusLine() const;
    QString todayTileLine(const QTimeZone& deviceZone = QTimeZone::systemTimeZone()) const;
    QString todayProgressLine(const QTimeZone& deviceZone = QTimeZone::systemTimeZone()) const;
    // The topic with the lowest mastery (unmeasured counts as 1); ties keep the earlier one.
    std::optional<SubjectPlanWeakTopic> weakestTopic() const;

    static QString filesOutOfPlanText(qint64 count);
    // The count only picks the plural; no form shows it.
    static QString filesOutOfPlanHint(qint64 count);
};

// The leading tasks needed to reach `target` effort points, in list order: tasks are taken until
// their positive points reach the target; all of them when they never do, none for a target of 0
// or less.
QList<SubjectPlanTask> tasksToReachEffort(const QList<SubjectPlanTask>& tasks, qint64 target);

} // namespace sorvel
