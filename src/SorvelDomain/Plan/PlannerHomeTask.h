#pragma once

#include "SorvelDomain/Plan/PlanTaskArtifact.h"
#include "SorvelDomain/Plan/PlanTaskLauncher.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}


// What opens a task as a planner assessment activity: the activity, the offer the server issued
// for it, and the quiz it runs. Read strictly.
struct PlannerHomeTaskLaunch {
    QString activityId{};
    QString offer{};
    QString quizId{};
    std::optional<QString> artifactSpecHash{};

    static PlannerHomeTaskLaunch fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeTaskLaunch&) const = default;
};

size_t qHash(const PlannerHomeTaskLaunch& launch, size_t seed = 0);

// A plan task as the planner home and today's list show it. Read strictly: plain JSON integers
// only, and a present nested value that fails fails the task. Its list identity is `id`.
struct PlannerHomeTaskSummary {
    QString id{};
    QString title{};
    std::optional<QString> subtitle{};
    PlanTaskKind kind{};
    PlanTaskStatus status{};
    qint64 recommendedMinutes = 0;
    qint64 effortPoints = 0;
    std::optional<QString> sourceTitle{};
    std::optional<QString> fileHash{};
    std::optional<qint64> pageStart{};
    std::optional<qint64> pageEnd{};
    std::optional<SubjectPlanTaskLauncher> launcher{};
    std::optional<PlanTaskDeepLink> deepLink{};
    std::optional<PlanTaskArtifactStatus> artifactStatus{};
    std::optional<qint64> taskRevision{};
    std::optional<qint64> planRevision{};
    std::optional<PlannerHomeTaskLaunch> launch{};

    static PlannerHomeTaskSummary fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlannerHomeTaskSummary&) const = default;

    // The translated word for the task's kind: Reading, Flashcards, Quiz, Chat, or Task.
    QString kindLabel() const;
};

size_t qHash(const PlannerHomeTaskSummary& task, size_t seed = 0);

} // namespace sorvel
