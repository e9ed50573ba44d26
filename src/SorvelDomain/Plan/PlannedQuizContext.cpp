#include "SorvelDomain/Plan/PlannedQuizContext.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <algorithm>

namespace sorvel {

PlannedQuizContext PlannedQuizContext::make(QString setId, QString taskId, std::optional<QString> taskWorkKey,
                                            std::optional<qint64> taskRevision, std::optional<QString> runId,
                                            std::optional<QString> artifactId,
                                            std::optional<QString> completionSpecHash, QString artifactSpecHash,
                                            QString quizId, qint64 targetQuestionCount,
                                            QList<QString> requiredQuestionIds, QList<qint64> pageIndices,
                                            std::optional<QList<qint64>> planTaskPageIndices,
                                            std::optional<qint64> observedProgressResetGeneration,
                                            std::optional<PlanTaskAttemptAttachment> attachment)
{
    return {.attachment = std::move(attachment),
            .setId = std::move(setId),
            .taskId = std::move(taskId),
            .taskWorkKey = std::move(taskWorkKey),
            .taskRevision = taskRevision,
            .runId = std::move(runId),
            .artifactId = std::move(artifactId),
            .completionSpecHash = std::move(completionSpecHash),
            .artifactSpecHash = std::move(artifactSpecHash),
            .quizId = std::move(quizId),
            .targetQuestionCount = std::max<qint64>(0, targetQuestionCount),
            .requiredQuestionIds = std::move(requiredQuestionIds),
            .pageIndices = std::move(pageIndices),
            .planTaskPageIndices = std::move(planTaskPageIndices),
            .observedProgressResetGeneration = observedProgressResetGeneration};
}

PlannedQuizContext PlannedQuizContext::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.attachment = in.optional<PlanTaskAttemptAttachment>("attachment"),
            .setId = in.required<QString>("setId"),
            .taskId = in.required<QString>("taskId"),
            .taskWorkKey = in.optional<QString>("taskWorkKey"),
            .taskRevision = in.optional<qint64>("taskRevision"),
            .runId = in.optional<QString>("runId"),
            .artifactId = in.optional<QString>("artifactId"),
            .completionSpecHash = in.optional<QString>("completionSpecHash"),
            .artifactSpecHash = in.required<QString>("artifactSpecHash"),
            .quizId = in.required<QString>("quizId"),
            .targetQuestionCount = in.required<qint64>("targetQuestionCount"),
            .requiredQuestionIds = in.required<QList<QString>>("requiredQuestionIds"),
            .pageIndices = in.required<QList<qint64>>("pageIndices"),
            .planTaskPageIndices = in.optional<QList<qint64>>("planTaskPageIndices"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration")};
}

QJsonValue PlannedQuizContext::toJson() const
{
    return json::Writer()
        .setIfPresent("attachment", attachment)
        .set("setId", setId)
        .set("taskId", taskId)
        .setIfPresent("taskWorkKey", taskWorkKey)
        .setIfPresent("taskRevision", taskRevision)
        .setIfPresent("runId", runId)
        .setIfPresent("artifactId", artifactId)
        .setIfPresent("completionSpecHash", completionSpecHash)
        .set("artifactSpecHash", artifactSpecHash)
        .set("quizId", quizId)
        .set("targetQuestionCount", targetQuestionCount)
        .set("requiredQuestionIds", requiredQuestionIds)
        .set("pageIndices", pageIndices)
        .setIfPresent("planTaskPageIndices", planTaskPageIndices)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .value();
}

size_t qHash(const PlannedQuizContext& c, size_t seed)
{
    seed = qHash(hashOptional(c.attachment), seed);
    seed = qHashMulti(seed, c.setId, c.taskId);
    seed = qHash(hashOptional(c.taskWorkKey), seed);
    seed = qHash(hashOptional(c.taskRevision), seed);
    seed = qHash(hashOptional(c.runId), seed);
    seed = qHash(hashOptional(c.artifactId), seed);
    seed = qHash(hashOptional(c.completionSpecHash), seed);
    seed = qHashMulti(seed, c.artifactSpecHash, c.quizId, c.targetQuestionCount, c.requiredQuestionIds, c.pageIndices);
    seed = qHash(hashOptional(c.planTaskPageIndices), seed);
    return qHash(hashOptional(c.observedProgressResetGeneration), seed);
}

PlanTaskIdentityKeys PlannedQuizContext::identityKeys() const
{
    PlanTaskIdentityKeys keys = PlanTaskIdentity::parse(taskId);
    keys.unite(PlanTaskIdentity::parse(taskWorkKey));
    return keys;
}

bool PlannedQuizContext::matchesTaskId(const QString& id) const
{
    return !PlanTaskIdentity::isDisjoint(identityKeys(), PlanTaskIdentity::parse(id));
}

PlannedQuizDeepLinkDecision PlannedQuizDeepLinkPolicy::decide(bool linkBelongsToPlan,
                                                              const std::optional<QString>& requestPlanTaskId,
                                                              const std::optional<QString>& quizPlanTaskId,
                                                              const std::optional<QString>& quizPlanTaskArtifactSpecHash,
                                                              const std::optional<SubjectPlanTask>& currentTask,
                                                              const QString& quizId)
{
    using enum PlannedQuizDeepLinkDecision;
    if (!linkBelongsToPlan || !currentTask || currentTask->status.value != PlanTaskStatusCase::todo)
        return allowStandalone;
    const SubjectPlanTask& task = *currentTask;
    const PlanTaskIdentityKeys taskKeys = task.identityKeys();
    if (PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(requestPlanTaskId.value_or(task.id)), taskKeys))
        return allowStandalone;
    const PlanTaskIdentityKeys quizTaskKeys = PlanTaskIdentity::parse(quizPlanTaskId);
    if (!quizTaskKeys.isEmpty() && PlanTaskIdentity::isDisjoint(quizTaskKeys, taskKeys))
        return allowStandalone;
    if (!task.launcher || task.launcher->kind != QLatin1StringView("generate_quiz"))
        return allowStandalone;
    const std::optional<PlanTaskDeepLink>& link = task.deepLink;
    if (!link || !link->tab || text::trimmed(*link->tab) != QLatin1StringView("quizzes"))
        return allowStandalone;
    if (PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(quizId), PlanTaskIdentity::parse(link->quizId)))
        return allowStandalone;
    const QString quizHash = text::trimmed(quizPlanTaskArtifactSpecHash.value_or(QString()));
    if (quizHash.isEmpty() || quizTaskKeys.isEmpty())
        return allowCurrentPlan;
    const QString linkHash = text::trimmed(link->artifactSpecHash.value_or(QString()));
    return !linkHash.isEmpty() && linkHash == quizHash ? allowCurrentPlan : allowStandalone;
}

} // namespace sorvel
