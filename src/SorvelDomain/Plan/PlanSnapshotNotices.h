/*
 * Declares the value types for a plan snapshot's notices, each with the same set of operations: a
 * static fromJson, a toJson, a memberwise equality and a qHash. They hold no shared state and no
 * links to each other, so each can be read, copied and compared on its own.
 */
#pragma once

#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
// Declared only by name: the functions below take it by reference, so users of this header need
// not include the JSON reader.
class Value;
}

// The notices of a plan snapshot: phase and scope transitions, pace drift and the next session.

struct SubjectPlanPhaseTransition {
    SubjectPlanPhase previousPhase{};
    SubjectPlanPhase currentPhase{};
    // Kept as the text received; decoding neither parses it nor compares it with the phases.
    QString transitionDate{};
    std::optional<qint64> daysUntilExam{};

    static SubjectPlanPhaseTransition fromJson(const json::Value& value);
    QJsonValue toJson() const;
    // Memberwise, so an absent daysUntilExam is not equal to one that holds 0.
    bool operator==(const SubjectPlanPhaseTransition&) const = default;
};

struct SubjectPlanScopeTransition {
    QString previousScopeLabel{};
    QString currentScopeLabel{};
    qint64 addedSourceCount = 0;
    qint64 addedEstimatedMinutes = 0;

    static SubjectPlanScopeTransition fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanScopeTransition&) const = default;
};

// What missed study days did to the pace; nothing to report while missedStudyDays is 0.
struct SubjectPlanPaceDriftImpact {
    qint64 missedStudyDays = 0;
    // These numbers stay empty when unknown, so check each one before use, even when
    // missedStudyDays is above 0.
    std::optional<qint64> requiredEffortPerStudyDayBefore{};
    std::optional<qint64> requiredEffortPerStudyDayAfter{};
    std::optional<QString> lastActivityDate{};
    std::optional<qint64> targetEffortToday{};
    std::optional<qint64> actualEffortToday{};
    std::optional<qint64> dailyDeficitEffortPoints{};
    std::optional<qint64> dailySurplusEffortPoints{};

    static SubjectPlanPaceDriftImpact fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanPaceDriftImpact&) const = default;
};

struct SubjectPlanNextSessionPreview {
    QString taskTitle{};
    qint64 estimatedMinutes = 0;
    std::optional<QString> sourceTitle{};

    static SubjectPlanNextSessionPreview fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanNextSessionPreview&) const = default;
};

// These overloads live in the namespace of their types, which is where QHash and QSet find them by
// argument-dependent lookup.
size_t qHash(const SubjectPlanPhaseTransition& transition, size_t seed = 0);
size_t qHash(const SubjectPlanScopeTransition& transition, size_t seed = 0);
size_t qHash(const SubjectPlanPaceDriftImpact& drift, size_t seed = 0);
size_t qHash(const SubjectPlanNextSessionPreview& preview, size_t seed = 0);

} // namespace sorvel
