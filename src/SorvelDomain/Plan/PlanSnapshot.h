#pragma once

#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Plan/PlanSnapshotForecasts.h"
#include "SorvelDomain/Plan/PlanSnapshotNotices.h"
#include "SorvelDomain/Plan/PlanSnapshotSummaries.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class CompactWriter;
}

// The study plan of one subject at one moment, as the server projects it: the plan format of the
// whole client (plan reads, replies to plan changes, the plan watch and the local cache), so what
// it writes reads back equal. Dates and timestamps are the server's text, carried unchanged.
//
// The nested records differ in how forgiving their reading is, and that is part of the format: the
// summaries read some integers leniently with defaults, a broken coverage projection is dropped
// piece by piece without costing the snapshot, the review schedule has defaults, and everything
// else is strict.
struct SubjectPlanSnapshot {
    // The records it is made of, by their names within the snapshot.
    using Milestones = SubjectPlanMilestones;
    using SourceMilestone = SubjectPlanSourceMilestone;
    using FocusMilestone = SubjectPlanFocusMilestone;
    using RestMilestone = SubjectPlanRestMilestone;
    using CoverageProjection = SubjectPlanCoverageProjection;
    using ReviewSchedule = SubjectPlanReviewSchedule;
    using Today = SubjectPlanToday;
    using Pace = SubjectPlanPace;
    using TodayPlainLanguage = SubjectPlanTodayPlainLanguage;
    using Mastery = SubjectPlanMastery;
    using Coverage = SubjectPlanCoverage;
    using PhaseTransition = SubjectPlanPhaseTransition;
    using ScopeTransition = SubjectPlanScopeTransition;
    using PaceDriftImpact = SubjectPlanPaceDriftImpact;
    using NextSessionPreview = SubjectPlanNextSessionPreview;

    // ---- the snapshot ----

    QString subjectId{};
    QString asOf{};
    QString date{};
    QString timeZone{};
    // A local completion sets it to the UTC day of the completion, "yyyy-MM-dd".
    std::optional<QString> lastActivityDate{};
    std::optional<QString> nextAssessmentDate{};
    std::optional<SubjectPlanStatus> planStatus{};
    std::optional<Milestones> milestones{};
    Today today{};
    Pace pace{};
    std::optional<TodayPlainLanguage> todayInPlainLanguage{};
    Mastery mastery{};
    Coverage coverage{};
    std::optional<PhaseTransition> phaseTransition{};
    std::optional<ScopeTransition> scopeTransition{};
    std::optional<PaceDriftImpact> paceDriftImpact{};
    std::optional<NextSessionPreview> nextSessionPreview{};
    QList<SubjectPlanTask> tasks{};
    QList<SubjectPlanWeakTopic> weakTopics{};
    // Server-issued revisions, a larger one being newer; the client never changes them.
    std::optional<qint64> planRevision{};
    std::optional<qint64> coverageRevision{};
    std::optional<qint64> artifactRevision{};
    std::optional<qint64> projectionRevision{};
    std::optional<qint64> inputsRevision{};
    std::optional<qint64> plannerInputRevision{};
    // Rises with each progress reset; work made under an older generation is stale.
    std::optional<qint64> progressResetGeneration{};
    std::optional<QString> progressResetAt{};
    std::optional<QString> serverGeneratedAt{};
    std::optional<CoverageProjection> coverageProjection{};
    // Not served, served as null (no review day) or a weekday 0 (Sunday) to 6.
    PlanServedValue<int> reviewWeekday{};
    std::optional<ReviewSchedule> reviewSchedule{};

    static SubjectPlanSnapshot fromJson(const json::Value& value);
    QJsonValue toJson() const;
    void toJson(json::CompactWriter& out) const;
    // The same text, with the "tasks" member's (the JSON array of `tasks`) as given: a store that
    // keeps its tasks' text writes a plan without encoding them again.
    void toJson(json::CompactWriter& out, QByteArrayView tasksText) const;
    bool operator==(const SubjectPlanSnapshot&) const = default;

    // ---- local edits ----
    // A completion or skip painted onto the snapshot before the server confirms it, and taken back
    // when it fails. Each finds the first task whose identity matches `taskId` and changes nothing
    // when none does; the revisions stay as they are.

    // Marks the task done at `completedAt` with the given points (else the task's earned points,
    // else its effort points) and adds them and its minutes to today's figures, unless it was done
    // already.
    void applyLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                              std::optional<qint64> earnedEffortPoints = std::nullopt);
    // Marks the task skipped with no earned points; a task that was done gives its points and
    // minutes back.
    void applyLocalSkip(const QString& taskId);
    // Puts a done task back to do, taking its points and minutes off today's figures.
    void revertLocalCompletion(const QString& taskId);
    // Puts a skipped task back to do.
    void revertLocalSkip(const QString& taskId);

    SubjectPlanSnapshot applyingLocalCompletion(const QString& taskId, const QDateTime& completedAt,
                                                std::optional<qint64> earnedEffortPoints = std::nullopt) const;
    SubjectPlanSnapshot applyingLocalSkip(const QString& taskId) const;

    // Adds to today's completed points and done minutes (neither below 0) and derives the remaining
    // points and onPace again.
    void adjustTodayProgress(qint64 effortPointsChange, qint64 minutesChange);
};

size_t qHash(const SubjectPlanSnapshot& snapshot, size_t seed = 0);

} // namespace sorvel
