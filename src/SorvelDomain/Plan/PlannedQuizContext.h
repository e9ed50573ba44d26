#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The plan context a quiz attempt carries when it was opened from a plan task, so the quiz can be
// checked against the task it belongs to.
struct PlannedQuizContext {
    // Set once the server has tied the attempt to the task's run.
    std::optional<PlanTaskAttemptAttachment> attachment{};
    QString setId{};
    QString taskId{};
    std::optional<QString> taskWorkKey{};
    std::optional<qint64> taskRevision{};
    std::optional<QString> runId{};
    std::optional<QString> artifactId{};
    std::optional<QString> completionSpecHash{};
    QString artifactSpecHash{};
    QString quizId{};
    qint64 targetQuestionCount = 0;
    QList<QString> requiredQuestionIds{};
    QList<qint64> pageIndices{};
    // The task's own page list (SubjectPlanTask::quizPageIndices).
    std::optional<QList<qint64>> planTaskPageIndices{};
    std::optional<qint64> observedProgressResetGeneration{};

    // Stores the arguments unchanged, except a negative question count, which becomes 0. Decoding
    // keeps the count as received.
    static PlannedQuizContext make(QString setId, QString taskId, std::optional<QString> taskWorkKey,
                                   std::optional<qint64> taskRevision, std::optional<QString> runId,
                                   std::optional<QString> artifactId, std::optional<QString> completionSpecHash,
                                   QString artifactSpecHash, QString quizId, qint64 targetQuestionCount,
                                   QList<QString> requiredQuestionIds, QList<qint64> pageIndices,
                                   std::optional<QList<qint64>> planTaskPageIndices,
                                   std::optional<qint64> observedProgressResetGeneration,
                                   std::optional<PlanTaskAttemptAttachment> attachment);

    static PlannedQuizContext fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlannedQuizContext&) const = default;

    // The keys of `taskId` together with those of `taskWorkKey`.
    PlanTaskIdentityKeys identityKeys() const;
    bool matchesTaskId(const QString& taskId) const;
};

size_t qHash(const PlannedQuizContext& context, size_t seed = 0);

enum class PlannedQuizDeepLinkDecision { allowStandalone, allowCurrentPlan };

// Whether a quiz link that belongs to the plan opens as the current plan's task or on its own.
// Every doubt opens it on its own.
namespace PlannedQuizDeepLinkPolicy {

// `requestPlanTaskId`, `quizPlanTaskId` and `quizPlanTaskArtifactSpecHash` come trimmed and absent
// when empty; `currentTask` is the current plan's task for this quiz.
PlannedQuizDeepLinkDecision decide(bool linkBelongsToPlan, const std::optional<QString>& requestPlanTaskId,
                                   const std::optional<QString>& quizPlanTaskId,
                                   const std::optional<QString>& quizPlanTaskArtifactSpecHash,
                                   const std::optional<SubjectPlanTask>& currentTask, const QString& quizId);

} // namespace PlannedQuizDeepLinkPolicy

} // namespace sorvel
