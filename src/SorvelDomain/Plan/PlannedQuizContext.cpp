/*
 * Builds, decodes, encodes and hashes the plan context of a quiz attempt, and decides whether a
 * quiz link opens within the current plan or on its own. Task ids are compared as key sets from
 * PlanTaskIdentity, not as plain strings: two match when their sets share a key. The decision uses
 * its arguments alone and is a chain of early exits, in which later checks rely on what earlier
 * ones have established.
 */
#include "SorvelDomain/Plan/PlannedQuizContext.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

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
    // Designated initializers must follow the declaration order of the members, which is why the
    // attachment comes first here although it is the last parameter. A targetQuestionCount of -3
    // is stored as 0, while 12 stays 12.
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

namespace {
// The members held as std::optional are the optional entries and the others are required. An
// absent planTaskPageIndices therefore stays distinct from an empty list.
constexpr auto plannedQuizContextFields = json::fields(
    json::optional("attachment", &PlannedQuizContext::attachment),
    json::required("setId", &PlannedQuizContext::setId),
    json::required("taskId", &PlannedQuizContext::taskId),
    json::optional("taskWorkKey", &PlannedQuizContext::taskWorkKey),
    json::optional("taskRevision", &PlannedQuizContext::taskRevision),
    json::optional("runId", &PlannedQuizContext::runId),
    json::optional("artifactId", &PlannedQuizContext::artifactId),
    json::optional("completionSpecHash", &PlannedQuizContext::completionSpecHash),
    json::required("artifactSpecHash", &PlannedQuizContext::artifactSpecHash),
    json::required("quizId", &PlannedQuizContext::quizId),
    json::required("targetQuestionCount", &PlannedQuizContext::targetQuestionCount),
    json::required("requiredQuestionIds", &PlannedQuizContext::requiredQuestionIds),
    json::required("pageIndices", &PlannedQuizContext::pageIndices),
    json::optional("planTaskPageIndices", &PlannedQuizContext::planTaskPageIndices),
    json::optional("observedProgressResetGeneration", &PlannedQuizContext::observedProgressResetGeneration));
} // namespace

PlannedQuizContext PlannedQuizContext::fromJson(const QJsonValue& value)
{
    // Does not pass through make, so a count of -3 in the JSON remains -3 and would compare
    // unequal to a context that make built from the same values.
    return json::decodeFields(plannedQuizContextFields, value);
}

QJsonValue PlannedQuizContext::toJson() const
{
    return json::encodeFields(plannedQuizContextFields, *this);
}

size_t qHash(const PlannedQuizContext& c, size_t seed)
{
    return json::hashFields(plannedQuizContextFields, c, seed);
}

PlanTaskIdentityKeys PlannedQuizContext::identityKeys() const
{
    // Uniting both sets lets a match succeed through the task id or through the work key.
    PlanTaskIdentityKeys keys = PlanTaskIdentity::parse(taskId);
    keys.unite(PlanTaskIdentity::parse(taskWorkKey));
    return keys;
}

bool PlannedQuizContext::matchesTaskId(const QString& id) const
{
    // One shared key is enough; the sets need not be equal.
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
    // This must come first, as everything below dereferences currentTask. A task that is done,
    // skipped or of unknown status no longer claims the quiz.
    if (!linkBelongsToPlan || !currentTask || currentTask->status.value != PlanTaskStatusCase::todo)
        return allowStandalone;
    const SubjectPlanTask& task = *currentTask;
    const PlanTaskIdentityKeys taskKeys = task.identityKeys();
    // A request without a task id is judged by the current task's own id. One that names a task
    // sharing no key with the current one opens on its own.
    if (PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(requestPlanTaskId.value_or(task.id)), taskKeys))
        return allowStandalone;
    const PlanTaskIdentityKeys quizTaskKeys = PlanTaskIdentity::parse(quizPlanTaskId);
    // A quiz without task keys is let through here, because only a quiz that names some other task
    // contradicts the current one. The empty case is taken up again at the hash check.
    if (!quizTaskKeys.isEmpty() && PlanTaskIdentity::isDisjoint(quizTaskKeys, taskKeys))
        return allowStandalone;
    // Only a task whose launcher kind is generate_quiz can claim the quiz; a task with no launcher
    // cannot.
    if (!task.launcher || task.launcher->kind != QLatin1StringView("generate_quiz"))
        return allowStandalone;
    const std::optional<PlanTaskDeepLink>& link = task.deepLink;
    // The tab is trimmed before the comparison, but its case still counts. Past this line the link
    // is known to be present.
    if (!link || !link->tab || text::trimmed(*link->tab) != QLatin1StringView("quizzes"))
        return allowStandalone;
    // The quiz being opened has to be the one that the task's own link names.
    if (PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(quizId), PlanTaskIdentity::parse(link->quizId)))
        return allowStandalone;
    // Absent and blank hashes both become the empty string, so one isEmpty test covers them.
    const QString quizHash = text::trimmed(quizPlanTaskArtifactSpecHash.value_or(QString()));
    // Without a hash or a task of its own the quiz offers nothing more to compare, and the quiz id
    // match above decides for the plan.
    if (quizHash.isEmpty() || quizTaskKeys.isEmpty())
        return allowCurrentPlan;
    const QString linkHash = text::trimmed(link->artifactSpecHash.value_or(QString()));
    // Once the quiz carries a hash, the link must carry the same one. Quiz hash "a1" and link hash
    // " a1 " give allowCurrentPlan; "a1" and an absent link hash give allowStandalone.
    return !linkHash.isEmpty() && linkHash == quizHash ? allowCurrentPlan : allowStandalone;
}

} // namespace sorvel
