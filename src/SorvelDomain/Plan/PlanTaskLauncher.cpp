#include "SorvelDomain/Plan/PlanTaskLauncher.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

namespace sorvel {

using detail::hashOptional;

PlanTaskQuizLauncherSettings PlanTaskQuizLauncherSettings::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.questionCount = in.optional<qint64>("questionCount"),
            .questionFormat = in.optional<QString>("questionFormat"),
            .answerMode = in.optional<QString>("answerMode"),
            .copyVerbatim = in.optional<bool>("copyVerbatim"),
            .grouped = in.optional<bool>("grouped"),
            .targetGroupSize = in.optional<qint64>("targetGroupSize"),
            .targetCognitiveMix = in.optional<CognitiveMix>("targetCognitiveMix"),
            .scope = in.optional<QString>("scope"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices")};
}

QJsonValue PlanTaskQuizLauncherSettings::toJson() const
{
    return json::Writer()
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("questionFormat", questionFormat)
        .setIfPresent("answerMode", answerMode)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("grouped", grouped)
        .setIfPresent("targetGroupSize", targetGroupSize)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .setIfPresent("scope", scope)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("pageIndices", pageIndices)
        .value();
}

size_t qHash(const PlanTaskQuizLauncherSettings& s, size_t seed)
{
    seed = hashOptional(s.questionCount, seed);
    seed = hashOptional(s.questionFormat, seed);
    seed = hashOptional(s.answerMode, seed);
    seed = hashOptional(s.copyVerbatim, seed);
    seed = hashOptional(s.grouped, seed);
    seed = hashOptional(s.targetGroupSize, seed);
    seed = hashOptional(s.targetCognitiveMix, seed);
    seed = hashOptional(s.scope, seed);
    seed = hashOptional(s.chapterId, seed);
    seed = hashOptional(s.query, seed);
    seed = hashOptional(s.topK, seed);
    return hashOptional(s.pageIndices, seed);
}

SubjectPlanTaskLauncher SubjectPlanTaskLauncher::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<QString>("kind"),
            .fileHash = in.optional<QString>("fileHash"),
            .page = in.optional<qint64>("page"),
            .topicId = in.optional<QString>("topicId"),
            .prompt = in.optional<QString>("prompt"),
            .quizSettings = in.optional<PlanTaskQuizLauncherSettings>("quizSettings")};
}

QJsonValue SubjectPlanTaskLauncher::toJson() const
{
    return json::Writer()
        .set("kind", kind)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("page", page)
        .setIfPresent("topicId", topicId)
        .setIfPresent("prompt", prompt)
        .setIfPresent("quizSettings", quizSettings)
        .value();
}

size_t qHash(const SubjectPlanTaskLauncher& l, size_t seed)
{
    seed = qHashMulti(seed, l.kind);
    seed = hashOptional(l.fileHash, seed);
    seed = hashOptional(l.page, seed);
    seed = hashOptional(l.topicId, seed);
    seed = hashOptional(l.prompt, seed);
    return hashOptional(l.quizSettings, seed);
}

PlanTaskDeepLink PlanTaskDeepLink::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.tab = in.optional<QString>("tab"),
            .fileHash = in.optional<QString>("fileHash"),
            .page = in.optional<qint64>("page"),
            .quizId = in.optional<QString>("quizId"),
            .topicId = in.optional<QString>("topicId"),
            .artifactSpecHash = in.optional<QString>("artifactSpecHash"),
            .taskRevision = in.optional<qint64>("taskRevision"),
            .planRevision = in.optional<qint64>("planRevision"),
            .deepLinkIsCurrent = in.optional<bool>("deepLinkIsCurrent")};
}

QJsonValue PlanTaskDeepLink::toJson() const
{
    return json::Writer()
        .setIfPresent("tab", tab)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("page", page)
        .setIfPresent("quizId", quizId)
        .setIfPresent("topicId", topicId)
        .setIfPresent("artifactSpecHash", artifactSpecHash)
        .setIfPresent("taskRevision", taskRevision)
        .setIfPresent("planRevision", planRevision)
        .setIfPresent("deepLinkIsCurrent", deepLinkIsCurrent)
        .value();
}

size_t qHash(const PlanTaskDeepLink& l, size_t seed)
{
    seed = hashOptional(l.tab, seed);
    seed = hashOptional(l.fileHash, seed);
    seed = hashOptional(l.page, seed);
    seed = hashOptional(l.quizId, seed);
    seed = hashOptional(l.topicId, seed);
    seed = hashOptional(l.artifactSpecHash, seed);
    seed = hashOptional(l.taskRevision, seed);
    seed = hashOptional(l.planRevision, seed);
    return hashOptional(l.deepLinkIsCurrent, seed);
}

} // namespace sorvel
