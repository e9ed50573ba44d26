#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// The summaries of a plan snapshot: today, the pace, mastery, coverage and the weak topics.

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

// Today's target and progress in effort points and minutes. The remaining points and onPace
// follow from the target and the completed points; decoding does not check that, the local
// edits restore it.
struct SubjectPlanToday {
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

    static SubjectPlanToday fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanToday&) const = default;
};

struct SubjectPlanPace {
    std::optional<qint64> daysRemaining{};
    std::optional<qint64> effortPointsRemaining{};
    std::optional<qint64> requiredEffortPerStudyDay{};
    qint64 recommendedEffortToday = 0;
    std::optional<double> paceMultiplier{};

    static SubjectPlanPace fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanPace&) const = default;
};

// Today's session in the server's words, shown unchanged.
struct SubjectPlanTodayPlainLanguage {
    qint64 estimatedMinutes = 0;
    QString sessionDescription{};
    QList<QString> sourceTitles{};
    std::optional<qint64> sessionsRemainingAfterToday{};

    static SubjectPlanTodayPlainLanguage fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanTodayPlainLanguage&) const = default;
};

struct SubjectPlanMastery {
    // A fraction from 0 to 1; none until a quiz has measured it.
    std::optional<double> overallMastery{};
    std::optional<double> overallReadiness{};
    std::optional<double> projectedAssessmentReadiness{};
    qint64 weakSkillCount = 0;
    std::optional<qint64> atRiskSkillCount{};

    static SubjectPlanMastery fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanMastery&) const = default;
};

// Counted in coverage units (sections of the sources).
struct SubjectPlanCoverage {
    qint64 totalUnits = 0;
    qint64 coveredUnits = 0;
    qint64 completedUnits = 0;
    std::optional<qint64> uncoveredLearningObjectiveCount{};
    std::optional<qint64> unattemptedQuestionSectionCount{};
    std::optional<qint64> revisitedUnits{};
    std::optional<qint64> pendingRevisitUnits{};

    static SubjectPlanCoverage fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanCoverage&) const = default;
};

size_t qHash(const SubjectPlanWeakTopic& topic, size_t seed = 0);
size_t qHash(const SubjectPlanToday::BudgetPaused& paused, size_t seed = 0);
size_t qHash(const SubjectPlanToday& today, size_t seed = 0);
size_t qHash(const SubjectPlanPace& pace, size_t seed = 0);
size_t qHash(const SubjectPlanTodayPlainLanguage& today, size_t seed = 0);
size_t qHash(const SubjectPlanMastery& mastery, size_t seed = 0);
size_t qHash(const SubjectPlanCoverage& coverage, size_t seed = 0);

} // namespace sorvel
