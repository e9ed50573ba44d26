#pragma once

#include "SorvelDomain/Plan/PlanDecoding.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// A weak topic of a subject; the scores are the server's, carried unchanged.
struct SubjectPlanWeakTopic {
    QString topicId{};
    QString title{};
    std::optional<double> mastery{};
    std::optional<double> readiness{};
    std::optional<double> coverage{};

    static SubjectPlanWeakTopic fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanWeakTopic&) const = default;
};

size_t qHash(const SubjectPlanWeakTopic& topic, size_t seed = 0);

// The study plan of one subject at one moment, as the server projects it: the plan format of the
// whole client (plan reads, replies to plan changes, the plan watch and the local cache), so what
// it writes reads back equal. Dates and timestamps are the server's text, carried unchanged.
//
// The nested records differ in how forgiving their reading is, and that is part of the format: the
// summaries read some integers leniently with defaults, a broken coverage projection is dropped
// piece by piece without costing the snapshot, the review schedule has defaults, and everything
// else is strict.
struct SubjectPlanSnapshot {
    // ---- forecasts ----

    struct Milestones {
        std::optional<QString> reviewStartDate{};
        std::optional<QString> examDate{};
        SubjectPlanPhase activePhase{};

        static Milestones fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Milestones&) const = default;
    };

    // The forecast of one source (file). It is read through when either completion time is set.
    struct SourceMilestone {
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

        static SourceMilestone fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const SourceMilestone&) const = default;
    };

    // The forecast of one study focus.
    struct FocusMilestone {
        QString focusId{};
        QString title{};
        std::optional<QString> finishBy{};
        std::optional<PlanFinishByStatus> finishByStatus{};
        std::optional<QString> projectedFinishDate{};
        double remainingMinutes = 0;
        qint64 remainingUnits = 0;

        static FocusMilestone fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const FocusMilestone&) const = default;
    };

    // The forecast of everything outside every focus.
    struct RestMilestone {
        std::optional<QString> projectedFinishDate{};
        double remainingMinutes = 0;

        static RestMilestone fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const RestMilestone&) const = default;
    };

    // Reading never fails: a value that is no object gives an empty projection, and each field
    // that does not read (one bad list element loses its whole list) is left absent on its own.
    struct CoverageProjection {
        std::optional<QList<SourceMilestone>> sourceMilestones{};
        std::optional<QList<FocusMilestone>> focusMilestones{};
        std::optional<RestMilestone> restMilestone{};
        std::optional<QList<QString>> reviewDueUnitIds{};

        static CoverageProjection fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const CoverageProjection&) const = default;
    };

    // Must be an object; the weekday reads as a lenient number (default 0, no range check), the
    // mode, flag and date fall back to unknown, false and absent on anything they cannot read.
    struct ReviewSchedule {
        qint64 weekday = 0;
        PlanReviewScheduleMode mode = PlanReviewScheduleMode::unknown;
        bool today = false;
        std::optional<QString> nextReviewDate{};

        static ReviewSchedule fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const ReviewSchedule&) const = default;
    };

    // ---- summaries ----

    // Today's target and progress in effort points and minutes. The remaining points and onPace
    // follow from the target and the completed points; decoding does not check that, the local
    // edits restore it.
    struct Today {
        // The subjects that get today's study time instead, in the server's order.
        struct BudgetPaused {
            QList<QString> forSubjectIds{};

            static BudgetPaused fromJson(const json::Value& value);
            QJsonValue toJson() const;
            bool operator==(const BudgetPaused&) const = default;
        };

        qint64 targetEffortPoints = 0;
        qint64 completedEffortPoints = 0;
        qint64 remainingEffortPoints = 0;
        qint64 recommendedMinutes = 0;
        std::optional<qint64> targetMinutes{};
        std::optional<qint64> doneMinutes{};
        bool onPace = false;
        std::optional<qint64> microGoalEffortPoints{};
        std::optional<BudgetPaused> budgetPaused{};

        static Today fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Today&) const = default;
    };

    struct Pace {
        std::optional<qint64> daysRemaining{};
        std::optional<qint64> effortPointsRemaining{};
        std::optional<qint64> requiredEffortPerStudyDay{};
        qint64 recommendedEffortToday = 0;
        std::optional<double> paceMultiplier{};

        static Pace fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Pace&) const = default;
    };

    // Today's session in the server's words, shown unchanged.
    struct TodayPlainLanguage {
        qint64 estimatedMinutes = 0;
        QString sessionDescription{};
        QList<QString> sourceTitles{};
        std::optional<qint64> sessionsRemainingAfterToday{};

        static TodayPlainLanguage fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const TodayPlainLanguage&) const = default;
    };

    struct Mastery {
        // A fraction from 0 to 1; none until a quiz has measured it.
        std::optional<double> overallMastery{};
        std::optional<double> overallReadiness{};
        std::optional<double> projectedAssessmentReadiness{};
        qint64 weakSkillCount = 0;
        std::optional<qint64> atRiskSkillCount{};

        static Mastery fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Mastery&) const = default;
    };

    // Counted in coverage units (sections of the sources).
    struct Coverage {
        qint64 totalUnits = 0;
        qint64 coveredUnits = 0;
        qint64 completedUnits = 0;
        std::optional<qint64> uncoveredLearningObjectiveCount{};
        std::optional<qint64> unattemptedQuestionSectionCount{};
        std::optional<qint64> revisitedUnits{};
        std::optional<qint64> pendingRevisitUnits{};

        static Coverage fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const Coverage&) const = default;
    };

    // ---- notices ----

    struct PhaseTransition {
        SubjectPlanPhase previousPhase{};
        SubjectPlanPhase currentPhase{};
        QString transitionDate{};
        std::optional<qint64> daysUntilExam{};

        static PhaseTransition fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const PhaseTransition&) const = default;
    };

    struct ScopeTransition {
        QString previousScopeLabel{};
        QString currentScopeLabel{};
        qint64 addedSourceCount = 0;
        qint64 addedEstimatedMinutes = 0;

        static ScopeTransition fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const ScopeTransition&) const = default;
    };

    // What missed study days did to the pace; nothing to report while missedStudyDays is 0.
    struct PaceDriftImpact {
        qint64 missedStudyDays = 0;
        std::optional<qint64> requiredEffortPerStudyDayBefore{};
        std::optional<qint64> requiredEffortPerStudyDayAfter{};
        std::optional<QString> lastActivityDate{};
        std::optional<qint64> targetEffortToday{};
        std::optional<qint64> actualEffortToday{};
        std::optional<qint64> dailyDeficitEffortPoints{};
        std::optional<qint64> dailySurplusEffortPoints{};

        static PaceDriftImpact fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const PaceDriftImpact&) const = default;
    };

    struct NextSessionPreview {
        QString taskTitle{};
        qint64 estimatedMinutes = 0;
        std::optional<QString> sourceTitle{};

        static NextSessionPreview fromJson(const json::Value& value);
        QJsonValue toJson() const;
        bool operator==(const NextSessionPreview&) const = default;
    };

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

size_t qHash(const SubjectPlanSnapshot::Milestones& milestones, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::SourceMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::FocusMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::RestMilestone& milestone, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::CoverageProjection& projection, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::ReviewSchedule& schedule, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::Today::BudgetPaused& paused, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::Today& today, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::Pace& pace, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::TodayPlainLanguage& today, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::Mastery& mastery, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::Coverage& coverage, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::PhaseTransition& transition, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::ScopeTransition& transition, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::PaceDriftImpact& drift, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot::NextSessionPreview& preview, size_t seed = 0);
size_t qHash(const SubjectPlanSnapshot& snapshot, size_t seed = 0);

} // namespace sorvel
